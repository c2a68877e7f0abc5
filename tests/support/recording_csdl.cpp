/*
 * Turns CSDL calls into lines of text in standin::calls and answers them from plain variables in
 * namespace standin, without calling into SDL itself. A test sets those variables, the code under
 * test makes its calls, and Name, Hex and Num spell the arguments for Record, which stores the
 * line and tells whether that operation is to fail. A failure then either goes to Error, which
 * prints and ends the process, or comes back as the call's failure value. Some calls leave state
 * that others read: creating a texture fixes how much an update copies, and creating or destroying
 * a renderer decides what the renderer queries say. The state is global and unlocked, and it lasts
 * from test to test until Reset runs.
 */
#include "tests/support/recording_csdl.h"

#include "media/csdl.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

CSDL sdl;

namespace standin {

std::vector<std::string> calls;
std::string failing;
std::uint64_t counter = 0;
std::deque<SDL_Event> events;
// Counter steps per second. At the default of one million, a counter of 250000 stands for a
// quarter of a second.
std::uint64_t frequency = 1000000;
std::vector<std::uint32_t> uploaded;
// Written by CreateTexture and read by UpdateTexture, which is given a pitch but no height.
int textureHeight = 0;
int refreshRate = 60;
SDL_Rect windowRect{};
bool windowManager = true;
SDL_Rect output{};
int axisValue = 0;
bool integerScale = false;
std::string renderDriver;
bool renderDriverSet = false;
std::string glRenderer = "stand-in GPU";
std::string adapter;
// Flags of the renderer made last, 0 before the first and after DestroyRenderer. GetRendererInfo
// and GL_GetString derive their answers from it.
std::uint32_t rendererFlags = 0;

// The handles are made-up addresses that are compared and never dereferenced here. Each must
// differ from the others and stay outside 0x40000 to 0x4FFFF, which Name takes for controllers.
SDL_Window* const window = reinterpret_cast<SDL_Window*>(0x1000);
SDL_Renderer* const renderer = reinterpret_cast<SDL_Renderer*>(0x2000);
SDL_Texture* const texture = reinterpret_cast<SDL_Texture*>(0x3000);
Mix_Chunk* const chunk = reinterpret_cast<Mix_Chunk*>(0x4000);
_Mix_Music* const music = reinterpret_cast<_Mix_Music*>(0x5000);
bool playing = false;

// Puts every variable above back to its initial value; the constant handles need no reset. The
// defaults are written twice, here and at the definitions, so a new variable or a changed default
// needs both places, or one test's setting leaks into the next.
void Reset()
{
    calls.clear();
    failing.clear();
    events.clear();
    counter = 0;
    frequency = 1000000;
    uploaded.clear();
    textureHeight = 0;
    refreshRate = 60;
    windowRect = SDL_Rect{};
    windowManager = true;
    output = SDL_Rect{};
    axisValue = 0;
    integerScale = false;
    renderDriver.clear();
    renderDriverSet = false;
    glRenderer = "stand-in GPU";
    adapter.clear();
    rendererFlags = 0;
    playing = false;
}

}  // namespace standin

namespace {

// Gives a pointer a fixed word, so that expected lines do not depend on real addresses. Whatever
// is not a known handle becomes "pixels", rectangles included: RenderCopy with a null source and a
// given target ends in "null, pixels".
std::string Name(const void* handle)
{
    if (handle == nullptr) return "null";
    if (handle == standin::window) return "window";
    if (handle == standin::renderer) return "renderer";
    if (handle == standin::texture) return "texture";
    const auto address = reinterpret_cast<std::uintptr_t>(handle);
    // Controller handles carry their index in the address: 0x40003 becomes "controller 3".
    if (address >= 0x40000 && address < 0x50000)
        return "controller " + std::to_string(address - 0x40000);
    if (handle == standin::chunk) return "chunk";
    if (handle == standin::music) return "music";
    return "pixels";
}

std::string Hex(std::uint32_t value)
{
    // The longest text is "0x" and eight digits with the closing null, 11 bytes. There are no
    // leading zeros, so 0 is written "0x0".
    char text[16];
    std::snprintf(text, sizeof text, "0x%" PRIx32, value);
    return text;
}

// The wide parameter takes an unsigned 32-bit value without a change of sign, and a std::uint8_t
// prints as a number, not as a character.
std::string Num(long long value) { return std::to_string(value); }

// Records the call; true when this checked operation is the one to fail.
bool Record(const char* operation, const std::string& arguments)
{
    // Stored before the comparison, so the failing call is itself the last line that Error prints.
    standin::calls.push_back(std::string(operation) + "(" + arguments + ")");
    // `operation` comes without the class name while `failing` holds it, hence the prefix. The
    // setting is not used up: every later call of that name fails too, until the test changes it.
    return standin::failing == std::string("CSDL::") + operation;
}

}  // namespace

