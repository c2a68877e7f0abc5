// Audio: the sound device and the mixer's voices. One global, `audio`, beside
// `screen` and `input`. Every call is harmless while it is not open.
#pragma once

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

private:
    bool open_ = false;
    unsigned serial_[kVoices] = {};  // how many times each voice was started
    char error_[256] = {};
};

extern Audio audio;
