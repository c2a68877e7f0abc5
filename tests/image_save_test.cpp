// Image::SavePng with the real media wrapper: what it saves loads back bit
// for bit with every alpha, and a save it cannot make is refused with its
// reason and writes nothing.
#include "display/image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/image_file_checks.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>
#include <utility>

namespace {

using namespace image_file_checks;

TEST_F(ImageFile, SavedImageLoadsBackBitForBitWithEveryAlpha)
{
    for (const auto& size : {std::pair<int, int>{256, 3}, {1, 1}, {1, 300}, {37, 11}}) {
        Image image(size.first, size.second);
        for (int i = 0; i < size.first * size.second; ++i)
            image.Pixels()[i] = Color(std::uint8_t(i * 7 + 3), std::uint8_t(255 - i),
                                      std::uint8_t(i * 31), std::uint8_t(i));
        const std::string path = folder + "/round.png";
        ASSERT_TRUE(image.SavePng(path.c_str())) << image.Error();
        EXPECT_STREQ(image.Error(), "");
        ExpectLoads(FileBytes(path), size.first, size.second, Words(image));
    }
}

TEST_F(ImageFile, SaveRefusesWithReasonAndWritesNothing)
{
    Image image(4, 4), empty;
    const std::string missing = folder + "/no/such/folder/a.png";
    EXPECT_FALSE(image.SavePng(missing.c_str()));
    EXPECT_NE(std::string(image.Error()).find(missing), std::string::npos) << image.Error();
    const std::string path = folder + "/empty.png";
    EXPECT_FALSE(empty.SavePng(path.c_str()));
    EXPECT_NE(std::string(empty.Error()).find("empty"), std::string::npos) << empty.Error();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_FALSE(image.SavePng(""));
    EXPECT_FALSE(image.SavePng(nullptr));
}

}  // namespace
