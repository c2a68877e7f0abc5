// Dear ImGui's input fed from Input, its draw lists drawn by DrawTriangles.
#include "ui/imgui_backend.h"

#include "display/rect.h"
#include "input/keys.h"

#include <imgui.h>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// The clipboard stays inside the backend: ImGui's default one would reach
// the system's (and a replay would not see it).
const char* GetClipboard(void* user) { return static_cast<std::string*>(user)->c_str(); }
void SetClipboard(void* user, const char* text) { *static_cast<std::string*>(user) = text; }

// IM_COL32's layout (red in the low byte) to a Color.
Color FromImGui(ImU32 c)
{
    return Color(std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16),
                 std::uint8_t(c >> 24));
}

// A float clip edge as ImGui's renderer backends take it: truncated. Held
// within the ints first, so that no float is converted out of range.
int ClipEdge(float v)
{
    if (!(v > -1e9f)) return -1000000000;  // NaN too
    if (v > 1e9f) return 1000000000;
    return int(v);
}

}  // namespace

ImGuiBackend::~ImGuiBackend() { Shutdown(); }

bool ImGuiBackend::Init()
{
    if (context_ != nullptr) return true;
    IMGUI_CHECKVERSION();
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    if (context_ == nullptr) {
        ImGui::SetCurrentContext(previous);
        return false;
    }
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "bresenham-circle";
    io.BackendRendererName = "bresenham-circle";
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.GetClipboardTextFn = GetClipboard;
    io.SetClipboardTextFn = SetClipboard;
    io.ClipboardUserData = &clipboard_;
    io.ImeSetInputScreenPosFn = nullptr;
    io.ImeWindowHandle = nullptr;
    const struct {
        int imgui, key;
    } map[] = {{ImGuiKey_Tab, KeyTab},
               {ImGuiKey_LeftArrow, KeyLeft},
               {ImGuiKey_RightArrow, KeyRight},
               {ImGuiKey_UpArrow, KeyUp},
               {ImGuiKey_DownArrow, KeyDown},
               {ImGuiKey_PageUp, KeyPageUp},
               {ImGuiKey_PageDown, KeyPageDown},
               {ImGuiKey_Home, KeyHome},
               {ImGuiKey_End, KeyEnd},
               {ImGuiKey_Insert, KeyInsert},
               {ImGuiKey_Delete, KeyDelete},
               {ImGuiKey_Backspace, KeyBackspace},
               {ImGuiKey_Space, KeySpace},
               {ImGuiKey_Enter, KeyEnter},
               {ImGuiKey_Escape, KeyEscape},
               {ImGuiKey_KeyPadEnter, KeypadEnter},
               {ImGuiKey_A, KeyA},
               {ImGuiKey_C, KeyC},
               {ImGuiKey_V, KeyV},
               {ImGuiKey_X, KeyX},
               {ImGuiKey_Y, KeyY},
               {ImGuiKey_Z, KeyZ}};
    for (const auto& m : map) io.KeyMap[m.imgui] = m.key;

    unsigned char* rgba = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&rgba, &w, &h);
    atlas_ = Image(w, h);
    if (rgba == nullptr || atlas_.Width() != w || atlas_.Height() != h || w <= 0 || h <= 0) {
        Shutdown();
        return false;
    }
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) {
        const unsigned char* p = rgba + 4 * i;
        atlas_.Pixels()[i] = Color(p[0], p[1], p[2], p[3]);
    }
    atlasCanvas_ = atlas_.Canvas();
    io.Fonts->SetTexID(static_cast<ImTextureID>(&atlasCanvas_));
    firstFrame_ = true;
    fingerDown_ = false;
    started_ = false;
    return true;
}

void ImGuiBackend::Shutdown()
{
    if (context_ == nullptr) return;
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::DestroyContext(context_);
    if (previous != context_) ImGui::SetCurrentContext(previous);
    context_ = nullptr;
    atlas_ = Image();
    atlasCanvas_ = Canvas{};
}

