// What Image::Load, LoadFromMemory and SavePng refuse, with the real media
// wrapper: a table of broken files that must each be refused with their
// reason and leave the image alone, paths that are no picture, names that
// would not print, a path too long for the line, and the load limit's edge.
#include "display/image.h"
#include "tests/support/child_process.h"
#include "tests/support/image_encoders.h"
#include "tests/support/image_file_checks.h"
#include "tests/support/png_samples.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace image_encoders;
using namespace image_file_checks;
using png_samples::Chunk;

// ---- Files that must be refused ---------------------------------------------

// Offsets where each chunk starts, and the end.
std::vector<std::size_t> ChunkBoundaries(const std::string& png)
{
    // The signature takes 8 bytes, so the first chunk starts at offset 8. IHDR has 13 bytes of
    // data, so the next boundary is 8 + 13 + 12 = 33.
    std::vector<std::size_t> at{8};
    // Runs on only while a length and a type (8 bytes) are left to read. In a whole PNG the last
    // boundary is the file's size, which ends the loop.
    while (at.back() + 8 <= png.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data() + at.back());
        // PNG lengths are big-endian. Reading through unsigned char avoids sign extension, and
        // widening before the shift keeps a high first byte from overflowing int.
        const std::size_t length =
            std::size_t(p[0]) << 24 | std::size_t(p[1]) << 16 | std::size_t(p[2]) << 8 | p[3];
        // 12 bytes surround the data: 4 of length, 4 of type and 4 of CRC.
        at.push_back(at.back() + length + 12);
    }
    return at;
}

// One row serves both Load and LoadFromMemory, so the reason must not depend on where the bytes
// came from.
struct BadFile {
    std::string name;
    std::string bytes;
    std::string reason;  // in Error(), after the name
};

