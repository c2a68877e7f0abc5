// window-snapshot TITLE OUT.png PROGRAM [ARG...]: runs PROGRAM in a private
// Xvfb, waits for its window titled TITLE to show a settled picture, saves the
// window's pixels as a PNG and closes the window as a window manager would.
// Every step has a deadline. Used by scripts/pictures for the README.
#include "tests/support/png.h"
#include "tests/support/x11_session.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: window-snapshot TITLE OUT.png PROGRAM [ARG...]\n");
        return 2;
    }
    const std::string title = argv[1];
    XvfbServer server;
    if (!server.Ok()) {
        std::fprintf(stderr, "window-snapshot: Xvfb did not start\n");
        return 1;
    }
    XClient session(server.Name());
    ChildProgram program(argv[3], std::vector<std::string>(argv + 4, argv + argc),
                         {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    if (session.Ok() && session.WaitForWindow(title, std::chrono::seconds(10)) != 0)
        pixels = session.CaptureSettled(title, width, height, std::chrono::seconds(10));
    if (pixels.empty()) {
        std::fprintf(stderr, "window-snapshot: no settled window titled \"%s\" in 20 s\n%s",
                     argv[1], program.Err().c_str());
        return 1;
    }
    bool written = WritePng(argv[2], pixels, width, height);
    if (!written) std::fprintf(stderr, "window-snapshot: could not write %s\n", argv[2]);
    if (!CloseAndWait(session, program, title, std::chrono::seconds(5))) {
        std::fprintf(stderr, "window-snapshot: %s still running 5 s after the close request\n",
                     argv[3]);
        return 1;
    }
    return written ? 0 : 1;
}
