// PNG files for the tests and the README's pictures, through the toolkit's
// own writer (Screen::SavePng, SDL2_image) and SDL2_image's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds 0x00RRGGBB per pixel, row by row, written opaque. False when
// the file could not be written.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width,
              int height);

// The file's pixels as 0xAARRGGBB, row by row; false when it cannot be read.
bool ReadPng(const std::string& path, std::vector<std::uint32_t>& argb, int& width, int& height);

// A golden picture: the file's pixels as ReadPng gives them when it is
// width x height; false when it cannot be read or is another size.
bool ReadPngSized(const std::string& path, std::vector<std::uint32_t>& argb, int width, int height);