int CSDL::Init(std::uint32_t flags)
{
    // Error does not return, so the success value below it is reached only when the call was not
    // chosen to fail. The other calls that use Error rely on the same thing.
    if (Record("Init", Hex(flags))) Error("CSDL::Init");
    return 0;
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags)
{
    // The window starts at 0, 0 whatever position was asked for; x and y are only recorded. They
    // are written in hex because SDL's special positions are bit patterns, so a plain -1 shows as
    // 0xffffffff.
    standin::windowRect = SDL_Rect{0, 0, w, h};
    if (Record("CreateWindow", std::string(title) + ", " + Hex(std::uint32_t(x)) + ", " +
                                   Hex(std::uint32_t(y)) + ", " + Num(w) + ", " + Num(h) + ", " +
                                   Hex(flags)))
        Error("CSDL::CreateWindow");
    return standin::window;
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* w, int index, std::uint32_t flags)
{
    if (Record("CreateRenderer", Name(w) + ", " + Num(index) + ", " + Hex(flags)))
        Error("CSDL::CreateRenderer");
    // The comparison ignores case, so "Software" counts too, and the requested flags are then
    // replaced, not added to.
    standin::rendererFlags = strcasecmp(standin::renderDriver.c_str(), "software") == 0
                                 ? std::uint32_t(SDL_RENDERER_SOFTWARE)
                                 : flags;
    return standin::renderer;
}

SDL_Renderer* CSDL::TryCreateRenderer(SDL_Window* w, int index, std::uint32_t flags)
{
    // Returns before the flags are stored, so a failed attempt leaves those of an earlier renderer
    // in place.
    if (Record("TryCreateRenderer", Name(w) + ", " + Num(index) + ", " + Hex(flags)))
        return nullptr;
    standin::rendererFlags = flags;
    return standin::renderer;
}

int CSDL::SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                             std::uint8_t a)
{
    if (Record("SetRenderDrawColor",
               Name(renderer) + ", " + Num(r) + ", " + Num(g) + ", " + Num(b) + ", " + Num(a)))
        Error("CSDL::SetRenderDrawColor");
    return 0;
}

int CSDL::RenderClear(SDL_Renderer* r)
{
    if (Record("RenderClear", Name(r))) Error("CSDL::RenderClear");
    return 0;
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* r, std::uint32_t format, int access, int w, int h)
{
    if (Record("CreateTexture",
               Name(r) + ", " + Hex(format) + ", " + Num(access) + ", " + Num(w) + ", " + Num(h)))
        Error("CSDL::CreateTexture");
    standin::textureHeight = h;
    return standin::texture;
}

int CSDL::UpdateTexture(SDL_Texture* t, const SDL_Rect* rect, const void* pixels, int pitch)
{
    if (Record("UpdateTexture",
               Name(t) + ", " + Name(rect) + ", " + Name(pixels) + ", " + Num(pitch)))
        Error("CSDL::UpdateTexture");
    // What the window would show: the rows of the texture, pitch bytes each.
    const auto* words = static_cast<const std::uint32_t*>(pixels);
    // Copies whole rows for the full texture height: a pitch of 2560 and a height of 480 give 640
    // * 480 = 307200 words. The rectangle is only recorded, so `pixels` must hold pitch times
    // height bytes. Without an earlier CreateTexture the height is 0, nothing is read and
    // `uploaded` keeps what it had.
    if (words != nullptr && pitch > 0 && standin::textureHeight > 0)
        standin::uploaded.assign(words, words + std::size_t(pitch / 4) *
                                                    std::size_t(standin::textureHeight));
    return 0;
}

