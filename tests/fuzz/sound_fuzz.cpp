// libFuzzer target for Sound::LoadFromMemory and Music::Open: any bytes. A
// load either fails with one line and the sound as it was, or gives a sound
// within the load limit whose every sample can be read; the same bytes as a
// file either fail to open as music with one line, or open and stream for a
// moment. The audio is opened once on SDL's disk driver, writing into
// /dev/null as fast as it mixes.
#include "audio/audio.h"
#include "media/csdl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string MusicFile() { return "/tmp/bc-sound-fuzz-" + std::to_string(getpid()) + ".bin"; }

// The bytes as a music file: refused with one line, or streamed a little.
void FuzzMusic(const std::uint8_t* data, std::size_t size)
{
    const std::string path = MusicFile();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
    std::fclose(file);
    Music music;
    if (!music.Open(path.c_str())) {
        if (music.Error()[0] == '\0' || std::strchr(music.Error(), '\n') != nullptr) std::abort();
        return;
    }
    if (audio.PlayMusic(music)) {
        sdl.Delay(2);
        audio.StopMusic();
    }
    unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    if (!audio.Open()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ToneOptions options;
    options.seconds = 0.01;
    Sound sound = Sound::Tone(options);
    const std::int16_t first = sound.Samples()[2];
    sound.SetLoadLimit(10 * Sound::kRate);  // keeps each run fast
    FuzzMusic(data, size);
    if (!sound.LoadFromMemory(data, size)) {
        if (sound.Error()[0] == '\0' || std::strchr(sound.Error(), '\n') != nullptr) std::abort();
        if (sound.Frames() != 480 || sound.Samples()[2] != first) std::abort();
        return 0;
    }
    if (sound.Frames() > sound.LoadLimit()) std::abort();
    volatile unsigned sum = 0;  // every sample read, under ASan's eye
    for (std::int64_t i = 0; i < 2 * sound.Frames(); ++i) sum = sum + unsigned(sound.Samples()[i]);
    return 0;
}
