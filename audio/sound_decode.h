// Sound files decoded at their own rate (libsndfile) and brought to 48 kHz
// stereo (libsoxr), flushed, so a file of N frames at R Hz becomes
// round(N x 48000 / R) frames and its k-th frame lands at k x 48000 / R.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace sound_decode {

struct Decoded {
    std::int16_t* samples = nullptr;  // new[]: frames x 2, left, right, ...
    std::int64_t frames = 0;
    char error[192] = {};  // the reason, when samples is null and frames is -1
};

// A decode that failed: no samples, frames -1, the reason worded (either
// decoder's, the library's or the mixer's).
template <typename... Values> Decoded Failed(const char* format, Values... values)
{
    Decoded d;
    d.frames = -1;
    (void)std::snprintf(d.error, sizeof d.error, format, values...);
    return d;
}
inline Decoded Failed(const char* reason) { return Failed("%s", reason); }

// A float sample, -1 .. 1 full scale, as 16 bits: clipped, never wrapped.
std::int16_t Sixteen(float sample);

// At most `limit` frames at 48 kHz; a longer sound is refused "too long".
Decoded Decode(const void* data, std::size_t size, std::int64_t limit);

}  // namespace sound_decode
