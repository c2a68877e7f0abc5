// The files a Font refuses, each with one line and the font left as it
// was, the load limit, and the metrics and moves of the fonts it takes.
#include "display/font.h"
#include "display/text.h"
#include "tests/support/font_model.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

using namespace font_model;

// ---- Files

std::string ReadAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file in a folder of this process's own: ctest runs the tests once per
// blend loop at the same time, and in the browser build every process has
// the same pid.
std::string TempPath(const std::string& name)
{
    static const TempFolder folder("font_file_test");
    return folder.path() + "/" + name;
}

struct TempFile {
    std::string path;
    explicit TempFile(const std::string& name, const std::string& bytes) : path(TempPath(name))
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::remove(path.c_str()); }
};

// A bad file: false, one line naming the file and saying why, the font as
// it was (still drawing the same).
void ExpectRefused(Font& font, bool loaded, const std::string& name, const char* why)
{
    EXPECT_FALSE(loaded);
    const std::string error = font.Error();
    EXPECT_NE(error.find(name), std::string::npos) << error;
    EXPECT_NE(error.find(why), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(font.Empty());
    EXPECT_EQ(font.PixelSize(), 16);
    TextOptions options;
    options.font = &font;
    EXPECT_EQ(TextSize("AV", options).width, 21);  // DejaVu Sans at 16, kerned
}

TEST(FontFile, BadFilesAreRefusedWithOneLine)
{
    const std::string dejavu = ReadAll(kDejaVu);
    ASSERT_GT(dejavu.size(), 100000u);
    const TempFile empty("empty.ttf", ""), text("text.ttf", "not a font at all\n");
    const TempFile cut("cut.ttf", dejavu.substr(0, dejavu.size() / 2));
    const TempFile head("head.ttf", dejavu.substr(0, 1000));
    const TempFile lastByte("last.ttf", dejavu.substr(0, dejavu.size() - 1));
    const std::string fixed = ReadAll(kFixed);
    const TempFile cutBitmap("cut.pcf.gz", fixed.substr(0, fixed.size() / 2));
    struct Bad {
        std::string path;
        int size;
        const char* why;
    } const cases[] = {
        {"/nonexistent/font.ttf", 16, "missing"},
        {empty.path, 16, "not a font"},
        {text.path, 16, "not a font"},
        {testing::TempDir(), 16, "a folder"},
        {cut.path, 16, "truncated"},
        {head.path, 16, "truncated"},
        {lastByte.path, 16, "truncated"},
        {cutBitmap.path, 13, "corrupt"},
        {kFixed, 16, "no such size (16 pixels; it has 13)"},
        {kDejaVu, 0, "size out of range"},
        {kDejaVu, -5, "size out of range"},
        {kDejaVu, 1001, "size out of range"},
        {kDejaVu, INT_MIN, "size out of range"},
    };
    Font font;
    ASSERT_TRUE(font.Load(kDejaVu, 16)) << font.Error();
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.path);
        ExpectRefused(font, font.Load(bad.path.c_str(), bad.size), bad.path, bad.why);
    }
    ExpectRefused(font, font.Load(nullptr, 16), "a font", "no file name");
    // The same bytes from memory.
    for (const std::string& bytes : {std::string(), dejavu.substr(0, 5000), std::string("OTTO")})
        ExpectRefused(font, font.LoadFromMemory(bytes.data(), bytes.size(), 16), "in memory",
                      bytes.empty() ? "not a font" : "truncated");
    ExpectRefused(font, font.LoadFromMemory(nullptr, 10, 16), "in memory", "no data");
    // Still usable at the end, and loaded again from memory.
    EXPECT_TRUE(font.LoadFromMemory(dejavu.data(), dejavu.size(), 24)) << font.Error();
    EXPECT_EQ(font.PixelSize(), 24);
    EXPECT_TRUE(font.Load(kDejaVu, 1000)) << font.Error();
    EXPECT_TRUE(font.Load(kDejaVu, 1)) << font.Error();
}

