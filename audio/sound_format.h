// The headers of the sound files Sound::Load reads, checked before anything
// decodes them: what they are, how long they claim to be, and whether the
// bytes hold what the header promises.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sound_format {

enum class Verdict { Fine, NotASound, Truncated, Corrupt, TooLong };

struct Header {
    Verdict verdict = Verdict::NotASound;
    const char* type = "";  // "WAV", "OGG", "FLAC" or "MP3" once recognised
    // Frames the header claims, counted at 48 kHz; -1 when it does not say
    // (a FLAC stream of unknown length).
    std::int64_t frames = -1;
    char detail[128] = {};  // why, for the one-line reason
};

// `limit`: the most frames at 48 kHz a sound may have.
Header Inspect(const unsigned char* data, std::size_t size, std::int64_t limit);

// The word for a verdict: "not a sound", "truncated", "corrupt", "too long".
const char* Word(Verdict verdict);

}  // namespace sound_format
