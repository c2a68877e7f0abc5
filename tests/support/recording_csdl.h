// A stand-in for the media wrapper, linked in place of media/csdl.cpp. It
// records every call with its arguments, hands out fake handles, can make
// one checked operation fail, and serves a settable performance counter.
#pragma once

#include <SDL_events.h>
#include <SDL_rect.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct Mix_Chunk;
struct _Mix_Music;

namespace standin {

// One entry per call, e.g. "CreateTexture(renderer, 0x16362004, 0, 640, 480)".
extern std::vector<std::string> calls;
// Qualified name of the checked operation that fails, e.g. "CSDL::RenderCopy".
extern std::string failing;
extern std::uint64_t counter;
// What PollEvent hands out, front first. An event of type 0 stands for an
// empty queue: that poll returns 0 and ends the drain. Empty: always 0.
extern std::deque<SDL_Event> events;
extern std::uint64_t frequency;
// The words of the latest UpdateTexture: pitch / 4 per row, as many rows as
// the latest CreateTexture's height.
extern std::vector<std::uint32_t> uploaded;
extern int textureHeight;
// What GetCurrentDisplayMode reports as the refresh rate (Hz; 0: unknown).
// RenderSetVSync, GetWindowDisplayIndex and GetCurrentDisplayMode are plain:
// named in `failing`, they return -1 instead of ending the program.
extern int refreshRate;
// The window as the window calls leave it: SetWindowSize and
// SetWindowPosition move it, and SetWindowFullscreen with the desktop flag
// covers the display (0, 0, 1920 x 1080) when `windowManager` says a window
// manager does that. GetRendererOutputSize reports `output` (the window's
// size when its width is 0), RenderGetIntegerScale what was last set. The
// plain window and gamepad calls named in `failing` return their failure.
extern SDL_Rect windowRect;
extern bool windowManager;
extern SDL_Rect output;
extern bool integerScale;
// Gamepads: GameControllerOpen(i) hands out a fake handle whose instance id
// is i + 100; GameControllerGetAxis reads `axisValue`, GameControllerGetButton
// says released.
extern int axisValue;
// What GetHint answers for SDL_RENDER_DRIVER (empty: not set, unless
// renderDriverSet says it is set to ""; other hints are never set) and
// GL_GetString for GL_RENDERER while an accelerated renderer lives (empty:
// no OpenGL). A renderer made while renderDriver is "software" is a
// software one, as SDL's is; otherwise it has the flags it was asked for.
// GetRendererInfo and TryCreateRenderer are plain: named in `failing`, they
// fail (-1, null) instead of ending the program. The queries (GetHint,
// GL_GetString, GraphicsAdapter, GetRendererInfo) are not recorded.
extern std::string renderDriver;
extern bool renderDriverSet;
extern std::string glRenderer;
extern std::string adapter;  // what GraphicsAdapter answers; "" for no Direct3D

extern SDL_Window* const window;
extern SDL_Renderer* const renderer;
extern SDL_Texture* const texture;
extern Mix_Chunk* const chunk;   // what QuickLoad_RAW hands out
extern _Mix_Music* const music;  // what LoadMUS hands out
// What Playing (for every channel) and PlayingMusic answer.
extern bool playing;

void Reset();

}  // namespace standin
