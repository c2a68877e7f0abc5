// What the image file tests check a load or a refusal by: a fixture with a
// folder of its own whose ExpectLoads reads the same bytes from a file and
// from memory, and a marked image that a failed load must leave as it was.
#pragma once

#include "display/image.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <ios>
#include <string>
#include <vector>

namespace image_file_checks {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::vector<std::uint32_t> Words(const Image& image)
{
    std::vector<std::uint32_t> words;
    words.reserve(std::size_t(image.Width()) * std::size_t(image.Height()));
    for (int i = 0; i < image.Width() * image.Height(); ++i)
        words.push_back(image.Pixels()[i].argb);
    return words;
}

class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/bc-image-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { temp_folder::Remove(folder); }  // as rm -rf, on Windows too

    // Loads `bytes` from a file and from memory; both must give `expected`.
    void ExpectLoads(const std::string& bytes, int width, int height,
                     const std::vector<std::uint32_t>& expected)
    {
        const std::string path = folder + "/picture";
        WriteFile(path, bytes);
        Image fromFile, fromMemory;
        ASSERT_TRUE(fromFile.Load(path.c_str())) << fromFile.Error();
        EXPECT_STREQ(fromFile.Error(), "");
        ASSERT_TRUE(fromMemory.LoadFromMemory(bytes.data(), bytes.size())) << fromMemory.Error();
        for (const Image* image : {&fromFile, &fromMemory}) {
            ASSERT_EQ(image->Width(), width);
            ASSERT_EQ(image->Height(), height);
            const std::vector<std::uint32_t> got = Words(*image);
            for (std::size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], expected[i])
                    << std::hex << "pixel " << std::dec << i % std::size_t(width) << ", "
                    << i / std::size_t(width);
        }
    }

    std::string folder;
};

// A 3 x 2 picture that a failed load must leave exactly as it is.
inline void Mark(Image& image)
{
    image = Image(3, 2);
    for (int i = 0; i < 6; ++i) image.Pixels()[i] = Color(0x12345600u + std::uint32_t(i));
}

inline void ExpectUnchanged(const Image& image, const Color* pixels)
{
    EXPECT_EQ(image.Pixels(), pixels);
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.Pixels()[i].argb, 0x12345600u + std::uint32_t(i));
}

inline void ExpectRefused(const Image& image, const std::string& name, const std::string& reason)
{
    const std::string why = image.Error();
    EXPECT_EQ(why.rfind("cannot load " + name + ": " + reason, 0), 0u) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos) << why;
}

}  // namespace image_file_checks
