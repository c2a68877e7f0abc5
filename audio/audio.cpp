// Audio: the device through SDL2_mixer, 48,000 Hz, signed 16-bit, stereo,
// kVoices channels. A voice number is the channel plus kVoices times the
// channel's start count (mod 2^24), so a number outlives nothing it names.
#include "audio/audio.h"

#include "audio/levels.h"
#include "media/csdl.h"

#include <cmath>
#include <cstdio>
#include <cstring>

Audio audio;

namespace {

constexpr unsigned kSerials = 1u << 24;

}  // namespace

bool Audio::Open()
{
    if (open_) return true;
    if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) {
        (void)std::snprintf(error_, sizeof error_, "no audio: %s", sdl.GetError());
        return false;
    }
    // SDL's "dummy" driver plays nothing: that is no device either.
    const char* driver = sdl.GetCurrentAudioDriver();
    if (driver != nullptr && std::strcmp(driver, "dummy") == 0) {
        (void)std::snprintf(error_, sizeof error_, "no audio: the dummy driver plays nothing");
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // No changes allowed: SDL converts for a device that differs, so the
    // mixer and every Sound work at exactly this rate and format.
    if (sdl.OpenAudioDevice(Sound::kRate, AUDIO_S16SYS, Sound::kChannels, kBufferFrames, nullptr,
                            0) != 0) {
        (void)std::snprintf(error_, sizeof error_, "no audio: %s", sdl.GetError());
        sdl.QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sdl.AllocateChannels(kVoices);
    error_[0] = '\0';
    open_ = true;
    return true;
}

void Audio::Close()
{
    if (!open_) return;
    sdl.CloseAudio();
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    (void)std::snprintf(error_, sizeof error_, "no audio: closed");
    for (unsigned& serial : serial_) serial = (serial + 1) % kSerials;  // old numbers name nothing
}

int Audio::Play(const Sound& sound, const PlayOptions& options)
{
    if (!open_ || sound.Empty()) return -1;
    Mix_Chunk* chunk = sound.Chunk();
    if (chunk == nullptr) return -1;
    for (int channel = 0; channel < kVoices; ++channel) {
        if (sdl.Playing(channel) != 0) continue;
        // Set before the start, so that the first sample has them.
        sdl.Volume(channel, int(std::lround(ClampUnit(options.volume) * 128)));
        const double pan = ClampPan(options.pan);
        sdl.SetPanning(channel, std::uint8_t(std::lround(255 * ClampUnit(1 - pan))),
                       std::uint8_t(std::lround(255 * ClampUnit(1 + pan))));
        const int loops = options.loops < -1 ? 0 : options.loops;
        if (sdl.PlayChannel(channel, chunk, loops) != channel) return -1;
        serial_[channel] = (serial_[channel] + 1) % kSerials;
        return int(serial_[channel]) * kVoices + channel;
    }
    return -1;
}

void Audio::Stop(int voice)
{
    if (Playing(voice)) sdl.HaltChannel(voice % kVoices);
}

void Audio::StopAll()
{
    if (open_) sdl.HaltChannel(-1);
}

bool Audio::Playing(int voice) const
{
    if (!open_ || voice < 0) return false;
    const int channel = voice % kVoices;
    return unsigned(voice / kVoices) == serial_[channel] && sdl.Playing(channel) != 0;
}
