// The fixture of the tests that push events and drain them: SDL's event
// queue on the dummy video driver, started once for the suite and empty at
// the start of each test.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

class EventQueueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }
    void SetUp() override { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
};
