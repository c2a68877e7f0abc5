// Circle lab: the demo's own subject as a lesson. The left of the window
// shows, in big pixels, the octant the demo plots (from straight below the
// centre, right and up to the 45° diagonal), DrawCircle's midpoint set or
// FillCircle's disc; a Dear ImGui panel on the right sets the radius
// (0-300), the centre, the rule and the pixels' size (1-16), and a "step"
// button and a slider draw the rule's octant one pixel at a time, with a
// table of each step (x, y and x² + y² - r², the quantity the rules compare).
// The pixels where the demo's octant and DrawCircle's set part are drawn red.
//
//   demo's rule      y steps up once sqrt(x² + y²) has grown past r
//   DrawCircle       x² + y² - r² within (-y, y]: the midpoint set
//   FillCircle       x² + y² - r² below y: the disc (its octant's edge stepped)
//
// With --log it prints "ready" once its window is up and "state RADIUS CX CY
// RULE ZOOM STEP" whenever one of them changes, so that a test can check the
// picture against the rules. --help prints the usage.
#include "display/blit.h"
#include "display/image.h"
#include "display/raster.h"
#include "display/screen.h"
#include "input/input.h"
#include "ui/imgui_backend.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kView = 400;  // the view's columns; the panel has the rest
const Color kPaper(250, 248, 240), kFaint(205, 200, 190), kInk(20, 20, 20), kNext(38, 139, 210),
    kDiffer(220, 50, 47);

const char kUsage[] = "usage: circle_lab [--log] [--help]\n"
                      "The demo's circle octant beside DrawCircle and FillCircle, in big pixels,\n"
                      "with a panel for the radius, the centre, the rule, the pixels' size and\n"
                      "a step-by-step walk through the rule's octant. Escape quits.\n"
                      "--log prints \"ready\" once the window is up, then \"state RADIUS CX CY\n"
                      "RULE ZOOM STEP\" whenever one of them changes.\n";

enum Rule { kDemo = 0, kMidpoint = 1, kDisc = 2 };
const char* const kRuleNames[] = {"the demo's octant", "DrawCircle", "FillCircle"};

struct Step {
    int x, y;
    long long quantity;  // x² + y² - r²
};

long long Quantity(int x, int y, int r) { return 1LL * x * x + 1LL * y * y - 1LL * r * r; }

// The rule's pixels of the octant 0 <= x <= y, x counting up from 0, as
// offsets from the centre (y downwards).
std::vector<Step> Octant(Rule rule, int r)
{
    std::vector<Step> steps;
    if (r < 0) return steps;
    if (rule == kDemo) {  // PlotOctant's loop (app/octant.cpp)
        int x = 0, y = r;
        do {
            steps.push_back({x, y, Quantity(x, y, r)});
            x = x + 1;
            if (std::sqrt(double(x * x + y * y)) > double(r)) y = y - 1;
        } while (x <= y);
        return steps;
    }
    for (int x = 0; x <= r; ++x) {
        bool any = false;
        for (int y = r + 1; y >= x; --y) {
            const long long q = Quantity(x, y, r);
            const bool on = rule == kMidpoint ? q - y < 0 && 0 <= q + y : q - y < 0;
            if (!on) continue;
            steps.push_back({x, y, q});
            any = true;
            if (rule == kDisc) break;  // the edge: the lowest pixel of the column
        }
        if (!any && x > 0) break;
    }
    if (r == 0) steps.assign(1, {0, 0, 0});
    return steps;
}

struct Lab {
    int radius = 24, cx = 4, cy = 4, zoom = 8, step = 0;
    int rule = kDemo;
    bool differences = true;
};

// The view: the chosen rule's whole set faint, the first `step` pixels of its
// octant in ink (the next one in blue), the demo's and DrawCircle's octants'
// differences in red; each lab pixel a zoom x zoom block.
void DrawView(const Canvas& view, const Lab& lab, const std::vector<Step>& steps)
{
    Image pixels(view.width / lab.zoom + 1, view.height / lab.zoom + 1);
    const Canvas lp = pixels.Canvas();
    Clear(lp, kPaper);
    if (lab.rule == kMidpoint)
        DrawCircle(lp, lab.cx, lab.cy, lab.radius, kFaint);
    else if (lab.rule == kDisc)
        FillCircle(lp, lab.cx, lab.cy, lab.radius, kFaint);
    else
        for (const Step& s : steps) SetPixel(lp, lab.cx + s.x, lab.cy + s.y, kFaint);
    if (lab.differences) {
        const std::vector<Step> demo = Octant(kDemo, lab.radius),
                                midpoint = Octant(kMidpoint, lab.radius);
        const auto has = [](const std::vector<Step>& set, const Step& p) {
            return std::any_of(set.begin(), set.end(),
                               [&](const Step& s) { return s.x == p.x && s.y == p.y; });
        };
        for (const Step& s : demo)
            if (!has(midpoint, s)) SetPixel(lp, lab.cx + s.x, lab.cy + s.y, kDiffer);
        for (const Step& s : midpoint)
            if (!has(demo, s)) SetPixel(lp, lab.cx + s.x, lab.cy + s.y, kDiffer);
    }
    for (int i = 0; i < lab.step && i < int(steps.size()); ++i)
        SetPixel(lp, lab.cx + steps[std::size_t(i)].x, lab.cy + steps[std::size_t(i)].y, kInk);
    if (lab.step < int(steps.size()))
        SetPixel(lp, lab.cx + steps[std::size_t(lab.step)].x,
                 lab.cy + steps[std::size_t(lab.step)].y, kNext);
    BlitOptions big;
    big.scale = lab.zoom;
    Blit(view, 0, 0, lp, big);
}

