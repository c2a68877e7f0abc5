// Color and Screen: the pixel value and the object that owns the window,
// renderer, texture and the pixel buffer the demos draw into.
#pragma once

#include "display/canvas.h"
#include "display/color.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

// Calling order: Open, optionally CreateBuffer, then Clear / SetPixel /
// GetPixel / Present in any order, then Close once. Without a buffer Clear
// and Present work on the renderer alone. Out of order, before any media
// call: CreateBuffer, Clear or Present before Open (or after Close) ends the
// program with one line such as "Error in Screen::Clear : the screen is not
// open (call Open first)", and Open while open with "Error in Screen::Open :
// already open (call Close first)"; Close, SetVsync and the window calls do
// nothing then. A drawing call without a canvas before CreateBuffer ends it
// with "Error in DrawLine : no buffer (call CreateBuffer after Open)" and
// the like. SetPixel and GetPixel are not checked (below).
class Screen {
public:
    // Only the buffer pointer: the other fields are set by Open and
    // CreateBuffer, and the global starts zeroed as static storage.
    // cppcheck-suppress uninitMemberVar
    Screen() : pixels(nullptr), saveError{} {}

    // A width or height below 1 ends the program with one line like a failed
    // media call ("Error in Screen::Open : ..."), before any media call.
    void Open(const char* title, int width, int height);
    // Big pixels: a window of width * scale by height * scale showing the
    // width x height buffer, each pixel an exact scale x scale square
    // (nearest-neighbour), mouse positions in buffer pixels. Scale 1 is the
    // three-argument Open. A width or height below 1, a scale below 1, or a
    // window width or height too large for an int ends the program with one
    // line like a failed media call ("Error in Screen::Open : ..."), before
    // any media call.
    void Open(const char* title, int width, int height, int scale);
    void CreateBuffer();
    void Close();

    void Clear(Color color);
    void Present();

    // Between Open and Close: asks Present to wait for the display's next
    // refresh (on) or not (off); true when the display does as asked. A
    // display that tells no refresh rate (Xvfb, or headless: the offscreen
    // driver, and dummy with SDL_RENDER_DRIVER=software, since dummy alone
    // has no accelerated renderer for Open) gets false for on, and vsync is
    // left off, so that a FrameClock paces the program alone. Never ends the
    // program; before Open it answers false and makes no call.
    bool SetVsync(bool on);

    // The window, between Open and Close (before Open they do nothing, and
    // SetFullscreen answers false); none is needed, each is opt-in.
    // Once SetResizable or SetFullscreen has been called, Present shows the
    // buffer at the largest whole scale that fits the window, centred, on
    // black, and a window smaller than the buffer shows it shrunk to fit
    // (nearest neighbour, the shape kept); Input's mouse positions stay in
    // buffer pixels (outside the picture they run past 0 and the buffer's
    // size). Never end the program.
    void SetResizable(bool on);  // the user may drag the window's size
    // The desktop's size on the window's display: a borderless window over
    // the whole display, made full screen by SDL for the window manager
    // (where there is none, as on a bare X server, the borderless window is
    // the full screen). Off brings back the window's border, size and place
    // from before. True when done.
    bool SetFullscreen(bool on);
    void ShowCursor(bool on);          // the system's pointer over the window
    void SetTitle(const char* title);  // null: no title

    // Row-major, no gap between rows. Unchecked in release builds, for
    // speed: without a buffer (before CreateBuffer, or after Close) or off
    // the buffer they write or read memory that is not the buffer's. Debug
    // builds assert the buffer and the coordinates. SetPixel(canvas, ...) in
    // display/raster.h is the checked form.
    int Index(int x, int y) const { return x + y * width; }
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;

    // Writes the buffer to `path` as a PNG file as the window shows it
    // (8-bit RGBA, every alpha 255; Image::SavePng keeps alpha). Never ends
    // the program: false when it failed, with a one-line reason in
    // SaveError(), a long path shortened in its middle. The bytes go to a new
    // file beside `path` that is renamed over it once written and flushed, so
    // a failure leaves whatever was at `path` before untouched; only a failed
    // flush of the folder after that is reported with the new file in place.
    // A file the user may not write is refused ("Permission denied"); a
    // replaced file keeps its mode, a new one gets 0666 less the umask.
    bool SavePng(const char* path);
    const char* SaveError() const { return saveError; }

    // An animated GIF of the frames from here on: each Present adds the
    // buffer as the window shows it, with the time since the previous frame
    // as its delay, until StopGif (or the program's end) finishes the file.
    // A frame of up to 256 colours is kept exactly; one of more is shown in
    // a fixed 252-colour palette. Never ends the program: false when the
    // file cannot be written, with a one-line reason in SaveError(); StopGif
    // is false without a clip. A new StartGif finishes the clip before.
    bool StartGif(const char* path);
    bool StopGif();

    // The buffer as a drawing target (stride = width); empty without one.
    ::Canvas Canvas() const
    {
        const ::Canvas buffer{pixels, width, height, width};
        return buffer.Empty() ? ::Canvas() : buffer;
    }

    // The buffer is 64-byte aligned: the texture upload copies it row by row
    // and runs far faster from an aligned source.
    static constexpr unsigned long bufferAlignment = 64;

    int width;
    int height;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Color* pixels;        // width * height colours, or null without a buffer
    char saveError[256];  // why the latest SavePng failed

private:
    void FitToWindow();
    void Letterbox();
    bool Covers(const SDL_Rect& area);
    bool fitting = false;     // SetResizable or SetFullscreen was called
    bool fullscreen = false;  // through SetFullscreen(true)
    int windowedX = 0, windowedY = 0, windowedWidth = 0, windowedHeight = 0;
};

extern Screen screen;