int CSDL::RenderCopy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_Rect* dst)
{
    if (Record("RenderCopy", Name(r) + ", " + Name(t) + ", " + Name(src) + ", " + Name(dst)))
        Error("CSDL::RenderCopy");
    return 0;
}

int CSDL::RenderSetLogicalSize(SDL_Renderer* r, int w, int h)
{
    if (Record("RenderSetLogicalSize", Name(r) + ", " + Num(w) + ", " + Num(h)))
        Error("CSDL::RenderSetLogicalSize");
    return 0;
}

void CSDL::DestroyWindow(SDL_Window* w) { Record("DestroyWindow", Name(w)); }
void CSDL::DestroyRenderer(SDL_Renderer* r)
{
    Record("DestroyRenderer", Name(r));
    // Ends the pretended OpenGL context, so GL_GetString answers null from here on.
    standin::rendererFlags = 0;
}
void CSDL::DestroyTexture(SDL_Texture* t) { Record("DestroyTexture", Name(t)); }
void CSDL::RenderPresent(SDL_Renderer* r) { Record("RenderPresent", Name(r)); }
void CSDL::Quit() { Record("Quit", ""); }
// Only recorded: it neither waits nor moves `counter`, so time passes only when the test changes
// the counter.
void CSDL::Delay(std::uint32_t ms) { Record("Delay", Num(ms)); }
int CSDL::PollEvent(SDL_Event* event)
{
    Record("PollEvent", "");
    if (standin::events.empty()) return 0;
    SDL_Event next = standin::events.front();
    // Removed before its type is looked at, so an event of type 0 is used up by the poll it ends.
    // With a queue of key, type 0, key, four polls return 1, 0, 1, 0. On a 0 the caller's event is
    // left untouched.
    standin::events.pop_front();
    if (next.type == 0) return 0;
    *event = next;
    return 1;
}
std::uint64_t CSDL::GetPerformanceCounter()
{
    Record("GetPerformanceCounter", "");
    return standin::counter;
}
std::uint64_t CSDL::GetPerformanceFrequency()
{
    Record("GetPerformanceFrequency", "");
    return standin::frequency;
}
std::uint32_t CSDL::GetTicks()
{
    Record("GetTicks", "");
    // The raw counter cut to 32 bits, not scaled by `frequency`: a counter of 5000 reads as 5000
    // ticks.
    return std::uint32_t(standin::counter);
}
// FrameClock's default clock and sleep pass straight through, unrecorded.
std::int64_t CSDL::ReadClock(std::int64_t (*now)(void*)) { return now(nullptr); }
void CSDL::Sleep(void (*sleep)(std::int64_t, void*), std::int64_t nanoseconds)
{
    sleep(nanoseconds, nullptr);
}
std::int64_t CSDL::PresentMilliseconds() { return 0; }
void CSDL::BeginSetup() {}
const char* CSDL::Caller(const char*) { return nullptr; }
int CSDL::EndSetup(int result) { return result; }

