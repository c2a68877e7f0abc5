// ProgramFolder: the executable's own folder, with its separator, wherever
// the program is started from: the file ProgramFolder() + ProgramName() is
// this very program.
#include "platform/files.h"
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProgramFolder, HoldsTheRunningProgramAndEndsWithTheSeparator)
{
    const std::string& folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
#ifdef _WIN32
    EXPECT_EQ(folder.back(), '\\') << folder;
#else
    EXPECT_EQ(folder.back(), '/') << folder;
#endif
    const std::string name = platform::ProgramName();
    ASSERT_FALSE(name.empty());
    const std::string self = folder + name;
    const int fd = platform::OpenToRead(self.c_str());
    ASSERT_GE(fd, 0) << self;
    platform::FileFacts facts;
    EXPECT_TRUE(platform::Facts(fd, facts));
    EXPECT_TRUE(facts.regular);
    EXPECT_GT(facts.size, 0);
    platform::Close(fd);
    EXPECT_EQ(&platform::ProgramFolder(), &folder) << "found once and kept";
}

}  // namespace
