// Font: the file read whole (refused over the limit before reading), opened
// by FreeType from memory at the pixel size, shaped by HarfBuzz through one
// hb_font per mode (their load flags are the render flags), and each glyph
// rendered once per mode into a bounded cache.
#include "display/font.h"

#include "platform/files.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr FT_Int32 kLoadFlags[2] = {FT_LOAD_TARGET_NORMAL,
                                    FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME};
constexpr FT_Render_Mode kRenderModes[2] = {FT_RENDER_MODE_NORMAL, FT_RENDER_MODE_MONO};
int ModeIndex(bool smooth) { return smooth ? 0 : 1; }

// The cache: at most kSlots / 2 glyphs, kCacheBytes of coverage and
// kCacheRows row extents; when any is full it is emptied (keeping its
// memory) and filled again.
constexpr std::size_t kSlots = 4096;
constexpr std::size_t kCacheBytes = std::size_t(8) << 20;
constexpr std::size_t kCacheRows = std::size_t(1) << 17;
// A slot key's first slot: Knuth's multiplicative hash, in 32 bits.
std::uint32_t Hash(std::uint32_t key) { return key * 2654435761u; }
// A glyph whose box is wider or taller than 16 em (and 256 pixels) is drawn
// as nothing: real glyphs stay within a few em, while a hostile outline
// could ask for gigabytes and seconds of rendering per glyph.
long MaxGlyphSide(long pixelSize) { return 16 * pixelSize + 256; }

// The shaped runs kept: up to kRuns of at most kRunBytes each. A run has
// two places, chosen by two parts of its hash; a new run takes the one of
// them used least recently, so that two lines of a screen drawn each frame
// seldom push each other out.
constexpr std::size_t kRuns = 256;
constexpr std::size_t kRunBytes = 256;
struct Run {
    bool used = false;
    bool smooth = false;
    std::uint64_t stamp = 0;  // when it was last drawn
    std::string text;
    std::vector<ShapedGlyph> glyphs;
};

// The columns of a row from its first covered pixel to its last.
GlyphRow Extent(const std::uint8_t* coverage, unsigned width)
{
    unsigned first = 0, end = width;
    while (first < end && coverage[first] == 0) ++first;
    while (end > first && coverage[end - 1] == 0) --end;
    return {std::int32_t(first), std::int32_t(end)};
}

struct Slot {
    std::uint32_t key = 0;  // 0: free; else glyph * 2 + mode + 1
    GlyphBitmap bitmap;
    std::size_t offset = 0;  // into the cache's bytes
};

// "cannot load NAME: REASON" on one line: a long name shortened in its middle,
// control characters shown as '?'.
void SetError(char* error, std::size_t size, const char* name, const char* reason)
{
    char shown[120];
    const std::size_t length = std::strlen(name);
    if (length < sizeof shown) {
        std::memcpy(shown, name, length + 1);
    } else {
        const std::size_t half = (sizeof shown - 4) / 2;
        (void)std::snprintf(shown, sizeof shown, "%.*s...%s", int(half), name,
                            name + length - half);
    }
    for (char* c = shown; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    (void)std::snprintf(error, size, "cannot load %s: %s", shown, reason);
}

std::uint32_t Be32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// For a TrueType or OpenType file (or a collection's first font): whether
// its table directory and every table it lists lie within the bytes.
// FreeType reads tables only when it needs them, so a cut file could open
// and then draw nothing.
bool CutShort(const unsigned char* bytes, std::size_t size)
{
    if (size < 12) return false;
    std::uint32_t at = 0;
    const std::uint32_t tag = Be32(bytes);
    if (tag == 0x74746366u) {  // 'ttcf'
        if (Be32(bytes + 8) == 0) return false;
        if (size < 16) return true;
        at = Be32(bytes + 12);
    } else if (tag != 0x00010000u && tag != 0x4F54544Fu && tag != 0x74727565u) {  // 'OTTO', 'true'
        return false;
    }
    if (std::uint64_t(at) + 12 > size) return true;
    const std::uint64_t tables = std::uint64_t(bytes[at + 4]) << 8 | bytes[at + 5];
    if (at + 12 + tables * 16 > size) return true;
    for (std::uint64_t i = 0; i < tables; ++i) {
        const unsigned char* record = bytes + at + 12 + i * 16;
        if (std::uint64_t(Be32(record + 8)) + Be32(record + 12) > size) return true;
    }
    return false;
}

// Whether the bytes start as a font file does (or a compressed one): then a
// file FreeType cannot open is a damaged font rather than something else.
bool Signed(const unsigned char* bytes, std::size_t size)
{
    // TrueType, OpenType, their collections, PCF, BDF, gzip, bzip2, WOFF.
    static const char* const kStarts[] = {
        "\x00\x01\x00\x00", "OTTO",     "true", "ttcf", "\x01\x66\x63\x70",
        "STARTFONT",        "\x1F\x8B", "BZh",  "wOFF", "wOF2"};
    for (const char* start : kStarts) {
        const std::size_t n = start[0] == 0 ? 4 : std::strlen(start);
        if (size >= n && std::memcmp(bytes, start, n) == 0) return true;
    }
    return false;
}

}  // namespace