bool CSDL::SetHint(const char* name, const char* value)
{
    // The hint is recorded but not kept, so GetHint does not see it. Both strings must be
    // non-null, since they are joined into the text.
    Record("SetHint", std::string(name) + ", " + value);
    return true;
}
const char* CSDL::GetError() { return "stand-in failure"; }
int CSDL::RenderSetVSync(SDL_Renderer* r, int vsync)
{
    return Record("RenderSetVSync", Name(r) + ", " + Num(vsync)) ? -1 : 0;
}
int CSDL::GetWindowDisplayIndex(SDL_Window* w)
{
    return Record("GetWindowDisplayIndex", Name(w)) ? -1 : 0;
}
int CSDL::GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode)
{
    // On failure the caller's mode is left as it was.
    if (Record("GetCurrentDisplayMode", Num(displayIndex))) return -1;
    *mode = SDL_DisplayMode{};
    mode->w = 1920;
    mode->h = 1080;
    mode->refresh_rate = standin::refreshRate;
    return 0;
}
// The three queries are not recorded, like GetError: the calls show what
// was done, and the queries' answers show in it.
// cppcheck-suppress constParameter ; the wrapper's signature
int CSDL::GetRendererInfo(SDL_Renderer* r, SDL_RendererInfo* info)
{
    // Reads `failing` itself, with the qualified name, because going through Record would add a
    // line to the calls.
    if (r == nullptr || standin::failing == "CSDL::GetRendererInfo") return -1;
    *info = SDL_RendererInfo{};
    // Only the software bit is tested, so flags of 0 also report "opengl".
    info->name = (standin::rendererFlags & SDL_RENDERER_SOFTWARE) != 0 ? "software" : "opengl";
    info->flags = standin::rendererFlags;
    return 0;
}
const char* CSDL::GetHint(const char* name)
{
    const bool driver = std::string(name) == SDL_HINT_RENDER_DRIVER;
    const bool set = standin::renderDriverSet || !standin::renderDriver.empty();
    // The pointer leads into renderDriver's own storage, so it holds only until that string is
    // changed or reset.
    return driver && set ? standin::renderDriver.c_str() : nullptr;
}
// Only an accelerated renderer has an OpenGL context, and only while it
// lives.
// The stand-in's, wherever the tests run (Wine's own would answer llvmpipe).
const char* CSDL::GraphicsAdapter()
{
    return standin::adapter.empty() ? nullptr : standin::adapter.c_str();
}

const char* CSDL::GL_GetString(unsigned name)
{
    const bool context = (standin::rendererFlags & SDL_RENDERER_ACCELERATED) != 0;
    // A null covers three cases: another name was asked for, no accelerated renderer is alive, or
    // the test cleared glRenderer.
    if (name != 0x1F01 || !context || standin::glRenderer.empty()) return nullptr;
    return standin::glRenderer.c_str();
}
// The stand-in encodes nothing: saving is tested with the real wrapper.
int CSDL::EncodePNG(const void*, int w, int h, int pitch, void**, std::size_t*)
{
    Record("EncodePNG", Num(w) + ", " + Num(h) + ", " + Num(pitch));
    return -1;
}
void CSDL::Free(void*) {}
// Nor does it decode: loading is tested with the real wrapper too.
SDL_RWops* CSDL::RWFromConstMem(const void* memory, int size)
{
    Record("RWFromConstMem", Name(memory) + ", " + Num(size));
    return nullptr;
}
int CSDL::RWclose(SDL_RWops* source)
{
    Record("RWclose", Name(source));
    return 0;
}
namespace {
// Shared by the five image loaders. Record's answer is dropped because null, the failure value, is
// returned in either case.
SDL_Surface* RecordLoad(const char* name, SDL_RWops* source)
{
    Record(name, Name(source));
    return nullptr;
}
}  // namespace
SDL_Surface* CSDL::LoadJPG_RW(SDL_RWops* source) { return RecordLoad("LoadJPG_RW", source); }
SDL_Surface* CSDL::LoadBMP_RW(SDL_RWops* source) { return RecordLoad("LoadBMP_RW", source); }
SDL_Surface* CSDL::LoadTGA_RW(SDL_RWops* source) { return RecordLoad("LoadTGA_RW", source); }
SDL_Surface* CSDL::LoadQOI_RW(SDL_RWops* source) { return RecordLoad("LoadQOI_RW", source); }
SDL_Surface* CSDL::LoadWEBP_RW(SDL_RWops* source) { return RecordLoad("LoadWEBP_RW", source); }
SDL_Surface* CSDL::ConvertSurfaceFormat(SDL_Surface* surface, std::uint32_t format,
                                        std::uint32_t flags)
{
    Record("ConvertSurfaceFormat", Name(surface) + ", " + Hex(format) + ", " + Num(flags));
    return nullptr;
}
void CSDL::FreeSurface(SDL_Surface* surface) { Record("FreeSurface", Name(surface)); }
void CSDL::SetAllocationLimit(std::size_t bytes)
{
    Record("SetAllocationLimit", Num(static_cast<long long>(bytes)));
}

