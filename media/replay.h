// Record and replay. With BC_RECORD=FILE every value that comes in through
// the media door and can differ between runs (events, the clocks, window and
// display answers, gamepads, the audio device's answers) is written to FILE
// as it comes, flushed at each presented frame. With BC_REPLAY=FILE the same
// values are read back from FILE, in order, in place of SDL's: sleeps are
// skipped, audio plays on SDL's silent driver, and at the end of the file the
// program gets a quit request. Each CSDL member calls one hook here; with
// neither variable set a hook is one comparison.
#pragma once

#include <SDL_events.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace replay {

// What a recording holds, one entry per value-giving call, in call order.
enum Call : unsigned char {
    Frame = 1,  // a RenderPresent, with the centiseconds since the previous one
    Poll,       // a PollEvent: none, or the event
    Counter,    // GetPerformanceCounter
    Frequency,  // GetPerformanceFrequency
    Ticks,      // GetTicks
    Clock,      // the clock FrameClock reads (nanoseconds)
    RunEnd,     // the last of a run of reads of one clock with nothing between
    Sleep,      // FrameClock's sleep (nothing kept: only where it happened)
    Delay,      // Delay
    VSync,
    DisplayIndex,
    DisplayMode,
    RendererInfo,
    OutputSize,
    WindowPosition,
    WindowSize,
    DisplayBounds,
    Fullscreen,
    WasInit,
    InitSubSystem,
    PadOpen,
    PadFromId,
    PadJoystick,
    JoystickId,
    PadAxis,
    PadButton,
    AudioDriver,
    OpenAudio,
    Channels,
    PlayChannel,
    HaltChannel,
    Playing,
    Volume,
    Panning,
    End,  // the program closed the media door
    PlayingMusic,
    FadeInMusic,
    FadeOutMusic,
    Failure,      // the reason SDL gave for a failed call, where the program reads it
    SetupAnswer,  // what a step of the toolkit's own setup told the program
    // New calls come here, before CallCount: a reader refuses what it does
    // not know with one line, and no entry byte reaches kAgain (0x70).
    CallCount
};

// The CSDL member each entry belongs to, for the mismatch line.
const char* Name(Call call);

enum class Mode : unsigned char { Unread, Off, Record, Replay };
extern Mode mode;
// Reads BC_RECORD and BC_REPLAY once, opens the file; a bad setting ends the
// program with one line.
Mode Begin();
inline Mode Current() { return mode == Mode::Unread ? Begin() : mode; }
inline bool Off() { return Current() == Mode::Off; }
inline bool Replaying() { return Current() == Mode::Replay; }

// The toolkit's own setup (CSDL::BeginSetup to EndSetup): steps whose door
// calls differ between systems without reaching the program, such as how
// vsync is found on the renderer SDL picked. While setup > 0 every hook
// passes `real` on, neither recorded nor replayed; the step's result, what
// the program sees, is kept as one SetupAnswer.
extern int setup;
// The toolkit call making the door calls now (CSDL::Caller), or null.
extern const char* caller;

// The hooks. Each passes `real` on when recording (after writing it down)
// and returns the recorded value when replaying.
std::int64_t Time(Call call, std::int64_t real);
// `count` values of one call (outputs of a query, its result last).
void Values(Call call, std::int64_t* values, int count);
std::int64_t Value(Call call, std::int64_t real);
const char* Text(Call call, const char* real);  // a string or null
// A poll's result: `got` and *event as SDL gave them when recording; when
// replaying the recorded ones (SDL's own queue drained and dropped).
int Event(SDL_Event* event, int got);
// True where the real sleep or delay is to happen.
bool Wait(Call call);
// At each RenderPresent: flushes a recording; counts frames.
void Present();
// The first window: its size goes into the header, and a replay checks it.
void Window(int width, int height);
void Finish();  // at Quit: the end mark, flushed

// Frames presented so far, and milliseconds from the first frame to the
// latest (the recording's when replaying, in whole centiseconds when
// recording; measured otherwise).
std::int64_t Frames();
std::int64_t FrameMilliseconds();

// The file's reader, on its own for the fuzz target and the tests: walks a
// whole recording, false with a one-line reason for a damaged one. `entries`
// and `frames` count the whole entries read; a file cut inside an entry is
// not damaged, it ends at the last whole one (`cut` says so).
struct Summary {
    std::string program;
    std::int64_t width = 0, height = 0;
    std::int64_t entries = 0, frames = 0;
    bool ended = false;  // the end mark is there
    bool cut = false;
};
bool Check(const unsigned char* data, std::size_t size, Summary& summary, std::string& why);

}  // namespace replay
