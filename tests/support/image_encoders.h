// The tests' own encoders that more than one image test builds files with:
// PNGs of a colour type and depth, a JPEG through libjpeg, and GIFs of
// frames coded as literal LZW codes, with the little-endian writers and the
// code packer they share.
#pragma once

#include "tests/support/png_samples.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace image_encoders {

using png_samples::Sample;

// ---- PNG

struct ColourCase {
    const char* name;
    int colourType, depth;
    bool interlaced;
    int width, height;
    bool transparency;
};

inline Sample Make(const ColourCase& c)
{
    Sample sample;
    sample.width = c.width;
    sample.height = c.height;
    sample.colourType = c.colourType;
    sample.depth = c.depth;
    sample.interlaced = c.interlaced;
    const int channels = png_samples::Channels(c.colourType);
    const unsigned maximum = (1u << c.depth) - 1;
    const unsigned entries = c.colourType == 3 ? maximum + 1 : 0;
    for (unsigned i = 0; i < entries; ++i) {
        sample.palette += char(i * 53 + 7);
        sample.palette += char(255 - i * 29);
        sample.palette += char(i * i);
    }
    // Samples over the whole range, low bytes of 16-bit ones included.
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < channels; ++ch) {
                const unsigned v = unsigned(x * 2654435761u + y * 40503u + ch * 977u) >> 7;
                sample.samples.push_back(std::uint16_t(v % (maximum + 1)));
            }
    if (c.transparency) {
        auto put16 = [&](unsigned v) {
            sample.transparency += char(v >> 8);
            sample.transparency += char(v & 0xFF);
        };
        if (c.colourType == 3) {
            for (unsigned i = 0; i < entries && i < 12; ++i) sample.transparency += char(i * 23);
        } else {
            // The key is the first pixel's value; the second pixel gets a value
            // that differs only below the top 8 bits, which must stay opaque.
            for (int ch = 0; ch < channels; ++ch) put16(sample.samples[std::size_t(ch)]);
            if (c.depth == 16)
                for (int ch = 0; ch < channels; ++ch)
                    sample.samples[std::size_t(channels) + std::size_t(ch)] =
                        std::uint16_t(sample.samples[std::size_t(ch)] ^ 0x0001);
        }
    }
    return sample;
}

// A small valid PNG: signature, IHDR, two IDATs, IEND.
inline std::string SmallPng()
{
    return png_samples::Encode(Make({"rgba", 6, 8, false, 5, 4, false}));
}

// ---- JPEG

inline std::string EncodeJpeg(const std::vector<unsigned char>& rgb, int width, int height)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<unsigned char*>(&rgb[std::size_t(y) * std::size_t(width) * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return bytes;
}

inline std::string SampleJpeg()
{
    const int width = 48, height = 32;
    std::vector<unsigned char> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            rgb.push_back(static_cast<unsigned char>(x * 5));
            rgb.push_back(static_cast<unsigned char>(y * 8));
            rgb.push_back(static_cast<unsigned char>(255 - x * 3 - y * 2));
        }
    return EncodeJpeg(rgb, width, height);
}

// ---- GIF and the byte writers

// Codes packed as a GIF's LZW data packs them: each `width` bits, the
// first in the lowest bits of the first byte.
struct CodeBits {
    std::string data;
    unsigned bits = 0;
    int count = 0;

    void Put(unsigned code, int width)
    {
        bits |= code << count;
        count += width;
        while (count >= 8) {
            data += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    // The bytes, the last one's unused high bits clear.
    std::string Bytes() const { return count > 0 ? data + char(bits) : data; }
};

inline void Le16(std::string& out, unsigned v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void Le32(std::string& out, std::uint32_t v)
{
    Le16(out, v & 0xFFFF);
    Le16(out, v >> 16);
}

// One frame of a GIF for GifOf: its place, its indices in the order they
// are stored (pass order when interlaced), a local colour table or none,
// and a Graphic Control Extension's transparent index or -1 for none.
struct GifFrame {
    int left, top, width, height;
    bool interlaced;
    std::vector<unsigned char> indices;
    std::string localTable;  // 3 bytes a colour, a power of 2 of them
    int transparent;
};

// A table's size field: 2^(field + 1) colours.
inline unsigned TableField(const std::string& table)
{
    unsigned field = 0;
    while ((3u << (field + 1)) < table.size()) ++field;
    return field;
}

// Indices of up to 3 bits as literal 4-bit codes, a clear code before every
// pair so that the code width never grows.
inline std::string LiteralCodes(const std::vector<unsigned char>& indices)
{
    CodeBits packed;
    auto emit = [&](unsigned code) { packed.Put(code, 4); };
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0) emit(8);
        emit(indices[i]);
    }
    emit(9);
    const std::string data = packed.Bytes();
    std::string out(1, char(3));  // minimum code size
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    return out + '\0';
}

inline std::string GifOf(int width, int height, const std::string& globalTable,
                         const std::vector<GifFrame>& frames, const std::string& tail = "\x3B")
{
    std::string out = "GIF89a";
    Le16(out, unsigned(width));
    Le16(out, unsigned(height));
    out += char(globalTable.empty() ? 0 : 0x80 | TableField(globalTable));
    out += '\0';
    out += '\0';
    out += globalTable;
    for (const GifFrame& frame : frames) {
        if (frame.transparent >= 0)
            out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + char(frame.transparent) + '\0';
        out += char(0x2C);
        Le16(out, unsigned(frame.left));
        Le16(out, unsigned(frame.top));
        Le16(out, unsigned(frame.width));
        Le16(out, unsigned(frame.height));
        out += char((frame.interlaced ? 0x40 : 0) |
                    (frame.localTable.empty() ? 0 : 0x80 | TableField(frame.localTable)));
        out += frame.localTable;
        out += LiteralCodes(frame.indices);
    }
    return out + tail;
}

// Red, green, blue, white; and a local table of four others.
inline const std::string kGifTable("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF", 12);

}  // namespace image_encoders
