// The one way the toolkit sleeps: on the desktop the thread's own sleep; in
// the browser (emscripten, linked with -sASYNCIFY) the page's main thread
// goes back to the browser until a timer brings it back, since a sleep there
// would be a busy wait that freezes the page.
#pragma once

#include <cstdint>

// Sleeps about that many nanoseconds (nothing for 0 or less). In the browser
// the sleep is a whole number of milliseconds, rounded up, so that it always
// lets the page's clock move on.
void PlatformSleep(std::int64_t nanoseconds);
