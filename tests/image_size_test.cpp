// Image sizes whose bytes do not fit the address space are refused, also
// where size_t is 32 bits (wasm32) and width x height itself would wrap:
// 65536 x 65536 is 0 there, and 65536 x 65537 a buffer of 65536 pixels.
#include "display/files/image_decode.h"
#include "display/image.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace {

struct Size {
    int width, height;
};

// Every one is more than PTRDIFF_MAX bytes of pixels on 32 bits; the first
// ones wrap there, the last ones on 64 bits too are only refused for room.
const Size kTooLargeOn32Bits[] = {{65536, 65536}, {65536, 65537}, {65537, 65536},    {40000, 40000},
                                  {INT_MAX, 2},   {2, INT_MAX},   {INT_MAX, INT_MAX}};

bool AddressSpaceIs32Bits() { return sizeof(std::size_t) == 4; }

TEST(ImageSize, TheDecodersBufferRefusesWhatDoesNotFit)
{
    for (const Size& size : kTooLargeOn32Bits) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const std::int64_t bytes = std::int64_t(size.width) * size.height * 4;
        if (!AddressSpaceIs32Bits() && bytes <= PTRDIFF_MAX) continue;  // real memory asked
        Color* pixels = image_decode::Allocate(size.width, size.height);
        EXPECT_EQ(pixels, nullptr);
        image_decode::Free(pixels);
    }
    Color* small = image_decode::Allocate(3, 2);
    ASSERT_NE(small, nullptr);
    small[5] = Color(1, 2, 3);  // all six are there
    image_decode::Free(small);
}

#if GTEST_HAS_DEATH_TEST
TEST(ImageSizeDeathTest, AnImageThatDoesNotFitEndsWithOneLine)
{
    for (const Size& size : kTooLargeOn32Bits) {
        const std::int64_t bytes = std::int64_t(size.width) * size.height * 4;
        if (!AddressSpaceIs32Bits() && bytes <= PTRDIFF_MAX) continue;
        EXPECT_EXIT(
            {
                const Image image(size.width, size.height);
                (void)image;
            },
            testing::ExitedWithCode(1), "")
            << size.width << " x " << size.height;
    }
}
#endif

}  // namespace
