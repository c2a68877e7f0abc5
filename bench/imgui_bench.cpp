// A frame of ImGui's demo window at 640 x 480 (the scene of docs/imgui-demo.png
// without the side panel) drawn by ImGuiBackend against the same draw data
// through SDL_RenderGeometryRaw on SDL's software renderer, as ImGui's own
// SDL_Renderer backend draws it (clip rectangles, the atlas as a texture,
// blended). The pixels where the two differ are counted and printed.
#include "bench/best_of.h"
#include "bench/run_benchmarks.h"
#include "bench/software_renderer.h"
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "input/input.h"
#include "ui/imgui_backend.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <imgui.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

// Both benchmarks replay one set of draw data captured by Make, so ImGui's layout work stays out
// of the timed loops. The SDL target surface lies over the picture's own pixels, so the two paths
// write the same memory, and one result must be copied before the other is drawn. Whichever
// benchmark runs first makes the one comparison of the two pictures, before its timing starts.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
const Color kPaper(40, 44, 52);

struct World {
    ImGuiBackend ui;
    Image picture{kWidth, kHeight};
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* atlas = nullptr;
    // Owned by ImGui and valid only until its next NewFrame, so no frame may be started once Make
    // has stored it.
    const ImDrawData* data = nullptr;
};

void Make(World& w)
{
    if (!w.ui.Init()) std::abort();
    const Input quiet;                         // no events
    for (int frame = 0; frame < 3; ++frame) {  // windows size themselves over two frames
        w.ui.NewFrame(quiet, frame / 60.0);
        ImGui::ShowDemoWindow();
        // These calls find the window by name, so they follow ShowDemoWindow, which creates it.
        // What they set shows from the next frame on, in time for the last of the three.
        ImGui::SetWindowPos("Dear ImGui Demo", ImVec2(10, 10), ImGuiCond_Always);
        ImGui::SetWindowSize("Dear ImGui Demo", ImVec2(620, 460), ImGuiCond_Always);
        ImGui::SetWindowCollapsed("Dear ImGui Demo", false);
        w.ui.Render(w.picture.Canvas());
    }
    w.data = ImGui::GetDrawData();
    w.target = SurfaceOver(w.picture.Pixels(), kWidth, kHeight, kWidth);
    w.renderer = NearestRendererInto(w.target);
    const Canvas& a = w.ui.Atlas();
    SDL_Surface* atlas = SurfaceOver(a.pixels, a.width, a.height, a.stride);
    w.atlas = TextureFrom(w.renderer, atlas, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(atlas);
}

World& Setup() { return MadeOnce(Make); }

// ImGui's SDL_Renderer backend's loop, for SDL 2.0.18's RenderGeometryRaw.
void DrawSdl(World& w)
{
    const ImDrawData* data = w.data;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            // ImGui gives two corners where SDL wants a corner and a size: (10, 10, 630, 470)
            // becomes x 10, y 10, w 620, h 460.
            const SDL_Rect clip = {int(cmd.ClipRect.x), int(cmd.ClipRect.y),
                                   int(cmd.ClipRect.z - cmd.ClipRect.x),
                                   int(cmd.ClipRect.w - cmd.ClipRect.y)};
            if (clip.w <= 0 || clip.h <= 0) continue;
            SDL_RenderSetClipRect(w.renderer, &clip);
            // A command's indices count from its own VtxOffset, so the pointer moves up and the
            // vertex count shrinks by it: 100 vertices with offset 40 leave 60. Position, colour
            // and uv are interleaved in ImDrawVert, hence one stride for all three.
            const ImDrawVert* v = list->VtxBuffer.Data + cmd.VtxOffset;
            const int stride = int(sizeof(ImDrawVert));
            SDL_RenderGeometryRaw(w.renderer, w.atlas, reinterpret_cast<const float*>(&v->pos),
                                  stride, reinterpret_cast<const SDL_Color*>(&v->col), stride,
                                  reinterpret_cast<const float*>(&v->uv), stride,
                                  list->VtxBuffer.Size - int(cmd.VtxOffset),
                                  list->IdxBuffer.Data + cmd.IdxOffset, int(cmd.ElemCount),
                                  int(sizeof(ImDrawIdx)));
        }
    }
    // SDL queues draw calls: without the flush the pixels might be compared before they are
    // written, and the timed loop could miss the drawing itself.
    SDL_RenderFlush(w.renderer);
}

void CountDifferences(World& w)
{
    static bool counted = false;
    if (counted) return;
    counted = true;
    Clear(w.picture.Canvas(), kPaper);
    w.ui.RenderDrawData(w.data, w.picture.Canvas());
    // Kept apart because DrawSdl draws over the picture next.
    Image ours(kWidth, kHeight);
    Blit(ours.Canvas(), 0, 0, w.picture.Canvas());
    Clear(w.picture.Canvas(), kPaper);
    DrawSdl(w);
    long long differ = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) differ += ours.Pixels()[i] != w.picture.Pixels()[i];
    std::fprintf(stderr, "ImGui demo: %lld of %d pixels differ from SDL_RenderGeometry's\n", differ,
                 kWidth * kHeight);
}

void Ours(benchmark::State& state)
{
    World& w = Setup();
    CountDifferences(w);
    for (auto _ : state) {
        Clear(w.picture.Canvas(), kPaper);
        w.ui.RenderDrawData(w.data, w.picture.Canvas());
        benchmark::ClobberMemory();
    }
}

void Sdl(benchmark::State& state)
{
    World& w = Setup();
    CountDifferences(w);
    for (auto _ : state) {
        // Timed here as in Ours, so its cost is on both sides. Without it, blended pixels would
        // pile up from one iteration to the next.
        Clear(w.picture.Canvas(), kPaper);
        DrawSdl(w);
        benchmark::ClobberMemory();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Add("ImGui/demo-640x480/ours", Ours);
    Add("ImGui/demo-640x480/SDL", Sdl);
    return RunBenchmarks(argc, argv);
}
