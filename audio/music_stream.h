// What a Music plays, opened from its file once the file's start has been
// checked. Where files are decoded by the toolkit (libsndfile and libsoxr,
// music_stream.cpp) the mixer is given a WAV of 48 kHz 16-bit stereo made
// from the file as the mixer reads it, so that it plays, loops, fades and
// pauses it as any music while nothing of it is resampled by the mixer;
// elsewhere (music_stream_mixer.cpp) the mixer opens the file itself.
#pragma once

#include <cstddef>

struct _Mix_Music;  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace music_stream {

struct Decoder;  // the toolkit's decoder of one file, where there is one

struct Opened {
    _Mix_Music* music = nullptr;
    Decoder* decoder = nullptr;  // null where the mixer decodes
    double seconds = -1;         // the length, where the file tells it
};

// The music of the file at `path`, or false with the reason (one line, after
// "corrupt (") in `error`; nothing is held then.
bool Open(const char* path, Opened& opened, char* error, std::size_t size);
// Frees the mixer's music (halting it) and then what it read from.
void Close(Opened& opened);

}  // namespace music_stream