struct Font::Face {
    unsigned char* bytes = nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* shaper[2] = {};
    hb_buffer_t* buffer = nullptr;
    std::vector<ShapedGlyph> shaped;  // a run too long to keep
    std::vector<Run> runs;
    std::uint64_t clock = 0;  // counts the runs drawn
    std::vector<Slot> slots;
    std::size_t used = 0;  // slots taken
    std::vector<std::uint8_t> cache;
    std::vector<GlyphRow> cacheRows;
    std::vector<std::uint8_t> oversize;  // a glyph larger than the cache, until the next one
    std::vector<GlyphRow> oversizeRows;
    GlyphBitmap large;     // its bitmap
    std::string replaced;  // a run with its ill-formed parts replaced (GlyphSource::scratch)

    ~Face()
    {
        if (buffer != nullptr) hb_buffer_destroy(buffer);
        for (hb_font_t* font : shaper)
            if (font != nullptr) hb_font_destroy(font);
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
        std::free(bytes);
    }

    static std::size_t Shape(const void* self, const char* utf8, std::size_t size, bool smooth,
                             const ShapedGlyph** glyphs)
    {
        auto& f = *static_cast<Face*>(const_cast<void*>(self));
        *glyphs = nullptr;
        if (size == 0 || size > std::size_t(INT_MAX)) return 0;
        // A short run drawn again (a label, each frame) is not shaped again.
        Run* kept = nullptr;
        if (size <= kRunBytes) {
            std::uint32_t hash = 2166136261u ^ std::uint32_t(ModeIndex(smooth));
            for (std::size_t i = 0; i < size; ++i)
                hash = (hash ^ static_cast<unsigned char>(utf8[i])) * 16777619u;
            Run* places[2] = {&f.runs[hash & (kRuns - 1)], &f.runs[(hash >> 16) & (kRuns - 1)]};
            ++f.clock;
            for (Run* run : places)
                if (run->used && run->smooth == smooth && run->text.size() == size &&
                    std::memcmp(run->text.data(), utf8, size) == 0) {
                    run->stamp = f.clock;
                    *glyphs = run->glyphs.data();
                    return run->glyphs.size();
                }
            kept = places[1]->stamp < places[0]->stamp ? places[1] : places[0];
            kept->stamp = f.clock;
        }
        hb_buffer_clear_contents(f.buffer);
        hb_buffer_add_utf8(f.buffer, utf8, int(size), 0, int(size));
        hb_buffer_guess_segment_properties(f.buffer);
        hb_shape(f.shaper[ModeIndex(smooth)], f.buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(f.buffer, &count);
        const hb_glyph_position_t* at = hb_buffer_get_glyph_positions(f.buffer, nullptr);
        if (info == nullptr || at == nullptr) return 0;
        std::vector<ShapedGlyph>& out = kept != nullptr ? kept->glyphs : f.shaped;
        out.resize(count);
        for (unsigned i = 0; i < count; ++i)
            out[i] = {info[i].codepoint, at[i].x_advance, at[i].x_offset, at[i].y_offset};
        if (kept != nullptr) {
            kept->used = true;
            kept->smooth = smooth;
            kept->text.assign(utf8, size);
        }
        *glyphs = out.data();
        return count;
    }

    static const GlyphBitmap* Render(const void* self, std::uint32_t glyph, bool smooth)
    {
        auto& f = *static_cast<Face*>(const_cast<void*>(self));
        const std::uint32_t key = glyph * 2u + std::uint32_t(ModeIndex(smooth)) + 1u;
        std::size_t i = Hash(key) & (kSlots - 1);
        for (; f.slots[i].key != 0; i = (i + 1) & (kSlots - 1))
            if (f.slots[i].key == key) return &f.slots[i].bitmap;
        return f.Add(i, key, glyph, smooth);
    }

    // Empties the cache, keeping its memory; returns the slot for `key` then.
    std::size_t EmptyCache(std::uint32_t key)
    {
        for (Slot& s : slots) s.key = 0;
        used = 0;
        cache.clear();
        cacheRows.clear();
        return Hash(key) & (kSlots - 1);
    }

    // A glyph that draws nothing (a space; one that cannot be loaded or
    // rendered, or is too large) is kept as such in slot i (free), so that
    // each space drawn is not loaded again.
    const GlyphBitmap* KeepEmpty(std::size_t i, std::uint32_t key)
    {
        if (used + 1 > kSlots / 2) i = EmptyCache(key);
        slots[i].key = key;
        slots[i].bitmap = GlyphBitmap{};
        slots[i].offset = cache.size();
        ++used;
        return &slots[i].bitmap;
    }

    // Renders the glyph and keeps it in slot i (free), emptying the cache
    // first when it is full.
    const GlyphBitmap* Add(std::size_t i, std::uint32_t key, std::uint32_t glyph, bool smooth)
    {
        const int mode = ModeIndex(smooth);
        if (FT_Load_Glyph(face, glyph, kLoadFlags[mode]) != 0) return KeepEmpty(i, key);
        FT_GlyphSlot slot = face->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_BBox box;
            FT_Outline_Get_CBox(&slot->outline, &box);
            const long long wide = ((box.xMax + 63) >> 6) - (box.xMin >> 6) + 2;
            const long long high = ((box.yMax + 63) >> 6) - (box.yMin >> 6) + 2;
            const long most = MaxGlyphSide(face->size->metrics.y_ppem);
            if (wide > most || high > most) return KeepEmpty(i, key);
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, kRenderModes[mode]) != 0)
            return KeepEmpty(i, key);
        const FT_Bitmap& b = slot->bitmap;
        const bool gray = b.pixel_mode == FT_PIXEL_MODE_GRAY;
        if ((!gray && b.pixel_mode != FT_PIXEL_MODE_MONO) || b.width == 0 || b.rows == 0 ||
            b.buffer == nullptr)
            return KeepEmpty(i, key);
        const std::size_t area = std::size_t(b.width) * b.rows;
        std::uint8_t* out;
        GlyphRow* rows;
        GlyphBitmap* kept;
        if (area > kCacheBytes || b.rows > kCacheRows) {
            oversize.resize(area);
            oversizeRows.resize(b.rows);
            out = oversize.data();
            rows = oversizeRows.data();
            kept = &large;
        } else {
            if (used + 1 > kSlots / 2 || cache.size() + area > kCacheBytes ||
                cacheRows.size() + b.rows > kCacheRows) {
                i = EmptyCache(key);
            }
            const std::size_t offset = cache.size();
            cache.resize(offset + area);
            out = cache.data() + offset;
            cacheRows.resize(cacheRows.size() + b.rows);
            rows = cacheRows.data() + (cacheRows.size() - b.rows);
            slots[i].key = key;
            slots[i].offset = offset;
            ++used;
            kept = &slots[i].bitmap;
        }
        for (unsigned row = 0; row < b.rows; ++row) {
            const unsigned char* in = b.buffer + std::ptrdiff_t(row) * b.pitch;
            std::uint8_t* to = out + std::size_t(row) * b.width;
            if (gray)
                std::memcpy(to, in, b.width);
            else
                for (unsigned col = 0; col < b.width; ++col)
                    to[col] = (in[col >> 3] >> (7 - (col & 7)) & 1) != 0 ? 255 : 0;
            rows[row] = Extent(to, b.width);
        }
        // The cache's bytes and rows are reserved whole up front, so what
        // is kept never moves while it is kept.
        *kept = {slot->bitmap_left, slot->bitmap_top, int(b.width), int(b.rows), out, rows};
        return kept;
    }
};

