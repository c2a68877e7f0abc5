// The global screen. Defined with the drawing calls, not with the window
// code: its forms without a canvas read its buffer, and building the object
// needs nothing but its inline constructor, so drawing stays free of the
// media library.
#include "display/screen.h"

#include "display/draw/screen_canvas.h"

#include <cstdio>
#include <cstdlib>

Screen screen;

::Canvas ScreenCanvas(const char* call)
{
    // The media wrapper's failure line and exit, without the media library.
    if (screen.pixels == nullptr) {
        std::printf("Error in %s : no buffer (call CreateBuffer after Open)\n", call);
        std::exit(1);
    }
    return screen.Canvas();
}
