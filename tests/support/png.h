// Writes 8-bit RGB PNG files: for the README's pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// `rgb` holds 0x00RRGGBB per pixel, row by row. False when the file could not
// be written.
bool WritePng(const std::string& path, const std::vector<std::uint32_t>& rgb, int width,
              int height);
