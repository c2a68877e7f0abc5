// RewriteGif: the first frame's LZW codes decoded by the rules of the GIF
// format, then coded again with a clear code before the table would grow, so
// that every code SDL2_image reads is a colour, a clear or the end.
#include "display/image_format.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace image_format {
namespace {

constexpr int kCodes = 4096;

// Bits, least significant first, from the data blocks that start at `at`.
struct BlockBits {
    const unsigned char* data;
    std::size_t at, left = 0;  // bytes left in the current block
    std::uint32_t bits = 0;
    int count = 0;

    // The next code of `width` bits, or -1 when the blocks end first.
    int Read(int width)
    {
        while (count < width) {
            if (left == 0) {
                left = data[at++];
                if (left == 0) return -1;
            }
            bits |= std::uint32_t(data[at++]) << count;
            --left;
            count += 8;
        }
        const int code = int(bits & ((1u << width) - 1));
        bits >>= width;
        count -= width;
        return code;
    }
};

struct Table {
    std::uint16_t prefix[kCodes];
    std::uint8_t suffix[kCodes];
    std::uint8_t first[kCodes];
    std::uint8_t stack[kCodes];
};

Header Refuse(Header header, Verdict verdict, const char* why)
{
    header.verdict = verdict;
    (void)std::snprintf(header.detail, sizeof header.detail, "%s", why);
    return header;
}

// Appends codes of `width` bits into data blocks of up to 255 bytes.
struct BlockWriter {
    unsigned char* out;
    std::size_t at = 0, blockStart = 0;
    std::uint32_t bits = 0;
    int count = 0;

    void Byte(unsigned char b)
    {
        if (at == blockStart) ++at;  // room for the block's length
        out[at++] = b;
        if (at - blockStart - 1 == 255) Close();
    }
    void Close()
    {
        if (at == blockStart) return;
        out[blockStart] = static_cast<unsigned char>(at - blockStart - 1);
        blockStart = at;
    }
    void Code(int code, int width)
    {
        bits |= std::uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            Byte(static_cast<unsigned char>(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    }
    void Finish()
    {
        if (count > 0) Byte(static_cast<unsigned char>(bits & 0xFF));
        Close();
        out[at++] = 0;  // the empty block
    }
};

}  // namespace

Header RewriteGif(const unsigned char* data, const Header& header, unsigned char*& gif,
                  std::size_t& size)
{
    const unsigned char* frame = data + header.firstFrameAt;
    const std::size_t width = std::size_t(frame[5]) | std::size_t(frame[6]) << 8;
    const std::size_t height = std::size_t(frame[7]) | std::size_t(frame[8]) << 8;
    const std::size_t pixels = width * height;
    if (pixels == 0) return Refuse(header, Verdict::Corrupt, "a frame of no pixels");
    const int minimum = data[header.firstFrameCode];

    auto* indices = static_cast<unsigned char*>(std::malloc(pixels));
    auto* table = static_cast<Table*>(std::malloc(sizeof(Table)));
    if (indices == nullptr || table == nullptr) {
        std::free(indices);
        std::free(table);
        return Refuse(header, Verdict::TooLarge, "no memory for the frame");
    }
    const int clear = 1 << minimum, end = clear + 1;
    for (int i = 0; i < clear; ++i) {
        table->suffix[i] = table->first[i] = std::uint8_t(i);
        table->prefix[i] = 0;
    }
    BlockBits in{data, header.firstFrameCode + 1};
    int codeWidth = minimum + 1, next = clear + 2, previous = -1;
    std::size_t done = 0;
    const char* problem = nullptr;
    while (done < pixels && problem == nullptr) {
        const int code = in.Read(codeWidth);
        if (code < 0 || code == end) break;
        if (code == clear) {
            codeWidth = minimum + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clear)
                problem = "a frame's first code is no colour";
            else
                indices[done++] = std::uint8_t(code);
            previous = code;
            continue;
        }
        if (code > next || (code == next && next >= kCodes)) {
            problem = "an LZW code beyond the table";
            break;
        }
        // The string of `code`, or for the code about to be made, the
        // previous string and its own first colour.
        int depth = 0;
        int c = code == next ? previous : code;
        const std::uint8_t head = table->first[code == next ? previous : code];
        if (code == next) table->stack[depth++] = head;
        while (c >= clear + 2) {
            table->stack[depth++] = table->suffix[c];
            c = table->prefix[c];
        }
        table->stack[depth++] = std::uint8_t(c);
        while (depth > 0 && done < pixels) indices[done++] = table->stack[--depth];
        if (next < kCodes) {
            table->prefix[next] = std::uint16_t(previous);
            table->suffix[next] = head;
            table->first[next] = table->first[previous];
            ++next;
            if (next == 1 << codeWidth && codeWidth < 12) ++codeWidth;
        }
        previous = code;
    }
    std::free(table);
    if (problem != nullptr || done < pixels) {
        std::free(indices);
        return Refuse(header, problem != nullptr ? Verdict::Corrupt : Verdict::Truncated,
                      problem != nullptr ? problem : "the first frame ends early");
    }

    // Colour codes only, a clear before the table reaches the next width.
    const int outMinimum = minimum < 2 ? 2 : minimum;
    const int outClear = 1 << outMinimum, run = outClear - 2;
    const std::size_t codes = pixels + pixels / std::size_t(run) + 2;
    const std::size_t coded = (codes * std::size_t(outMinimum + 1) + 7) / 8;
    const std::size_t prefix = header.firstFrameCode;
    size = prefix + 1 + coded + coded / 255 + 3;
    gif = static_cast<unsigned char*>(std::malloc(size));
    if (gif == nullptr) {
        std::free(indices);
        return Refuse(header, Verdict::TooLarge, "no memory for the frame");
    }
    std::memcpy(gif, data, prefix);
    gif[prefix] = static_cast<unsigned char>(outMinimum);
    BlockWriter out{gif + prefix + 1};
    for (std::size_t i = 0; i < pixels; ++i) {
        if (i % std::size_t(run) == 0) out.Code(outClear, outMinimum + 1);
        out.Code(indices[i], outMinimum + 1);
    }
    out.Code(outClear + 1, outMinimum + 1);
    out.Finish();
    std::free(indices);
    size = prefix + 1 + out.at;
    gif[size++] = 0x3B;
    Header fine = header;
    fine.verdict = Verdict::Fine;
    return fine;
}

}  // namespace image_format
