// A game of one's own for bresenham_circle_replay_test: 30 frames of a
// field with a box that moves with the frame, the box's colour
// BOX_COLOUR (0xRRGGBB) as it was built, so that a build can draw another.
#include "display/screen.h"
#include "input/input.h"

#include <cstdint>

#ifndef BOX_COLOUR
#define BOX_COLOUR 0x286E32  // the build gives it
#endif

int main(int, char*[])
{
    screen.Open("Replay consumer", 64, 48);
    screen.CreateBuffer();
    const Color box{std::uint8_t(BOX_COLOUR >> 16), std::uint8_t(BOX_COLOUR >> 8),
                    std::uint8_t(BOX_COLOUR)};
    for (int frame = 0; frame < 30 && !input.QuitRequested(); ++frame) {
        input.Update();
        screen.Clear(Color(90, 70, 60));
        for (int y = 6; y < 10; ++y)
            for (int x = 5 + frame; x < 15 + frame; ++x) screen.SetPixel(x, y, box);
        screen.Present();
    }
    screen.Close();
    return 0;
}