// Most PNG rows start from one good file and change a single thing, each in a copy of its own, so
// the expected reason can only come from that change.
std::vector<BadFile> BadFiles()
{
    const std::string good = SmallPng();
    std::vector<BadFile> bad;
    bad.push_back({"empty file", "", "not an image (the file is empty)"});
    bad.push_back({"text", "hello, this is no picture at all\n", "not an image"});
    // Formats SDL2_image would read, which the loader does not take: each
    // is refused as what it is to the toolkit, no image.
    const std::string none = "not an image (none of PNG, JPEG, BMP, GIF, TGA, QOI or WebP)";
    // Samples with zero bytes inside are built with an explicit length, since a string made from
    // the bare literal would stop at the first zero.
    const std::pair<const char*, std::string> otherFormats[] = {
        {"TIFF", std::string("II*\0\x08\0\0\0\x01\0\0\x01\x03\0\x01\0\0\0\x01\0\0\0\0\0\0\0", 26)},
        {"PNM", std::string("P6\n1 1\n255\n\0\0\0", 14)},
        {"XPM", "/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};\n"},
        {"PCX",
         std::string("\x0A\x05\x01\x08", 4) + std::string(124, '\0') + std::string("\xC1\0", 2)},
        {"ICO", std::string("\0\0\x01\0\x01\0\x01\x01\0\0\x01\0\x20\0\x30\0\0\0\x16\0\0\0", 22) +
                    std::string(48, '\0')},
    };
    for (const auto& format : otherFormats) bad.push_back({format.first, format.second, none});
    // One byte short of the signature: a file that begins like a PNG is reported as cut off, not
    // as some other kind of file.
    bad.push_back({"7 bytes of a signature", good.substr(0, 7), "truncated"});
    std::string damaged = good;
    // Only the 'P' changes. The rest of the signature still marks the file as a PNG, so the reason
    // differs from that of the plain text above.
    damaged[1] = 'Q';
    bad.push_back({"damaged signature", damaged, "corrupt (a damaged PNG signature)"});

    // These are chunk starts, in spite of the name: ends[0] is IHDR, ends[1] the chunk after it,
    // and the last entry the file's size.
    const std::vector<std::size_t> ends = ChunkBoundaries(good);
    // Stops before the last entry, because a cut there would leave the good file whole. The second
    // cut, 5 bytes on, falls inside the chunk's type; a chunk has at least 12 bytes, so that
    // offset is within the file.
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        const std::size_t at = ends[i];
        bad.push_back({"cut at byte " + std::to_string(at), good.substr(0, at), "truncated"});
        bad.push_back(
            {"cut at byte " + std::to_string(at + 5), good.substr(0, at + 5), "truncated"});
    }
    // Only the last byte of IEND's CRC is gone. All the pixel data is there, and the file must
    // still be refused.
    bad.push_back({"one byte short", good.substr(0, good.size() - 1), "truncated"});

    std::string crc = good;
    // Skips the length and type (8 bytes) to reach the second data byte. Flipping a bit, unlike
    // storing a fixed value, is certain to change it.
    crc[ends[1] + 9] ^= 0x20;  // a byte of the first IDAT's data
    bad.push_back({"bad CRC", crc, "corrupt (bad CRC in chunk IDAT)"});
    std::string headerCrc = good;
    // Offset 16 is the top byte of the width (8 of signature, 8 of length and type). The flip
    // turns 5 into 16777221, and 16777221 x 4 pixels is over the default limit, so this row also
    // requires the CRC to be reported before the size.
    headerCrc[16] ^= 0x01;
    bad.push_back({"bad IHDR CRC", headerCrc, "corrupt (bad CRC in chunk IHDR)"});
    // Chunks without data have a CRC too (over the type alone).
    std::string endCrc = good;
    endCrc[endCrc.size() - 1] ^= 0x01;
    bad.push_back({"bad IEND CRC", endCrc, "corrupt (bad CRC in chunk IEND)"});
    std::string empty = Chunk("prIv", "");
    // The chunk is 12 bytes with its CRC in the last four, so this damages the CRC alone. The
    // lower-case first letter marks the chunk as ancillary: a decoder may ignore its content, but
    // the bad CRC must still be noticed.
    empty[empty.size() - 2] ^= 0x10;
    bad.push_back({"bad CRC in an empty ancillary chunk",
                   good.substr(0, ends[1]) + empty + good.substr(ends[1]),
                   "corrupt (bad CRC in chunk prIv)"});

    // Right CRCs, wrong content: the decoder itself must refuse it.
    std::string deflate =
        png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(5, 4, 8, 6, 0)) +
        Chunk("IDAT", std::string("\x78\x9c\xff\xff\xff\xff\xff", 7)) + Chunk("IEND", "");
    bad.push_back({"broken deflate data", deflate, "corrupt"});
    // Colour type 2 allows only depths 8 and 16. The new header has a right CRC and is followed by
    // the good file's remaining chunks, so the depth is the one thing to object to.
    bad.push_back({"bit depth 3",
                   png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(5, 4, 3, 2, 0)) +
                       good.substr(ends[1]),
                   "corrupt (colour type 2 with bit depth 3)"});
    // The substr takes exactly the IHDR chunk, from the end of the signature to the next boundary.
    bad.push_back({"no IDAT",
                   png_samples::kSignature + good.substr(8, ends[1] - 8) + Chunk("IEND", ""),
                   "corrupt (no IDAT chunk before IEND)"});
    // 10^10 pixels claimed in 57 bytes.
    bad.push_back(
        {"100000 x 100000 header",
         png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(100000, 100000, 8, 6, 0)) +
             Chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + Chunk("IEND", ""),
         "too large (100000 x 100000 pixels, more than the limit of 67108864)"});
    // A zero side needs a check of its own: 0 x 4 is 0 pixels, which any pixel limit would let
    // through.
    bad.push_back({"zero width",
                   png_samples::kSignature + Chunk("IHDR", png_samples::HeaderBody(0, 4, 8, 6, 0)) +
                       good.substr(ends[1]),
                   "corrupt (a side of 0 in the header)"});
    const std::string jpeg = SampleJpeg();
    bad.push_back({"JPEG cut in half", jpeg.substr(0, jpeg.size() / 2), "truncated"});
    bad.push_back({"JPEG cut in its header", jpeg.substr(0, 40), "truncated"});
    bad.push_back({"GIF without a colour table",
                   GifOf(2, 1, "", {{0, 0, 2, 1, false, {0, 1}, "", -1}}),
                   "corrupt (a frame without a colour table)"});
    bad.push_back({"GIF without a frame", GifOf(2, 1, kGifTable, {}),
                   "truncated (the file ends before a whole frame)"});
    // A 2 x 2 frame needs four pixels and gets three.
    bad.push_back({"GIF whose frame's codes end early",
                   GifOf(2, 2, kGifTable, {{0, 0, 2, 2, false, {0, 1, 2}, "", -1}}),
                   "truncated (the file ends inside the first frame)"});
    // Found by the fuzz target when SDL2_image decoded GIFs: the first
    // crashed its decoder, the second made it allocate 254 MB for a later frame.
    bad.push_back({"GIF with LZW code size 0",
                   std::string("\x47\x49\x46\x38\x37\x61\x97\xd3\x03\x00\x34\x61\x6b\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x00\x00\x2c\x03\x00\x00\x00\x00",
                               30),
                   "corrupt (an LZW code size of 0)"});
    // The expected reason concerns the broken frame, so loading has to stop there, before the huge
    // one matters.
    bad.push_back({"GIF with a huge frame after a broken one",
                   std::string("\x47\x49\x46\x38\x37\x61\x97\xd3\x03\x00\x00\x00\x00\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x00\x2c\x03\x00\x31\x00\x00\x2c\x03\x00"
                               "\x00\x00\x00\x2c\x03\x00\x47\xff\xff\x07\x2c\x03\x00\x6b\x2c\x49"
                               "\x46\x38\x37\xe1\x6b\x0a\x00\x00\x00\x0d\x60\x24\x00\x2c\x03\x00"
                               "\x00\x00\x00\x21\x00\x25\x00\x16\x00\x00\xc1\xc1\xff\xff\x07\x0c"
                               "\x00\x00\x60\xf0\x00\x2d\x39\xd2\x0c\x0c\x0c\x61\x6b\x2c\x03\x00",
                               96),
                   "corrupt (an LZW code size of 44)"});
    return bad;
}