Font::Font(Font&& other) noexcept { *this = static_cast<Font&&>(other); }

Font& Font::operator=(Font&& other) noexcept
{
    if (this == &other) return *this;
    Release();
    face_ = other.face_;
    source_ = other.source_;
    pixelSize_ = other.pixelSize_;
    descent_ = other.descent_;
    loadLimit_ = other.loadLimit_;
    std::memcpy(error_, other.error_, sizeof error_);
    other.face_ = nullptr;
    other.source_ = GlyphSource{};
    other.pixelSize_ = 0;
    other.descent_ = 0;
    return *this;
}

Font::~Font() { Release(); }

void Font::Release()
{
    delete face_;
    face_ = nullptr;
    source_ = GlyphSource{};
    pixelSize_ = 0;
    descent_ = 0;
}

bool Font::Load(const char* path, int pixelSize)
{
    error_[0] = '\0';
    if (path == nullptr) {
        SetError(error_, sizeof error_, "a font", "no file name");
        return false;
    }
    if (pixelSize < kMinPixelSize || pixelSize > kMaxPixelSize) {
        char reason[96];
        (void)std::snprintf(reason, sizeof reason, "size out of range (%d pixels; 1 to %d)",
                            pixelSize, kMaxPixelSize);
        SetError(error_, sizeof error_, path, reason);
        return false;
    }
    const platform::WholeFile whole = platform::ReadWhole(path, loadLimit_);
    char reason[96];
    switch (whole.outcome) {
    case platform::WholeFile::kRead:
        return Open(whole.bytes, whole.size, pixelSize, path);
    case platform::WholeFile::kCannotOpen:
        SetError(error_, sizeof error_, path,
                 whole.code == ENOENT ? "missing (no such file)" : std::strerror(whole.code));
        return false;
    case platform::WholeFile::kFolder:
        SetError(error_, sizeof error_, path, "not a font (a folder)");
        return false;
    case platform::WholeFile::kNotRegular:
        SetError(error_, sizeof error_, path, "not a font (not a regular file)");
        return false;
    case platform::WholeFile::kTooLarge:
        (void)std::snprintf(reason, sizeof reason, "too large (%lld bytes; the limit is %lld)",
                            static_cast<long long>(whole.fileSize),
                            static_cast<long long>(loadLimit_));
        SetError(error_, sizeof error_, path, reason);
        return false;
    case platform::WholeFile::kNoMemory:
        SetError(error_, sizeof error_, path, "too large (no memory for it)");
        return false;
    case platform::WholeFile::kShort:
        break;
    }
    SetError(error_, sizeof error_, path,
             whole.code != 0 ? std::strerror(whole.code)
                             : "cannot read (the file shrank while read)");
    return false;
}

