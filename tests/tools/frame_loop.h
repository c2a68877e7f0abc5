// The test tools' frame loop: the window shown once and "ready" printed,
// then, until the window is closed, each frame presented, 10 ms waited, the
// input read and `eachFrame()` called, and what it printed flushed at once
// for the test reading it. The window is closed at the end.
#pragma once

#include "display/screen.h"
#include "input/input.h"

#include <cstdio>

template <class EachFrame> int RunUntilQuit(EachFrame eachFrame)
{
    screen.Present();
    input.Update();
    std::printf("ready\n");
    std::fflush(stdout);
    while (!input.QuitRequested()) {
        screen.Present();
        input.Delay(10);
        input.Update();
        eachFrame();
        std::fflush(stdout);
    }
    screen.Close();
    return 0;
}

// "click X Y" in buffer pixels for a left click this frame.
inline void PrintClick()
{
    if (input.pressed & ButtonLeft) std::printf("click %d %d\n", input.mouseX, input.mouseY);
}
