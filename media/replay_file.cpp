/*
 * Encodes and decodes the entries of a recording. PutEvent turns a poll into bytes, and Check and
 * ReadEntry walk such bytes back into entries through a Cursor that refuses to run past its end.
 * Values are stored as differences, so decoding depends on a History that must pass through the
 * same updates, in the same order, as on the writing side; skipping or reordering one entry shifts
 * what follows. The decoders return 1 for an entry, 0 when the bytes run out and -1 for damage,
 * and pass that result up unchanged until Check turns it into a summary.
 */
#include "media/replay_file.h"

#include <cstring>

namespace replay {

// The reader takes exactly this many values after a call byte, so a new call with any count but
// one needs a case here. The count may not exceed 5, the width of Entry::values and of a row of
// History::last. The result -2 marks a byte that is no call at all.
int Slots(Call call)
{
    switch (call) {
    case Frame:
    case Counter:
    case Frequency:
    case Ticks:
    case Clock:
        return 1;
    case Poll:
    case RunEnd:
    case AudioDriver:
    case Failure:
        return -1;
    case Sleep:
    case Delay:
    case End:
        return 0;
    case DisplayMode:
    case DisplayBounds:
        return 5;
    case OutputSize:
        return 3;
    case RendererInfo:
    case WindowPosition:
    case WindowSize:
        return 2;
    case CallCount:
        return -2;
    default:
        return call < CallCount ? 1 : -2;
    }
}

// Gives the address of the pointer field, not the string, so that a caller can both read it and
// set it to null. The choice rests on the type alone: a non-null result says nothing about whether
// the string itself is null.
char** EventText(SDL_Event& event)
{
    switch (event.type) {
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return &event.drop.file;
    case SDL_TEXTEDITING_EXT:
        return &event.editExt.text;
    default:
        return nullptr;
    }
}

namespace {

// A type without a case counts as the whole union, so Canonical cuts nothing off an event it does
// not know.
std::size_t EventSize(std::uint32_t type)
{
    switch (type) {
    case SDL_QUIT:
        return sizeof(SDL_QuitEvent);
    case SDL_WINDOWEVENT:
        return sizeof(SDL_WindowEvent);
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return sizeof(SDL_KeyboardEvent);
    case SDL_TEXTEDITING:
        return sizeof(SDL_TextEditingEvent);
    case SDL_TEXTEDITING_EXT:
        return sizeof(SDL_TextEditingExtEvent);
    case SDL_MOUSEMOTION:
        return sizeof(SDL_MouseMotionEvent);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return sizeof(SDL_MouseButtonEvent);
    case SDL_MOUSEWHEEL:
        return sizeof(SDL_MouseWheelEvent);
    case SDL_CONTROLLERAXISMOTION:
        return sizeof(SDL_ControllerAxisEvent);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        return sizeof(SDL_ControllerButtonEvent);
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
        return sizeof(SDL_ControllerDeviceEvent);
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
        return sizeof(SDL_DropEvent);
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        return sizeof(SDL_TouchFingerEvent);
    default:
        return sizeof(SDL_Event);
    }
}

// Copying avoids reading the union through a pointer of another type, and taking the array by
// reference makes sizeof the full array and not a pointer's size.
void Words(const SDL_Event& event, std::uint32_t (&words)[kEventWords])
{
    std::memcpy(words, &event, sizeof words);
}

}  // namespace

// PutEvent compares events word by word, so leftover bytes here would show up as changed words and
// make equal events, and equal frames, look different.
void Canonical(SDL_Event& event)
{
    const std::size_t size = EventSize(event.type);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&event);
    std::memset(bytes + size, 0, sizeof event - size);
    if (event.type == SDL_TEXTINPUT) {  // what follows the text's end is not text
        const std::size_t length = strnlen(event.text.text, sizeof event.text.text);
        std::memset(event.text.text + length, 0, sizeof event.text.text - length);
    }
    if (event.type == SDL_TEXTEDITING) {
        const std::size_t length = strnlen(event.edit.text, sizeof event.edit.text);
        std::memset(event.edit.text + length, 0, sizeof event.edit.text - length);
    }
}

