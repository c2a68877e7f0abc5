// The operating system's file and processor calls, each in one place: the
// toolkit's other sources call these and no platform function of their own.
// POSIX (posix.cpp) and Windows (windows.cpp) side by side; the build takes
// one. Paths are UTF-8 on both (on Windows, through the wide-character
// calls); files are opened binary and are not inherited by child processes.
// Failures return -1 or false with errno set, as the POSIX calls do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// Reading a file whole (Image::Load, Sound::Load).
int OpenToRead(const char* path);  // a descriptor; a folder fails with EISDIR
struct FileFacts {
    bool regular = false, folder = false;
    std::int64_t size = 0;
};
bool Facts(int fd, FileFacts& facts);
long long Read(int fd, void* data, std::size_t size);  // bytes read, 0 at the end, -1
int Close(int fd);

// A regular file read whole through the calls above (read_whole.cpp, for
// both systems), or why not: each caller says it in its own words. The
// bytes come from std::malloc, at least one for an empty file; the caller
// frees them.
struct WholeFile {
    enum Outcome { kRead, kCannotOpen, kFolder, kNotRegular, kTooLarge, kNoMemory, kShort };
    Outcome outcome = kCannotOpen;
    unsigned char* bytes = nullptr;
    std::size_t size = 0;       // the bytes read, or asked for (kNoMemory)
    std::int64_t fileSize = 0;  // from kTooLarge on
    int code = 0;               // errno for kCannotOpen, and for kShort where the system gave one
};
// Larger than `limit` bytes is kTooLarge. Never waits for a FIFO's writer.
WholeFile ReadWhole(const char* path, std::int64_t limit);

// Writing a file from its start (a recording): made, or an existing one
// emptied; a descriptor, and a folder fails with EISDIR.
int OpenToWrite(const char* path);

// Replacing a file atomically (the PNG writer): a new file beside the
// target, written, flushed and closed, then moved over the target.
//
// What replaces a file keeps of it: its permission bits and owner (POSIX).
struct Kept {
    unsigned mode = 0;
    long long owner = -1, group = -1;
};
// Where the bytes for `path` go: `path`, or for a symbolic link the file it
// leads to. False (errno EISDIR for a folder, EEXIST for anything else that
// is not a regular file, EACCES for a file the user may not write) when it
// must not be replaced; `exists` and `kept` say what is there.
bool Destination(const char* path, std::string& target, Kept& kept, bool& exists);
std::uint64_t Entropy();                 // differs between calls, processes and runs
int CreateNew(const std::string& path);  // for writing; EEXIST when taken
bool Keep(int fd, const Kept& kept);     // gives the new file what `kept` says
long long Write(int fd, const void* data, std::size_t size);   // bytes written, -1
bool Flush(int fd);                                            // to the device
bool Replace(const std::string& from, const std::string& to);  // over an existing file too
bool Remove(const std::string& path);
// The folder that holds `path` flushed, so that a crash cannot bring back
// the old entry (where the system needs that).
bool FlushFolderOf(const std::string& path);

// The running program's file name without its folder (with its ".exe" on
// Windows), or empty where the system does not say.
std::string ProgramName();

// The machine.
//
// What draws Direct3D here: the default adapter's description (a software
// one such as Windows' "Microsoft Basic Render Driver" included) or, under
// Wine, whose Direct3D is drawn through the host's OpenGL and whose adapter
// names are made up, that OpenGL's GL_RENDERER (Mesa's "llvmpipe ..." on a
// machine without a GPU). Null where there is no Direct3D or it cannot be
// told. The answer is found once and kept.
const char* GraphicsAdapter();

// The size in bytes of the cache the first processor has or shares at
// `level` (0: its highest level), or 0 when the system does not say.
std::ptrdiff_t CacheBytes(int level);

}  // namespace platform
