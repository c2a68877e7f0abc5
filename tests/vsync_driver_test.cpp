// Screen::SetVsync through the real wrapper and SDL, on drivers without a
// display: SDL itself says yes there, the screen must say no.
#include "display/screen.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// In a child: the driver, a window and a renderer SDL can make there, then
// "<SetVsync(true)> <vsync flag after> <SetVsync(false)> <SDL's own answer>".
ChildResult SetVsyncOn(const char* driver)
{
    return RunInChild([driver] {
        setenv("SDL_VIDEODRIVER", driver, 1);
        sdl.Init(SDL_INIT_VIDEO);
        screen.window = sdl.CreateWindow("vsync", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
        // The dummy driver has no accelerated renderer, so Screen::Open's
        // would fail there: any renderer will do.
        screen.renderer = sdl.CreateRenderer(screen.window, -1, 0);
        const bool on = screen.SetVsync(true);
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(screen.renderer, &info);
        const bool flag = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        const bool off = screen.SetVsync(false);
        const int sdlOwn = SDL_RenderSetVSync(screen.renderer, 1);
        std::printf("%d %d %d %d", on, flag, off, sdlOwn);
        screen.pixels = nullptr;
        screen.Close();
    });
}

TEST(VsyncDriver, DriversWithoutADisplayAnswerFalseAndLeaveVsyncOff)
{
    const char* drivers[] = {"dummy", "offscreen"};
    for (const char* driver : drivers) {
        const ChildResult child = SetVsyncOn(driver);
        ASSERT_TRUE(child.exited) << driver;
        if (child.status == 1 && child.out.find("Error in CSDL::") == 0) {
            // No EGL for offscreen on this machine: nothing to ask.
            EXPECT_STREQ(driver, "offscreen") << child.out;
            std::printf("no %s renderer here: %s", driver, child.out.c_str());
            continue;
        }
        EXPECT_EQ(child.status, 0) << driver << ": " << child.out << child.err;
        // SDL's own call says 0 (success) where the screen says false.
        EXPECT_EQ(child.out, "0 0 1 0") << driver;
    }
}

}  // namespace
