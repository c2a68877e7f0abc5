// The PNG file writer behind Screen::SavePng and Image::SavePng: ARGB pixels
// (pitch bytes a row) encoded in memory by the media library, written beside
// `path`, flushed and renamed over it, so a full disk or a missing folder is
// reported and never replaces a good file with a broken one.
#pragma once

#include "display/color.h"

#include <cstddef>

// True once the file is in place; otherwise false with one line
// "cannot ... PATH: REASON" in `error` (cut to errorSize bytes).
bool WritePngFile(const Color* pixels, int width, int height, int pitch, const char* path,
                  char* error, std::size_t errorSize);
