// The global screen. Defined with the drawing calls, not with the window
// code: its forms without a canvas read its buffer, and building the object
// needs nothing but its inline constructor, so drawing stays free of the
// media library.
#include "display/screen.h"

Screen screen;
