// The one line a sound or a music that would not load leaves in its Error():
// "WHAT NAME: REASON", control characters in the name and in the decoders'
// texts shown as '?', cut to the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdio>

namespace audio_fail {

template <typename... Values>
bool Line(char* error, std::size_t size, const char* what, const char* name, const char* format,
          Values... values)
{
    char reason[192];
    (void)std::snprintf(reason, sizeof reason, format, values...);
    (void)std::snprintf(error, size, "%s %s: %s", what, name, reason);
    for (char* c = error; *c != '\0'; ++c)
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F) *c = '?';
    return false;
}

}  // namespace audio_fail