// Seven bits per byte, lowest first, with the top bit set while more follow. 300 becomes 0xAC
// 0x02: its low seven bits 0x2C with the mark, then 300 >> 7 = 2. Zero still takes one byte.
void PutVarint(std::string& out, std::uint64_t value)
{
    while (value >= 0x80) {
        out.push_back(char((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(char(value));
}

bool Cursor::Byte(unsigned char& value)
{
    if (at == end) return false;
    value = *at++;
    return true;
}

// Reads at most ten bytes, at shifts 0 to 63, so a run of marked bytes cannot loop on or shift
// past the width of the value.
bool Cursor::Varint(std::uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        unsigned char b = 0;
        if (!Byte(b)) return false;
        value |= std::uint64_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return true;
    }
    return false;
}

bool Cursor::Signed(std::int64_t& value)
{
    std::uint64_t raw = 0;
    if (!Varint(raw)) return false;
    // Undoes PutSigned's zigzag: raw 4 gives 2 ^ 0 = 2, raw 3 gives 1 ^ -1 = -2.
    value = std::int64_t(raw >> 1) ^ -std::int64_t(raw & 1);
    return true;
}

bool Cursor::Bytes(std::string& value, std::size_t count)
{
    // Compares with what is left instead of moving the pointer first, so a huge count from a
    // damaged file cannot overflow it. On failure both the cursor and `value` stay as they were.
    if (std::size_t(end - at) < count) return false;
    value.assign(reinterpret_cast<const char*>(at), count);
    at += count;
    return true;
}

bool ReadHeader(Cursor& in, Summary& summary, std::string& why)
{
    std::string magic;
    if (in.Done()) {
        why = "is empty, not a recording";
        return false;
    }
    // kMagic has no terminating zero, so its size is exactly the eight letters. A shorter file
    // fails in Bytes, before memcmp could read past the string.
    if (!in.Bytes(magic, sizeof kMagic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) {
        why = "is not a recording (it does not start with BCREPLAY)";
        return false;
    }
    unsigned char version = 0;
    std::uint64_t length = 0, width = 0, height = 0;
    if (!in.Byte(version)) {
        why = "is cut short inside its header";
        return false;
    }
    if (version == 1) {
        // Version 1 kept the toolkit's own setup calls too, which version 2
        // leaves out: its entries no longer meet the calls a program makes.
        why = "is a recording of format version 1, made by an earlier build; this build reads "
              "version " +
              std::to_string(kVersion) + " (record the run again)";
        return false;
    }
    if (version != kVersion) {
        why = "is a recording of format version " + std::to_string(version) +
              "; this build reads version " + std::to_string(kVersion);
        return false;
    }
    // The length is bounded before it is used, and the order of the reads is the order of the
    // fields in the file.
    if (!in.Varint(length) || length > 4096 || !in.Bytes(summary.program, std::size_t(length)) ||
        !in.Varint(width) || !in.Varint(height)) {
        why = "is cut short inside its header";
        return false;
    }
    if (width > 1u << 30 || height > 1u << 30) {
        why = "is damaged: its header gives no possible screen size";
        return false;
    }
    summary.width = std::int64_t(width);
    summary.height = std::int64_t(height);
    return true;
}

// Moves the event's type to the front. With types A, B, C kept, a new C stops at 2, A and B move
// down one, and C takes slot 0. A type not found stops at 7, so the oldest slot is overwritten.
// `event` must not refer into `events`, since the move would change it before it is copied.
void History::Remember(const SDL_Event& event)
{
    int at = 0;
    while (at < 7 && events[at].type != event.type) ++at;
    std::memmove(&events[1], &events[0], sizeof(SDL_Event) * std::size_t(at));
    events[0] = event;
}

SDL_Event History::Previous(std::uint32_t type) const
{
    for (const SDL_Event& event : events)
        if (event.type == type) return event;
    // A type not seen lately is compared with an all-zero event, so its non-zero words are stored
    // whole. The type is filled in because the word loops start at 1 and leave word 0 alone.
    SDL_Event none{};
    none.type = type;
    return none;
}

// With A, B, C kept, a frame equal to C returns 2 and leaves C, A, B. A new D returns -1, grows
// `kept` to 4 and leaves D, A, B, C; once the cache is full, the last slot is reused instead. The
// place returned is the one before the move, which is what a repeat byte must name.
int History::Frame(const std::string& bytes)
{
    int at = 0;
    while (at < kept && frames[at] != bytes) ++at;
    const int found = at < kept ? at : -1;
    if (found < 0 && kept < kFrameCache) ++kept;
    if (found < 0) at = kept - 1;
    // Swapping strings carries the chosen slot to the front without copying the frames' bytes.
    for (; at > 0; --at) frames[at].swap(frames[at - 1]);
    if (found < 0) frames[0] = bytes;
    return found;
}

// ReadEvent mirrors this step for step, so a change to one needs the same change in the other. An
// empty poll leaves the history alone on both sides.
void PutEvent(std::string& out, History& history, int got, const SDL_Event& event)
{
    out.push_back(char(Poll));
    if (got == 0) {
        PutVarint(out, 0);
        return;
    }
    SDL_Event kept = event;
    const char* text = nullptr;
    // The pointer is an address of this run, so it is taken out before the words are compared; the
    // characters follow separately.
    if (char** field = EventText(kept)) {
        text = *field;
        *field = nullptr;
    }
    std::uint32_t now[kEventWords], was[kEventWords];
    Words(kept, now);
    Words(history.Previous(kept.type), was);
    std::uint64_t mask = 0;
    for (int i = 1; i < kEventWords; ++i)
        if (now[i] != was[i]) mask |= std::uint64_t(1) << i;
    PutVarint(out, kept.type);
    // Word 0 is the type, already written, so its bit is dropped and word 1 lands in bit 0.
    PutVarint(out, mask >> 1);
    // The difference wraps at 32 bits: from 0 to 0xFFFFFFFF is -1, which takes one byte.
    for (int i = 1; i < kEventWords; ++i)
        if ((mask >> i & 1) != 0) PutSigned(out, std::int32_t(now[i] - was[i]));
    if (EventText(kept) != nullptr) {
        // Stored one larger than the string, so 0 means null and 1 an empty string; a name of five
        // characters is written as 6.
        const std::size_t length = text == nullptr ? 0 : std::strlen(text) + 1;
        PutVarint(out, length);
        if (length > 0) out.append(text, length - 1);
    }
    // Remembers the copy without its pointer, which is what the reader will also hold.
    history.Remember(kept);
}

namespace {

// Returns -1 so that a decoder can fill in the reason and fail in one statement. The offset is
// where the cursor stands after the bytes already read, and an earlier reason is overwritten.
int Damaged(std::string& why, const Cursor& in, const char* what)
{
    why = "is damaged at byte " + std::to_string(in.Offset()) + " (" + what + ")";
    return -1;
}

int ReadEvent(Cursor& in, History& history, Entry& entry, std::string& why)
{
    std::uint64_t type = 0, mask = 0;
    if (!in.Varint(type)) return 0;
    entry.got = type != 0;
    if (type == 0) return 1;
    if (type > 0xFFFFFFFFu) return Damaged(why, in, "an event type past 32 bits");
    if (!in.Varint(mask)) return 0;
    // The mask has no bit for word 0, hence one bit fewer than there are words.
    if (mask >= std::uint64_t(1) << (kEventWords - 1))
        return Damaged(why, in, "an event with more words than SDL's");
    SDL_Event event = history.Previous(std::uint32_t(type));
    std::uint32_t words[kEventWords];
    Words(event, words);
    for (int i = 1; i < kEventWords; ++i) {
        if ((mask >> (i - 1) & 1) == 0) continue;
        std::int64_t delta = 0;
        if (!in.Signed(delta)) return 0;
        if (delta < INT32_MIN || delta > INT32_MAX)
            return Damaged(why, in, "an event word's change past 32 bits");
        // Unsigned addition wraps, which undoes the writer's 32-bit difference.
        words[i] += std::uint32_t(delta);
    }
    std::memcpy(&event, words, sizeof words);
    // Check hands in the same Entry again and again, so the flag must be reset. When it ends up
    // false, `text` may still hold an earlier entry's string. The event's own pointer stays null;
    // a caller takes the string from `text`.
    entry.hasText = false;
    if (char** field = EventText(event)) {
        *field = nullptr;  // whatever the words said: the text comes next
        std::uint64_t length = 0;
        if (!in.Varint(length)) return 0;
        if (length > 1u << 20) return Damaged(why, in, "a dropped name over 1 MiB");
        if (length > 0 && !in.Bytes(entry.text, std::size_t(length - 1))) return 0;
        if (entry.text.find('\0') != std::string::npos)
            return Damaged(why, in, "a dropped name with a zero byte");
        entry.hasText = length > 0;
    }
    history.Remember(event);
    entry.event = event;
    return 1;
}

}  // namespace

namespace {

// Decodes one entry from whichever cursor it is given, the file's or one over a repeated frame.
// Calls with a layout of their own must be dealt with before the loop at the end, since their slot
// count is -1.
int ReadOne(Cursor& in, History& history, Entry& entry, std::string& why)
{
    unsigned char call = 0;
    if (!in.Byte(call)) return 0;
    const int slots = Slots(Call(call));
    if (call == 0 || slots == -2) return Damaged(why, in, "an unknown entry");
    entry.call = Call(call);
    if (call == Poll) return ReadEvent(in, history, entry, why);
    Call into = entry.call;
    int count = slots;
    if (call == RunEnd) {
        unsigned char clock = 0;
        if (!in.Byte(clock)) return 0;
        if (clock != Counter && clock != Ticks && clock != Clock)
            return Damaged(why, in, "the end of a run of no clock");
        // A RunEnd is counted from its clock's own previous value and updates it. After Ticks at
        // 100, a RunEnd of +16 gives 116, and the next Ticks entry counts from 116.
        entry.clock = into = Call(clock);
        count = 1;
    }
    if (call == AudioDriver || call == Failure) {
        // SDL keeps an error in a buffer of 1024 bytes.
        const bool driver = call == AudioDriver;
        std::uint64_t length = 0;
        if (!in.Varint(length)) return 0;
        if (length > (driver ? 256u : 1024u))
            return Damaged(why, in,
                           driver ? "an audio driver's name over 255 bytes"
                                  : "an error over 1023 bytes");
        entry.hasText = length > 0;
        if (length > 0 && !in.Bytes(entry.text, std::size_t(length - 1))) return 0;
        if (entry.text.find('\0') != std::string::npos)
            return Damaged(why, in,
                           driver ? "an audio driver's name with a zero byte"
                                  : "an error with a zero byte");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        std::int64_t delta = 0;
        if (!in.Signed(delta)) return 0;
        // Wrapping, as the writer's difference did.
        entry.values[i] = std::int64_t(std::uint64_t(history.last[into][i]) + std::uint64_t(delta));
        history.last[into][i] = entry.values[i];
    }
    return 1;
}

}  // namespace

// Entries come from a repeated frame while one is pending, otherwise from the file. A repeat is
// decoded afresh, not replayed as old values: the same bytes with Ticks +16 give 116 the first
// time and 132 the next.
int ReadEntry(Cursor& in, History& history, Entry& entry, std::string& why)
{
    if (history.againAt < history.again.size()) {  // a repeated frame, read whole before
        const std::string& again = history.again;
        Cursor from(reinterpret_cast<const unsigned char*>(again.data()) + history.againAt,
                    again.size() - history.againAt);
        const int read = ReadOne(from, history, entry, why);
        history.againAt += from.Offset();
        // The cache order changes after the frame's last entry, as it does for a frame read from
        // the file, so later repeat bytes find the right place.
        if (read == 1 && history.againAt == again.size()) (void)history.Frame(again);
        // Replaces ReadOne's reason, whose offset would count within the frame's bytes and not
        // within the file.
        return read == 1 ? 1 : Damaged(why, in, "a repeated frame that does not read back");
    }
    const unsigned char* start = in.Here();
    unsigned char first = 0;
    // Looks ahead on a copy, so an ordinary call byte is still unread when ReadOne starts.
    Cursor peek = in;
    if (peek.Byte(first) && first >= kAgain && first < kAgain + kFrameCache) {
        in = peek;
        if (first - kAgain >= history.kept)
            return Damaged(why, in, "a repeat of a frame that was not there");
        // Copied, because the cache is reordered later. A kept frame holds at least its Frame
        // entry, so the call below takes the first branch and goes no deeper.
        history.again = history.frames[first - kAgain];
        history.againAt = 0;
        history.current.clear();
        return ReadEntry(in, history, entry, why);
    }
    const int read = ReadOne(in, history, entry, why);
    if (read != 1) return read;
    // Keeps the raw bytes, not the decoded values, since frames are matched by their bytes. The
    // Frame entry belongs to the frame it closes.
    history.current.append(reinterpret_cast<const char*>(start), std::size_t(in.Here() - start));
    if (entry.call == Frame) {
        (void)history.Frame(history.current);
        history.current.clear();
    }
    return 1;
}

bool Check(const unsigned char* data, std::size_t size, Summary& summary, std::string& why)
{
    Cursor in(data, size);
    summary = Summary();
    if (!ReadHeader(in, summary, why)) return false;
    History history;
    Entry entry;
    while (true) {
        // Noted before the read, which moves the cursor: bytes that run out between two entries
        // are a plain end, not a cut. Either way the result is true, with `ended` left false.
        const bool atEnd = in.Done();
        const int read = ReadEntry(in, history, entry, why);
        if (read < 0) return false;
        if (read == 0) {
            summary.cut = !atEnd;
            return true;
        }
        ++summary.entries;
        if (entry.call == Frame) ++summary.frames;
        if (entry.call == End) {
            summary.ended = true;
            if (!in.Done()) {
                why = "is damaged: entries follow its end mark";
                return false;
            }
            return true;
        }
    }
}

}  // namespace replay
