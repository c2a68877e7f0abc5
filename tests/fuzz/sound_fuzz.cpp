// libFuzzer target for Sound::LoadFromMemory: any bytes. A load either fails
// with one line and the sound as it was, or gives a sound within the load
// limit whose every sample can be read. The mixer decodes, so the audio is
// opened once on SDL's disk driver, writing into /dev/null.
#include "audio/audio.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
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
