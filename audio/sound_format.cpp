/*
 * Judges a sound file from its bytes without decoding it. Inspect picks one parser by the opening
 * bytes; that parser walks the container with an offset into the caller's data, checking how many
 * bytes remain before it reads a field. A parser leaves either through Verdicted, which records a
 * verdict and its reason, or with the length it found, which Within scales to 48 kHz and holds to
 * the limit. Header travels by value, so no state is shared between calls, and Word turns the
 * verdict into text.
 */
#include "audio/sound_format.h"

#include <cstdio>
#include <cstring>

namespace sound_format {

namespace {

// The highest rate taken: 384 kHz, the most any recorder or player offers.
constexpr std::uint32_t kMostRate = 384000;

// The helpers below check no bounds: the caller must have made sure that the two or four bytes are
// there.
std::uint32_t Le16(const unsigned char* p) { return std::uint32_t(p[0] | p[1] << 8); }
std::uint32_t Le32(const unsigned char* p)
{
    // Each byte is widened to unsigned before it is shifted; as a plain int, a top byte of 0x80 or
    // more would reach the sign bit.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint32_t Be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}
bool Starts(const unsigned char* data, std::size_t size, const char* magic)
{
    const std::size_t n = std::strlen(magic);
    // The size is compared first, so a short or empty file is never read past its end.
    return size >= n && std::memcmp(data, magic, n) == 0;
}

// Takes the header by value and returns the changed copy, so what the parser has already filled in
// (the type, a scaled length) survives the refusal. snprintf cuts a reason that does not fit.
template <typename... Values>
Header Verdicted(Header header, Verdict verdict, const char* format, Values... values)
{
    header.verdict = verdict;
    (void)std::snprintf(header.detail, sizeof header.detail, format, values...);
    return header;
}
Header Verdicted(const Header& header, Verdict verdict, const char* detail)
{
    // The text goes in as an argument, not as the format, so a percent sign in it would be printed
    // as it is. The fourth argument also selects the template above instead of calling this
    // overload again.
    return Verdicted(header, verdict, "%s", detail);
}

// `frames` at `rate` Hz as frames at 48 kHz (rate > 0, frames < 2^40).
std::int64_t At48k(std::uint64_t frames, std::uint32_t rate)
{
    // Multiplying before dividing keeps the precision, and the remainder is dropped: 100 frames at
    // 44,100 Hz give 4,800,000 / 44,100 = 108.
    return std::int64_t(frames * 48000u / rate);
}

// The claimed length against the limit; Fine when within it.
Header Within(Header header, std::uint64_t frames, std::uint32_t rate, std::int64_t limit)
{
    const std::uint64_t kMost = std::uint64_t(1) << 40;  // beyond any limit, safe to scale
    header.frames = At48k(frames < kMost ? frames : kMost, rate);
    // A length equal to the limit passes. Both sides count frames at 48 kHz, whatever the file's
    // own rate.
    if (header.frames > limit)
        return Verdicted(header, Verdict::TooLong, "the header claims %.1f s, the limit is %.1f s",
                         double(header.frames) / 48000, double(limit) / 48000);
    header.verdict = Verdict::Fine;
    return header;
}

Header Wav(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "WAV";
    if (size < 12) return Verdicted(header, Verdict::Truncated, "the file ends inside its header");
    if (std::memcmp(data + 8, "WAVE", 4) != 0)
        return Verdicted(header, Verdict::NotASound, "a RIFF file that is not WAVE");
    std::uint32_t tag = 0, channels = 0, rate = 0, blockAlign = 0;
    bool format = false;
    // Chunks start after the 12 bytes of RIFF, size and WAVE. The offset never passes size,
    // because a chunk that does not fit ends the loop, so the unsigned subtraction cannot wrap.
    for (std::size_t at = 12; size - at >= 8;) {
        const unsigned char* chunk = data + at;
        const std::uint64_t length = Le32(chunk + 4);
        const std::size_t left = size - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16)
                return Verdicted(header, Verdict::Corrupt, "a fmt chunk of %u bytes",
                                 unsigned(length));
            // A fmt chunk that claims enough bytes but is cut short by the end of the file is
            // reported as truncated, below the loop, not as corrupt.
            if (left < 16) break;
            tag = Le16(chunk + 8);
            channels = Le16(chunk + 10);
            rate = Le32(chunk + 12);
            blockAlign = Le16(chunk + 20);
            if (channels < 1 || channels > 8)
                return Verdicted(header, Verdict::Corrupt, "%u channels", unsigned(channels));
            if (rate < 1 || rate > kMostRate)
                return Verdicted(header, Verdict::Corrupt, "%u frames a second", unsigned(rate));
            // The frame count divides by this value, so zero has to be refused before the data
            // chunk is reached.
            if (blockAlign == 0) return Verdicted(header, Verdict::Corrupt, "blocks of 0 bytes");
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return Verdicted(header, Verdict::Corrupt, "data before the fmt chunk");
            // PCM and float: whole blocks of one frame; compressed forms at
            // most two frames a byte a channel (4-bit ADPCM).
            const bool plain = tag == 1 || tag == 3 || tag == 0xFFFE;
            // For example, 192,000 bytes in blocks of 4 are 48,000 frames; 1,000 bytes of a
            // compressed mono form count as 2,000, an upper bound rather than an exact length.
            const std::uint64_t frames = plain ? length / blockAlign : length * 2 / channels;
            // The limit is tested before the bytes present, so a data chunk that is both too long
            // and cut short is reported as too long.
            header = Within(header, frames, rate, limit);
            if (header.verdict != Verdict::Fine) return header;
            if (length > left)
                return Verdicted(header, Verdict::Truncated,
                                 "the data chunk claims %llu bytes, %zu are there",
                                 static_cast<unsigned long long>(length), left);
            return header;
        }
        // RIFF pads a chunk of odd length with one byte: a length of 5 takes 6 bytes, so the
        // offset moves on by 14. The sum is made in 64 bits, where a length of 0xFFFFFFFF cannot
        // wrap to zero.
        if (length + (length & 1) > left) break;
        at += 8 + std::size_t(length + (length & 1));
    }
    return Verdicted(header, Verdict::Truncated, "the file ends before its data chunk");
}

// Walks the whole file page by page, since an Ogg header states no length: the highest granule
// position met is the length in frames. Only the first page's packet is looked into, for the
// channels and the rate.
Header Ogg(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "OGG";
    std::uint32_t rate = 0;
    std::uint64_t granule = 0;
    long pages = 0;
    for (std::size_t at = 0; at < size; ++pages) {
        const std::size_t left = size - at;
        if (left < 27)
            return Verdicted(header, Verdict::Truncated, "the file ends inside page %ld", pages);
        const unsigned char* page = data + at;
        if (std::memcmp(page, "OggS", 4) != 0 || page[4] != 0)
            return Verdicted(header, Verdict::Corrupt, "page %ld does not start a page", pages);
        // After the 27 fixed bytes comes a table of this many segment sizes; their sum is the
        // page's body, at most 255 x 255 bytes.
        const std::size_t segments = page[26];
        if (left < 27 + segments)
            return Verdicted(header, Verdict::Truncated, "the file ends inside page %ld", pages);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += page[27 + i];
        const std::size_t length = 27 + segments + body;
        if (left < length)
            return Verdicted(header, Verdict::Truncated, "the file ends inside page %ld", pages);
        if (pages == 0) {
            const unsigned char* packet = page + 27 + segments;
            // The Vorbis identification packet is 30 bytes long, which covers the fields read
            // below. The hex escape ends at the v, which is no hex digit, so the comparison is of
            // seven bytes.
            if (body < 30 || std::memcmp(packet, "\x01vorbis", 7) != 0)
                return Verdicted(header, Verdict::NotASound, "an Ogg stream that is not Vorbis");
            const std::uint32_t channels = packet[11];
            rate = Le32(packet + 12);
            if (channels < 1 || channels > 8)
                return Verdicted(header, Verdict::Corrupt, "%u channels", unsigned(channels));
            if (rate < 1 || rate > kMostRate)
                return Verdicted(header, Verdict::Corrupt, "%u frames a second", unsigned(rate));
        }
        const std::uint64_t position =
            std::uint64_t(Le32(page + 6)) | std::uint64_t(Le32(page + 10)) << 32;
        // All ones marks a page on which no packet ends, so it carries no position; taken as a
        // number it would make any file too long.
        if (position != ~std::uint64_t(0) && position > granule) granule = position;
        at += length;
    }
    // The rate is not zero here: the caller has matched OggS, so the loop ran at least once and
    // checked it on the first page.
    return Within(header, granule, rate, limit);
}

// A FLAC VORBIS_COMMENT block: the vendor and every comment inside the
// block, and no comment empty (the mixer reads an empty one through a null
// pointer).
bool Comments(const unsigned char* block, std::size_t length)
{
    if (length < 8) return false;
    const std::size_t vendor = Le32(block);
    // The 8 bytes held back are the two 32-bit fields, the vendor's length and the comment count,
    // so the count can be read after the vendor text. These lengths are little-endian, unlike the
    // rest of FLAC.
    if (vendor > length - 8) return false;
    std::size_t at = 4 + vendor;
    const std::uint32_t count = Le32(block + at);
    at += 4;
    // The count is only a claim, but each round uses up at least 5 bytes of the block or fails, so
    // a huge count ends with the block.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (length - at < 4) return false;
        const std::size_t comment = Le32(block + at);
        if (comment == 0 || comment > length - at - 4) return false;
        at += 4 + comment;
    }
    return true;
}

