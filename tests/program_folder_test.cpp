// ProgramFolder: the executable's own folder, with its separator, wherever
// the program is started from: the file ProgramFolder() + ProgramName() is
// this very program. In wasm, the folder the files are put in before main
// (the current one at start-up), where the wasm test runs beside its .js,
// which is the program's name there.
#include "platform/files.h"
#include "platform/program_folder.h"

#include <gtest/gtest.h>

#include <string>
#ifdef __EMSCRIPTEN__
#include <unistd.h>
#endif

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
#ifdef __EMSCRIPTEN__
    char current[4096];
    ASSERT_NE(getcwd(current, sizeof current), nullptr);
    EXPECT_EQ(folder, std::string(current) + (std::string(current) == "/" ? "" : "/"));
#endif
    const std::string name = platform::ProgramName();
#ifdef __EMSCRIPTEN__
    // The test runs under node in the folder of its build, which its own .js
    // file is in; node's script is the program.
    EXPECT_EQ(name, "wasm_program_folder_test.js");
#endif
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
