// GifWriter: frames of one size into an animated GIF file as they come,
// through giflib, looping. Each frame waits for the next one's time to know
// its own delay; one that comes less than kShortestCs after the frame shown
// replaces it (players show shorter delays as 10 cs). A frame of up to 256
// colours is kept exactly (its own colour table); one with more gets a
// palette of its own from giflib's quantizer.
// Internal: not installed.
#pragma once

#include "display/color.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

class GifWriter {
public:
    static constexpr std::int64_t kShortestCs = 2;  // centiseconds

    GifWriter() = default;
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // False with one line in error[0..size) when the file cannot be made.
    bool Open(const char* file, int w, int h, char* error, std::size_t size);
    bool IsOpen() const { return gif != nullptr; }
    // The frame's pixels (width x height, no gap between rows) and its time
    // in milliseconds; false when a write failed (the file is then closed).
    bool Add(const Color* pixels, std::int64_t milliseconds, char* error, std::size_t size);
    // Writes the last frame (shown for `lastMs`) and closes the file.
    bool Close(char* error, std::size_t size, std::int64_t lastMs = 100);

private:
    bool Write(std::int64_t untilMs, char* error,
               std::size_t size);  // the held frame, shown until then
    bool Fail(const char* why, char* error, std::size_t size);
    // giflib's output, kept until Flush writes it as one piece.
    static int Output(GifFileType* file, const unsigned char* bytes, int count);
    // Writes what is pending; where that fails (a full disk), cuts the file
    // back to its last whole frame and ends it there, so it still decodes.
    bool Flush(char* error, std::size_t size);

    GifFileType* gif = nullptr;
    int fd = -1;
    std::string pending;
    std::int64_t whole = 0;  // the file's bytes up to the last whole frame
    int width = 0, height = 0;
    std::vector<Color> held;  // the frame that waits for its delay
    std::vector<unsigned char> indices;
    bool holding = false;
    std::int64_t heldMs = 0, shownCs = 0;  // centiseconds written so far
    std::int64_t firstMs = 0;
    char path[4096] = {};
};