// Sound: recorded, and answered as a machine with a device would. Named in
// `failing`, a call answers as a failure (-1 or nullptr) instead.
int CSDL::InitSubSystem(std::uint32_t flags)
{
    return Record("InitSubSystem", Hex(flags)) ? -1 : 0;
}
void CSDL::QuitSubSystem(std::uint32_t flags) { Record("QuitSubSystem", Hex(flags)); }
const char* CSDL::GetCurrentAudioDriver()
{
    return Record("GetCurrentAudioDriver", "") ? nullptr : "stand-in";
}
int CSDL::OpenAudioDevice(int frequency, std::uint16_t format, int channels, int chunksize,
                          const char* device, int allowedChanges)
{
    // The device goes through Name, not in as text: null is written "null" and a device's name
    // "pixels", so a test sees whether one was given but not which.
    return Record("OpenAudioDevice", Num(frequency) + ", " + Hex(format) + ", " + Num(channels) +
                                         ", " + Num(chunksize) + ", " + Name(device) + ", " +
                                         Num(allowedChanges))
               ? -1
               : 0;
}
void CSDL::CloseAudio() { Record("CloseAudio", ""); }
int CSDL::AllocateChannels(int count)
{
    Record("AllocateChannels", Num(count));
    return count;
}
// Nothing is decoded or mixed (the chunk is a fake handle): sound is tested
// with the real wrapper.
Mix_Chunk* CSDL::LoadWAV_RW(SDL_RWops* source, int freeSource)
{
    Record("LoadWAV_RW", Name(source) + ", " + Num(freeSource));
    return nullptr;
}
Mix_Chunk* CSDL::QuickLoad_RAW(std::uint8_t* samples, std::uint32_t bytes)
{
    // The samples are neither read nor copied. Every load hands out the same handle, so later
    // PlayChannel lines cannot tell two sounds apart.
    return Record("QuickLoad_RAW", Name(samples) + ", " + Num(bytes)) ? nullptr : standin::chunk;
}
void CSDL::FreeChunk(Mix_Chunk* chunk) { Record("FreeChunk", Name(chunk)); }
int CSDL::PlayChannel(int channel, Mix_Chunk* chunk, int loops)
{
    return Record("PlayChannel", Num(channel) + ", " + Name(chunk) + ", " + Num(loops)) ? -1 : 0;
}
int CSDL::HaltChannel(int channel)
{
    Record("HaltChannel", Num(channel));
    return 0;
}
int CSDL::Playing(int channel)
{
    Record("Playing", Num(channel));
    // PlayChannel and HaltChannel do not touch `playing`; the test sets it to act out a sound that
    // starts or ends.
    return standin::playing ? 1 : 0;
}
int CSDL::Volume(int channel, int volume)
{
    Record("Volume", Num(channel) + ", " + Num(volume));
    // The volume is not stored, so the answer is the same after any change.
    return 128;
}
int CSDL::SetPanning(int channel, std::uint8_t left, std::uint8_t right)
{
    // The other way round from most calls here: SDL_mixer reports a failed panning as 0 and
    // success as non-zero.
    return Record("SetPanning", Num(channel) + ", " + Num(left) + ", " + Num(right)) ? 0 : 1;
}
_Mix_Music* CSDL::LoadMUS(const char* file)
{
    return Record("LoadMUS", file) ? nullptr : standin::music;
}
_Mix_Music* CSDL::LoadWAVMusic(SDL_RWops*)
{
    // A fixed word stands for the source, so the line is the same for every stream. The handle is
    // the one LoadMUS gives.
    return Record("LoadWAVMusic", "stream") ? nullptr : standin::music;
}
void CSDL::FreeMusic(_Mix_Music* music) { Record("FreeMusic", Name(music)); }
double CSDL::MusicDuration(_Mix_Music* music)
{
    Record("MusicDuration", Name(music));
    // SDL_mixer's error value, since a fake handle has no length to report.
    return -1;
}
int CSDL::FadeInMusic(_Mix_Music* music, int loops, int ms)
{
    return Record("FadeInMusic", Name(music) + ", " + Num(loops) + ", " + Num(ms)) ? -1 : 0;
}
void CSDL::PauseMusic() { Record("PauseMusic", ""); }
void CSDL::ResumeMusic() { Record("ResumeMusic", ""); }
int CSDL::HaltMusic()
{
    Record("HaltMusic", "");
    return 0;
}
// As with SetPanning, 0 is the failure here.
int CSDL::FadeOutMusic(int ms) { return Record("FadeOutMusic", Num(ms)) ? 0 : 1; }
int CSDL::PlayingMusic()
{
    Record("PlayingMusic", "");
    return standin::playing ? 1 : 0;
}
int CSDL::VolumeMusic(int volume)
{
    Record("VolumeMusic", Num(volume));
    return 128;
}

