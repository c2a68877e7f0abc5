// window-snapshot TITLE OUT.png: waits on $DISPLAY for the window titled
// TITLE, lets a few frames land, saves the window's pixels as a PNG and asks
// the window to close. Used by scripts/screenshot for the README's picture.
#include "tests/support/png.h"
#include "tests/support/x11_session.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: window-snapshot TITLE OUT.png\n");
        return 2;
    }
    XClient session("");
    if (!session.Ok()) {
        std::fprintf(stderr, "window-snapshot: cannot open display\n");
        return 1;
    }
    XWindowId window = session.WaitForWindow(argv[1], std::chrono::seconds(10));
    if (window == 0) {
        std::fprintf(stderr, "window-snapshot: no window titled \"%s\"\n", argv[1]);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels = session.Capture(window, width, height);
    bool written = !pixels.empty() && WritePng(argv[2], pixels, width, height);
    session.RequestClose(window);
    if (!written) std::fprintf(stderr, "window-snapshot: could not write %s\n", argv[2]);
    return written ? 0 : 1;
}
