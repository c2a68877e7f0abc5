// The circle lab under Xvfb, driven by XTest: a drag on the radius slider
// and clicks on "step" (and a drag on the steps' slider) change what it
// shows, and the view's pixels are the rules' for the state it reports: the
// demo's octant by PlotOctant's loop, DrawCircle's set by its definition
// (tests/support/raster_reference.h), their differences in red.
#include "tests/support/png.h"
#include "tests/support/program_ends.h"
#include "tests/support/raster_reference.h"
#include "tests/support/x11_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using raster_reference::CircleHas;

// The lab's colours, as 0x00RRGGBB.
constexpr std::uint32_t kPaper = 0xFAF8F0, kFaint = 0xCDC8BE, kInk = 0x141414, kNext = 0x268BD2,
                        kDiffer = 0xDC322F;
constexpr int kView = 400, kHeight = 480;

struct State {
    int radius = -1, cx = 0, cy = 0, rule = 0, zoom = 0, step = -1;
};

// The last "state" line of the log.
State LastState(const std::string& log)
{
    State s;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        State t;
        if (words >> word >> t.radius >> t.cx >> t.cy >> t.rule >> t.zoom >> t.step &&
            word == "state")
            s = t;
    }
    return s;
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Box Widget(const std::string& log, const std::string& name)
{
    Box b;
    const std::string key = "widget " + name + " ";
    const std::size_t at = log.find(key);
    if (at != std::string::npos) {
        std::istringstream numbers(log.substr(at + key.size()));
        numbers >> b.x >> b.y >> b.w >> b.h;
    }
    return b;
}

bool WaitFor(ChildProgram& program, const std::function<bool(const std::string&)>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + timeout;
    while (!done(program.Out())) {
        if (Clock::now() >= deadline || program.Ended(std::chrono::milliseconds(10))) return false;
    }
    return true;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(80)); }

// As a user does it: the pointer there first, then the button (a press that
// arrives with the pointer's first motion into the window finds ImGui's
// hover not yet there).
void PressAt(XClient& client, XWindowId window, int x, int y)
{
    client.MoveTo(window, x, y);
    Pause();
    client.Press(window, x, y, 1);
    Pause();
}

// The view the rules give for the demo's rule at `s`.
std::vector<std::uint32_t> Model(const State& s)
{
    std::vector<std::pair<int, int>> demo;  // PlotOctant's pixels, in its order
    int x = 0, y = s.radius;
    do {
        demo.emplace_back(x, y);
        x = x + 1;
        if (std::sqrt(double(x * x + y * y)) > double(s.radius)) y = y - 1;
    } while (x <= y);
    const std::set<std::pair<int, int>> demoSet(demo.begin(), demo.end());
    std::vector<std::uint32_t> out;
    for (int py = 0; py < kHeight; ++py)
        for (int px = 0; px < kView; ++px) {
            const int dx = px / s.zoom - s.cx, dy = py / s.zoom - s.cy;
            const bool inDemo = demoSet.count({dx, dy}) != 0;
            const bool inOctant = dx >= 0 && dy >= dx;
            const bool inCircle = inOctant && CircleHas(0, 0, s.radius, dx, dy);
            std::uint32_t c = inDemo ? kFaint : kPaper;
            if (inDemo != inCircle) c = kDiffer;
            for (int i = 0; i < s.step && i < int(demo.size()); ++i)
                if (demo[std::size_t(i)] == std::make_pair(dx, dy)) c = kInk;
            if (s.step < int(demo.size()) && demo[std::size_t(s.step)] == std::make_pair(dx, dy))
                c = kNext;
            out.push_back(c);
        }
    return out;
}