Header Flac(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "FLAC";
    // 4 bytes of magic, 4 of block header and the 34 of STREAMINFO, which the fixed offsets below
    // rely on.
    if (size < 8 + 34)
        return Verdicted(header, Verdict::Truncated, "the file ends inside STREAMINFO");
    if ((data[4] & 0x7F) != 0 ||
        (std::uint32_t(data[5]) << 16 | std::uint32_t(data[6]) << 8 | data[7]) != 34)
        return Verdicted(header, Verdict::Corrupt, "the first block is not STREAMINFO");
    const unsigned char* info = data + 8;
    // The rate is 20 bits across three bytes: 0A C4 4x gives 40,960 + 3,136 + 4 = 44,100.
    const std::uint32_t rate =
        std::uint32_t(info[10]) << 12 | std::uint32_t(info[11]) << 4 | info[12] >> 4;
    const std::uint64_t frames = std::uint64_t(info[13] & 0x0F) << 32 | Be32(info + 14);
    if (rate < 1 || rate > kMostRate)
        return Verdicted(header, Verdict::Corrupt, "%u frames a second", unsigned(rate));
    // Starts again at STREAMINFO's own block header, so that its last-block flag counts when it is
    // the only metadata block.
    std::size_t at = 4;
    for (bool last = false; !last;) {
        if (size - at < 4)
            return Verdicted(header, Verdict::Truncated, "the file ends inside its metadata");
        last = (data[at] & 0x80) != 0;
        // One STREAMINFO only, as the format has it (the mixer leaks a
        // stream for each more).
        if (at > 4 && (data[at] & 0x7F) == 0)
            return Verdicted(header, Verdict::Corrupt, "a second STREAMINFO block");
        const std::size_t length =
            std::size_t(data[at + 1]) << 16 | std::size_t(data[at + 2]) << 8 | data[at + 3];
        if (size - at - 4 < length)
            return Verdicted(header, Verdict::Truncated, "the file ends inside its metadata");
        if ((data[at] & 0x7F) == 4 && !Comments(data + at + 4, length))
            return Verdicted(header, Verdict::Corrupt, "a VORBIS_COMMENT block");
        at += 4 + length;
    }
    if (size - at < 4) return Verdicted(header, Verdict::Truncated, "no audio after the metadata");
    // The mask leaves the lowest bit free, as it only tells fixed from variable block sizes: FF F8
    // and FF F9 both pass.
    if (data[at] != 0xFF || (data[at + 1] & 0xFE) != 0xF8)
        return Verdicted(header, Verdict::Corrupt, "no frame after the metadata");
    // The first frame agrees with STREAMINFO on channels and sample size
    // (the mixer's decoder leaks when it does not).
    const unsigned channels = (info[12] >> 1 & 7) + 1,
                   bits = ((info[12] & 1) << 4 | info[13] >> 4) + 1;
    // Assignments 0 to 7 are the channel count less one; 8 to 10 are the stereo difference
    // codings, hence two channels. Size code 0 defers to STREAMINFO, while code 3 maps to 0, which
    // no sample size equals, and so is refused.
    const unsigned assignment = data[at + 3] >> 4, sizeCode = data[at + 3] >> 1 & 7;
    static const unsigned kSizes[8] = {0, 8, 12, 0, 16, 20, 24, 32};
    if (assignment > 10 || (assignment < 8 ? assignment + 1 : 2) != channels ||
        (sizeCode != 0 && kSizes[sizeCode] != bits))
        return Verdicted(header, Verdict::Corrupt, "the first frame differs from STREAMINFO");
    if (frames == 0) {  // the length is not known: the decoder is held to the limit
        header.verdict = Verdict::Fine;
        return header;
    }
    return Within(header, frames, rate, limit);
}

