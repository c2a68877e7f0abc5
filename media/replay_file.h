// The recording's file format, shared by the writer and the reader.
//
//   "BCREPLAY", a version byte (2), the program's name (a varint length and
//   its bytes; ".exe" left off, so that one program is one name on every
//   system), the first window's width and height (varints; 0 without one),
//   then entries: a call byte (replay::Call) and its values, each a zigzag
//   varint of its difference from the same call's previous value.
// Only what reaches the program is kept: the toolkit's own setup (which
// renderer SDL picked and what it can, the gamepads' subsystem, the search
// for a refresh to wait for) differs between systems and is left out, its
// answer kept as one SetupAnswer. Version 1 kept those calls too; it is
// refused with a line that says so.
// A PollEvent entry holds the event type (0: none), a mask of the event's
// 32-bit words that differ from the previous event of that type, and those
// words' differences; a dropped file's name follows as a string. Any SDL
// event type is kept so, new ones (touch, pen) included, with no change to
// the format; a new call is a new entry byte (see replay::Call).
// Of a run of reads of one clock with nothing but the frame clock's sleeps
// between, the first and the last are kept (the last as a RunEnd).
// A frame whose bytes are those of one of the last kFrameCache (8) different
// frames (an idle frame, as a rule) is written as one byte, kAgain + its
// place among them, most recent first.
#pragma once

#include "media/replay.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

constexpr char kMagic[8] = {'B', 'C', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr unsigned char kVersion = 2;
constexpr int kEventWords = int(sizeof(SDL_Event) / 4);
constexpr unsigned char kAgain = 0x70;
constexpr int kFrameCache = 8;
// The frame clock's readings are kept in steps of 100 µs, whole steps toward
// zero, and the recording run itself sees them so. That changes nothing a
// program can count on: a browser hands pages its clock in such steps (or
// coarser), and the frame clock's sleeps wake later than that anyway; what
// it spares is the readings' noise, which took most of a recording.
constexpr std::int64_t kClockStep = 100000;  // nanoseconds

// How many values an entry of each call holds (-1: its own layout).
int Slots(Call call);
// Whether an event of this type carries a string (a dropped file's name,
// or long edited text), where its pointer lives.
char** EventText(SDL_Event& event);
// Zeroes what SDL leaves unset past the event's own struct, so that one
// event has one recording.
void Canonical(SDL_Event& event);

void PutVarint(std::string& out, std::uint64_t value);
inline void PutSigned(std::string& out, std::int64_t value)
{
    const std::uint64_t bits = std::uint64_t(value);
    PutVarint(out, (bits << 1) ^ (std::uint64_t(0) - (bits >> 63)));  // zigzag: small either way
}

// Reads forward over a whole file held in memory; every read checks the end.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : at(data), end(data + size), start(data) {}
    bool Done() const { return at == end; }
    std::size_t Offset() const { return std::size_t(at - start); }
    bool Byte(unsigned char& value);
    bool Varint(std::uint64_t& value);  // false at the end or past 10 bytes
    bool Signed(std::int64_t& value);
    bool Bytes(std::string& value, std::size_t count);
    const unsigned char* Here() const { return at; }

private:
    const unsigned char* at;
    const unsigned char* end;
    const unsigned char* start;
};

// The header; false with the reason in `why`.
bool ReadHeader(Cursor& in, Summary& summary, std::string& why);

// One decoded entry. `values` hold the call's values (already added to the
// previous ones in `last`); for a poll, `event` and `got`.
struct Entry {
    Call call = Call(0);
    Call clock = Call(0);  // a RunEnd's clock
    std::int64_t values[5] = {};
    SDL_Event event{};
    int got = 0;
    bool hasText = false;
    std::string text;
};

// The running state both ends keep: each call's previous values, each event
// type's previous event, the recent frames' bytes.
struct History {
    std::int64_t last[CallCount][5] = {};
    SDL_Event events[8] = {};  // a few recent types, most recent first
    void Remember(const SDL_Event& event);
    SDL_Event Previous(std::uint32_t type) const;
    // The frame just ended had these bytes: its place among the recent
    // frames before (-1: new), and the recent frames brought up to date.
    int Frame(const std::string& bytes);
    std::string frames[kFrameCache];
    int kept = 0;
    // The reader's: the bytes of the frame being read, and of a repeated
    // frame still being read back.
    std::string current, again;
    std::size_t againAt = 0;
};

// Decodes the next entry. 1: an entry; 0: the file is cut inside an entry
// (or ends); -1: damaged, the reason in `why`.
int ReadEntry(Cursor& in, History& history, Entry& entry, std::string& why);

// Appends the entry for a poll (history updated).
void PutEvent(std::string& out, History& history, int got, const SDL_Event& event);

}  // namespace replay
