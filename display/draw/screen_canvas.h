// The target of the drawing calls without a canvas: the screen's buffer.
// Internal to the drawing calls.
#pragma once

#include "display/canvas.h"

// screen.Canvas(); without a buffer (before CreateBuffer, or after Close)
// ends the program with one line, "Error in CALL : no buffer (call
// CreateBuffer after Open)", as a failed media call does.
::Canvas ScreenCanvas(const char* call);
