// A fault seam for the file calls of the PNG writer: linked with
// -Wl,--wrap=write,--wrap=fsync,--wrap=close,--wrap=rename, every call of
// those from the test's own objects and the toolkit's static libraries comes
// here first. Disarmed, each passes straight through; armed, each is logged
// and may be made to fail the way a full disk or a failing device does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace faults {

struct Plan {
    int fsyncFileError = 0;      // errno for an fsync of a regular file; 0: none
    int fsyncFolderError = 0;    // errno for an fsync of a folder; 0: none
    int closeError = 0;          // errno for a close (the descriptor is closed first)
    int writeError = 0;          // errno for every write
    std::size_t writeChunk = 0;  // at most this many bytes a write; 0: all
    int interruptedWrites = 0;   // this many writes fail with EINTR first
};

extern Plan plan;
extern bool armed;
// "write N", "fsync file", "fsync folder INODE", "close", "rename", in order.
extern std::vector<std::string> log;

// Armed for one scope with the given plan; disarmed and cleared after.
class Armed {
public:
    explicit Armed(const Plan& p)
    {
        plan = p;
        log.clear();
        armed = true;
    }
    ~Armed()
    {
        armed = false;
        plan = Plan();
    }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};

}  // namespace faults
