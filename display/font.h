// Font: a TrueType, OpenType (CFF too), BDF or PCF font at one pixel size,
// read by FreeType and shaped by HarfBuzz, for DrawText and TextSize
// (TextOptions::font, display/text.h). Movable, not copyable.
//
// A scalable font takes any size from 1 to 1000 pixels; a bitmap font only
// the sizes it has. The file is read whole into memory the Font owns; a file
// larger than LoadLimit() bytes is refused before it is read. Rendered glyphs
// are kept (a bounded cache per font and mode), so drawing a glyph again
// allocates nothing. One thread at a time may draw with a Font.
#pragma once

#include "display/glyph_source.h"

#include <cstddef>
#include <cstdint>

class Font {
public:
    static constexpr int kMinPixelSize = 1;
    static constexpr int kMaxPixelSize = 1000;
    static constexpr std::int64_t kDefaultLoadLimit = std::int64_t(64) << 20;

    Font() = default;
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;  // moved-from is empty
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // On failure: false, the font as it was, and one line naming the file in
    // Error(): missing, not a font, truncated or corrupt, no such size (with
    // the sizes there are), size out of range, too large.
    bool Load(const char* path, int pixelSize);
    bool LoadFromMemory(const void* data, std::size_t size, int pixelSize);
    const char* Error() const { return error_; }

    bool Empty() const { return face_ == nullptr; }
    int PixelSize() const { return pixelSize_; }
    // FreeType's size metrics in whole pixels: the baseline is Ascent() below
    // a line's top, Descent() (0 or negative) the lowest point's offset from
    // it, and lines are LineHeight() apart.
    int Ascent() const { return source_.ascent; }
    int Descent() const { return descent_; }
    int LineHeight() const { return source_.lineHeight; }

    std::int64_t LoadLimit() const { return loadLimit_; }
    void SetLoadLimit(std::int64_t bytes) { loadLimit_ = bytes; }

    // For the text drawing: the shaping and the glyphs.
    const GlyphSource& Glyphs() const { return source_; }

private:
    struct Face;  // FreeType's and HarfBuzz's objects, the file's bytes, the cache

    bool Open(unsigned char* bytes, std::size_t size, int pixelSize, const char* name);
    void Release();

    Face* face_ = nullptr;
    GlyphSource source_;
    int pixelSize_ = 0;
    int descent_ = 0;
    std::int64_t loadLimit_ = kDefaultLoadLimit;
    char error_[256] = {};
};
