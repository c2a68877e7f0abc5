#include "media/replay.h"

#include "media/csdl.h"
#include "media/replay_file.h"
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace replay {

Mode mode = Mode::Unread;
int setup = 0;
const char* caller = nullptr;

namespace {

const char* const kNames[CallCount] = {
    "?",
    "CSDL::RenderPresent",
    "CSDL::PollEvent",
    "CSDL::GetPerformanceCounter",
    "CSDL::GetPerformanceFrequency",
    "CSDL::GetTicks",
    "CSDL::ReadClock",
    "the end of a run of clock reads",
    "CSDL::Sleep",
    "CSDL::Delay",
    "CSDL::RenderSetVSync",
    "CSDL::GetWindowDisplayIndex",
    "CSDL::GetCurrentDisplayMode",
    "CSDL::GetRendererInfo",
    "CSDL::GetRendererOutputSize",
    "CSDL::GetWindowPosition",
    "CSDL::GetWindowSize",
    "CSDL::GetDisplayBounds",
    "CSDL::SetWindowFullscreen",
    "CSDL::WasInit",
    "CSDL::InitSubSystem",
    "CSDL::GameControllerOpen",
    "CSDL::GameControllerFromInstanceID",
    "CSDL::GameControllerGetJoystick",
    "CSDL::JoystickInstanceID",
    "CSDL::GameControllerGetAxis",
    "CSDL::GameControllerGetButton",
    "CSDL::GetCurrentAudioDriver",
    "CSDL::OpenAudioDevice",
    "CSDL::AllocateChannels",
    "CSDL::PlayChannel",
    "CSDL::HaltChannel",
    "CSDL::Playing",
    "CSDL::Volume",
    "CSDL::SetPanning",
    "CSDL::Quit",
    "CSDL::PlayingMusic",
    "CSDL::FadeInMusic",
    "CSDL::FadeOutMusic",
    "CSDL::GetError",
    "CSDL::EndSetup",
};

// Each entry in the toolkit's words: what a program does that asks for it,
// what the recording then holds, and the toolkit's call that makes it as a
// rule (the program's side names the call that made it, CSDL::Caller).
struct Words {
    const char* did;
    const char* holds;
    const char* by;  // "" where the program calls the door itself
};
const Words kWords[CallCount] = {
    {"did something unknown", "something unknown", ""},
    {"presented a frame", "the next frame", "Screen::Present"},
    {"read the next events", "the next events", "input.Update"},
    {"read the performance counter", "a reading of the performance counter", "input.ElapsedMs"},
    {"asked the counter's frequency", "the counter's frequency", "input.ElapsedMs"},
    {"read the ticks", "a reading of the ticks", ""},
    {"read the clock", "a reading of the clock", "FrameClock::Wait"},
    {"ended a run of clock reads", "the end of a run of clock reads", "FrameClock::Wait"},
    {"slept", "a sleep", "FrameClock::Wait"},
    {"waited", "a wait", "input.Delay"},
    {"set the vsync", "the vsync's answer", "Screen::SetVsync"},
    {"asked for the window's display", "the window's display", "Screen"},
    {"asked for the display's mode", "the display's mode", "Screen"},
    {"asked for the renderer", "the renderer's answer", "Screen"},
    {"asked for the window's pixels", "the window's pixels", "Screen"},
    {"asked for the window's place", "the window's place", "Screen"},
    {"asked for the window's size", "the window's size", "Screen"},
    {"asked for the display's bounds", "the display's bounds", "Screen"},
    {"set the full screen", "the full screen's answer", "Screen"},
    {"asked whether a subsystem runs", "whether a subsystem runs", ""},
    {"started a subsystem", "a subsystem's start", "audio.Open"},
    {"opened a gamepad", "a gamepad's opening", "input's gamepads"},
    {"looked up a gamepad", "a gamepad's lookup", "input's gamepads"},
    {"asked for a gamepad's joystick", "a gamepad's joystick", "input's gamepads"},
    {"asked for a joystick's id", "a joystick's id", "input's gamepads"},
    {"read a gamepad's stick", "a gamepad's stick", "input's gamepads"},
    {"read a gamepad's button", "a gamepad's button", "input's gamepads"},
    {"asked for the audio driver", "the audio driver", "audio.Open"},
    {"opened the audio device", "the audio device's opening", "audio.Open"},
    {"asked for mixer channels", "the mixer's channels", "audio"},
    {"played a sound", "a sound's start", "audio"},
    {"stopped a sound", "a sound's stop", "audio"},
    {"asked whether a sound plays", "whether a sound plays", "audio"},
    {"set a volume", "a volume's answer", "audio"},
    {"set a panning", "a panning's answer", "audio"},
    {"closed the screen", "the end of the run", "Screen::Close"},
    {"asked whether the music plays", "whether the music plays", "audio.MusicPlaying"},
    {"started the music", "the music's start", "audio.PlayMusic"},
    {"faded out the music", "the music's fade", "audio"},
    {"read SDL's error", "SDL's error", ""},
    {"finished a setup step", "a setup step's answer", "Screen::SetVsync"},
};

// A replay whose program goes on this many frames past the end of the
// recording, the quit request ignored, is ended.
constexpr int kFramesPastEnd = 120;
// The longest time a replayed frame is taken to have lasted (a day).
constexpr std::int64_t kLongestFrameCs = 8640000;
// Reads of one clock in a row beyond what the recording holds.
constexpr int kFrozenReads = 1000000;

std::int64_t SteadyMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The same on every system: "breakout", not "breakout.exe", nor, in the
// browser build under node, "breakout.js" (a page names its program so).
std::string WithoutSuffix(std::string name)
{
#ifdef __EMSCRIPTEN__
    const char* const suffix = ".js";
#else
    const char* const suffix = ".exe";
#endif
    const std::size_t length = std::strlen(suffix);
    if (name.size() >= length && SDL_strcasecmp(name.c_str() + name.size() - length, suffix) == 0)
        name.resize(name.size() - length);
    return name;
}

std::string ProgramName()
{
    const std::string name = platform::ProgramName();
    // Where the system does not say, every program is one: no name to check.
    return WithoutSuffix(name.empty() ? "program" : name);
}

struct Tape {
    std::string path, program;
    std::int64_t frames = 0, frameMs = 0, firstFrameMs = -1;
    History history;
    Call runCall = Call(0);  // the clock the latest value came from, if any
    // Recording.
    int file = -1;
    std::string buffer;  // the entries since the last frame
    bool headerWritten = false, stopped = false;
    std::int64_t width = 0, height = 0, lastFrameAt = 0;  // centiseconds
    bool pending = false;                                 // a run's last read, not yet written
    std::int64_t pendingValue = 0;
    // Replaying.
    std::vector<unsigned char> data;
    Cursor in{nullptr, 0};
    Entry next;
    bool peeked = false, atEnd = false, quitSent = false, windowChecked = false;
    Summary summary;
    std::int64_t served[CallCount] = {};  // each clock's latest answer
    int frozen = 0, framesPastEnd = 0;
} tape;

std::string Said(const char* what, const char* by)
{
    return by[0] != '\0' ? std::string(what) + " (" + by + ")" : std::string(what);
}

// `recorded`: the entry the recording has there, 0 at its end.
[[noreturn]] void Mismatch(Call call, Call recorded)
{
    const Words& did = kWords[call < CallCount ? call : 0];
    const Words& holds = kWords[recorded < CallCount ? recorded : 0];
    const bool ended = recorded == Call(0);
    const std::string line =
        "at frame " + std::to_string(tape.frames) + " the program " +
        Said(did.did, caller != nullptr ? caller : "") + " where the recording has " +
        (ended ? std::string("ended") : Said(holds.holds, holds.by)) + " (" + Name(call) +
        "; the recording: " + (ended ? "its end" : Name(recorded)) + ")";
    mode = Mode::Off;  // the exit's own calls pass straight through
    sdl.Error("Replay", line.c_str());
}

// Recording.

void WriteOut()
{
    if (tape.file < 0 || tape.stopped) {
        tape.buffer.clear();
        return;
    }
    if (!tape.headerWritten) {
        std::string header(kMagic, sizeof kMagic);
        header.push_back(char(kVersion));
        PutVarint(header, tape.program.size());
        header += tape.program;
        PutVarint(header, std::uint64_t(tape.width));
        PutVarint(header, std::uint64_t(tape.height));
        tape.buffer.insert(0, header);
        tape.headerWritten = true;
    }
    // Written straight through, without a buffer of the C library's.
    std::size_t done = 0;
    while (done < tape.buffer.size()) {
        const long long n =
            platform::Write(tape.file, tape.buffer.data() + done, tape.buffer.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    if (done < tape.buffer.size()) {
        // What was written stays a whole recording up to its last frame.
        (void)std::fprintf(stderr, "Record: stopped recording at frame %lld: %s\n",
                           (long long)tape.frames, std::strerror(errno));
        tape.stopped = true;
    }
    tape.buffer.clear();
}

void EndRun()
{
    if (!tape.pending) return;
    tape.buffer.push_back(char(RunEnd));
    tape.buffer.push_back(char(tape.runCall));
    PutSigned(tape.buffer, tape.pendingValue - tape.history.last[tape.runCall][0]);
    tape.history.last[tape.runCall][0] = tape.pendingValue;
    tape.pending = false;
}

void Put(Call call, const std::int64_t* values, int count)
{
    EndRun();
    tape.runCall = Call(0);
    tape.buffer.push_back(char(call));
    for (int i = 0; i < count; ++i) {
        PutSigned(tape.buffer, std::int64_t(std::uint64_t(values[i]) -
                                            std::uint64_t(tape.history.last[call][i])));
        tape.history.last[call][i] = values[i];
    }
}

void AtExit()
{
    if (mode == Mode::Record) WriteOut();
}

// Replaying.

bool Peek()
{
    if (tape.peeked) return true;
    if (tape.atEnd) return false;
    std::string why;
    const int read = ReadEntry(tape.in, tape.history, tape.next, why);
    if (read <= 0 || tape.next.call == End) {  // checked whole at the start
        tape.atEnd = true;
        return false;
    }
    tape.peeked = true;
    return true;
}

// True with the entry for `call` in tape.next, taken; false past the end.
bool Take(Call call)
{
    while (Peek()) {
        tape.peeked = false;
        if (tape.next.call == RunEnd) continue;  // the program read that run fewer times
        if (tape.next.call != call) Mismatch(call, tape.next.call);
        tape.runCall = Call(0);
        return true;
    }
    tape.runCall = Call(0);
    return false;
}

[[noreturn]] void Refuse(const char* where, const std::string& what)
{
    mode = Mode::Off;
    sdl.Error(where, (tape.path + " " + what).c_str());
}

void OpenRecording(const char* path)
{
    tape.path = path;
    tape.program = ProgramName();
    tape.file = platform::OpenToWrite(path);
    if (tape.file < 0) Refuse("Record", std::string("cannot be written: ") + std::strerror(errno));
    mode = Mode::Record;
    (void)std::atexit(AtExit);
}

void OpenReplay(const char* path)
{
    tape.path = path;
    const int in = platform::OpenToRead(path);
    if (in < 0) Refuse("Replay", std::string("cannot be read: ") + std::strerror(errno));
    unsigned char chunk[65536];
    long long got = 0;
    // errno names why (a folder opens on POSIX, and its first read fails).
    while ((got = platform::Read(in, chunk, sizeof chunk)) != 0) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        tape.data.insert(tape.data.end(), chunk, chunk + got);
    }
    const int failed = got < 0 ? (errno != 0 ? errno : EIO) : 0;
    (void)platform::Close(in);
    if (failed != 0) Refuse("Replay", std::string("cannot be read: ") + std::strerror(failed));
    std::string why;
    if (!Check(tape.data.data(), tape.data.size(), tape.summary, why)) Refuse("Replay", why);
    const std::string program = ProgramName();
    if (tape.summary.program != program)
        Refuse("Replay", "is a recording of " + tape.summary.program + ", not of " + program);
    if (tape.summary.cut || !tape.summary.ended)
        (void)std::fprintf(stderr,
                           "Replay: %s ends at frame %lld without its end mark (the recorded "
                           "run was cut short); it is replayed that far\n",
                           path, (long long)tape.summary.frames);
    tape.in = Cursor(tape.data.data(), tape.data.size());
    Summary header;
    (void)ReadHeader(tape.in, header, why);
    // Silent, whatever the recording's device: SDL's dummy driver takes the
    // sound and plays nothing.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    mode = Mode::Replay;
}

// A recorded reading as the clock's own value: the frame clock's in its
// steps, held within 64 bits whatever a damaged file says.
std::int64_t Scaled(Call call, std::int64_t value)
{
    if (call != Clock) return value;
    const std::int64_t most = INT64_MAX / kClockStep;
    return (value > most ? most : value < -most ? -most : value) * kClockStep;
}

std::int64_t PastTheEnd(Call call)
{
    // The clocks go on at 60 frames a second, so that a program's waits end.
    const std::int64_t frequency = tape.served[Frequency] > 0 ? tape.served[Frequency] : 1000000000;
    const std::int64_t step = call == Clock ? 16666667 : call == Ticks ? 17 : frequency / 60;
    return tape.served[call] + step;
}

}  // namespace

const char* Name(Call call) { return call < CallCount ? kNames[call] : "?"; }

Mode Begin()
{
    mode = Mode::Off;  // also while a bad setting is told
    const char* record = SDL_getenv("BC_RECORD");
    const char* replay = SDL_getenv("BC_REPLAY");
    const bool recording = record != nullptr && record[0] != '\0';
    const bool replaying = replay != nullptr && replay[0] != '\0';
    if (recording && replaying)
        sdl.Error("Replay", "BC_RECORD and BC_REPLAY are both set; a run records or replays");
    if (recording) OpenRecording(record);
    if (replaying) OpenReplay(replay);
    return mode;
}

std::int64_t Time(Call call, std::int64_t real)
{
    if (setup > 0) return real;
    (void)Current();
    if (mode == Mode::Record) {
        // The frame clock's readings are kept in its steps (replay_file.h),
        // and the recording run sees them so too.
        const std::int64_t kept = call == Clock ? real / kClockStep : real;
        const std::int64_t seen = call == Clock ? kept * kClockStep : real;
        if (tape.runCall == call) {  // only the run's last read is kept
            tape.pending = true;
            tape.pendingValue = kept;
            return seen;
        }
        Put(call, &kept, 1);
        tape.runCall = call;
        return seen;
    }
    if (mode != Mode::Replay) return real;
    if (tape.runCall == call) {
        if (Peek() && tape.next.call == RunEnd && tape.next.clock == call) {
            tape.peeked = false;
            tape.frozen = 0;
            return tape.served[call] = Scaled(call, tape.next.values[0]);
        }
        if (tape.atEnd) return tape.served[call] = PastTheEnd(call);
        if (++tape.frozen > kFrozenReads) Mismatch(call, Peek() ? tape.next.call : Call(0));
        return tape.served[call];
    }
    const std::int64_t value = Take(call) ? Scaled(call, tape.next.values[0]) : PastTheEnd(call);
    tape.runCall = call;
    tape.frozen = 0;
    return tape.served[call] = value;
}

void Values(Call call, std::int64_t* values, int count)
{
    if (setup > 0) return;
    (void)Current();
    if (mode == Mode::Record) Put(call, values, count);
    if (mode == Mode::Replay && Take(call))
        for (int i = 0; i < count; ++i) values[i] = tape.next.values[i];
}

std::int64_t Value(Call call, std::int64_t real)
{
    Values(call, &real, 1);
    return real;
}

const char* Text(Call call, const char* real)
{
    if (setup > 0) return real;
    (void)Current();
    if (mode == Mode::Record) {
        EndRun();
        tape.runCall = Call(0);
        tape.buffer.push_back(char(call));
        const std::size_t length = real == nullptr ? 0 : std::strlen(real) + 1;
        PutVarint(tape.buffer, length);
        if (length > 0) tape.buffer.append(real, length - 1);
    }
    if (mode == Mode::Replay && Take(call)) {
        static std::string kept;
        kept = tape.next.text;
        return tape.next.hasText ? kept.c_str() : nullptr;
    }
    return real;
}

int Event(SDL_Event* event, int got)
{
    (void)Current();
    if (mode == Mode::Record) {
        if (got != 0) Canonical(*event);
        EndRun();
        tape.runCall = Call(0);
        PutEvent(tape.buffer, tape.history, got, *event);
        return got;
    }
    if (mode != Mode::Replay) return got;
    // SDL's own events are dropped, all but a closed window, which ends the
    // replay like the end of the file.
    for (; got != 0; got = SDL_PollEvent(event)) {
        if (event->type == SDL_QUIT) tape.atEnd = true, tape.peeked = false;
        char** text = EventText(*event);
        if (text != nullptr && *text != nullptr) SDL_free(*text);
    }
    if (!Take(Poll)) {
        if (tape.quitSent) return 0;
        tape.quitSent = true;
        SDL_zerop(event);
        event->type = SDL_QUIT;
        event->quit.timestamp = SDL_GetTicks();
        return 1;
    }
    if (tape.next.got == 0) return 0;
    *event = tape.next.event;
    if (char** text = EventText(*event))
        *text = tape.next.hasText ? SDL_strdup(tape.next.text.c_str()) : nullptr;
    return 1;
}

bool Wait(Call call)
{
    if (setup > 0) return true;
    (void)Current();
    // A sleep between reads of one clock (a wait that sleeps until it is
    // nearly time, then reads the clock until it is) belongs to their run.
    const bool inRun = call == Sleep && tape.runCall != Call(0);
    if (mode == Mode::Record && !inRun) Put(call, nullptr, 0);
    if (mode != Mode::Replay) return true;
    if (!inRun) (void)Take(call);
    return false;
}

void Present()
{
    const Mode now = Current();
    if (now == Mode::Replay) {
        if (Take(Frame)) {
            // A damaged file's time may say anything: held to a day a frame.
            const std::int64_t cs = tape.next.values[0];
            tape.frameMs += 10 * (cs < 0 ? 0 : cs > kLongestFrameCs ? kLongestFrameCs : cs);
        } else if (++tape.framesPastEnd > kFramesPastEnd) {
            char line[160];
            (void)std::snprintf(line, sizeof line,
                                "the program did not quit at the end of the recording (frame "
                                "%lld)",
                                (long long)tape.summary.frames);
            mode = Mode::Off;
            sdl.Error("Replay", line);
        }
        ++tape.frames;
        return;
    }
    const std::int64_t at = SteadyMilliseconds();
    if (tape.firstFrameMs < 0) tape.firstFrameMs = at;
    tape.frameMs = at - tape.firstFrameMs;
    ++tape.frames;
    if (now != Mode::Record) return;
    // Kept in centiseconds, a GIF's delays: idle frames then repeat more
    // often. The recording run's own captures see the same times.
    const std::int64_t centiseconds = (tape.frameMs + 5) / 10;
    const std::int64_t since = centiseconds - tape.lastFrameAt;
    tape.lastFrameAt = centiseconds;
    tape.frameMs = 10 * centiseconds;
    Put(Frame, &since, 1);
    // The frame's bytes as they would be read back; one byte when they
    // repeat a recent frame's.
    const int again = tape.history.Frame(tape.buffer);
    if (again >= 0) tape.buffer.assign(1, char(kAgain + again));
    WriteOut();
}

void Window(int width, int height)
{
    const Mode now = Current();
    if (now == Mode::Record && tape.width == 0 && tape.height == 0) {
        tape.width = width;
        tape.height = height;
    }
    if (now != Mode::Replay || tape.windowChecked) return;
    tape.windowChecked = true;
    if (tape.summary.width != width || tape.summary.height != height)
        Refuse("Replay", "was recorded with a " + std::to_string(tape.summary.width) + " x " +
                             std::to_string(tape.summary.height) + " window, not " +
                             std::to_string(width) + " x " + std::to_string(height));
}

void Finish()
{
    if (mode == Mode::Record) {
        Put(End, nullptr, 0);
        WriteOut();
        if (tape.file >= 0) (void)platform::Close(tape.file);
        tape.file = -1;
    }
    if (mode == Mode::Replay) {
        (void)Take(End);
    }
}

std::int64_t Frames() { return tape.frames; }
std::int64_t FrameMilliseconds() { return tape.frameMs; }

}  // namespace replay
