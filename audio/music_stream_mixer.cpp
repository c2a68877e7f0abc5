// Music decoded by SDL2_mixer itself (a build without libsndfile): the
// mixer opens the file and resamples it to the device's rate.
#include "audio/music_stream.h"

#include "media/csdl.h"

#include <cstdio>

namespace music_stream {

bool Open(const char* path, Opened& opened, char* error, std::size_t size)
{
    opened = Opened{};
    opened.music = sdl.LoadMUS(path);
    if (opened.music == nullptr) {
        (void)std::snprintf(error, size, "%s", sdl.GetError());
        return false;
    }
    const double seconds = sdl.MusicDuration(opened.music);
    opened.seconds = seconds > 0 ? seconds : -1;
    return true;
}

void Close(Opened& opened)
{
    if (opened.music != nullptr) sdl.FreeMusic(opened.music);
    opened = Opened{};
}

}  // namespace music_stream
