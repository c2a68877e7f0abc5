/*
 * Builds PNG files byte by byte from raw samples, and decodes PNG bytes with libpng for
 * comparison. Encode packs the samples into filtered rows, compresses them with zlib and wraps the
 * result in chunks. Decode feeds libpng from memory and brings every colour type to 0xAARRGGBB; a
 * Reader carries its position, buffers and error message through libpng's callbacks.
 */
#include "tests/support/png_samples.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace png_samples {
namespace {

// PNG integers are big-endian: 0x01020304 goes out as 01 02 03 04.
void Put32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// The rows of one pass (or the whole image), each with filter byte 0.
void PackPass(const Sample& sample, int x0, int y0, int dx, int dy, std::string& out)
{
    const int channels = Channels(sample.colourType);
    for (int y = y0; y < sample.height; y += dy) {
        if (x0 >= sample.width) break;  // an empty pass has no rows at all
        out += '\0';
        // Reset for each row, because a PNG row starts on a byte boundary.
        unsigned bits = 0, filled = 0;
        for (int x = x0; x < sample.width; x += dx)
            for (int c = 0; c < channels; ++c) {
                // Samples are stored in whole-image order, so the index is the same for a pass as
                // for a plain image.
                const std::uint16_t v =
                    sample.samples[(std::size_t(y) * std::size_t(sample.width) + std::size_t(x)) *
                                       std::size_t(channels) +
                                   std::size_t(c)];
                if (sample.depth == 16) {
                    out += char(v >> 8);
                    out += char(v & 0xFF);
                } else if (sample.depth == 8) {
                    out += char(v);
                } else {
                    // The first sample takes the high bits: at depth 2, samples 1, 2, 3, 0 make
                    // 01101100, or 0x6C.
                    bits = (bits << sample.depth) | v;
                    filled += unsigned(sample.depth);
                    if (filled == 8) {
                        out += char(bits);
                        bits = filled = 0;
                    }
                }
            }
        // Pads the last byte with zero bits on the right: three 1-bit samples 1, 0, 1 give 101
        // shifted by 5, or 0xA0.
        if (filled > 0) out += char(bits << (8 - filled));
    }
}

// Passed to libpng as both its read pointer and its error pointer, so it must outlive the png
// struct.
struct Reader {
    const std::string* bytes;
    std::size_t at;
    std::jmp_buf jump;
    std::string why;
    // Here rather than in Decode's frame: nothing local changes between
    // setjmp and a longjmp.
    std::vector<png_bytep> rows;
    std::vector<unsigned char> pixels;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t n)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // `at` never passes the size, so the subtraction cannot wrap.
    if (reader->bytes->size() - reader->at < n) png_error(png, "the file ends early");
    std::memcpy(data, reader->bytes->data() + reader->at, n);
    reader->at += n;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    // Copied before the jump, as the message may sit in a stack frame that the jump discards.
    reader->why = message;
    std::longjmp(reader->jump, 1);  // NOLINT(cert-err52-cpp): libpng's only way out
}
void OnWarning(png_structp, png_const_charp) {}

}  // namespace

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

int Channels(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    // Grey (0) and palette (3) both have one sample per pixel.
    default:
        return 1;
    }
}

std::string Chunk(const char* type, const std::string& body)
{
    std::string out;
    Put32(out, std::uint32_t(body.size()));
    // The CRC covers the type and body but not the length, so an empty IEND still has a CRC over
    // its four type letters.
    const std::string typed = std::string(type, 4) + body;
    out += typed;
    Put32(out, std::uint32_t(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
    return out;
}

std::string HeaderBody(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                       int interlace)
{
    std::string body;
    Put32(body, width);
    Put32(body, height);
    body += char(depth);
    body += char(colourType);
    // Compression and filter method; PNG defines only 0 for each.
    body += '\0';
    body += '\0';
    body += char(interlace);
    return body;
}

std::string Encode(const Sample& sample)
{
    std::string raw;
    if (sample.interlaced) {
        // The Adam7 passes as first x, first y, x step, y step. In an image 4 wide, the second
        // pass starts at x = 4 and adds no rows.
        static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (const auto& p : passes) PackPass(sample, p[0], p[1], p[2], p[3], raw);
    } else {
        PackPass(sample, 0, 0, 1, 1, raw);
    }
    // compressBound gives the worst case; compress2 then overwrites packedSize with the real
    // length, to which the string is cut.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 9);
    packed.resize(packedSize);

    std::string out = kSignature;
    out += Chunk("IHDR", HeaderBody(std::uint32_t(sample.width), std::uint32_t(sample.height),
                                    sample.depth, sample.colourType, sample.interlaced ? 1 : 0));
    // The order matters: PLTE goes before tRNS, and both before the first IDAT.
    if (!sample.palette.empty()) out += Chunk("PLTE", sample.palette);
    if (!sample.transparency.empty()) out += Chunk("tRNS", sample.transparency);
    // Two IDAT chunks, so that a cut between them is tested as well.
    const std::size_t half = packed.size() / 2;
    // Both chunks carry one zlib stream: 21 bytes split into 10 and 11.
    out += Chunk("IDAT", packed.substr(0, half));
    out += Chunk("IDAT", packed.substr(half));
    out += Chunk("IEND", "");
    return out;
}

bool Decode(const std::string& bytes, std::vector<std::uint32_t>& argb, int& width, int& height,
            std::string& why)
{
    Reader reader{&bytes, 0, {}, {}, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep>& rows = reader.rows;
    std::vector<unsigned char>& pixels = reader.pixels;
    // An error in the calls below returns here with 1. `argb` is then still untouched, though
    // width and height may already be set.
    if (setjmp(reader.jump) != 0) {  // NOLINT(cert-err52-cpp): libpng's errors land here
        png_destroy_read_struct(&png, &info, nullptr);
        why = reader.why;
        return false;
    }
    png_set_read_fn(png, &reader, ReadBytes);
    png_read_info(png, info);
    png_set_expand(png);  // palette to RGB, small greys to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Only images without alpha get the opaque filler, so each pixel ends up as four bytes: R, G,
    // B, A.
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Comes after all the transformations, so that libpng's row layout matches the 4 bytes per
    // pixel allocated below.
    png_read_update_info(png, info);
    width = int(png_get_image_width(png, info));
    height = int(png_get_image_height(png, info));
    // Sized before the row pointers are taken, since a later resize could move the buffer.
    pixels.resize(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        rows.push_back(&pixels[std::size_t(y) * std::size_t(width) * 4]);
    png_read_image(png, rows.data());
    // Reads on to IEND, so a file cut after its image data fails too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    argb.resize(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const unsigned char* p = &pixels[4 * i];
        // Bytes 10 20 30 FF become 0xFF102030.
        argb[i] =
            std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
    }
    return true;
}

}  // namespace png_samples
