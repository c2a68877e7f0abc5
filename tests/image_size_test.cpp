// Image sizes whose bytes do not fit the address space are refused, also
// where size_t is 32 bits (wasm32) and width x height itself would wrap:
// 65536 x 65536 is 0 there, and 65536 x 65537 a buffer of 65536 pixels.
#include "display/files/image_decode.h"
#include "display/image.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

struct Size {
    int width, height;
};

// Every one is more than PTRDIFF_MAX bytes of pixels on 32 bits, and the
// first ones wrap there; on 64 bits the last one is too large as well.
const Size kTooLargeOn32Bits[] = {{65536, 65536}, {65536, 65537}, {65537, 65536},    {40000, 40000},
                                  {INT_MAX, 2},   {2, INT_MAX},   {INT_MAX, INT_MAX}};

// Whether the size's bytes fit the address space: then it is real memory
// that is asked for, and the case is left out (on 64 bits, all but the last).
bool Fits(const Size& size)
{
    return double(size.width) * double(size.height) * 4 <= double(PTRDIFF_MAX);
}

TEST(ImageSize, TheDecodersBufferRefusesWhatDoesNotFit)
{
    for (const Size& size : kTooLargeOn32Bits) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        if (Fits(size)) continue;
        Color* pixels = image_decode::Allocate(size.width, size.height);
        EXPECT_EQ(pixels, nullptr);
        image_decode::Free(pixels);
    }
    Color* small = image_decode::Allocate(3, 2);
    ASSERT_NE(small, nullptr);
    small[5] = Color(1, 2, 3);  // all six are there
    image_decode::Free(small);
}

TEST(ImageSize, AnImageThatDoesNotFitEndsWithOneLine)
{
    for (const Size& size : kTooLargeOn32Bits) {
        if (Fits(size)) continue;
        const ChildResult child = RunInChild([&] {
            const Image image(size.width, size.height);
            std::printf("made %d x %d\n", image.Width(), image.Height());
        });
        EXPECT_TRUE(child.exited) << size.width << " x " << size.height;
        EXPECT_EQ(child.status, 1) << size.width << " x " << size.height;
        EXPECT_EQ(child.out, "Error in Image::Image : the image is too large\n")
            << size.width << " x " << size.height;
    }
}

}  // namespace