// With --log, where the panel's widgets are, once: "widget NAME X Y W H".
bool logWidgets = false;
void Where(const char* name)
{
    if (!logWidgets) return;
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    std::printf("widget %s %d %d %d %d\n", name, int(a.x), int(a.y), int(b.x - a.x),
                int(b.y - a.y));
}

// The panel, its widgets changing `lab`.
void Panel(Lab& lab, const std::vector<Step>& steps)
{
    ImGui::SetNextWindowPos(ImVec2(kView, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(kWidth - kView, kHeight), ImGuiCond_Always);
    ImGui::Begin("Circle lab", nullptr,
                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse);
    ImGui::PushItemWidth(150);
    ImGui::SliderInt("radius", &lab.radius, 0, 300);
    Where("radius");
    ImGui::SliderInt("centre x", &lab.cx, -300, 300);
    ImGui::SliderInt("centre y", &lab.cy, -300, 300);
    ImGui::Combo("rule", &lab.rule, kRuleNames, 3);
    ImGui::SliderInt("pixel size", &lab.zoom, 1, 16);
    ImGui::Checkbox("differences in red", &lab.differences);
    const int count = int(steps.size());
    if (ImGui::Button("step", ImVec2(60, 0)) && lab.step < count) ++lab.step;
    Where("step");
    ImGui::SameLine();
    if (ImGui::Button("reset", ImVec2(60, 0))) lab.step = 0;
    ImGui::SliderInt("##steps", &lab.step, 0, count);
    Where("steps");
    ImGui::Text("%d of %d pixels of the octant", std::min(lab.step, count), count);
    ImGui::PopItemWidth();
    if (ImGui::BeginTable("steps", 4, ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY)) {
        ImGui::TableSetupColumn("#");
        ImGui::TableSetupColumn("x");
        ImGui::TableSetupColumn("y");
        ImGui::TableSetupColumn("x²+y²-r²");
        ImGui::TableHeadersRow();
        for (int i = 0; i < lab.step && i < count; ++i) {
            const Step& s = steps[std::size_t(i)];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%d", i + 1);
            ImGui::TableNextColumn();
            ImGui::Text("%d", s.x);
            ImGui::TableNextColumn();
            ImGui::Text("%d", s.y);
            ImGui::TableNextColumn();
            ImGui::Text("%lld", s.quantity);
        }
        ImGui::EndTable();
    }
    ImGui::End();
}

}  // namespace

int main(int argc, char* argv[])
{
    bool log = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--log") == 0) {
            log = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            return std::fputs(kUsage, stdout) < 0 ? 1 : 0;
        } else {
            (void)std::fprintf(stderr, "circle_lab: unknown argument '%s'\n%s", argv[i], kUsage);
            return 2;
        }
    }
    screen.Open("Circle lab", kWidth, kHeight);
    screen.CreateBuffer();
    ImGuiBackend ui;
    if (!ui.Init()) {
        (void)std::fputs("circle_lab: Dear ImGui could not be set up\n", stderr);
        return 1;
    }
    input.StartTimer();
    Lab lab, logged;
    logged.radius = -1;
    const Canvas view = screen.Canvas().Region(0, 0, kView, kHeight);
    bool ready = false;
    while (!input.QuitRequested() && !(input.KeyPressed(KeyEscape) && !ui.WantsKeyboard())) {
        ui.NewFrame(input, input.ElapsedMs() / 1000.0, kWidth, kHeight);
        logWidgets = log && !ready;
        std::vector<Step> steps = Octant(Rule(lab.rule), lab.radius);
        Panel(lab, steps);
        steps = Octant(Rule(lab.rule), lab.radius);
        lab.step = std::min(lab.step, int(steps.size()));
        Clear(screen.Canvas(), Color(40, 44, 52));
        DrawView(view, lab, steps);
        ui.Render(screen.Canvas());
        screen.Present();
        logWidgets = false;
        if (log) {
            if (!ready) std::printf("ready\n");
            ready = true;
            if (lab.radius != logged.radius || lab.cx != logged.cx || lab.cy != logged.cy ||
                lab.rule != logged.rule || lab.zoom != logged.zoom || lab.step != logged.step)
                std::printf("state %d %d %d %d %d %d\n", lab.radius, lab.cx, lab.cy, lab.rule,
                            lab.zoom, lab.step);
            logged = lab;
            (void)std::fflush(stdout);
        }
        input.Delay(10);
        input.Update();
    }
    ui.Shutdown();
    screen.Close();
    return 0;
}
