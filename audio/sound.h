// Sound: samples the program owns, 48,000 frames a second, signed 16-bit,
// stereo (left, right), loaded from a file or worked out as a tone. Movable,
// never copied by accident.
#pragma once

#include <cstddef>
#include <cstdint>

struct Mix_Chunk;

enum class Wave { Square, Triangle, Saw, Sine, Noise };

// A generated tone. Out-of-range values are brought into range: seconds to
// 0 .. the load limit, volume to 0 .. 1, frequency to 0 .. 24,000 Hz at
// every sample (so a slide stops at either end), attack and release to 0 or
// more (scaled down together when they do not fit in the tone).
struct ToneOptions {
    Wave wave = Wave::Square;
    double frequency = 440;  // Hz at the start
    double seconds = 0.2;
    double volume = 0.5;    // peak, 1 the full 16-bit range
    double attack = 0.005;  // seconds of rise from silence
    double release = 0.05;  // seconds of fall to silence at the end
    double slide = 0;       // Hz a second added to the frequency
    unsigned seed = 1;      // Noise's pseudo-random sequence
};

class Sound {
public:
    static constexpr int kRate = 48000;  // frames a second
    static constexpr int kChannels = 2;

    Sound() = default;
    Sound(Sound&& other) noexcept;
    Sound& operator=(Sound&& other) noexcept;  // moved-from is empty
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    // A sound plays from its own samples, so it must outlive its playing;
    // destroyed (or assigned over) while it plays, its voices stop first.
    ~Sound();

    // The same options give the same samples on every machine: the wave is
    // worked out once, with plain double arithmetic and a sine of its own.
    static Sound Tone(const ToneOptions& options);

    // WAV, OGG Vorbis, FLAC and MP3 at any rate up to 384 kHz, decoded at
    // their own rate and resampled into 48 kHz stereo, exactly as long as
    // they are; decoding needs `audio` open (a Tone does not). On failure:
    // false, the sound as it was, and one line naming the file in Error()
    // (missing, not a sound, truncated, corrupt, too long, no audio device).
    // A header claiming more than LoadLimit() frames at 48 kHz is refused
    // before anything is allocated or decoded.
    bool Load(const char* path);
    bool LoadFromMemory(const void* data, std::size_t size);
    const char* Error() const { return error_; }

    static constexpr std::int64_t kDefaultLoadLimit = std::int64_t(5) * 60 * kRate;  // 5 minutes
    std::int64_t LoadLimit() const { return loadLimit_; }
    void SetLoadLimit(std::int64_t frames) { loadLimit_ = frames; }

    bool Empty() const { return frames_ == 0; }
    std::int64_t Frames() const { return frames_; }
    double Seconds() const { return double(frames_) / kRate; }
    // Frames() x 2 samples: left, right, left, ...
    const std::int16_t* Samples() const { return samples_; }

private:
    friend class Audio;
    void Release();
    bool Decode(const char* name, const void* data, std::size_t size);
    void Take(std::int16_t* samples, std::int64_t frames);
    Mix_Chunk* Chunk() const;  // made at the first Play, over samples_

    std::int16_t* samples_ = nullptr;
    std::int64_t frames_ = 0;
    mutable Mix_Chunk* chunk_ = nullptr;
    std::int64_t loadLimit_ = kDefaultLoadLimit;
    char error_[256] = {};
};
