// Keys, typed text and the wheel as a user gives them: a real X server, the
// keyboard and mouse driven through XTest, and a small program of the tests'
// own (input-echo) that prints what each Update saw.
#include "tests/support/x11_session.h"
#include "tests/support/xvfb_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const std::string kTitle = "Input echo";

class RealKeyboard : public XvfbTest {
protected:
    void SetUp() override
    {
        XvfbTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(LinesUntil({"ready"}), std::vector<std::string>{"ready"}) << program.Err();
        window = client.CurrentWindow(kTitle);
        ASSERT_NE(window, 0u);
        client.Focus(window);
    }

    void TearDown() override
    {
        EXPECT_TRUE(CloseAndWait(client, program, kTitle, std::chrono::seconds(5)))
            << "still running 5 s after the first close request";
        EXPECT_EQ(program.status(), 0);
    }

    // The lines the program prints from here on until every one of `wanted`
    // is among them (or 5 s pass); those lines are then consumed. Typed text
    // may arrive a drain after its key, so only the order of the key lines
    // is certain.
    std::vector<std::string> LinesUntil(std::vector<std::string> wanted)
    {
        auto deadline = Clock::now() + std::chrono::seconds(5);
        std::vector<std::string> lines;
        std::size_t from = seen;
        do {
            const std::string& out = program.Out();
            for (std::size_t end; (end = out.find('\n', from)) != std::string::npos;
                 from = end + 1) {
                lines.push_back(out.substr(from, end - from));
                auto it = std::find(wanted.begin(), wanted.end(), lines.back());
                if (it != wanted.end()) wanted.erase(it);
                if (wanted.empty()) {
                    seen = end + 1;
                    return lines;
                }
            }
        } while (!program.Ended(std::chrono::milliseconds(10)) && Clock::now() < deadline);
        seen = from;
        lines.push_back("(still waiting after 5 s)");
        return lines;
    }

    static std::vector<std::string> Sorted(std::vector<std::string> lines)
    {
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static std::vector<std::string> KeyLines(const std::vector<std::string>& lines)
    {
        std::vector<std::string> keys;
        for (const std::string& line : lines)
            if (line.rfind("text ", 0) != 0) keys.push_back(line);
        return keys;
    }

    ChildProgram program{BC_INPUT_ECHO, {}, {"DISPLAY=" + server.Name(), "SDL_VIDEODRIVER"}};
    XWindowId window = 0;
    std::size_t seen = 0;
};

using Lines = std::vector<std::string>;

TEST_F(RealKeyboard, TheKeyUnderALetterGivesItsScancodeAndItsText)
{
    ASSERT_TRUE(client.Tap("a"));
    EXPECT_EQ(Sorted(LinesUntil({"down 4", "up 4", "text a"})),
              Sorted({"down 4", "text a", "up 4"}));
    // Shift changes the text, not the key.
    ASSERT_TRUE(client.Key("Shift_L", true));
    ASSERT_TRUE(client.Tap("a"));
    ASSERT_TRUE(client.Key("Shift_L", false));
    const Lines lines = LinesUntil({"up 225", "text A"});
    EXPECT_EQ(KeyLines(lines), (Lines{"down 225", "down 4", "up 4", "up 225"}));
    EXPECT_EQ(lines.size(), 5u);
}

TEST_F(RealKeyboard, EscapeAndTheArrowsGiveTheirScancodesAndNoText)
{
    for (const char* keysym : {"Escape", "Right", "Left", "Down", "Up"})
        ASSERT_TRUE(client.Tap(keysym));
    // Then a letter, whose text comes last: any text of the others would
    // have come before it.
    ASSERT_TRUE(client.Tap("b"));
    const Lines lines = LinesUntil({"up 5", "text b"});
    EXPECT_EQ(KeyLines(lines), (Lines{"down 41", "up 41", "down 79", "up 79", "down 80", "up 80",
                                      "down 81", "up 81", "down 82", "up 82", "down 5", "up 5"}));
    EXPECT_EQ(lines.size(), 13u) << "one text line, for the letter";
}

TEST_F(RealKeyboard, WheelButtonsFourAndFiveAreOneStepAwayAndToward)
{
    client.Click(window, 20, 20, 4);
    EXPECT_EQ(LinesUntil({"wheel 0 1"}), Lines{"wheel 0 1"});
    client.Click(window, 20, 20, 5);
    EXPECT_EQ(LinesUntil({"wheel 0 -1"}), Lines{"wheel 0 -1"});
}

// The same physical key keeps its scancode while its text follows the
// layout: the key right of Tab is Q on US QWERTY and A on French AZERTY.
TEST_F(RealKeyboard, ALayoutChangeMovesTheTextNotTheScancode)
{
    ChildProgram us("/usr/bin/setxkbmap", {"-display", server.Name(), "us"}, {});
    if (!us.Wait(std::chrono::seconds(10)) || us.status() != 0)
        GTEST_SKIP() << "setxkbmap (x11-xkb-utils) could not set a layout: " << us.Err();
    ASSERT_TRUE(client.Tap("q"));
    EXPECT_EQ(Sorted(LinesUntil({"up 20", "text q"})), Sorted({"down 20", "text q", "up 20"}));

    ChildProgram fr("/usr/bin/setxkbmap", {"-display", server.Name(), "fr"}, {});
    ASSERT_TRUE(fr.Wait(std::chrono::seconds(10)));
    ASSERT_EQ(fr.status(), 0) << fr.Err();
    // On AZERTY the keysym "a" sits on the key that is Q on QWERTY. A new
    // connection, so that the keysym is looked up in the new layout.
    XClient french(server.Name());
    ASSERT_TRUE(french.Tap("a"));
    EXPECT_EQ(Sorted(LinesUntil({"up 20", "text a"})), Sorted({"down 20", "text a", "up 20"}));
}

}  // namespace
