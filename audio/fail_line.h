// The one line a sound or a music that would not load leaves in its Error():
// "WHAT NAME: REASON", control characters in the name and in the decoders'
// texts shown as '?', cut to the caller's buffer.
#pragma once

#include "platform/files.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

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

// A file that platform::ReadWhole could not read, in a sound's words; the
// caller words the sizes (too long, no memory) itself.
inline bool Unread(char* error, std::size_t size, const char* what, const char* path,
                   const platform::WholeFile& file)
{
    using platform::ReadProblem;
    switch (file.problem) {
    case ReadProblem::Missing:
        return Line(error, size, what, path, "%s", "missing (no such file)");
    case ReadProblem::Folder:
        return Line(error, size, what, path, "%s", "not a sound (a folder)");
    case ReadProblem::NotRegular:
        return Line(error, size, what, path, "%s", "not a sound (not a regular file)");
    case ReadProblem::Short:
        return Line(error, size, what, path, "%s",
                    file.code != 0 ? std::strerror(file.code) : "truncated (the file shrank)");
    default:
        return Line(error, size, what, path, "%s", std::strerror(file.code));
    }
}

}  // namespace audio_fail
