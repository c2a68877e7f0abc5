// The door's sound calls: the audio subsystem and device, SDL2_mixer's
// chunks on their channels and its one streamed music.
#include "media/csdl.h"

#include "media/csdl_parts.h"
#include "media/replay.h"
#include "platform/files.h"

#include <SDL_mixer.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

const char csdl_parts::audio = 0;

// After a failed call whose reason the program shows (audio's "no audio:
// ..."): a recording keeps SDL's reason, and a replay hands it back, since
// the replay's own silent driver would give none.
namespace {

void KeepFailure()
{
    if (replay::Off()) return;
    const char* why = replay::Text(replay::Failure, SDL_GetError());
    if (replay::Replaying()) (void)SDL_SetError("%s", why != nullptr ? why : "");
}

}  // namespace

int CSDL::InitSubSystem(std::uint32_t flags)
{
    (void)replay::Current();  // a replay picks the silent audio driver first
    // Whether audio starts reaches the program (audio.Open's answer); how
    // the gamepads' subsystem comes up is the toolkit's, and differs
    // between systems.
    if ((flags & SDL_INIT_AUDIO) == 0) {
        const int started = SDL_InitSubSystem(flags);
        if (started != 0) KeepFailure();
        return started;
    }
    const int result = int(replay::Value(replay::InitSubSystem, SDL_InitSubSystem(flags)));
    if (result != 0) KeepFailure();
    return result;
}
void CSDL::QuitSubSystem(std::uint32_t flags) { SDL_QuitSubSystem(flags); }
const char* CSDL::GetCurrentAudioDriver()
{
    return replay::Text(replay::AudioDriver, SDL_GetCurrentAudioDriver());
}
int CSDL::OpenAudioDevice(int frequency, std::uint16_t format, int channels, int chunksize,
                          const char* device, int allowedChanges)
{
    const int result = int(
        replay::Value(replay::OpenAudio, Mix_OpenAudioDevice(frequency, format, channels, chunksize,
                                                             device, allowedChanges)));
    if (result != 0) KeepFailure();
    return result;
}
void CSDL::CloseAudio() { Mix_CloseAudio(); }
int CSDL::AllocateChannels(int count)
{
    return int(replay::Value(replay::Channels, Mix_AllocateChannels(count)));
}
Mix_Chunk* CSDL::LoadWAV_RW(SDL_RWops* source, int freeSource)
{
    return Mix_LoadWAV_RW(source, freeSource);
}
Mix_Chunk* CSDL::QuickLoad_RAW(std::uint8_t* samples, std::uint32_t bytes)
{
    return Mix_QuickLoad_RAW(samples, bytes);
}
void CSDL::FreeChunk(Mix_Chunk* chunk) { Mix_FreeChunk(chunk); }
int CSDL::PlayChannel(int channel, Mix_Chunk* chunk, int loops)
{
    return int(replay::Value(replay::PlayChannel, Mix_PlayChannel(channel, chunk, loops)));
}
int CSDL::HaltChannel(int channel)
{
    return int(replay::Value(replay::HaltChannel, Mix_HaltChannel(channel)));
}
int CSDL::Playing(int channel) { return int(replay::Value(replay::Playing, Mix_Playing(channel))); }
int CSDL::Volume(int channel, int volume)
{
    return int(replay::Value(replay::Volume, Mix_Volume(channel, volume)));
}
int CSDL::SetPanning(int channel, std::uint8_t left, std::uint8_t right)
{
    return int(replay::Value(replay::Panning, Mix_SetPanning(channel, left, right)));
}
_Mix_Music* CSDL::LoadMUS(const char* file)
{
#ifdef _WIN32
    // SDL opens a file on Windows without sharing it for deleting: opened
    // here instead, a music's file may be deleted while it plays, and the
    // music streams on from it, as on POSIX. The type from the name first,
    // as Mix_LoadMUS takes it, else from the bytes.
    const int fd = platform::OpenToRead(file);
    std::FILE* stream = fd < 0 ? nullptr : _fdopen(fd, "rb");
    if (stream == nullptr) {
        if (fd >= 0) (void)platform::Close(fd);
        SDL_SetError("Couldn't open '%s'", file);
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (source == nullptr) {
        (void)std::fclose(stream);
        return nullptr;
    }
    Mix_MusicType type = MUS_NONE;
    const char* dot = std::strrchr(file, '.');
    if (dot != nullptr) {
        if (SDL_strcasecmp(dot, ".wav") == 0) type = MUS_WAV;
        if (SDL_strcasecmp(dot, ".ogg") == 0) type = MUS_OGG;
        if (SDL_strcasecmp(dot, ".flac") == 0) type = MUS_FLAC;
        if (SDL_strcasecmp(dot, ".mp3") == 0) type = MUS_MP3;
    }
    return Mix_LoadMUSType_RW(source, type, 1);
#else
    return Mix_LoadMUS(file);
#endif
}
_Mix_Music* CSDL::LoadWAVMusic(SDL_RWops* source) { return Mix_LoadMUSType_RW(source, MUS_WAV, 0); }
void CSDL::FreeMusic(_Mix_Music* music) { Mix_FreeMusic(music); }
double CSDL::MusicDuration(_Mix_Music* music) { return Mix_MusicDuration(music); }
int CSDL::FadeInMusic(_Mix_Music* music, int loops, int ms)
{
    return int(replay::Value(replay::FadeInMusic, Mix_FadeInMusic(music, loops, ms)));
}
void CSDL::PauseMusic() { Mix_PauseMusic(); }
void CSDL::ResumeMusic() { Mix_ResumeMusic(); }
int CSDL::HaltMusic() { return Mix_HaltMusic(); }
int CSDL::FadeOutMusic(int ms)
{
    return int(replay::Value(replay::FadeOutMusic, Mix_FadeOutMusic(ms)));
}
int CSDL::PlayingMusic() { return int(replay::Value(replay::PlayingMusic, Mix_PlayingMusic())); }
int CSDL::VolumeMusic(int volume) { return Mix_VolumeMusic(volume); }
