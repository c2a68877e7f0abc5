// The POSIX calls the tests use that Windows' C runtime lacks (setenv,
// unsetenv, mkdtemp, a mkdir that takes a mode), in its own terms. The
// Windows build of the tests includes it first in every file; the tests'
// own sources stay as they are.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <process.h>
#include <sys/types.h>

// _putenv_s changes the process's environment too, where SDL reads it.
inline int setenv(const char* name, const char* value, int overwrite)
{
    if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) { return _putenv_s(name, "") == 0 ? 0 : -1; }

inline int mkdir(const char* path, unsigned /*mode*/) { return _mkdir(path); }

// The trailing XXXXXX replaced until a new folder is made.
inline char* mkdtemp(char* pattern)
{
    const std::size_t length = std::strlen(pattern);
    if (length < 6 || std::strcmp(pattern + length - 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return nullptr;
    }
    static unsigned state = unsigned(_getpid()) * 2654435761u;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        for (std::size_t i = length - 6; i < length; ++i) {
            state = state * 1103515245u + 12345u;
            pattern[i] = letters[(state >> 16) % 36];
        }
        if (_mkdir(pattern) == 0) return pattern;
        if (errno != EEXIST) return nullptr;
    }
    return nullptr;
}
