// CSDL: the only door to SDL2. Every media call of the toolkit goes through
// one of these members, named after the SDL function it wraps. Checked
// members end the program with one line on standard output when SDL reports
// a failure, so callers only ever see success.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct Mix_Chunk;  // SDL2_mixer's sound in the mixer's format
// SDL2_mixer's streamed music: Mix_Music is its typedef of this tag, which
// cannot be forward-declared under another name.
struct _Mix_Music;  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

class CSDL {
public:
    // Checked: on failure they call Error() with their own qualified name.
    // Init with video also: on X11, a lost connection to the display (the
    // window killed from outside, the X server gone) ends the program with
    // one line ("Error in CSDL : lost the connection to the display ..."),
    // not Xlib's two; under the headless drivers (offscreen, dummy), whose
    // windows never get the focus, pads are read without it unless
    // SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS is set.
    int Init(std::uint32_t flags);
    SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, std::uint32_t flags);
    SDL_Renderer* CreateRenderer(SDL_Window* window, int index, std::uint32_t flags);
    int SetRenderDrawColor(SDL_Renderer* renderer, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                           std::uint8_t a);
    int RenderClear(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, std::uint32_t format, int access, int w,
                               int h);
    int UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    int RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src,
                   const SDL_Rect* dst);
    int RenderSetLogicalSize(SDL_Renderer* renderer, int w, int h);
    // SDL_CreateRenderer, plain: null on failure (the reason in GetError()),
    // for a renderer the caller can do without.
    SDL_Renderer* TryCreateRenderer(SDL_Window* window, int index, std::uint32_t flags);

    // Plain: passed through, never tested.
    void DestroyWindow(SDL_Window* window);
    void DestroyRenderer(SDL_Renderer* renderer);
    void DestroyTexture(SDL_Texture* texture);
    void RenderPresent(SDL_Renderer* renderer);
    void Quit();
    void Delay(std::uint32_t ms);
    int PollEvent(SDL_Event* event);
    std::uint64_t GetPerformanceCounter();
    std::uint64_t GetPerformanceFrequency();
    bool SetHint(const char* name, const char* value);
    const char* GetError();
    // Plain as well: whether the display waits is a question, not a failure.
    int RenderSetVSync(SDL_Renderer* renderer, int vsync);
    int GetWindowDisplayIndex(SDL_Window* window);
    int GetCurrentDisplayMode(int displayIndex, SDL_DisplayMode* mode);
    int GetRendererInfo(SDL_Renderer* renderer, SDL_RendererInfo* info);
    const char* GetHint(const char* name);  // null when neither set nor in the environment
    std::uint32_t GetTicks();               // SDL_GetTicks: milliseconds since Init
    // FrameClock's default clock and sleep (input/frame_clock.cpp), passed
    // in so that they too come through the door: a recording keeps each
    // reading, a replay hands them back and does not sleep.
    std::int64_t ReadClock(std::int64_t (*now)(void* context));
    void Sleep(void (*sleep)(std::int64_t nanoseconds, void* context), std::int64_t nanoseconds);
    // Milliseconds from the first RenderPresent to the latest: the recorded
    // ones in a replay. Not itself recorded, so that capturing frames leaves
    // a run the same.
    std::int64_t PresentMilliseconds();
    // glGetString(name) of the OpenGL context current on this thread, found
    // through SDL_GL_GetProcAddress; null without a context or without the
    // function. E.g. GL_RENDERER (0x1F01) names what draws.
    const char* GL_GetString(unsigned name);
    // A step of the toolkit's own setup (Screen::SetVsync's search for a
    // refresh to wait for): the calls between BeginSetup and EndSetup go to
    // SDL unrecorded, also in a replay, since they differ between systems
    // without reaching the program. EndSetup returns `result`, the one
    // answer the program sees, which a recording keeps and a replay gives
    // back. Steps nest.
    void BeginSetup();
    int EndSetup(int result);
    // The toolkit call on whose behalf the next door calls are made ("input.Update"),
    // for a replay's line when they differ from the recording; null for the
    // program's own. Returns the one before. See DoorCaller, below.
    const char* Caller(const char* name);
    // What draws Direct3D here (platform/files.h's GraphicsAdapter): through
    // this door so that Screen::Open's question has one place to answer it.
    const char* GraphicsAdapter();

    // The window calls of Screen::SetResizable, SetFullscreen, ShowCursor
    // and SetTitle, and the fit of the buffer into a window of any size.
    // Plain: a display that cannot do one of them is told to the caller,
    // never fatal (a window manager may refuse, a bare X server has none).
    void SetWindowResizable(SDL_Window* window, SDL_bool resizable);
    int SetWindowFullscreen(SDL_Window* window, std::uint32_t flags);
    void SetWindowBordered(SDL_Window* window, SDL_bool bordered);
    void SetWindowPosition(SDL_Window* window, int x, int y);
    void SetWindowSize(SDL_Window* window, int w, int h);
    void GetWindowPosition(SDL_Window* window, int* x, int* y);
    void GetWindowSize(SDL_Window* window, int* w, int* h);
    void SetWindowTitle(SDL_Window* window, const char* title);
    int GetDisplayBounds(int displayIndex, SDL_Rect* rect);
    int ShowCursor(int toggle);
    int GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
    int RenderSetIntegerScale(SDL_Renderer* renderer, SDL_bool enable);
    SDL_bool RenderGetIntegerScale(SDL_Renderer* renderer);
    int SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode);

    // The game controller calls of Input's gamepads (which start with
    // InitSubSystem, below). Plain as well: a pad may be pulled out between
    // its event and the call, and then the call fails (nullptr, -1), which
    // Input takes as no pad.
    std::uint32_t WasInit(std::uint32_t flags);
    SDL_GameController* GameControllerOpen(int joystickIndex);
    void GameControllerClose(SDL_GameController* controller);
    SDL_GameController* GameControllerFromInstanceID(SDL_JoystickID id);
    SDL_Joystick* GameControllerGetJoystick(SDL_GameController* controller);
    SDL_JoystickID JoystickInstanceID(SDL_Joystick* joystick);
    std::int16_t GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis);
    std::uint8_t GameControllerGetButton(SDL_GameController* controller,
                                         SDL_GameControllerButton button);

    // IMG_SavePNG_RW into memory: the ARGB8888 pixels (pitch bytes a row) as
    // a PNG file's bytes, alpha kept. 0 and *png, *size set on success (free
    // *png with Free); -1 otherwise, with the reason in GetError().
    int EncodePNG(const void* pixels, int w, int h, int pitch, void** png, std::size_t* size);
    void Free(void* memory);  // SDL_free

    // Decoding, for Image::Load. Plain: a failure is returned (nullptr, the
    // reason in GetError()) and never ends the program.
    SDL_RWops* RWFromConstMem(const void* memory, int size);
    int RWclose(SDL_RWops* source);
    // One SDL2_image decoder each, so that the format the toolkit checked is
    // the one decoded (IMG_LoadTyped_RW tries every format's signature).
    SDL_Surface* LoadJPG_RW(SDL_RWops* source);
    SDL_Surface* LoadBMP_RW(SDL_RWops* source);
    SDL_Surface* LoadTGA_RW(SDL_RWops* source);
    SDL_Surface* LoadQOI_RW(SDL_RWops* source);
    SDL_Surface* LoadWEBP_RW(SDL_RWops* source);
    SDL_Surface* ConvertSurfaceFormat(SDL_Surface* surface, std::uint32_t format,
                                      std::uint32_t flags);
    void FreeSurface(SDL_Surface* surface);
    // Through SDL_SetMemoryFunctions (installed once, passing everything on
    // to SDL's own): on this thread, SDL_malloc, SDL_calloc and SDL_realloc
    // refuse any one block over `bytes`; 0 lifts the limit. Bounds what a
    // decoder inside SDL2_image asks for, whatever the file makes it read.
    void SetAllocationLimit(std::size_t bytes);

    // Sound, through SDL2_mixer. Plain: no device, a driver that does not
    // exist or a bad file is an ordinary answer (nullptr or -1, the reason
    // in GetError()), never the end of the program.
    int InitSubSystem(std::uint32_t flags);
    void QuitSubSystem(std::uint32_t flags);
    const char* GetCurrentAudioDriver();  // nullptr when audio is not initialised
    int OpenAudioDevice(int frequency, std::uint16_t format, int channels, int chunksize,
                        const char* device, int allowedChanges);
    void CloseAudio();
    int AllocateChannels(int count);
    // Decodes WAV, OGG, FLAC, MP3 ... into the open mixer's format; closes
    // `source` when `freeSource` is 1.
    Mix_Chunk* LoadWAV_RW(SDL_RWops* source, int freeSource);
    // A chunk over samples the caller keeps (they must outlive the chunk).
    Mix_Chunk* QuickLoad_RAW(std::uint8_t* samples, std::uint32_t bytes);
    void FreeChunk(Mix_Chunk* chunk);  // stops every channel playing it first
    int PlayChannel(int channel, Mix_Chunk* chunk, int loops);
    int HaltChannel(int channel);
    int Playing(int channel);
    int Volume(int channel, int volume);
    int SetPanning(int channel, std::uint8_t left, std::uint8_t right);
    // The mixer's one music, streamed from its file while it plays. Plain
    // too: nullptr or -1 with the reason in GetError().
    _Mix_Music* LoadMUS(const char* file);
    // A music of a WAV's bytes read from `source` as it plays (its type told,
    // never guessed); the source is the caller's, to close after FreeMusic.
    _Mix_Music* LoadWAVMusic(SDL_RWops* source);
    void FreeMusic(_Mix_Music* music);                      // halts it first when it plays
    double MusicDuration(_Mix_Music* music);                // seconds; -1 when not known
    int FadeInMusic(_Mix_Music* music, int loops, int ms);  // ms 0: at full level
    void PauseMusic();
    void ResumeMusic();
    int HaltMusic();
    int FadeOutMusic(int ms);
    int PlayingMusic();  // 1 while it plays, paused or not
    int VolumeMusic(int volume);

    // The failure policy: prints "Error in <where> : <SDL's error text>" and
    // exits with status 1. The two-argument form is for failures that are not
    // SDL's own (the pixel buffer's allocation) and brings their text along.
    [[noreturn]] void Error(const char* where);
    [[noreturn]] void Error(const char* where, const char* what);
};

extern CSDL sdl;

// Names the toolkit call that makes the door calls in its scope.
class DoorCaller {
public:
    explicit DoorCaller(const char* name) : was(sdl.Caller(name)) {}
    ~DoorCaller() { (void)sdl.Caller(was); }
    DoorCaller(const DoorCaller&) = delete;
    DoorCaller& operator=(const DoorCaller&) = delete;

private:
    const char* was;
};
