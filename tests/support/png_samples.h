// PNG files written and read without the toolkit or SDL2_image, for the
// loading tests: an encoder of every colour type, bit depth and interlace
// over zlib, and libpng's reading of a file as 8-bit RGBA (gamma left alone,
// 16-bit samples cut to their high byte).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace png_samples {

struct Sample {
    int width = 0, height = 0;
    int colourType = 6;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    // Channel values row by row, as many a pixel as the colour type has.
    std::vector<std::uint16_t> samples;
    std::string palette;       // PLTE's body: RGB triples
    std::string transparency;  // tRNS's body; empty: no tRNS chunk
};

int Channels(int colourType);

// One chunk: length, type, body, CRC.
std::string Chunk(const char* type, const std::string& body);
// IHDR's body for these fields.
std::string HeaderBody(std::uint32_t width, std::uint32_t height, int depth, int colourType,
                       int interlace);
extern const std::string kSignature;

std::string Encode(const Sample& sample);

// 0xAARRGGBB per pixel through libpng; false with libpng's message in `why`.
bool Decode(const std::string& bytes, std::vector<std::uint32_t>& argb, int& width, int& height,
            std::string& why);

}  // namespace png_samples