TEST(FontFile, AFileOverTheLimitIsRefusedBeforeItIsRead)
{
    Font font;
    ASSERT_TRUE(font.Load(kDejaVu, 16));
    EXPECT_EQ(font.LoadLimit(), std::int64_t(64) << 20);
    // 1 GiB claimed by a sparse file: refused at once, nothing read.
    const std::string path = TempPath("huge.ttf");
    {
        std::ofstream(path, std::ios::binary) << "";
    }
    ASSERT_EQ(truncate(path.c_str(), off_t(1) << 30), 0);
    ExpectRefused(font, font.Load(path.c_str(), 16), path, "too large");
    std::remove(path.c_str());
    // From memory: the claimed size is checked before the bytes are touched.
    const char few[16] = {};
    ExpectRefused(font, font.LoadFromMemory(few, std::size_t(1) << 30, 16), "in memory",
                  "too large");
    // A lower limit refuses the real font; one byte more than it takes it.
    const std::size_t size = ReadAll(kDejaVu).size();
    font.SetLoadLimit(std::int64_t(size) - 1);
    ExpectRefused(font, font.Load(kDejaVu, 16), kDejaVu, "too large");
    font.SetLoadLimit(std::int64_t(size));
    EXPECT_TRUE(font.Load(kDejaVu, 16)) << font.Error();
}

// A bitmap font whose glyphs all stand above the baseline (a negative
// FONT_DESCENT): Descent() is 0, never below the baseline's top.
TEST(FontFile, DescentIsZeroOrNegative)
{
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-up-medium-r-normal--8-80-72-72-c-50-iso10646-1\n"
        "SIZE 8 72 72\nFONTBOUNDINGBOX 4 4 0 2\nSTARTPROPERTIES 3\n"
        "PIXEL_SIZE 8\nFONT_ASCENT 8\nFONT_DESCENT -2\nENDPROPERTIES\n"
        "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\n"
        "BBX 4 4 0 2\nBITMAP\nF0\n90\n90\nF0\nENDCHAR\nENDFONT\n";
    Font font;
    ASSERT_TRUE(font.LoadFromMemory(bdf.data(), bdf.size(), 8)) << font.Error();
    EXPECT_EQ(font.Ascent(), 8);
    EXPECT_EQ(font.Descent(), 0);
}

// A bitmap font without PIXEL_SIZE: FreeType works its strike out of the
// point size, 12 pt at 100 dpi, 16.6 pixels (26.6: 1063). Rounded, it is
// offered and loaded at 17, never at 16.
TEST(FontFile, AStrikesSizeIsRoundedToWholePixels)
{
    const std::string bdf =
        "STARTFONT 2.1\nFONT -test-round-medium-r-normal--17-120-100-100-c-50-iso10646-1\n"
        "SIZE 12 100 100\nFONTBOUNDINGBOX 4 4 0 0\nSTARTPROPERTIES 2\n"
        "FONT_ASCENT 14\nFONT_DESCENT 3\nENDPROPERTIES\n"
        "CHARS 1\nSTARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 5 0\n"
        "BBX 4 4 0 0\nBITMAP\nF0\n90\n90\nF0\nENDCHAR\nENDFONT\n";
    Font font;
    EXPECT_FALSE(font.LoadFromMemory(bdf.data(), bdf.size(), 16));
    const std::string error = font.Error();
    EXPECT_NE(error.find("no such size (16 pixels; it has 17)"), std::string::npos) << error;
    EXPECT_TRUE(font.LoadFromMemory(bdf.data(), bdf.size(), 17)) << font.Error();
    EXPECT_EQ(font.PixelSize(), 17);
}

TEST(FontFile, MovedFontsKeepDrawing)
{
    Font a;
    ASSERT_TRUE(a.Load(kDejaVu, 16));
    TextOptions options;
    options.font = &a;
    const Size before = TextSize("AV To", options);
    Font b(std::move(a));
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from font's state is what is tested
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.PixelSize(), 0);
    options.font = &b;
    EXPECT_EQ(TextSize("AV To", options).width, before.width);
    Font c;
    ASSERT_TRUE(c.Load(kFixed, 13));
    c = std::move(b);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from font's state is what is tested
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(c.PixelSize(), 16);
    options.font = &c;
    EXPECT_EQ(TextSize("AV To", options).width, before.width);
    EXPECT_EQ(c.Ascent(), 15);
    EXPECT_EQ(c.Descent(), -4);
    EXPECT_EQ(c.LineHeight(), 19);
}

}  // namespace