Header Mp3(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    Header header;
    header.type = "MP3";
    std::size_t at = 0;
    if (Starts(data, size, "ID3")) {
        if (size < 10)
            return Verdicted(header, Verdict::Truncated, "the file ends inside its ID3 tag");
        std::size_t length = 0;
        for (int i = 6; i < 10; ++i) {
            // An ID3 size holds 7 bits a byte, so a set top bit is invalid. Bytes 00 00 02 01 give
            // 2 x 128 + 1 = 257.
            if (data[i] >= 0x80) return Verdicted(header, Verdict::Corrupt, "an ID3 tag's size");
            length = length << 7 | data[i];
        }
        // The stored size leaves out the tag's 10-byte header, and also the 10-byte footer that
        // this flag announces.
        at = 10 + length + ((data[5] & 0x10) != 0 ? 10 : 0);
        if (at > size)
            return Verdicted(header, Verdict::Truncated, "the file ends inside its ID3 tag");
    }
    if (size - at < 4)
        return Verdicted(header, Verdict::Truncated, "the file ends inside a frame header");
    const unsigned char* frame = data + at;
    const unsigned version = frame[1] >> 3 & 3, layer = frame[1] >> 1 & 3;
    // With no tag before it, a bad frame header means the bytes merely resembled MP3; after an ID3
    // tag, the audio itself is at fault.
    if (frame[0] != 0xFF || (frame[1] & 0xE0) != 0xE0 || version == 1)
        return Verdicted(header, at == 0 ? Verdict::NotASound : Verdict::Corrupt,
                         "no MPEG frame where one should start");
    if (layer != 1)
        return Verdicted(header, Verdict::NotASound, "MPEG audio that is not layer III");
    static const unsigned kBitrates[2][16] = {
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},  // MPEG-1
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};     // MPEG-2, 2.5
    static const unsigned kRates[3] = {44100, 48000, 32000};
    const bool one = version == 3;
    const unsigned bitrate = kBitrates[one ? 0 : 1][frame[2] >> 4] * 1000;
    const unsigned rateIndex = frame[2] >> 2 & 3;
    // Bit rate indexes 0 and 15 are zeros in the table. Refusing them here keeps frameBytes above
    // zero for the division below, and index 3 would read past kRates.
    if (bitrate == 0 || rateIndex == 3)
        return Verdicted(header, Verdict::Corrupt, "a frame header's bit rate or sample rate");
    const std::uint32_t rate = kRates[rateIndex] >> (one ? 0 : version == 2 ? 1 : 2);
    // For MPEG-1 at 128 kbit/s and 44,100 Hz: 144 x 128,000 / 44,100 = 417, or 418 with the
    // padding bit set.
    const std::size_t frameBytes = (one ? 144 : 72) * bitrate / rate + (frame[2] >> 1 & 1);
    const std::uint64_t perFrame = one ? 1152 : 576;
    if (size - at < frameBytes)
        return Verdicted(header, Verdict::Truncated, "the file ends inside its first frame");
    // A Xing or Info frame counts the frames; otherwise a constant bit rate.
    const bool mono = (frame[3] >> 6) == 3;
    // The Xing or Info tag sits after the 4-byte frame header and the side information, whose size
    // depends on version and channels: 36 bytes in for MPEG-1 stereo.
    const std::size_t side = 4 + (one ? (mono ? 17 : 32) : (mono ? 9 : 17));
    std::uint64_t frames = (size - at + frameBytes - 1) / frameBytes * perFrame;
    // The 12 bytes are the tag's name, its flags and the frame count; the lowest flag bit tells
    // whether the count is present. Without it the estimate from the file's size stands.
    if (frameBytes >= side + 12 &&
        (std::memcmp(frame + side, "Xing", 4) == 0 || std::memcmp(frame + side, "Info", 4) == 0) &&
        (Be32(frame + side + 4) & 1) != 0)
        frames = std::uint64_t(Be32(frame + side + 8)) * perFrame;
    return Within(header, frames, rate, limit);
}

}  // namespace

Header Inspect(const unsigned char* data, std::size_t size, std::int64_t limit)
{
    if (Starts(data, size, "RIFF")) return Wav(data, size, limit);
    if (Starts(data, size, "OggS")) return Ogg(data, size, limit);
    if (Starts(data, size, "fLaC")) return Flac(data, size, limit);
    // MP3 may have no magic, only the 11 set bits that start a frame, so this loose test comes
    // after the exact ones and Mp3 checks the rest of the frame header.
    if (Starts(data, size, "ID3") || (size >= 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0))
        return Mp3(data, size, limit);
    Header header;
    if (size == 0) return Verdicted(header, Verdict::NotASound, "an empty file");
    return Verdicted(header, Verdict::NotASound, "not WAV, OGG Vorbis, FLAC or MP3");
}

// The verdict's number is the index into the table, so a new verdict needs its word at the same
// place; a value past the end reads as "not a sound".
const char* Word(Verdict verdict)
{
    // In the enum's order (Fine is never worded).
    static const char* const words[] = {"fine", "not a sound", "truncated", "corrupt", "too long"};
    const auto at = std::size_t(verdict);
    return at < sizeof words / sizeof words[0] ? words[at] : "not a sound";
}

}  // namespace sound_format