// Both ways of loading run on the same marked image, so it has to come through two refusals in a
// row with the same pixels.
TEST_F(ImageFile, BrokenFilesAreRefusedWithTheirReasonAndChangeNothing)
{
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        // The name has no extension, so the format can only be told from the bytes.
        const std::string path = folder + "/bad";
        WriteFile(path, bad.bytes);
        Image image;
        Mark(image);
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(path.c_str()));
        ExpectRefused(image, path, bad.reason);
        ExpectUnchanged(image, pixels);
        // For the empty file this passes a valid pointer with size 0, a different case from the
        // null pointer tested further down.
        EXPECT_FALSE(image.LoadFromMemory(bad.bytes.data(), bad.bytes.size()));
        ExpectRefused(image, "the image in memory", bad.reason);
        ExpectUnchanged(image, pixels);
    }
}

TEST_F(ImageFile, PathsThatAreNoPictureAreRefused)
{
    mkdir((folder + "/folder").c_str(), 0755);
    // The devices must be refused by their type, not their content: /dev/null would read as an
    // empty file, and /dev/zero never ends.
    const std::pair<std::string, std::string> cases[] = {
        {folder + "/missing.png", "missing (no such file)"},
        {folder + "/folder", "not an image (a folder)"},
        {"/dev/null", "not an image (not a regular file)"},
        {"/dev/zero", "not an image (not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Image image;
        Mark(image);
        const Color* pixels = image.Pixels();
        EXPECT_FALSE(image.Load(c.first.c_str()));
        ExpectRefused(image, c.first, c.second);
        ExpectUnchanged(image, pixels);
    }
    Image image;
    EXPECT_FALSE(image.Load(""));
    EXPECT_STREQ(image.Error(), "cannot load an image: no file name");
    EXPECT_FALSE(image.Load(nullptr));
    EXPECT_STREQ(image.Error(), "cannot load an image: no file name");
    // The size claims 10 bytes behind a null pointer, so the pointer itself has to be checked.
    EXPECT_FALSE(image.LoadFromMemory(nullptr, 10));
    EXPECT_TRUE(image.Empty());
}

// A FIFO with no writer would hold a plain open() forever: it is refused from
// its type at once. In a child, so that a hang ends at the deadline.
TEST_F(ImageFile, AFifoIsRefusedWithoutWaitingForAWriter)
{
#ifdef _WIN32
    GTEST_SKIP() << "no FIFOs or devices on Windows";
#else
    const std::string fifo = folder + "/fifo.png";
    // Stops here on failure, as without the FIFO the child would only report a missing file.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The child's results come back as text: Load's false prints as 0, followed by the error line.
    const ChildResult child = RunInChild(
        [&] {
            Image image;
            std::printf("%d %s", image.Load(fifo.c_str()), image.Error());
        },
        std::chrono::seconds(5));
    EXPECT_FALSE(child.timedOut) << "Load did not return";
    EXPECT_EQ(child.out, "0 cannot load " + fifo + ": not an image (not a regular file)");
#endif
}

// A name with control characters in it still gives one printable line, for
// loading and saving alike: each such byte shows as '?'.
TEST_F(ImageFile, ControlCharactersInTheNameAreShownAsQuestionMarks)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows refuses control characters in a file name (Invalid argument), so "
                    "no such file is missing";
#endif
    // Octal escapes end after three digits. A hex escape in "a\177del" would take the following
    // "de" as more digits.
    const char* const odd[] = {"two\nlines", "a\177del", "tab\there", "esc\033[2J", "cr\r"};
    for (const char* name : odd) {
        SCOPED_TRACE(name);
        // Builds the expected name: "two\nlines" becomes "two?lines". The unsigned cast keeps
        // bytes of 0x80 and up, as in UTF-8 names, from counting as below 0x20 where char is
        // signed.
        auto shown = [](std::string path) {
            for (char& c : path)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
            return path;
        };
        // The first path lies in a folder that exists, so saving a real image there could succeed.
        // The second goes through a folder that does not, which makes the write fail.
        const std::string path = folder + "/" + name, missing = folder + "/none/" + name;
        Image image;
        EXPECT_FALSE(image.Load(path.c_str()));
        EXPECT_EQ(std::string(image.Error()),
                  "cannot load " + shown(path) + ": missing (no such file)");
        // Two images for two failures: the empty one is refused as "cannot save", the 1 x 1 one
        // gets as far as "cannot write".
        const Image empty, one(1, 1);
        EXPECT_FALSE(empty.SavePng(path.c_str()));
        EXPECT_EQ(std::string(empty.Error()),
                  "cannot save " + shown(path) + ": the image is empty");
        EXPECT_FALSE(one.SavePng(missing.c_str()));
        EXPECT_EQ(std::string(one.Error()),
                  "cannot write " + shown(missing) + ": No such file or directory");
    }
}