TEST(CircleLab, DragsAndClicksChangeTheRadiusAndTheStepAndTheViewIsTheRules)
{
    XvfbServer server;
    ASSERT_TRUE(server.Ok()) << "Xvfb did not start; is it installed?";
    XClient client(server.Name());
    ASSERT_TRUE(client.Ok());
    ASSERT_TRUE(client.HasXTest());
    ChildProgram program(BC_CIRCLE_LAB, {"--log"}, {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"});
    ASSERT_TRUE(WaitFor(program, [](const std::string& out) {
        return out.find("ready\n") != std::string::npos;
    })) << program.Err();
    const XWindowId window = client.CurrentWindow("Circle lab");
    ASSERT_NE(window, 0u);
    client.Focus(window);
    const std::string log = program.Out();
    const Box radius = Widget(log, "radius"), step = Widget(log, "step"),
              steps = Widget(log, "steps");
    ASSERT_GT(radius.w, 0) << log;
    EXPECT_EQ(LastState(log).radius, 24) << log;

    // Drag the radius's slider from its left end a little way: a radius the
    // view shows whole at 8 x 8 pixels.
    PressAt(client, window, radius.x + 3, radius.y + radius.h / 2);
    client.MoveTo(window, radius.x + 10, radius.y + radius.h / 2);
    Pause();
    client.MoveTo(window, radius.x + 22, radius.y + radius.h / 2);
    Pause();
    client.Release(1);
    ASSERT_TRUE(WaitFor(program, [](const std::string& out) {
        const State s = LastState(out);
        return s.radius > 24 && s.radius < 50;
    })) << program.Out();

    // Three clicks on "step".
    for (int i = 0; i < 3; ++i) {
        PressAt(client, window, step.x + step.w / 2, step.y + step.h / 2);
        client.Release(1);
        Pause();
    }
    ASSERT_TRUE(WaitFor(program, [](const std::string& out) { return LastState(out).step == 3; }))
        << program.Out();

    const auto viewMatches = [&](const State& s, std::string& why) {
        const std::vector<std::uint32_t> model = Model(s);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {  // until the frame for the state is shown
            int w = 0, h = 0;
            const std::vector<std::uint32_t> shot =
                client.CaptureSettled("Circle lab", w, h, std::chrono::seconds(5));
            if (w == 640 && h == kHeight) {
                std::vector<std::uint32_t> view;
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kView; ++x)
                        view.push_back(shot[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
                if (view == model) return true;
                for (std::size_t i = 0; i < view.size(); ++i)
                    if (view[i] != model[i]) {
                        why = "view pixel (" + std::to_string(i % kView) + ", " +
                              std::to_string(i / kView) + ") differs";
                        break;
                    }
            }
            Pause();
        }
        return false;
    };
    std::string why;
    const State afterClicks = LastState(program.Out());
    EXPECT_TRUE(viewMatches(afterClicks, why)) << why << "\n" << program.Out();

    // The steps' slider dragged to its far end: the whole octant.
    PressAt(client, window, steps.x + 3, steps.y + steps.h / 2);
    client.MoveTo(window, steps.x + steps.w + 40, steps.y + steps.h / 2);
    Pause();
    client.Release(1);
    ASSERT_TRUE(WaitFor(program, [&](const std::string& out) {
        return LastState(out).step > afterClicks.step + 3;
    })) << program.Out();
    const State end = LastState(program.Out());
    EXPECT_TRUE(viewMatches(end, why)) << why << "\n" << program.Out();
    // scripts/pictures takes docs/circle-lab.png from here.
    if (const char* shot = std::getenv("BC_CIRCLE_LAB_SHOT")) {
        int w = 0, h = 0;
        const std::vector<std::uint32_t> pixels =
            client.CaptureSettled("Circle lab", w, h, std::chrono::seconds(10));
        EXPECT_TRUE(!pixels.empty() && WritePng(shot, pixels, w, h)) << shot;
    }

    EndWithEscape(client, program);
}

TEST(CircleLab, HelpPrintsTheUsageAndAnUnknownArgumentIsRefused)
{
    ChildProgram help(BC_CIRCLE_LAB, {"--help"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(help.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(help.status(), 0);
    EXPECT_NE(help.Out().find("usage: circle_lab"), std::string::npos) << help.Out();
    ChildProgram bad(BC_CIRCLE_LAB, {"--bogus"}, {"SDL_VIDEODRIVER=dummy"});
    ASSERT_TRUE(bad.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(bad.status(), 2);
    EXPECT_NE(bad.Err().find("unknown argument '--bogus'"), std::string::npos) << bad.Err();
}

}  // namespace