void ImGuiBackend::NewFrame(const Input& input, double seconds, int width, int height)
{
    if (context_ == nullptr) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width > 1 ? width : 1), float(height > 1 ? height : 1));
    const double step = seconds - lastSeconds_;
    io.DeltaTime = firstFrame_ || !(step > 0) || !std::isfinite(step) ? 1.0f / 60 : float(step);
    if (std::isfinite(seconds)) lastSeconds_ = seconds;
    firstFrame_ = false;

    io.MousePos = ImVec2(float(input.mouseX), float(input.mouseY));
    const std::uint8_t buttons[3] = {ButtonLeft, ButtonRight, ButtonMiddle};
    for (int b = 0; b < 3; ++b)
        io.MouseDown[b] = input.ButtonHeld(buttons[b]) || input.ButtonPressed(buttons[b]);
    // The first finger is the mouse while no button is down: where SDL
    // makes no mouse events of touches (a hint, some systems) a finger
    // still presses ImGui's widgets. Where it does, its left button is down
    // and this changes nothing. A lifted finger is up at its last place; a
    // tap within one Update is down for this frame and up, where it was, the
    // next (ImGui's button counts a release over it).
    const bool buttonDown = io.MouseDown[0] || io.MouseDown[1] || io.MouseDown[2];
    if (input.TouchCount() > 0 && !buttonDown) {
        const Touch finger = input.GetTouch(0);
        io.MousePos = ImVec2(float(finger.x), float(finger.y));
        io.MouseDown[0] = !finger.released || finger.pressed;
        fingerDown_ = io.MouseDown[0];
        fingerX_ = io.MousePos.x;
        fingerY_ = io.MousePos.y;
    } else {
        if (fingerDown_ && !buttonDown) io.MousePos = ImVec2(fingerX_, fingerY_);
        fingerDown_ = false;
    }
    io.MouseWheel = float(input.wheelY);
    io.MouseWheelH = float(-input.wheelX);  // ImGui's positive is to the left

    for (int key = 0; key < 512; ++key)
        io.KeysDown[key] = input.KeyHeld(key) || input.KeyPressed(key);
    const auto down = [&](int a, int b) { return io.KeysDown[a] || io.KeysDown[b]; };
    io.KeyCtrl = down(KeyLeftCtrl, KeyRightCtrl);
    io.KeyShift = down(KeyLeftShift, KeyRightShift);
    io.KeyAlt = down(KeyLeftAlt, KeyRightAlt);
    io.KeySuper = down(KeyLeftGui, KeyRightGui);
    io.AddInputCharactersUTF8(input.Text());

    ImGui::NewFrame();
    started_ = true;
}

void ImGuiBackend::Render(const Canvas& target)
{
    if (context_ == nullptr || !started_) return;
    started_ = false;
    ImGui::SetCurrentContext(context_);
    ImGui::Render();
    RenderDrawData(ImGui::GetDrawData(), target);
}

void ImGuiBackend::RenderDrawData(const ImDrawData* data, const Canvas& target)
{
    if (data == nullptr || !data->Valid) return;
    const Canvas blend = target.With(DrawMode::Blend);
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        vertices_.resize(std::size_t(list->VtxBuffer.Size));
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            const ImDrawVert& v = list->VtxBuffer[i];
            vertices_[std::size_t(i)] = {v.pos.x - origin.x, v.pos.y - origin.y, v.uv.x, v.uv.y,
                                         FromImGui(v.col)};
        }
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                // ImDrawCallback_ResetRenderState asks for nothing here: this
                // renderer keeps no state between commands.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState)
                    cmd.UserCallback(list, &cmd);
                continue;
            }
            const int x1 = ClipEdge(cmd.ClipRect.x - origin.x),
                      y1 = ClipEdge(cmd.ClipRect.y - origin.y);
            const int x2 = ClipEdge(cmd.ClipRect.z - origin.x),
                      y2 = ClipEdge(cmd.ClipRect.w - origin.y);
            if (x2 <= x1 || y2 <= y1) continue;
            const auto* texture = static_cast<const Canvas*>(cmd.GetTexID());
            const int offset = int(cmd.VtxOffset);
            if (offset < 0 || offset >= list->VtxBuffer.Size ||
                std::int64_t(cmd.IdxOffset) + cmd.ElemCount > std::uint32_t(list->IdxBuffer.Size))
                continue;
            static_assert(sizeof(ImDrawIdx) == 2, "the 16-bit DrawTriangles takes ImGui's indices");
            DrawTriangles(blend, vertices_.data() + offset, list->VtxBuffer.Size - offset,
                          list->IdxBuffer.Data + cmd.IdxOffset, int(cmd.ElemCount), texture,
                          Rect{x1, y1, x2 - x1, y2 - y1});
        }
    }
}

bool ImGuiBackend::WantsMouse() const
{
    if (context_ == nullptr) return false;
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO().WantCaptureMouse;
}

bool ImGuiBackend::WantsKeyboard() const
{
    if (context_ == nullptr) return false;
    ImGui::SetCurrentContext(context_);
    return ImGui::GetIO().WantCaptureKeyboard;
}
