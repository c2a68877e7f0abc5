// Screen::SavePng with the real media wrapper: a round trip through
// SDL2_image's reader, pixel for pixel with alpha, and failures (missing
// folder, a folder in the way, a full disk) that report a reason and leave
// the file that was there byte for byte as it was.
#include "display/raster.h"
#include "display/screen.h"
#include "tests/support/png.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class SavePng : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/bc-save-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // A picture with every alpha value and distinct colours.
        pixels.resize(std::size_t(kWidth) * kHeight);
        for (int i = 0; i < kWidth * kHeight; ++i)
            pixels[std::size_t(i)] = Color(std::uint8_t(i * 7), std::uint8_t(i * 13),
                                           std::uint8_t(255 - i), std::uint8_t(i));
        screen.width = kWidth;
        screen.height = kHeight;
        screen.pixels = pixels.data();
    }
    void TearDown() override
    {
        screen.pixels = nullptr;
        umount((folder + "/disk").c_str());  // if a failed check left it mounted
        std::system(("rm -rf '" + folder + "'").c_str());
    }

    void ExpectRoundTrip(const std::string& path)
    {
        ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
        EXPECT_STREQ(screen.SaveError(), "");
        std::vector<std::uint32_t> back;
        int w = 0, h = 0;
        ASSERT_TRUE(ReadPng(path, back, w, h)) << path;
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
        for (std::size_t i = 0; i < back.size(); ++i)
            ASSERT_EQ(back[i], pixels[i].argb) << "pixel " << i;
    }

    // A failed save: false, a one-line reason naming the path, and the
    // file already at `keep` unchanged.
    void ExpectFailureKeeps(const std::string& path, const std::string& keep)
    {
        const std::string before = Bytes(keep);
        EXPECT_FALSE(screen.SavePng(path.c_str())) << path;
        const std::string why = screen.SaveError();
        EXPECT_NE(why.find(path), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(Bytes(keep), before) << "the earlier file changed";
    }

    static constexpr int kWidth = 16, kHeight = 16;
    std::string folder;
    std::vector<Color> pixels;
};

TEST_F(SavePng, RoundTripsEveryPixelWithItsAlpha)
{
    ExpectRoundTrip(folder + "/picture.png");
    // Saving again replaces it.
    pixels[0] = Color(1, 2, 3, 4);
    ExpectRoundTrip(folder + "/picture.png");
}

TEST_F(SavePng, NamesWithSpacesAndNonAsciiCharactersWork)
{
    ExpectRoundTrip(folder + "/my picture \xC3\xA9t\xC3\xA9 \xE2\x82\xAC.png");
}

TEST_F(SavePng, AMissingFolderOrAFolderInTheWayFailsAndKeepsTheEarlierFile)
{
    const std::string earlier = folder + "/earlier.png";
    ASSERT_TRUE(screen.SavePng(earlier.c_str()));
    ExpectFailureKeeps(folder + "/no such folder/picture.png", earlier);
    ASSERT_EQ(mkdir((folder + "/a folder").c_str(), 0755), 0);
    ExpectFailureKeeps(folder + "/a folder", earlier);
    ExpectFailureKeeps(folder + "/", earlier);
    ExpectFailureKeeps("", earlier);
    // Nothing is left behind beside the target.
    EXPECT_EQ(std::system(("test $(ls -A '" + folder + "' | wc -l) -eq 2").c_str()), 0);
}

TEST_F(SavePng, WithoutABufferFails)
{
    screen.pixels = nullptr;
    EXPECT_FALSE(screen.SavePng((folder + "/none.png").c_str()));
    EXPECT_STRNE(screen.SaveError(), "");
}

// A full disk: a small tmpfs, on which a picture once fits and the next,
// larger one does not. The earlier file must survive whole.
TEST_F(SavePng, AFullDiskFailsAndKeepsTheEarlierFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root (CI runs as root)";
    const std::string disk = folder + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=40k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string path = disk + "/picture.png";
    ASSERT_TRUE(screen.SavePng(path.c_str())) << screen.SaveError();
    // A noisy 128 x 128 picture does not compress below 40 KiB.
    std::vector<Color> noisy(std::size_t(128) * 128);
    std::uint32_t seed = 1;
    for (Color& c : noisy) c = Color(seed = seed * 1664525u + 1013904223u);
    screen.width = screen.height = 128;
    screen.pixels = noisy.data();
    ExpectFailureKeeps(path, path);
    EXPECT_NE(std::string(screen.SaveError()).find("No space"), std::string::npos)
        << screen.SaveError();
    EXPECT_EQ(std::system(("test $(ls -A '" + disk + "' | wc -l) -eq 1").c_str()), 0)
        << "the partial file was removed";
    umount(disk.c_str());
}

}  // namespace
