// The real media wrapper over the real SDL: every checked operation is made
// to fail for real, and must end the process with exactly its own line.
#include "media/csdl.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// One row of the failure table: the name the wrapper must print, and a call that must end its
// process under that name.
struct FailureCase {
    const char* where;
    std::function<void()> call;
};

// Checks a child that should have died in a checked call. SDL's wording is left open here, so only
// the shape of the line is tested: for "CSDL::RenderClear" it must start "Error in
// CSDL::RenderClear : ", go on with some text and stop at its single newline.
void ExpectOneErrorLine(const ChildResult& child, const std::string& where)
{
    const std::string prefix = "Error in " + where + " : ";
    EXPECT_TRUE(child.exited) << where;
    EXPECT_EQ(child.status, 1) << where;
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test.
    EXPECT_EQ(child.out.rfind(prefix, 0), 0u) << where << " printed: " << child.out;
    // The 1 stands for the newline: a line with nothing after the colon has exactly prefix.size()
    // + 1 characters and fails.
    EXPECT_GT(child.out.size(), prefix.size() + 1) << "SDL's own text follows the name";
    // The first newline must also be the last character. Empty output would pass here, as npos
    // equals a size of 0 less 1; the prefix check is what rejects it.
    EXPECT_EQ(child.out.find('\n'), child.out.size() - 1) << "exactly one line: " << child.out;
}

TEST(CSDLError, PrintsTheFormatFlushedAndExitsWithStatusOne)
{
    ChildResult child = RunInChild([] { sdl.Error("CSDL::CreateTexture", "no memory"); });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Error in CSDL::CreateTexture : no memory\n");
    EXPECT_EQ(child.err, "");
}

