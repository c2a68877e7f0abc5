// Screen's window calls: resizable, full screen, cursor and title, and the
// fit of the buffer into a window of any size.
#include "display/screen.h"

#include "media/csdl.h"

// The renderer's logical size maps the buffer onto the window (and SDL maps
// mouse positions back into buffer pixels, for any renderer); whole scales
// keep every pixel an exact square.
void Screen::FitToWindow()
{
    if (fitting) return;
    fitting = true;
    sdl.SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // textures made from now on
    if (pixels != nullptr) sdl.SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    sdl.RenderSetLogicalSize(renderer, width, height);
}

// Before each Present once fitting: SDL's whole scale of 1 in a window
// smaller than the buffer would show only its middle, so there the scale
// may be a fraction; and the bands around the picture are cleared to black.
void Screen::Letterbox()
{
    int w = 0, h = 0;
    if (sdl.GetRendererOutputSize(renderer, &w, &h) == 0) {
        const SDL_bool whole = w >= width && h >= height ? SDL_TRUE : SDL_FALSE;
        if (sdl.RenderGetIntegerScale(renderer) != whole)
            sdl.RenderSetIntegerScale(renderer, whole);
    }
    sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
    sdl.RenderClear(renderer);  // the whole window, whatever the viewport
}

void Screen::SetResizable(bool on)
{
    if (window == nullptr) return;  // before Open or after Close: no window to change
    FitToWindow();
    sdl.SetWindowResizable(window, on ? SDL_TRUE : SDL_FALSE);
}

bool Screen::Covers(const SDL_Rect& area)
{
    int x = 0, y = 0, w = 0, h = 0;
    sdl.GetWindowPosition(window, &x, &y);
    sdl.GetWindowSize(window, &w, &h);
    return x == area.x && y == area.y && w == area.w && h == area.h;
}

bool Screen::SetFullscreen(bool on)
{
    if (window == nullptr) return false;
    FitToWindow();
    if (!on) {
        const bool left = sdl.SetWindowFullscreen(window, 0) == 0;
        if (!fullscreen) return left;
        fullscreen = false;
        sdl.SetWindowBordered(window, SDL_TRUE);
        sdl.SetWindowSize(window, windowedWidth, windowedHeight);
        sdl.SetWindowPosition(window, windowedX, windowedY);
        return left;
    }
    if (fullscreen) return true;
    SDL_Rect desktop{};
    const int display = sdl.GetWindowDisplayIndex(window);
    if (display < 0 || sdl.GetDisplayBounds(display, &desktop) != 0) return false;
    sdl.GetWindowPosition(window, &windowedX, &windowedY);
    sdl.GetWindowSize(window, &windowedWidth, &windowedHeight);
    fullscreen = true;
    // First a borderless window over the whole display: that is full screen
    // where no window manager makes windows so (a bare X server, where SDL
    // says it did and the window stays as it was); then SDL's desktop full
    // screen, for the window managers that do.
    sdl.SetWindowBordered(window, SDL_FALSE);
    sdl.SetWindowPosition(window, desktop.x, desktop.y);
    sdl.SetWindowSize(window, desktop.w, desktop.h);
    const bool covered = Covers(desktop);
    return sdl.SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 || covered;
}

void Screen::ShowCursor(bool on)
{
    if (window != nullptr) sdl.ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

void Screen::SetTitle(const char* title)
{
    if (window != nullptr) sdl.SetWindowTitle(window, title != nullptr ? title : "");
}
