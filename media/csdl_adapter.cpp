// The wrapper's question of what draws Direct3D, for Screen::Open's choice
// of renderer: answered by the platform calls, asked through the door so
// that the tests' stand-in answers it too.
#include "media/csdl.h"

#include "platform/files.h"

const char* CSDL::GraphicsAdapter() { return platform::GraphicsAdapter(); }
