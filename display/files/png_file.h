// The toolkit's PNG file writer, shared by everything that saves pixels: the
// pixels encoded in memory by the media library, written beside the target
// under a fresh name, flushed, renamed over the target, and the folder
// flushed too; and the one-line file message every load and save failure
// is written with. Internal: not installed.
#pragma once

#include <cstddef>

// Saves width x height ARGB8888 pixels (pitchBytes from one row to the next)
// to `path`. False on any failure, with one line "cannot ... PATH: REASON" in
// error[0..errorSize), the path shortened in its middle when long so that the
// reason always fits; "" on success. Before the rename a failure leaves what
// was at `path` as it was and nothing beside it; only a failed flush of the
// folder comes after it (the new file is then in place, not yet durable).
// A symbolic link is followed (the file it leads to is replaced, the link
// kept); a path that holds anything but a regular file, or a file the user
// may not write ("Permission denied"), is refused. A replaced file's mode is
// kept; a new file gets 0666 less the umask.
bool WritePngFile(const void* pixels, int width, int height, int pitchBytes, const char* path,
                  char* error, std::size_t errorSize);

// Writes "WHAT PATH: WHY" into error[0..size) as one line: when it does not
// fit, the middle of the path gives way to "..." (cut between UTF-8
// characters), so the start, the file's name and the reason stay; only a
// reason longer than the whole line is cut, at its end. Control characters
// (a line break, DEL) are shown as '?'. Always false, for `return FileError(...)`.
bool FileError(char* error, std::size_t size, const char* what, const char* path, const char* why);