// A path longer than Error()'s line gives way in its middle, whatever the
// call: the start, the file's name and the whole reason stay.
TEST_F(ImageFile, ALongPathKeepsItsReason)
{
    std::string path = folder;
    // Adds 60 x 7 = 420 characters in short parts. One name of that length could fail as too long
    // instead of missing.
    for (int i = 0; i < 60; ++i) path += "/folder";
    path += "/picture.png";
    ASSERT_GT(path.size(), 255u);
    const Image empty, one(1, 1);
    // Error() must be read from the object the call ran on, so each row carries both. The lambdas
    // capture by reference, so the path and images have to outlive the table.
    struct LongCase {
        const char* call;
        std::function<bool()> run;
        const Image* image;
        const char* start;
        const char* end;
    };
    Image loaded;
    const LongCase cases[] = {
        {"Load", [&] { return loaded.Load(path.c_str()); }, &loaded, "cannot load ",
         "/picture.png: missing (no such file)"},
        {"SavePng of an empty image", [&] { return empty.SavePng(path.c_str()); }, &empty,
         "cannot save ", "/picture.png: the image is empty"},
        {"SavePng", [&] { return one.SavePng(path.c_str()); }, &one, "cannot write ",
         "/picture.png: No such file or directory"},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_FALSE(c.run());
        const std::string why = c.image->Error();
        const std::string end = c.end;
        EXPECT_LT(why.size(), 256u);
        // rfind from position 0 can match only at the start, which makes this a "begins with"
        // test.
        EXPECT_EQ(why.rfind(c.start + folder, 0), 0u) << why;
        // Must hold before the next line, where the unsigned subtraction would otherwise wrap
        // around.
        ASSERT_GE(why.size(), end.size()) << why;
        EXPECT_EQ(why.compare(why.size() - end.size(), end.size(), end), 0) << why;
        EXPECT_NE(why.find("..."), std::string::npos) << why;
    }
}

// The picture has 20 pixels: a limit of 19 refuses it and a limit of 20 takes it.
TEST_F(ImageFile, LoadLimitIsInclusive)
{
    const std::string bytes = SmallPng();  // 5 x 4 = 20 pixels
    Image image;
    image.SetLoadLimit(19);
    EXPECT_FALSE(image.LoadFromMemory(bytes.data(), bytes.size()));
    EXPECT_NE(std::string(image.Error()).find("too large (5 x 4 pixels"), std::string::npos)
        << image.Error();
    // The same image is used again, so an earlier refusal must not stop a later load.
    image.SetLoadLimit(20);
    EXPECT_TRUE(image.LoadFromMemory(bytes.data(), bytes.size())) << image.Error();
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.LoadLimit(), 20);
    Image fresh;
    // Checked before the assignment below, so that the 20 found afterwards can only have come from
    // the move.
    EXPECT_EQ(fresh.LoadLimit(), Image::kDefaultLoadLimit);
    // The limit goes with the image, moved or copied.
    fresh = std::move(image);
    EXPECT_EQ(fresh.LoadLimit(), 20);
    EXPECT_EQ(fresh.Copy().LoadLimit(), 20);
}

}  // namespace
