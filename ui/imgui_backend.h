// ImGuiBackend: Dear ImGui on the toolkit. The program owns the loop: each
// frame it calls NewFrame with the frame's Input and clock, builds its
// windows with ImGui's calls, then Render into a canvas (usually the
// screen's), which draws ImGui's triangles with DrawTriangles. ImGui reads
// nothing past what NewFrame hands it (no files, no clipboard of the system,
// no clock of its own), so a recorded session replays a UI exactly.
//
//   ImGuiBackend ui;
//   ui.Init();
//   while (...) {
//       input.Update();
//       ui.NewFrame(input, seconds);
//       ImGui::SliderInt("radius", &radius, 0, 300);
//       if (!ui.WantsMouse() && input.ButtonPressed(ButtonLeft)) ...;  // the game's click
//       ... draw the game ...
//       ui.Render(screen.Canvas());
//   }
#pragma once

#include "display/canvas.h"
#include "display/image.h"
#include "display/triangles.h"
#include "input/input.h"

#include <string>
#include <vector>

struct ImGuiContext;
struct ImDrawData;

class ImGuiBackend {
public:
    ImGuiBackend() = default;
    ImGuiBackend(const ImGuiBackend&) = delete;
    ImGuiBackend& operator=(const ImGuiBackend&) = delete;
    ~ImGuiBackend();  // Shutdown

    // Makes this backend's ImGui context (and makes it the current one), with
    // no ini or log file, and its font atlas as an Image (ImGui's default
    // font). An ImTextureID is a `const Canvas*`: the atlas's is set here, and
    // ImGui::Image takes any other canvas the program keeps alive. A second
    // call does nothing. Returns false when ImGui could not be set up.
    bool Init();
    // Destroys the context; Init may be called again afterwards.
    void Shutdown();

    // Starts ImGui's frame (ImGui::NewFrame) for a `width` x `height`
    // display, by default 640 x 480: the mouse position (Input's, which is
    // already in buffer pixels, through the window's scale and letterbox),
    // the three buttons, the wheel, every key by its scancode (a key down
    // and up within one Update counts as down for this frame), Ctrl, Shift,
    // Alt and the system key, and the typed text. While no mouse button is
    // down the first finger (Input::GetTouch(0)) is the mouse: its position,
    // and the left button down until it lifts. `seconds` is the program's
    // clock; the frame's step is its change since the last call (1/60 s on
    // the first call, or when the clock does not move forward or is not a
    // number). Nothing without Init.
    void NewFrame(const Input& input, double seconds, int width = 640, int height = 480);

    // Ends ImGui's frame (ImGui::Render) and draws its lists into `target`
    // in Blend, each command cut to its clip rectangle (truncated to whole
    // pixels, as ImGui's own renderer backends do) and textured by its
    // canvas. Nothing without Init, or when NewFrame was not called since the
    // last Render.
    void Render(const Canvas& target);
    // Draws finished draw data (ImGui::GetDrawData() after ImGui::Render) as
    // Render does: again, or into another canvas. Null draws nothing.
    void RenderDrawData(const ImDrawData* data, const Canvas& target);

    // Whether ImGui takes this frame's mouse or keys (a window under the
    // mouse, a field being typed in): a game leaves those to it.
    bool WantsMouse() const;
    bool WantsKeyboard() const;

    // The atlas's canvas (also the ImTextureID of ImGui's own drawing).
    const Canvas& Atlas() const { return atlasCanvas_; }

private:
    ImGuiContext* context_ = nullptr;
    Image atlas_;
    Canvas atlasCanvas_;
    std::vector<Vertex> vertices_;
    std::string clipboard_;
    double lastSeconds_ = 0;
    bool fingerDown_ = false;  // the last frame's mouse was a finger, down
    float fingerX_ = 0, fingerY_ = 0;
    bool started_ = false;  // a NewFrame since the last Render
    bool firstFrame_ = true;
};
