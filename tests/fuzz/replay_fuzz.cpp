// libFuzzer target for the replay reader: any bytes. A file is either
// refused with one line, or read whole, entry by entry, to its end: the walk
// of the reader and the check agree on how many entries there are.
#include "media/replay.h"
#include "media/replay_file.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    replay::Summary summary;
    std::string why;
    if (!replay::Check(data, size, summary, why)) {
        if (why.empty() || why.find('\n') != std::string::npos) std::abort();
        return 0;
    }
    replay::Cursor in(data, size);
    replay::Summary header;
    if (!replay::ReadHeader(in, header, why) || header.program != summary.program) std::abort();
    replay::History history;
    replay::Entry entry;
    std::int64_t entries = 0;
    while (replay::ReadEntry(in, history, entry, why) == 1) {
        ++entries;
        if (entry.call == replay::Poll && entry.got != 0 && entry.hasText &&
            replay::EventText(entry.event) == nullptr)
            std::abort();  // a string only where an event carries one
        if (entry.call == replay::End) break;
    }
    if (entries != summary.entries) std::abort();
    return 0;
}
