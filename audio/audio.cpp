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

// A time in seconds into its range; NaN goes low. (Levels: audio/levels.h.)
double Clamp(double v, double low, double high) { return !(v >= low) ? low : v > high ? high : v; }

}  // namespace

bool Audio::Open()
{
    const DoorCaller by("audio.Open");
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
    sdl.HaltMusic();
    music_ = nullptr;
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
        volume_[channel] = ClampUnit(options.volume);
        ApplyVolume(channel);
        ApplyPan(channel, options.pan);
        const int loops = options.loops < -1 ? 0 : options.loops;
        if (sdl.PlayChannel(channel, chunk, loops) != channel) return -1;
        serial_[channel] = (serial_[channel] + 1) % kSerials;
        return int(serial_[channel]) * kVoices + channel;
    }
    return -1;
}

// The voice's volume times the master's, in the mixer's 128 steps.
void Audio::ApplyVolume(int channel)
{
    sdl.Volume(channel, int(std::lround(volume_[channel] * master_ * 128)));
}

void Audio::ApplyPan(int channel, double pan)
{
    const double p = ClampPan(pan);
    sdl.SetPanning(channel, std::uint8_t(std::lround(255 * ClampUnit(1 - p))),
                   std::uint8_t(std::lround(255 * ClampUnit(1 + p))));
}

void Audio::SetVolume(int voice, double volume)
{
    if (!Playing(voice)) return;
    volume_[voice % kVoices] = ClampUnit(volume);
    ApplyVolume(voice % kVoices);
}

void Audio::SetPan(int voice, double pan)
{
    if (Playing(voice)) ApplyPan(voice % kVoices, pan);
}

void Audio::SetMasterVolume(double volume)
{
    master_ = ClampUnit(volume);
    if (!open_) return;
    for (int channel = 0; channel < kVoices; ++channel) ApplyVolume(channel);
    ApplyMusicVolume();
}

void Audio::ApplyMusicVolume() { sdl.VolumeMusic(int(std::lround(musicVolume_ * master_ * 128))); }

bool Audio::PlayMusic(const Music& music, const MusicOptions& options)
{
    if (!open_) return false;
    if (!music.IsOpen()) {
        (void)std::snprintf(error_, sizeof error_, "no music: it is not open");
        return false;
    }
    musicVolume_ = ClampUnit(options.volume);
    ApplyMusicVolume();
    // The mixer counts plays, not repetitions: 1 (or 0) is once.
    const int loops = options.loops < 0 ? (options.loops == -1 ? -1 : 1) : options.loops + 1;
    const int fade = int(std::lround(Clamp(options.fadeIn, 0, 3600) * 1000));
    musicPaused_ = false;
    if (sdl.FadeInMusic(music.music_, loops, fade) != 0) {
        (void)std::snprintf(error_, sizeof error_, "no music: %s", sdl.GetError());
        music_ = nullptr;
        return false;
    }
    music_ = music.music_;
    return true;
}

void Audio::PauseMusic()
{
    if (!open_) return;
    sdl.PauseMusic();
    musicPaused_ = true;
}

void Audio::ResumeMusic()
{
    if (!open_) return;
    sdl.ResumeMusic();
    musicPaused_ = false;
}

void Audio::StopMusic(double fadeOut)
{
    if (!open_) return;
    const int fade = int(std::lround(Clamp(fadeOut, 0, 3600) * 1000));
    // A paused music has nothing to fade: it stops at once.
    if (fade == 0 || musicPaused_ || sdl.FadeOutMusic(fade) == 0) sdl.HaltMusic();
    musicPaused_ = false;
}

bool Audio::MusicPlaying() const { return open_ && music_ != nullptr && sdl.PlayingMusic() != 0; }

void Audio::SetMusicVolume(double volume)
{
    musicVolume_ = ClampUnit(volume);
    if (open_) ApplyMusicVolume();
}

void Audio::Forget(const _Mix_Music* music)
{
    if (!open_ || music == nullptr || music != music_) return;
    sdl.HaltMusic();
    music_ = nullptr;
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
