// BC_CAPTURE=DIR saves each presented frame as DIR/frame-NNNNNN.png (as
// Screen::SavePng would), BC_CAPTURE_FRAMES=A-B only frames A to B (counted
// from 0), BC_CAPTURE_GIF=FILE the same frames as one animated GIF with the
// frames' times as delays: in a replay, the recorded ones. A failing write
// stops that capture, said once on standard error; the program goes on.
#include "display/files/capture.h"

#include "display/files/frame_range.h"
#include "display/files/gif_write.h"
#include "display/files/png_file.h"
#include "display/screen.h"

#include "media/csdl.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif
#include <vector>

namespace {

struct Capture {
    bool read = false;
    std::string folder;  // "" for no PNG frames
    long long first = 0, last = LLONG_MAX;
    long long frame = 0;  // presented so far
    GifWriter gif;        // BC_CAPTURE_GIF's
    GifWriter clip;       // Screen::StartGif's
    std::vector<Color> shown;
} capture;

void Stopped(const char* what, const char* why)
{
    (void)std::fprintf(stderr, "Capture: stopped %s at frame %lld: %s\n", what, capture.frame, why);
}

void ReadSettings(const Screen& screen)
{
    capture.read = true;
    const char* folder = std::getenv("BC_CAPTURE");
    const char* frames = std::getenv("BC_CAPTURE_FRAMES");
    const char* gif = std::getenv("BC_CAPTURE_GIF");
    if (frames != nullptr && frames[0] != '\0' &&
        !ParseFrameRange(frames, capture.first, capture.last)) {
        const std::string line =
            std::string("BC_CAPTURE_FRAMES=") + frames + " is not a range of frames like 0-99";
        sdl.Error("Capture", line.c_str());
    }
    if (folder != nullptr && folder[0] != '\0') {
        capture.folder = folder;
#ifdef _WIN32
        (void)_mkdir(folder);
#else
        (void)mkdir(folder, 0777);  // an existing folder is fine; a failure shows at the save
#endif
    }
    if (gif != nullptr && gif[0] != '\0') {
        char error[512];
        if (!capture.gif.Open(gif, screen.width, screen.height, error, sizeof error))
            Stopped("the GIF", error);
    }
}

// The buffer as the window shows it: opaque.
const Color* Shown(const Screen& screen)
{
    const std::size_t count = std::size_t(screen.width) * std::size_t(screen.height);
    capture.shown.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        capture.shown[i] = Color(screen.pixels[i].argb | 0xFF000000u);
    return capture.shown.data();
}

}  // namespace

void CaptureFrame(const Screen& screen)
{
    if (!capture.read) ReadSettings(screen);
    const long long frame = capture.frame++;
    if (screen.pixels == nullptr) return;
    const bool inRange = frame >= capture.first && frame <= capture.last;
    const bool png = !capture.folder.empty() && inRange;
    const bool gif = capture.gif.IsOpen() && inRange;
    if (!png && !gif && !capture.clip.IsOpen()) return;
    const Color* pixels = Shown(screen);
    const std::int64_t ms = sdl.PresentMilliseconds();
    char error[512];
    if (png) {
        char path[4096];
        (void)std::snprintf(path, sizeof path, "%s/frame-%06lld.png", capture.folder.c_str(),
                            frame);
        if (!WritePngFile(pixels, screen.width, screen.height, screen.width * 4, path, error,
                          sizeof error)) {
            Stopped("capturing", error);
            capture.folder.clear();
        }
    }
    if (gif && !capture.gif.Add(pixels, ms, error, sizeof error)) Stopped("the GIF", error);
    if (gif && frame == capture.last && !capture.gif.Close(error, sizeof error))
        Stopped("the GIF", error);
    if (capture.clip.IsOpen() && !capture.clip.Add(pixels, ms, error, sizeof error))
        Stopped("the clip", error);
}

bool Screen::StartGif(const char* path)
{
    if (capture.clip.IsOpen()) StopGif();
    if (path == nullptr || path[0] == '\0')
        return FileError(saveError, sizeof saveError, "cannot write the GIF", "", "no path");
    return capture.clip.Open(path, width, height, saveError, sizeof saveError);
}

bool Screen::StopGif()
{
    if (!capture.clip.IsOpen()) return false;
    return capture.clip.Close(saveError, sizeof saveError);
}

namespace {

// A GIF still open when the program ends is finished then.
struct CloseAtExit {
    ~CloseAtExit()
    {
        char error[512];
        if (capture.gif.IsOpen() && !capture.gif.Close(error, sizeof error))
            Stopped("the GIF", error);
        if (capture.clip.IsOpen() && !capture.clip.Close(error, sizeof error))
            Stopped("the clip", error);
    }
} closeAtExit;

}  // namespace
