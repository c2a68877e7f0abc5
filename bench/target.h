// The picture the software benchmarks draw into: one 640 x 480 image for
// the whole run, as a program's screen is one.
#pragma once

#include "display/image.h"

inline Image& Target()
{
    static Image image(640, 480);
    return image;
}
