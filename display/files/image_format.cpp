/*
 * Sorts a block of file bytes by its signature and reads the claimed picture size without decoding
 * pixels. Inspect picks one reader per format, and the reader checks that the bytes it needs are
 * there before it fetches them at fixed offsets or steps through chunks, markers or blocks. Sizes
 * go through Sized, which holds them to the pixel limit, and refusals go through Say, which pairs
 * a verdict with one line of text. The Header travels by value through these calls, so what was
 * filled in earlier survives into a refusal.
 */
#include "display/files/image_format.h"

#include <cstdio>
#include <cstring>

namespace image_format {
namespace {

// Bytes are widened to 32 bits before the shift: a plain byte would promote to int, where 0x80 <<
// 24 does not fit. These readers check no bounds, so callers compare with size first.
std::uint32_t Be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
std::uint32_t Be16(const unsigned char* p) { return std::uint32_t(p[0]) << 8 | p[1]; }
// Low byte first: 2C 01 gives 0x012C, which is 300.
std::uint32_t Le16(const unsigned char* p) { return std::uint32_t(p[1]) << 8 | p[0]; }
std::uint32_t Le24(const unsigned char* p) { return std::uint32_t(p[2]) << 16 | Le16(p); }
std::uint32_t Le32(const unsigned char* p) { return std::uint32_t(p[3]) << 24 | Le24(p); }

// The length is compared before the bytes, so a file shorter than the signature is a mismatch, not
// a read past its end. strlen measures the signature, so it cannot contain a zero byte.
bool Starts(const unsigned char* data, std::size_t size, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// Overload for finished text. It goes through "%s", so a percent sign in it would print as itself,
// and overload resolution prefers it to the template when there are no values.
Header Say(Header header, Verdict verdict, const char* text)
{
    header.verdict = verdict;
    (void)std::snprintf(header.detail, sizeof header.detail, "%s", text);
    return header;
}
// The values reach snprintf unchecked, so their types must match the format; that is why 64-bit
// sizes are cast to long long for %lld. Text longer than detail is cut and still ends in a zero.
template <typename... Values>
Header Say(Header header, Verdict verdict, const char* format, Values... values)
{
    header.verdict = verdict;
    (void)std::snprintf(header.detail, sizeof header.detail, format, values...);
    return header;
}

// The size once read: refused over the limit, else the header so far.
Header Sized(Header header, std::int64_t width, std::int64_t height, std::int64_t limit)
{
    // Stored before the checks, so that a refused header still tells which size was claimed.
    header.width = width;
    header.height = height;
    // Must come before the division below, which a height of 0 would break. Negative sides stop
    // here too.
    if (width <= 0 || height <= 0)
        return Say(header, Verdict::Corrupt, "a side of 0 in the header");
    // With a limit of 100 and a height of 30 the quotient is 3: a width of 3 passes (90 pixels), a
    // width of 4 is refused (120).
    if (width > limit / height)  // no product that could overflow
        return Say(header, Verdict::TooLarge, "%lld x %lld pixels, more than the limit of %lld",
                   static_cast<long long>(width), static_cast<long long>(height),
                   static_cast<long long>(limit));
    // Provisional for PNG, JPEG and GIF, whose readers go on and may still replace it with a
    // refusal.
    header.verdict = Verdict::Fine;
    return header;
}

// The CRC-32 that PNG uses, taken a byte at a time through a table.
std::uint32_t Crc32(const unsigned char* p, std::size_t n)
{
    // A static local, so the table is built once, on the first call, and C++ guards that against
    // several threads arriving together.
    static const struct Table {
        std::uint32_t entry[256];
        Table() : entry()
        {
            for (std::uint32_t i = 0; i < 256; ++i) {
                std::uint32_t c = i;
                // Eight steps of the bitwise division, low bit first, so that entry i holds the
                // effect of a whole byte i.
                for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
                entry[i] = c;
            }
        }
    } table;
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) c = table.entry[(c ^ p[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Colour type 0 is grey, 3 palette indices, 2 RGB, 4 grey with alpha and 6 RGBA. An index has at
// most 8 bits, hence no 16 for type 3.
bool ValidPngDepth(unsigned colourType, unsigned depth)
{
    switch (colourType) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Every chunk from the signature to IEND: lengths inside the file, CRCs
// right, IHDR first and sane, PLTE where a palette needs it, IDAT present.
Header Png(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "PNG";
    // Past the signature. Inspect matched all 8 bytes, so at <= size holds from the start and size
    // - at cannot wrap; the checks below keep it so for later chunks.
    std::size_t at = 8;
    unsigned colourType = 0;
    bool palette = false, imageData = false;
    // There is no end condition: a chunk moves at forward by at least 12 bytes, so the walk
    // reaches IEND, a fault or the end of the data.
    for (int index = 0;; ++index) {
        if (size - at < 8)
            return Say(header, Verdict::Truncated, "the file ends after %zu bytes, before IEND",
                       size);
        const std::uint32_t length = Be32(data + at);
        const unsigned char* type = data + at + 4;
        // Zeroed, so the fifth byte ends the string for strcmp and for the messages.
        char name[5] = {};
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = type[i];
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return Say(header, Verdict::Corrupt, "a chunk type that is not 4 letters");
            name[i] = char(c);
        }
        // PNG caps a length at 2^31 - 1. The cap also keeps the sums with 4 and 12 below from
        // wrapping where size_t has 32 bits.
        if (length > 0x7FFFFFFFu)
            return Say(header, Verdict::Corrupt, "chunk %s claims %u bytes", name, length);
        // The 4 is the CRC after the body. Comparing with what is left avoids a sum at + length
        // that might wrap.
        if (size - at - 8 < std::size_t(length) + 4)
            return Say(header, Verdict::Truncated, "the file ends inside chunk %s", name);
        const unsigned char* body = type + 4;
        // The CRC covers the type and the body but not the length field, hence the start at type
        // and the 4 extra bytes.
        if (Crc32(type, std::size_t(length) + 4) != Be32(body + length))
            return Say(header, Verdict::Corrupt, "bad CRC in chunk %s", name);
        // Length, type and CRC take 4 bytes each. A 13-byte IHDR at offset 8 takes 25 bytes, so
        // the next chunk starts at 33.
        at += std::size_t(length) + 12;

        const bool isHeader = std::strcmp(name, "IHDR") == 0;
        // One comparison catches both faults: a first chunk that is not IHDR, and an IHDR later
        // on. Past it, colourType is known for the chunks that follow.
        if ((index == 0) != isHeader)
            return Say(header, Verdict::Corrupt,
                       index == 0 ? "IHDR is not the first chunk" : "a second IHDR chunk");
        if (isHeader) {
            if (length != 13) return Say(header, Verdict::Corrupt, "IHDR of %u bytes", length);
            const std::uint32_t width = Be32(body), height = Be32(body + 4);
            const unsigned depth = body[8];
            colourType = body[9];
            if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
                return Say(header, Verdict::Corrupt, "a side over 2^31 - 1");
            if (!ValidPngDepth(colourType, depth))
                return Say(header, Verdict::Corrupt, "colour type %u with bit depth %u", colourType,
                           depth);
            if (body[10] != 0 || body[11] != 0 || body[12] > 1)
                return Say(header, Verdict::Corrupt, "unknown compression, filter or interlace");
            header = Sized(header, width, height, limit);
            if (header.verdict != Verdict::Fine) return header;
        } else if (std::strcmp(name, "PLTE") == 0) {
            // Three bytes per colour and at most 256 colours, so 768 bytes at most.
            if (length == 0 || length % 3 != 0 || length > 768)
                return Say(header, Verdict::Corrupt, "a palette of %u bytes", length);
            palette = true;
        } else if (std::strcmp(name, "IDAT") == 0) {
            if (colourType == 3 && !palette)
                return Say(header, Verdict::Corrupt, "palette image data before PLTE");
            imageData = true;
        } else if (std::strcmp(name, "IEND") == 0) {
            // IEND ends the walk; bytes after it are not looked at.
            if (!imageData) return Say(header, Verdict::Corrupt, "no IDAT chunk before IEND");
            header.verdict = Verdict::Fine;
            return header;
        } else if (name[0] >= 'A' && name[0] <= 'Z') {
            // A capital first letter marks a chunk the decoder may not skip. Others, such as tEXt,
            // fall through and were checked for length and CRC alone.
            return Say(header, Verdict::Corrupt, "unknown critical chunk %s", name);
        }
    }
}

// C4, C8 and CC lie in the range of the frame headers but are not frames: Huffman tables, a
// reserved code and arithmetic coding conditions.
bool IsFrameMarker(unsigned m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

// Markers from SOI to the first scan (the frame header holds the size),
// then an end marker somewhere after it.
Header Jpeg(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "JPG";
    bool sized = false;
    std::size_t at = 2;
    for (;;) {
        while (size - at >= 2 && data[at] == 0xFF && data[at + 1] == 0xFF) ++at;  // fill
        // Two bytes of marker and two of length, so both can be read below.
        if (size - at < 4) return Say(header, Verdict::Truncated, "the file ends before a scan");
        if (data[at] != 0xFF) return Say(header, Verdict::Corrupt, "bytes where a marker belongs");
        const unsigned marker = data[at + 1];
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;  // no length
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0x00)
            return Say(header, Verdict::Corrupt, "marker %02X before the first scan", marker);
        const std::size_t length = Be16(data + at + 2);
        // The length counts its own two bytes, so a smaller one is impossible.
        if (length < 2) return Say(header, Verdict::Corrupt, "a segment of %zu bytes", length);
        if (size - at - 2 < length)
            return Say(header, Verdict::Truncated, "the file ends inside marker %02X", marker);
        if (IsFrameMarker(marker)) {
            // Length 2, precision 1, height 2, width 2 and component count 1 make 8 bytes.
            if (length < 8) return Say(header, Verdict::Corrupt, "a frame header too short");
            // The height is stored before the width, so the later offset comes first here.
            header = Sized(header, Be16(data + at + 7), Be16(data + at + 5), limit);
            if (header.verdict != Verdict::Fine) return header;
            sized = true;
        }
        at += 2 + length;
        // DA starts a scan. Its own header has just been skipped, so at now points to the coded
        // data.
        if (marker == 0xDA) break;
    }
    if (!sized) return Say(header, Verdict::Corrupt, "a scan before the frame header");
    // In the coded data a 0xFF byte is followed by 0 or a restart marker,
    // so the first FF D9 after the scan is the end of the image.
    for (std::size_t i = at; i + 1 < size; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0xD9) {
            header.verdict = Verdict::Fine;
            return header;
        }
    return Say(header, Verdict::Truncated, "no end-of-image marker");
}

Header Bmp(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "BMP";
    if (size < 18) return Say(header, Verdict::Truncated, "the file ends inside the header");
    const std::uint32_t infoSize = Le32(data + 14);
    if (infoSize < 12 || infoSize > 1024)
        return Say(header, Verdict::Corrupt, "an info header of %u bytes", infoSize);
    if (size < 14 + std::size_t(infoSize))
        return Say(header, Verdict::Truncated, "the file ends inside the header");
    // The 12-byte header stores unsigned 16-bit sides; the longer ones use signed 32-bit sides.
    if (infoSize == 12) return Sized(header, Le16(data + 18), Le16(data + 20), limit);
    if (infoSize < 16) return Say(header, Verdict::Corrupt, "an info header of %u bytes", infoSize);
    // The height is negative for rows stored top first.
    const std::int64_t height = std::int32_t(Le32(data + 22));
    // The height is negated as a 64-bit value, so even -2^31 has a positive counterpart. A
    // negative width is passed on as it is and refused by Sized.
    return Sized(header, std::int32_t(Le32(data + 18)), height < 0 ? -height : height, limit);
}

// The logical screen, then the blocks up to the end of the first frame,
// the only one loaded; the frame's extent is held to the limit as well.
Header Gif(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "GIF";
    if (size < 13) return Say(header, Verdict::Truncated, "the file ends inside the header");
    header = Sized(header, Le16(data + 6), Le16(data + 8), limit);
    if (header.verdict != Verdict::Fine) return header;
    // Kept aside because the frame check below overwrites both sides in header.
    const std::int64_t width = header.width, height = header.height;
    std::size_t at = 13;
    // The low three bits n give 2^(n+1) colours of 3 bytes: n = 7 skips 3 << 8 = 768 bytes. This
    // may pass the end, which the loop condition then catches.
    if ((data[10] & 0x80) != 0) at += 3u << ((data[10] & 7) + 1);
    while (at < size && data[at] != 0x3B) {
        const bool isFrame = data[at] == 0x2C;
        if (isFrame) {
            // The 10-byte descriptor and at least one byte after it.
            if (size - at < 11) break;
            const unsigned char* frame = data + at;
            // Offset plus side: a frame 100 wide at left 10 reaches to 110, whatever the screen
            // size says.
            header = Sized(header, std::int64_t(Le16(frame + 1)) + Le16(frame + 5),
                           std::int64_t(Le16(frame + 3)) + Le16(frame + 7), limit);
            if (header.verdict != Verdict::Fine) return header;
            at += 10;
            if ((frame[9] & 0x80) != 0) at += 3u << ((frame[9] & 7) + 1);
            if (at >= size) break;
            // Colour indices of 1 to 8 bits; more would overflow giflib's table.
            if (data[at] < 1 || data[at] > 8)
                return Say(header, Verdict::Corrupt, "an LZW code size of %u", data[at]);
            ++at;  // the code size, then data blocks up to an empty one
        } else if (data[at] == 0x21) {
            at += 2;  // introducer and label, then data blocks
        } else {
            return Say(header, Verdict::Corrupt, "an unknown block before the first frame");
        }
        while (at < size && data[at] != 0) at += std::size_t(data[at]) + 1;
        if (at >= size) break;
        ++at;
        if (isFrame) {
            // The screen size is what gets reported, not the frame's extent.
            header.width = width;
            header.height = height;
            header.verdict = Verdict::Fine;
            return header;
        }
    }
    return Say(header, Verdict::Truncated, "the file ends before a whole frame");
}

Header Qoi(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "QOI";
    if (size < 14) return Say(header, Verdict::Truncated, "the file ends inside the header");
    if (data[12] < 3 || data[12] > 4 || data[13] > 1)
        return Say(header, Verdict::Corrupt, "%u channels, colour space %u", data[12], data[13]);
    return Sized(header, Be32(data + 4), Be32(data + 8), limit);
}

Header Webp(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "WEBP";
    if (size < 30) return Say(header, Verdict::Truncated, "the file ends inside the header");
    const unsigned char* chunk = data + 12;
    if (std::memcmp(chunk, "VP8 ", 4) == 0) {
        if (data[23] != 0x9D || data[24] != 0x01 || data[25] != 0x2A)
            return Say(header, Verdict::Corrupt, "a lossy frame without its start code");
        // The low 14 bits are the side; the top two are a scaling hint.
        return Sized(header, Le16(data + 26) & 0x3FFF, Le16(data + 28) & 0x3FFF, limit);
    }
    if (std::memcmp(chunk, "VP8L", 4) == 0) {
        if (data[20] != 0x2F) return Say(header, Verdict::Corrupt, "a lossless frame's bad sign");
        // Two 14-bit fields, each one less than its side: 640 x 480 is stored as 639 | 479 << 14.
        const std::uint32_t bits = Le32(data + 21);
        return Sized(header, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1, limit);
    }
    if (std::memcmp(chunk, "VP8X", 4) == 0)
        return Sized(header, std::int64_t(Le24(data + 24)) + 1, std::int64_t(Le24(data + 27)) + 1,
                     limit);
    return Say(header, Verdict::Corrupt, "no frame chunk first");
}

// TGA has no signature: a header whose fields all make sense counts as one.
bool LooksLikeTga(const unsigned char* data, std::size_t size)
{
    if (size < 18) return false;
    const unsigned mapType = data[1], imageType = data[2], depth = data[16];
    const bool typeKnown = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                           imageType == 10 || imageType == 11;
    // Types 1 and 9 are the colour-mapped ones, plain and run-length coded; they need a map, and
    // the others must have none.
    const bool mapped = imageType == 1 || imageType == 9;
    return typeKnown && mapType == (mapped ? 1u : 0u) &&
           (depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32) &&
           (data[17] & 0xC0) == 0;
}

}  // namespace

Header Inspect(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    if (size == 0) return Say(header, Verdict::NotAnImage, "the file is empty");
    if (Starts(data, size, "\x89PNG\r\n\x1a\n")) return Png(data, size, limit);
    // A PNG whose signature was damaged, e.g. by a text-mode transfer.
    if ((size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0) ||
        (size >= 16 && std::memcmp(data + 12, "IHDR", 4) == 0)) {
        header.type = "PNG";
        // Below 8 bytes the signature cannot be complete, so the file counts as cut short rather
        // than damaged.
        return Say(header, size < 8 ? Verdict::Truncated : Verdict::Corrupt,
                   size < 8 ? "the file ends inside the signature" : "a damaged PNG signature");
    }
    if (Starts(data, size, "\xFF\xD8\xFF")) return Jpeg(data, size, limit);
    if (Starts(data, size, "BM")) return Bmp(data, size, limit);
    if (Starts(data, size, "GIF87a") || Starts(data, size, "GIF89a")) return Gif(data, size, limit);
    if (Starts(data, size, "qoif")) return Qoi(data, size, limit);
    if (Starts(data, size, "RIFF") && size >= 12 && std::memcmp(data + 8, "WEBP", 4) == 0)
        return Webp(data, size, limit);
    // Tried last, since plausible fields are weaker evidence than a signature. A side of 0 is left
    // to Sized, which reports it as Corrupt.
    if (LooksLikeTga(data, size)) {
        header.type = "TGA";
        return Sized(header, Le16(data + 12), Le16(data + 14), limit);
    }
    return Say(header, Verdict::NotAnImage, "none of PNG, JPEG, BMP, GIF, TGA, QOI or WebP");
}

}  // namespace image_format
