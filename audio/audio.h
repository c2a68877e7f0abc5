// Audio: the sound device and the mixer's voices. One global, `audio`, beside
// `screen` and `input`. Every call is harmless while it is not open.
#pragma once

#include "audio/music.h"
#include "audio/sound.h"

struct PlayOptions {
    // Each brought into its range; NaN is silence for the volume, 0 for the pan.
    double volume = 1;  // 0 .. 1, in steps of 1/128
    double pan = 0;     // -1 the left speaker alone, +1 the right; 0 both unchanged
    int loops = 0;      // extra repetitions after the first; -1 forever, below -1 none
};

class Audio {
public:
    static constexpr int kVoices = 32;
    // Frames in one device buffer (21.3 ms at 48 kHz): a Play is heard
    // within two of them.
    static constexpr int kBufferFrames = 1024;

    // Opens the default device at 48,000 Hz, signed 16-bit, stereo (SDL
    // converts for a device that differs). True when open; false, with the
    // reason in Error() and nothing else happening, where there is no device:
    // no sound card, a server, CI, SDL_AUDIODRIVER naming a driver that does
    // not exist or the silent "dummy" one. True at once when already open.
    bool Open();
    // Stops every voice and closes the device. Sounds keep their samples and
    // play again after another Open.
    void Close();
    bool IsOpen() const { return open_; }
    const char* Error() const { return error_; }

    // Starts `sound` on a free voice: a number naming this start (not the
    // channel: 0 or more, the very first 32), or -1 when not open, the sound
    // is empty or all kVoices voices are busy. Voices started
    // together are summed sample for sample and clipped to 16 bits.
    int Play(const Sound& sound, const PlayOptions& options = {});
    // A voice number stays its sound's: once that sound has ended, Stop does
    // nothing and Playing is false, even when the voice plays another sound.
    void Stop(int voice);
    void StopAll();
    bool Playing(int voice) const;

    // A playing voice's volume and pan, changed from the next device buffer
    // on; taken as Play takes them. A voice that has ended (or any number
    // that names no voice) is left alone, as for Stop.
    void SetVolume(int voice, double volume);
    void SetPan(int voice, double pan);
    // 0 .. 1 over every voice's volume (and the music's): the levels
    // multiply, in the mixer's steps of 1/128. Kept across Close and Open;
    // may be set before Open.
    void SetMasterVolume(double volume);
    double MasterVolume() const { return master_; }

    // The one music, beside the voices: PlayMusic replaces whatever music
    // plays. False when not open, the music is not open or the mixer
    // refuses it (the reason in Error()).
    bool PlayMusic(const Music& music, const MusicOptions& options = {});
    void PauseMusic();  // where it is; ResumeMusic goes on from there
    void ResumeMusic();
    // At once, or falling to silence over `fadeOut` seconds and then stopped.
    void StopMusic(double fadeOut = 0);
    // True from PlayMusic until it ends or is stopped, paused or not.
    bool MusicPlaying() const;
    void SetMusicVolume(double volume);  // 0 .. 1, as MusicOptions::volume

private:
    friend class Music;
    void ApplyVolume(int channel);
    void ApplyMusicVolume();
    void Forget(const _Mix_Music* music);  // halts it if it is the one playing
    void ApplyPan(int channel, double pan);

    bool open_ = false;
    unsigned serial_[kVoices] = {};  // how many times each voice was started
    double volume_[kVoices] = {};    // each voice's own volume, before the master's
    double master_ = 1;
    const _Mix_Music* music_ = nullptr;  // the latest played, while open
    double musicVolume_ = 1;
    bool musicPaused_ = false;
    char error_[256] = {};
};

extern Audio audio;
