// Music: one sound file streamed from disk while it plays, on the mixer's
// music channel beside the kVoices voices (audio.PlayMusic). Movable, never
// copied by accident.
#pragma once

struct _Mix_Music;
namespace music_stream {
struct Decoder;
}

struct MusicOptions {
    double volume = 1;  // 0 .. 1, in steps of 1/128, times the master volume
    int loops = 0;      // extra repetitions after the first; -1 forever, below -1 none
    double fadeIn = 0;  // seconds of rise from silence at the start
};

class Music {
public:
    Music() = default;
    Music(Music&& other) noexcept;
    Music& operator=(Music&& other) noexcept;  // moved-from is closed
    Music(const Music&) = delete;
    Music& operator=(const Music&) = delete;
    // Destroyed (or closed) while it plays, the music stops first.
    ~Music();

    // WAV, OGG Vorbis, FLAC or MP3, told by the file's bytes (never its
    // name): the header is checked as Sound::Load checks it, and the file is
    // then read a little at a time while it plays, so it may be of any
    // length. Where Sound decodes a file itself (libsndfile and libsoxr), so
    // does Music: N frames at R Hz play as round(N x 48000 / R) frames. Needs `audio` open. On
    // failure: false, the music closed, and one line naming the file in Error() (missing, a folder,
    // not a sound, corrupt, no audio device).
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return music_ != nullptr; }
    const char* Error() const { return error_; }
    // The length, where the format tells it; -1 otherwise.
    double Seconds() const { return seconds_; }

private:
    friend class Audio;
    _Mix_Music* music_ = nullptr;
    music_stream::Decoder* decoder_ = nullptr;  // what music_ reads, where the toolkit decodes
    double seconds_ = -1;
    char error_[256] = {};
};