void CSDL::Error(const char* where) { Error(where, "stand-in failure"); }

// Like the real one, plus the calls so far on standard error, so that a test
// can see that nothing ran after the failure.
void CSDL::Error(const char* where, const char* what)
{
    // The message goes to standard output and the calls to standard error, so a test can compare
    // each on its own.
    std::printf("Error in %s : %s\n", where, what);
    for (const std::string& call : standin::calls) std::fprintf(stderr, "%s\n", call.c_str());
    // Flushes the C streams, so the message is not lost when output is a pipe. Destructors of
    // local objects do not run, so any CSDL calls they would make are absent from the list.
    std::exit(1);
}

namespace {
// The inverse of IndexOf: index 2 becomes 0x40002, which Name writes as "controller 2". The index
// must lie in 0 to 0xFFFF for Name to recognise the handle.
SDL_GameController* Controller(int index)
{
    return reinterpret_cast<SDL_GameController*>(std::uintptr_t(0x40000 + index));
}
int IndexOf(const void* handle) { return int(reinterpret_cast<std::uintptr_t>(handle) - 0x40000); }
std::string Flag(bool on) { return on ? "true" : "false"; }
}  // namespace

void CSDL::SetWindowResizable(SDL_Window* w, SDL_bool resizable)
{
    Record("SetWindowResizable", Name(w) + ", " + Flag(resizable == SDL_TRUE));
}
int CSDL::SetWindowFullscreen(SDL_Window* w, std::uint32_t flags)
{
    if (Record("SetWindowFullscreen", Name(w) + ", " + Hex(flags))) return -1;
    // Only this exact value resizes the window. Leaving fullscreen with flags 0 succeeds but keeps
    // the 1920 x 1080 rectangle, so the old size and position return only if the caller sets them
    // again.
    if (flags == SDL_WINDOW_FULLSCREEN_DESKTOP && standin::windowManager)
        standin::windowRect = SDL_Rect{0, 0, 1920, 1080};
    return 0;
}
void CSDL::SetWindowBordered(SDL_Window* w, SDL_bool bordered)
{
    Record("SetWindowBordered", Name(w) + ", " + Flag(bordered == SDL_TRUE));
}
void CSDL::SetWindowPosition(SDL_Window* w, int x, int y)
{
    // The call returns nothing, so a failure shows only in GetWindowPosition still giving the old
    // place. SetWindowSize fails in the same way.
    if (Record("SetWindowPosition", Name(w) + ", " + Num(x) + ", " + Num(y))) return;
    standin::windowRect.x = x;
    standin::windowRect.y = y;
}
void CSDL::SetWindowSize(SDL_Window* window, int w, int h)
{
    if (Record("SetWindowSize", Name(window) + ", " + Num(w) + ", " + Num(h))) return;
    standin::windowRect.w = w;
    standin::windowRect.h = h;
}
void CSDL::GetWindowPosition(SDL_Window* w, int* x, int* y)
{
    Record("GetWindowPosition", Name(w));
    *x = standin::windowRect.x;
    *y = standin::windowRect.y;
}
void CSDL::GetWindowSize(SDL_Window* window, int* w, int* h)
{
    Record("GetWindowSize", Name(window));
    *w = standin::windowRect.w;
    *h = standin::windowRect.h;
}
void CSDL::SetWindowTitle(SDL_Window* w, const char* title)
{
    Record("SetWindowTitle", Name(w) + ", " + title);
}
int CSDL::GetDisplayBounds(int displayIndex, SDL_Rect* rect)
{
    // Every display index gets the same bounds. They match the size in GetCurrentDisplayMode and
    // in SetWindowFullscreen, and the three should change together.
    if (Record("GetDisplayBounds", Num(displayIndex))) return -1;
    *rect = SDL_Rect{0, 0, 1920, 1080};
    return 0;
}
int CSDL::ShowCursor(int toggle) { return Record("ShowCursor", Num(toggle)) ? -1 : toggle; }
int CSDL::GetRendererOutputSize(SDL_Renderer* r, int* w, int* h)
{
    if (Record("GetRendererOutputSize", Name(r))) return -1;
    // The width alone decides. With a 1280 x 720 window and `output` at 2560 x 1440 the answer is
    // 2560 x 1440, as on a display with scaled pixels; with a width of 0 the height of `output` is
    // ignored too.
    const bool window = standin::output.w == 0;
    *w = window ? standin::windowRect.w : standin::output.w;
    *h = window ? standin::windowRect.h : standin::output.h;
    return 0;
}
int CSDL::RenderSetIntegerScale(SDL_Renderer* r, SDL_bool enable)
{
    // A failure returns before the setting is stored, so RenderGetIntegerScale goes on giving the
    // old one.
    if (Record("RenderSetIntegerScale", Name(r) + ", " + Flag(enable == SDL_TRUE))) return -1;
    standin::integerScale = enable == SDL_TRUE;
    return 0;
}
SDL_bool CSDL::RenderGetIntegerScale(SDL_Renderer* r)
{
    Record("RenderGetIntegerScale", Name(r));
    return standin::integerScale ? SDL_TRUE : SDL_FALSE;
}
int CSDL::SetTextureScaleMode(SDL_Texture* t, SDL_ScaleMode mode)
{
    return Record("SetTextureScaleMode", Name(t) + ", " + Num(mode)) ? -1 : 0;
}
std::uint32_t CSDL::WasInit(std::uint32_t flags)
{
    Record("WasInit", Hex(flags));
    // Nothing remembers the flags, so the answer is 0 even after a successful InitSubSystem.
    return 0;
}
SDL_GameController* CSDL::GameControllerOpen(int joystickIndex)
{
    // Record comes first in the condition, so an attempt with a bad index is still listed. The
    // upper limit keeps handles within Name's range: 0xFFFF gives 0x4FFFF, the last one, and
    // 0x10000 would fall outside.
    if (Record("GameControllerOpen", Num(joystickIndex)) || joystickIndex < 0 ||
        joystickIndex >= 0x10000)
        return nullptr;
    return Controller(joystickIndex);
}
void CSDL::GameControllerClose(SDL_GameController* controller)
{
    Record("GameControllerClose", Name(controller));
}
SDL_GameController* CSDL::GameControllerFromInstanceID(SDL_JoystickID id)
{
    Record("GameControllerFromInstanceID", Num(id));
    // The offset of 100 keeps instance ids apart from device indexes, so code that mixes them up
    // ends at the wrong handle. Id 103 gives controller 3, whether or not it was opened; ids start
    // at 100.
    return Controller(id - 100);
}
SDL_Joystick* CSDL::GameControllerGetJoystick(SDL_GameController* controller)
{
    Record("GameControllerGetJoystick", Name(controller));
    // The joystick is the controller's own address under another type, which lets
    // JoystickInstanceID recover the index and makes Name write "controller 3" for it as well.
    return reinterpret_cast<SDL_Joystick*>(controller);
}
SDL_JoystickID CSDL::JoystickInstanceID(SDL_Joystick* joystick)
{
    Record("JoystickInstanceID", Name(joystick));
    return IndexOf(joystick) + 100;
}
std::int16_t CSDL::GameControllerGetAxis(SDL_GameController* controller,
                                         SDL_GameControllerAxis axis)
{
    Record("GameControllerGetAxis", Name(controller) + ", " + Num(axis));
    // One value serves every axis of every controller. It should stay within -32768 to 32767 to
    // come through unchanged.
    return std::int16_t(standin::axisValue);
}
std::uint8_t CSDL::GameControllerGetButton(SDL_GameController* controller,
                                           SDL_GameControllerButton button)
{
    Record("GameControllerGetButton", Name(controller) + ", " + Num(button));
    return 0;
}