bool Font::LoadFromMemory(const void* data, std::size_t size, int pixelSize)
{
    error_[0] = '\0';
    const char* name = "the font in memory";
    if (data == nullptr && size > 0) {
        SetError(error_, sizeof error_, name, "no data");
        return false;
    }
    if (pixelSize < kMinPixelSize || pixelSize > kMaxPixelSize) {
        char reason[96];
        (void)std::snprintf(reason, sizeof reason, "size out of range (%d pixels; 1 to %d)",
                            pixelSize, kMaxPixelSize);
        SetError(error_, sizeof error_, name, reason);
        return false;
    }
    if (std::uint64_t(size) > std::uint64_t(loadLimit_ < 0 ? 0 : loadLimit_)) {
        char reason[96];
        (void)std::snprintf(reason, sizeof reason, "too large (%llu bytes; the limit is %lld)",
                            static_cast<unsigned long long>(size),
                            static_cast<long long>(loadLimit_));
        SetError(error_, sizeof error_, name, reason);
        return false;
    }
    auto* bytes = static_cast<unsigned char*>(std::malloc(size == 0 ? 1 : size));
    if (bytes == nullptr) {
        SetError(error_, sizeof error_, name, "too large (no memory for it)");
        return false;
    }
    if (size > 0) std::memcpy(bytes, data, size);
    return Open(bytes, size, pixelSize, name);
}