TEST(CSDLError, OneArgumentFormCarriesSdlsLastErrorText)
{
    // The text is set inside the child, in the same thread that calls Error, because SDL keeps its
    // last error per thread.
    ChildResult child = RunInChild([] {
        SDL_SetError("the library's own words");
        sdl.Error("CSDL::RenderCopy");
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Error in CSDL::RenderCopy : the library's own words\n");
}

TEST(CSDLChecked, VideoDriverThatDoesNotExistFailsInit)
{
    ChildResult child = RunInChild([] {
        // The final 1 overwrites a value inherited from the shell. Being set in the child, it does
        // not reach the other tests.
        setenv("SDL_VIDEODRIVER", "bogus", 1);
        sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    });
    EXPECT_EQ(child.status, 1);
    EXPECT_EQ(child.out, "Error in CSDL::Init : bogus not available\n");
}

// Without a display, a driver asked for through the hint counts as much as
// one asked for through the environment; with neither, the one line says
// why, and nothing else is printed (no Wayland probe complaining first).
TEST(CSDLInit, WithoutADisplayTheDriverAskedForByHintOrVariableIsHonoured)
{
#ifdef _WIN32
    // The skip returns from the test at once, so the rows below are compiled on Windows but not
    // run.
    GTEST_SKIP()
        << "Windows' own display always answers: no DISPLAY or WAYLAND_DISPLAY to be without";
#endif
    struct DriverCase {
        const char* name;
        const char* variable;  // SDL_VIDEODRIVER, or null for unset
        const char* hint;      // set with SDL_SetHint before Init, or null
        int status;
        // The whole of standard output, so an empty string also demands that the hint check in the
        // child had nothing to report.
        const char* out;
    };
    const char* const noDisplay =
        "Error in CSDL::Init : no display available (is DISPLAY or WAYLAND_DISPLAY set?); "
        "SDL_VIDEODRIVER=offscreen runs without one\n";
    // A null variable is removed from the environment, while "" is set but empty; the last two
    // rows require the same outcome for both. No row gives a variable and a hint together.
    const DriverCase cases[] = {
        {"the hint asks for offscreen", nullptr, "offscreen", 0, ""},
        {"the hint asks for dummy", nullptr, "dummy", 0, ""},
        {"the variable asks for offscreen", "offscreen", nullptr, 0, ""},
        {"the variable asks for dummy", "dummy", nullptr, 0, ""},
        {"the hint asks for a driver that does not exist", nullptr, "bogus", 1,
         "Error in CSDL::Init : bogus not available\n"},
        {"nothing asked for", nullptr, nullptr, 1, noDisplay},
        {"an empty variable asks for nothing", "", nullptr, 1, noDisplay},
    };
    for (const DriverCase& c : cases) {
        ChildResult child = RunInChild([&] {
            // Whatever display the machine running the tests has must be hidden, or the rows
            // expecting a failure could open it.
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("XDG_RUNTIME_DIR");  // libwayland complains without it
            // Unsetting matters as much as setting: an inherited driver name would otherwise
            // answer for the rows that ask for nothing.
            if (c.variable != nullptr)
                setenv("SDL_VIDEODRIVER", c.variable, 1);
            else
                unsetenv("SDL_VIDEODRIVER");
            if (c.hint != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, c.hint);
            sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
            // The hint is the caller's again: set as it was, or unset.
            const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
            // SDL_GetHint falls back on the environment variable of the same name, so in the rows
            // without a hint the variable's value is what should be read back.
            const char* want = c.hint != nullptr ? c.hint : c.variable;
            // Comparing the two for null first means strcmp runs only when both are strings. A
            // mismatch is printed, which then fails the comparison of the output in the parent.
            if ((hint == nullptr) != (want == nullptr) ||
                (hint != nullptr && std::strcmp(hint, want) != 0))
                std::printf("hint after Init: %s\n", hint == nullptr ? "unset" : hint);
            sdl.Quit();
        });
        EXPECT_TRUE(child.exited) << c.name;
        EXPECT_EQ(child.status, c.status) << c.name;
        EXPECT_EQ(child.out, c.out) << c.name;
        EXPECT_EQ(child.err, "") << c.name;
    }
}

// A display that is set but not there is named in the one line, and
// nothing else reaches standard error (libwayland's complaint about a
// missing XDG_RUNTIME_DIR included). No X server answers at :65400.
TEST(CSDLInit, ADisplaySetButGoneIsNamedInOneLine)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no display of X11's or Wayland's to name";
#endif
    // The advice ends only the lines of rows that name no driver; a row that sets SDL_VIDEODRIVER
    // expects its line without it.
    const std::string offscreen = "; SDL_VIDEODRIVER=offscreen runs without one\n";
    const std::string x11 = "Error in CSDL::Init : cannot open the display :65400 (DISPLAY)";
    const std::string wayland =
        "Error in CSDL::Init : cannot open the display wayland-65400 (WAYLAND_DISPLAY)";
    const std::string both = "Error in CSDL::Init : cannot open the display :65400 (DISPLAY) or "
                             "wayland-65400 (WAYLAND_DISPLAY)";
    // Must be a writable array, since mkdtemp replaces the X's in place; the final name can be
    // copied only after that call.
    char runtime[] = "/tmp/bc-runtime-XXXXXX";  // a runtime folder without a compositor
    ASSERT_NE(mkdtemp(runtime), nullptr);
    const std::string inRuntime = std::string("XDG_RUNTIME_DIR=") + runtime;
    // The variables to set (NAME=VALUE ...), and the line.
    const std::string cases[][2] = {
        {"DISPLAY=:65400", x11 + offscreen},
        {"WAYLAND_DISPLAY=wayland-65400", wayland + offscreen},
        {"DISPLAY=:65400 WAYLAND_DISPLAY=wayland-65400", both + offscreen},
        {"WAYLAND_DISPLAY=wayland-65400 " + inRuntime, wayland + offscreen},
        {"SDL_VIDEODRIVER=wayland",
         "Error in CSDL::Init : wayland not available (cannot open the display wayland-0: "
         "XDG_RUNTIME_DIR is not set)\n"},
        {"SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=wayland-65400",
         "Error in CSDL::Init : wayland not available (cannot open the display wayland-65400: "
         "XDG_RUNTIME_DIR is not set)\n"},
        {"SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=wayland-65400 " + inRuntime,
         "Error in CSDL::Init : wayland not available (cannot open the display "
         "wayland-65400)\n"},
        {"SDL_VIDEODRIVER=x11 DISPLAY=:65400",
         "Error in CSDL::Init : x11 not available (cannot open the display :65400)\n"},
    };
    for (const auto& c : cases) {
        ChildResult child = RunInChild([&] {
            // Each row starts from none of the four variables, so just those it lists are present.
            for (const char* name :
                 {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SDL_VIDEODRIVER"})
                unsetenv(name);
            // Words are split at white space, so no value in the table may contain a space.
            std::istringstream words(c[0]);
            for (std::string word; words >> word;) {
                // Split at the first equals sign: "DISPLAY=:65400" has it at 7, giving the name
                // DISPLAY and the value ":65400".
                const std::size_t equals = word.find('=');
                setenv(word.substr(0, equals).c_str(), word.substr(equals + 1).c_str(), 1);
            }
            sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
        });
        EXPECT_TRUE(child.exited) << c[0];
        EXPECT_EQ(child.status, 1) << c[0];
        EXPECT_EQ(child.out, c[1]) << c[0];
        EXPECT_EQ(child.err, "") << c[0];
    }
    // Removes the folder only if it is empty. The checks in the loop are EXPECTs, which carry on
    // after a failure, so this is still reached.
    rmdir(runtime);
}

TEST(CSDLChecked, EachFailureEndsTheProcessWithItsOwnName)
{
    // Null handles and a video driver that does not exist are failures SDL reports
    // itself, so the real checks are exercised.
    const FailureCase cases[] = {
        {"CSDL::CreateWindow",  // SDL starts video itself here, and cannot
         [] {
             setenv("SDL_VIDEODRIVER", "bogus", 1);
             sdl.CreateWindow("t", 0, 0, 8, 8, 0);
         }},
        {"CSDL::CreateRenderer", [] { sdl.CreateRenderer(nullptr, -1, 0); }},
        {"CSDL::SetRenderDrawColor", [] { sdl.SetRenderDrawColor(nullptr, 1, 2, 3, 4); }},
        {"CSDL::RenderClear", [] { sdl.RenderClear(nullptr); }},
        {"CSDL::CreateTexture",
         [] { sdl.CreateTexture(nullptr, SDL_PIXELFORMAT_ARGB8888, 0, 8, 8); }},
        {"CSDL::UpdateTexture",
         [] {
             // The pixel and the pitch of 4 bytes are valid for one ARGB pixel, leaving the null
             // texture as the reason for the failure.
             static std::uint32_t pixel = 0;
             sdl.UpdateTexture(nullptr, nullptr, &pixel, 4);
         }},
        {"CSDL::RenderCopy", [] { sdl.RenderCopy(nullptr, nullptr, nullptr, nullptr); }},
    };
    // Every call needs a child of its own, because the first failure ends the process it happens
    // in.
    for (const FailureCase& c : cases) ExpectOneErrorLine(RunInChild(c.call), c.where);
}

// The counterpart of the failure table: the same wrapper calls with valid handles, run in their
// natural order, must return normally and leave standard output empty.
TEST(CSDLChecked, SuccessfulCallsPrintNothing)
{
    ChildResult child = RunInChild([] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
        SDL_Window* window = sdl.CreateWindow("t", 0, 0, 8, 8, SDL_WINDOW_HIDDEN);
        // The software renderer needs no graphics hardware, which suits the dummy driver.
        SDL_Renderer* renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        sdl.SetRenderDrawColor(renderer, 1, 2, 3, 4);
        sdl.RenderClear(renderer);
        SDL_Texture* texture =
            sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
        static std::uint32_t pixels[64] = {};
        // The pitch is in bytes: 8 pixels of 4 bytes make 32 a row, and 8 rows use up the 64
        // pixels. The null rectangle means the whole texture.
        sdl.UpdateTexture(texture, nullptr, pixels, 8 * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
        sdl.RenderPresent(renderer);
        // Released in reverse order of creation: destroying a renderer also frees its textures, so
        // a texture destroyed after it would be a stale handle.
        sdl.DestroyTexture(texture);
        sdl.DestroyRenderer(renderer);
        sdl.DestroyWindow(window);
        sdl.Quit();
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, "");
}

}  // namespace
