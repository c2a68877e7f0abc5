// ImGui's demo window beside a small panel, drawn by ImGuiBackend: the same
// pixels everywhere (a hash of them, natively and in wasm), and natively
// docs/imgui-demo.png pixel for pixel (BC_IMGUI_PICTURE=path writes it
// instead). No events: the frames come from an Input that saw none.
#include "display/image.h"
#include "display/raster.h"
#include "input/input.h"
#include "ui/imgui_backend.h"
#ifdef BC_IMGUI_PICTURE_FILE
#include "tests/support/png.h"
#endif

#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The scene: a panel of the kind a game shows, and ImGui's demo window
// beside it, placed where a 640 x 480 screen shows them.
void Scene()
{
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(230, 170), ImGuiCond_Always);
    ImGui::Begin("Circle");
    static int radius = 120;
    static bool midpoint = true;
    static float colour[3] = {0.9f, 0.75f, 0.25f};
    ImGui::SliderInt("radius", &radius, 0, 300);
    ImGui::Checkbox("midpoint rule", &midpoint);
    ImGui::ColorEdit3("ink", colour);
    ImGui::Button("step");
    ImGui::SameLine();
    ImGui::Button("reset");
    ImGui::ProgressBar(0.4f);
    ImGui::End();
    ImGui::ShowDemoWindow();
    ImGui::SetWindowPos("Dear ImGui Demo", ImVec2(250, 10), ImGuiCond_Always);
    ImGui::SetWindowSize("Dear ImGui Demo", ImVec2(380, 460), ImGuiCond_Always);
}

std::vector<std::uint32_t> DrawScene()
{
    ImGuiBackend ui;
    EXPECT_TRUE(ui.Init());
    const Input quiet;  // no events
    Image picture(kWidth, kHeight);
    for (int frame = 0; frame < 3; ++frame) {  // windows size themselves over two frames
        ui.NewFrame(quiet, frame / 60.0);
        Scene();
        Clear(picture.Canvas(), Color(40, 44, 52));
        ui.Render(picture.Canvas());
    }
    std::vector<std::uint32_t> rgb(std::size_t(kWidth) * kHeight);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = picture.Pixels()[i].argb & 0xFFFFFFu;
    return rgb;
}

TEST(ImGuiPicture, TheDemoWindowHasTheSamePixelsEverywhere)
{
    const std::vector<std::uint32_t> rgb = DrawScene();
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a over the words
    for (std::uint32_t word : rgb) hash = (hash ^ word) * 1099511628211ull;
#ifdef BC_IMGUI_PICTURE_FILE
    if (const char* out = std::getenv("BC_IMGUI_PICTURE")) {
        ASSERT_TRUE(WritePng(out, rgb, kWidth, kHeight)) << out;
        std::printf("hash 0x%016llx\n", static_cast<unsigned long long>(hash));
        return;
    }
    std::vector<std::uint32_t> golden;
    ASSERT_TRUE(ReadPngSized(BC_IMGUI_PICTURE_FILE, golden, kWidth, kHeight))
        << BC_IMGUI_PICTURE_FILE << ", " << kWidth << " x " << kHeight;
    int wrong = 0, first = -1;
    for (std::size_t i = 0; i < rgb.size(); ++i)
        if (rgb[i] != (golden[i] & 0xFFFFFFu) && wrong++ == 0) first = int(i);
    EXPECT_EQ(wrong, 0) << "first at (" << first % kWidth << ", " << first / kWidth << ")";
#endif
    EXPECT_EQ(hash, 0xccf8403f3cdf6750ull) << "docs/imgui-demo.png's hash";
}

}  // namespace