// Takes `bytes` (freed on failure); the font is replaced only on success.
bool Font::Open(unsigned char* bytes, std::size_t size, int pixelSize, const char* name)
{
    Face* f = new (std::nothrow) Face;
    if (f == nullptr) {
        std::free(bytes);
        SetError(error_, sizeof error_, name, "no memory");
        return false;
    }
    f->bytes = bytes;
    const auto fail = [&](const char* reason) {
        delete f;
        SetError(error_, sizeof error_, name, reason);
        return false;
    };
    if (FT_Init_FreeType(&f->library) != 0) return fail("FreeType did not start");
    if (size == 0) return fail("not a font (an empty file)");
    if (size > std::size_t(LONG_MAX)) return fail("too large");
    if (CutShort(bytes, size)) return fail("truncated (its tables run past its end)");
    const FT_Error opened = FT_New_Memory_Face(f->library, bytes, FT_Long(size), 0, &f->face);
    if (opened != 0) return fail(Signed(bytes, size) ? "truncated or corrupt" : "not a font");
    FT_Face face = f->face;
    if (!FT_IS_SCALABLE(face)) {
        bool found = false;
        char sizes[96] = "";
        std::size_t length = 0;
        for (int i = 0; i < face->num_fixed_sizes; ++i) {
            const long pixels = (face->available_sizes[i].y_ppem + 32) >> 6;
            if (pixels == pixelSize) found = true;
            if (length + 16 < sizeof sizes)
                length += std::size_t(std::snprintf(sizes + length, sizeof sizes - length, "%s%ld",
                                                    i == 0 ? "" : ", ", pixels));
        }
        if (!found) {
            char reason[160];
            if (face->num_fixed_sizes == 0)
                (void)std::snprintf(reason, sizeof reason, "no such size (%d pixels; it has none)",
                                    pixelSize);
            else
                (void)std::snprintf(reason, sizeof reason, "no such size (%d pixels; it has %s)",
                                    pixelSize, sizes);
            return fail(reason);
        }
    }
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0)
        return fail("truncated or corrupt (the size cannot be set)");
    // The glyph the font draws for what it lacks: a font without it is not one.
    if (face->num_glyphs <= 0) return fail("not a font (no glyphs)");
    for (int mode = 0; mode < 2; ++mode) {
        f->shaper[mode] = hb_ft_font_create_referenced(face);
        if (f->shaper[mode] == nullptr) return fail("no memory");
        hb_ft_font_set_load_flags(f->shaper[mode], kLoadFlags[mode]);
    }
    f->buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(f->buffer)) return fail("no memory");
    f->slots.assign(kSlots, Slot{});
    f->runs.resize(kRuns);
    f->cache.reserve(kCacheBytes);
    f->cacheRows.reserve(kCacheRows);

    GlyphSource source;
    source.font = f;
    const FT_Size_Metrics& m = face->size->metrics;
    const auto pixels = [](FT_Pos value) {
        const long shifted = long(value >> 6);
        return int(std::max<long>(std::min<long>(shifted, INT_MAX / 4), -(INT_MAX / 4)));
    };
    source.ascent = pixels(m.ascender);
    source.lineHeight = std::max(pixels(m.height), 0);
    for (int mode = 0; mode < 2; ++mode) {
        hb_codepoint_t space = 0;
        if (hb_font_get_nominal_glyph(f->shaper[mode], ' ', &space))
            source.spaceAdvance[mode] = hb_font_get_glyph_h_advance(f->shaper[mode], space);
    }
    source.shape = &Face::Shape;
    source.render = &Face::Render;
    source.scratch = &f->replaced;

    Release();
    face_ = f;
    source_ = source;
    pixelSize_ = pixelSize;
    descent_ = std::min(pixels(m.descender), 0);
    return true;
}
