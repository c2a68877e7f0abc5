// Input::Update fed through the real SDL event queue (dummy video driver):
// sequences of drains, each with the state it must leave.
#include "input/input.h"
#include "media/csdl.h"
#include "tests/support/child_process.h"
#include "tests/support/event_queue_test.h"
#include "tests/support/events.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Each round here queues a batch of SDL events, calls Update once on the shared `input` object and
// compares the masks, position and quit flag with the expected state. Two tests take their
// expectations from hand-written tables, one of them through the button queries so that the middle
// button is seen too. The flood test computes its expectation with Fold, a second, plain
// implementation of the same rules. The SDL queue and `input` outlive a single test, so the
// fixture flushes the queue before each one and the tests assign a new Input before their first
// drain.
struct State {
    std::uint8_t held, pressed, released;
    int x, y;
    bool quit;
};

using Drain = DrainOf<State>;
using Case = DrainCase<State>;

// Two numberings meet here. L and R are bits of Input's masks and belong in the expected states,
// while the k constants are SDL button numbers and belong in the events. They are not
// interchangeable: SDL numbers the right button 3, which as a mask would be two bits.
constexpr std::uint8_t L = ButtonLeft;
constexpr std::uint8_t R = ButtonRight;
constexpr std::uint8_t kMiddle = SDL_BUTTON_MIDDLE;
constexpr std::uint8_t kLeft = SDL_BUTTON_LEFT;
constexpr std::uint8_t kRight = SDL_BUTTON_RIGHT;
constexpr std::uint8_t kExtra = SDL_BUTTON_X1;

// Each drain reads {events}, {held, pressed, released, x, y, quit}. In the left click case the
// press at 10,20 sets L in held and pressed, the motion to 30,40 is ignored because a press came
// earlier in the drain, and the release clears held and sets released. That leaves {0, L, L, 10,
// 20, false}.
const std::vector<Case> kCases = {
    {"an empty drain keeps held, position and quit; clears pressed",
     {{{MouseDown(kLeft, 5, 6)}, {L, L, 0, 5, 6, false}}, {{}, {L, 0, 0, 5, 6, false}}}},
    {"a left click with motion between keeps the press position",
     {{{MouseDown(kLeft, 10, 20), Move(30, 40), MouseUp(kLeft, 50, 60)},
       {0, L, L, 10, 20, false}}}},
    {"motion alone follows the last motion", {{{Move(1, 2), Move(3, 4)}, {0, 0, 0, 3, 4, false}}}},
    {"a middle press does not pin the position",
     {{{MouseDown(kMiddle, 7, 8), Move(9, 10)}, {0, 0, 0, 9, 10, false}}}},
    {"right down in one drain, up in the next",
     {{{MouseDown(kRight, 1, 1)}, {R, R, 0, 1, 1, false}},
      {{MouseUp(kRight, 5, 5)}, {0, 0, R, 1, 1, false}}}},
    {"a button held from an earlier drain does not stop motion",
     {{{MouseDown(kLeft, 1, 1)}, {L, L, 0, 1, 1, false}}, {{Move(8, 9)}, {L, 0, 0, 8, 9, false}}}},
    {"button-up never moves the position; releases count even when not held",
     {{{Move(3, 3), MouseUp(kLeft, 90, 90), MouseUp(kMiddle, 91, 91), MouseUp(kRight, 92, 92)},
       {0, 0, L | R, 3, 3, false}}}},
    {"a later press of any button still moves a pinned position",
     {{{MouseDown(kRight, 1, 2), Move(3, 4), MouseDown(kMiddle, 5, 6), Move(7, 8)},
       {R, R, 0, 5, 6, false}}}},
    {"two left presses: the second one's position",
     {{{MouseDown(kLeft, 1, 1), MouseDown(kLeft, 2, 2)}, {L, L, 0, 2, 2, false}}}},
    {"an untracked button moves the position, changes no mask, and its up nothing",
     {{{MouseDown(kExtra, 3, 3)}, {0, 0, 0, 3, 3, false}},
      {{MouseUp(kExtra, 9, 9)}, {0, 0, 0, 3, 3, false}}}},
    {"both buttons held, one released",
     {{{MouseDown(kLeft, 1, 1), MouseDown(kRight, 2, 2)}, {L | R, L | R, 0, 2, 2, false}},
      {{MouseUp(kLeft, 0, 0)}, {R, 0, L, 2, 2, false}}}},
    {"other event types are taken and change nothing",
     {{{Move(4, 4)}, {0, 0, 0, 4, 4, false}},
      {{Of(SDL_KEYDOWN), Of(SDL_KEYUP), Of(SDL_MOUSEWHEEL), Of(SDL_WINDOWEVENT), Of(SDL_USEREVENT)},
       {0, 0, 0, 4, 4, false}}}},
    {"quit among other events; the others are still handled",
     {{{MouseDown(kLeft, 4, 4), Of(SDL_QUIT), MouseUp(kLeft, 6, 6), Move(7, 7)},
       {0, L, L, 4, 4, true}},
      {{Move(8, 8)}, {0, 0, 0, 8, 8, true}}}},
};

class InputEvents : public EventQueueTest {};

// Left and right, the queries answer what the masks say.
void ExpectQueriesAgreeWithTheMasks()
{
    // The middle button is left out because the public masks carry no bit for it. The int cast
    // makes a failure print the bit as a number instead of a character.
    for (std::uint8_t bit : {ButtonLeft, ButtonRight}) {
        EXPECT_EQ(input.ButtonHeld(bit), (input.held & bit) != 0) << int(bit);
        EXPECT_EQ(input.ButtonPressed(bit), (input.pressed & bit) != 0) << int(bit);
        EXPECT_EQ(input.ButtonReleased(bit), (input.released & bit) != 0) << int(bit);
    }
}

int QueuedEvents()
{
    // Pumping first moves pending device events into the queue so that they are counted too. With
    // a null buffer SDL_PeepEvents only counts, and removes nothing.
    SDL_PumpEvents();
    return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Each case from a fresh Input, its drains in turn: the drain's events
// queued and taken by Update, then `check(drain)`.
template <class Cases, class Check> void EachDrain(const Cases& cases, Check check)
{
    for (const auto& c : cases) {
        input = Input();
        int step = 0;
        for (const auto& drain : c.drains) {
            for (SDL_Event e : drain.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            input.Update();
            SCOPED_TRACE(testing::Message() << c.name << ", drain " << ++step);
            check(drain);
        }
    }
}

TEST_F(InputEvents, DrainsFoldIntoMasksPositionAndQuit)
{
    EachDrain(kCases, [](const Drain& drain) {
        EXPECT_EQ(input.held, drain.after.held);
        EXPECT_EQ(input.pressed, drain.after.pressed);
        EXPECT_EQ(input.released, drain.after.released);
        EXPECT_EQ(input.mouseX, drain.after.x);
        EXPECT_EQ(input.mouseY, drain.after.y);
        EXPECT_EQ(input.QuitRequested(), drain.after.quit);
        EXPECT_EQ(QueuedEvents(), 0) << "the drain takes every event";
        ExpectQueriesAgreeWithTheMasks();
    });
}

// Three-bit masks, as ButtonHeld, ButtonPressed and ButtonReleased see them.
struct Buttons {
    std::uint8_t held, pressed, released;
};

// Asks for one button at a time and rebuilds the three masks from the answers. This makes the
// middle button comparable, which input.held, input.pressed and input.released do not show.
Buttons Queried()
{
    Buttons b{0, 0, 0};
    for (std::uint8_t bit : {ButtonLeft, ButtonRight, ButtonMiddle}) {
        b.held |= input.ButtonHeld(bit) ? bit : 0;
        b.pressed |= input.ButtonPressed(bit) ? bit : 0;
        b.released |= input.ButtonReleased(bit) ? bit : 0;
    }
    return b;
}

constexpr std::uint8_t M = ButtonMiddle;

// The middle button follows the rules of the other two in the queries, and
// only there: held, pressed and released keep to left and right.
TEST_F(InputEvents, ButtonQueriesKnowTheMiddleButtonWithTheSameRules)
{
    struct ButtonDrain {
        std::vector<SDL_Event> events;  // cppcheck-suppress unusedStructMember
        Buttons after;
        std::uint8_t held;  // Input::held: never the middle bit
        int x, y;
    };
    // Read by EachDrain, through its template: cppcheck does not follow it.
    struct ButtonCase {
        const char* name;                 // cppcheck-suppress unusedStructMember
        std::vector<ButtonDrain> drains;  // cppcheck-suppress unusedStructMember
    };
    const std::vector<ButtonCase> cases = {
        {"middle down in one drain, up in the next",
         {{{MouseDown(kMiddle, 1, 2)}, {M, M, 0}, 0, 1, 2},
          {{}, {M, 0, 0}, 0, 1, 2},
          {{MouseUp(kMiddle, 5, 5)}, {0, 0, M}, 0, 1, 2}}},
        {"down and up in one drain: pressed and released, not held",
         {{{MouseDown(kMiddle, 3, 3), MouseUp(kMiddle, 4, 4)}, {0, M, M}, 0, 3, 3}}},
        {"a middle press moves the position but does not fix it",
         {{{MouseDown(kMiddle, 7, 8), Move(9, 10)}, {M, M, 0}, 0, 9, 10}}},
        {"all three held, the middle one released",
         {{{MouseDown(kLeft, 1, 1), MouseDown(kMiddle, 2, 2), MouseDown(kRight, 3, 3)},
           {L | R | M, L | R | M, 0},
           L | R,
           3,
           3},
          {{MouseUp(kMiddle, 0, 0)}, {L | R, 0, M}, L | R, 3, 3}}},
        {"an up without a down: released, not held",
         {{{MouseUp(kMiddle, 0, 0)}, {0, 0, M}, 0, 0, 0}}},
        {"other buttons still have no bit",
         {{{MouseDown(kExtra, 1, 1), MouseDown(SDL_BUTTON_X2, 2, 2)}, {0, 0, 0}, 0, 2, 2}}},
    };
    EachDrain(cases, [&](const ButtonDrain& drain) {
        const Buttons b = Queried();
        EXPECT_EQ(b.held, drain.after.held);
        EXPECT_EQ(b.pressed, drain.after.pressed);
        EXPECT_EQ(b.released, drain.after.released);
        EXPECT_EQ(input.held, drain.held);
        EXPECT_EQ(input.pressed, drain.after.pressed & (L | R));
        EXPECT_EQ(input.released, drain.after.released & (L | R));
        EXPECT_EQ(input.mouseX, drain.x);
        EXPECT_EQ(input.mouseY, drain.y);
        // A mask asks for any of its buttons.
        EXPECT_EQ(input.ButtonHeld(L | R | M), b.held != 0);
        EXPECT_EQ(input.ButtonPressed(R | M), (b.pressed & (R | M)) != 0);
    });
}

// The event table, folded the plain way: what one drain of `events` must
// leave, starting from `state` (pressed and released start empty).
State Fold(State state, const std::vector<SDL_Event>& events)
{
    // Only these two start over with each drain; held, position and quit carry on from the state
    // passed in.
    state.pressed = state.released = 0;
    for (const SDL_Event& e : events) {
        std::uint8_t bit = 0;
        // For the middle and extra buttons the bit stays 0, so the mask updates below change
        // nothing, yet their presses still move the position.
        if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
            bit = e.button.button == kLeft ? L : e.button.button == kRight ? R : 0;
        if (e.type == SDL_QUIT) state.quit = true;
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            state.pressed |= bit;
            state.held |= bit;
            state.x = e.button.x;
            state.y = e.button.y;
        }
        if (e.type == SDL_MOUSEBUTTONUP) {
            state.released |= bit;
            // The ~ works on a promoted int, so the cast brings the result back to eight bits
            // before it is applied to the mask.
            state.held &= std::uint8_t(~bit);
        }
        // The test is on pressed, not held. Motion stays ignored after a press and release in the
        // same drain, but a button held since an earlier drain does not stop it.
        if (e.type == SDL_MOUSEMOTION && state.pressed == 0) {
            state.x = e.motion.x;
            state.y = e.motion.y;
        }
    }
    return state;
}

// A flood of 50,000 mixed events queued before one Update: that one drain
// takes them all, in order, and the queue is left empty.
TEST_F(InputEvents, OneDrainTakesAFloodOf50000Events)
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(50000);
    std::uniform_int_distribution<int> kind(0, 99), coordinate(0, 639), button(1, 5);
    std::vector<SDL_Event> events;
    while (events.size() < 50000) {
        // Out of 100 values, 40 give motion, 20 a press, 20 a release, 19 a key or wheel event and
        // one a quit. Buttons 1 to 5 run from SDL's left button to its second extra one.
        int k = kind(random);
        std::uint8_t b = std::uint8_t(button(random));
        if (k < 40)
            events.push_back(Move(coordinate(random), coordinate(random)));
        else if (k < 60)
            events.push_back(MouseDown(b, coordinate(random), coordinate(random)));
        else if (k < 80)
            events.push_back(MouseUp(b, coordinate(random), coordinate(random)));
        else if (k < 99)
            events.push_back(Of(k % 2 ? SDL_KEYDOWN : SDL_MOUSEWHEEL));
        else
            events.push_back(Of(SDL_QUIT));
    }
    // Finish on a press then motion, so the last position is pinned.
    events.push_back(MouseDown(kLeft, 7, 9));
    events.push_back(Move(100, 100));

    input = Input();
    // Everything, 50,002 events with the two added last, is queued before the single Update.
    for (SDL_Event e : events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    input.Update();
    const State expected = Fold({0, 0, 0, 0, 0, false}, events);
    EXPECT_EQ(input.held, expected.held);
    EXPECT_EQ(input.pressed, expected.pressed);
    EXPECT_EQ(input.released, expected.released);
    // The position is compared with literals from the final press, so this check does not depend
    // on Fold.
    EXPECT_EQ(input.mouseX, 7);
    EXPECT_EQ(input.mouseY, 9);
    EXPECT_EQ(input.QuitRequested(), expected.quit);
    EXPECT_EQ(QueuedEvents(), 0);
    ExpectQueriesAgreeWithTheMasks();
    // The middle button folded the plain way.
    bool middleHeld = false, middlePressed = false, middleReleased = false;
    // Fold ignores the middle button, so it is followed here. The last middle event decides held,
    // while pressed and released stay true once set.
    for (const SDL_Event& e : events) {
        if (e.type != SDL_MOUSEBUTTONDOWN && e.type != SDL_MOUSEBUTTONUP) continue;
        if (e.button.button != kMiddle) continue;
        middleHeld = e.type == SDL_MOUSEBUTTONDOWN;
        (middleHeld ? middlePressed : middleReleased) = true;
    }
    EXPECT_EQ(input.ButtonHeld(ButtonMiddle), middleHeld);
    EXPECT_EQ(input.ButtonPressed(ButtonMiddle), middlePressed);
    EXPECT_EQ(input.ButtonReleased(ButtonMiddle), middleReleased);
}

TEST_F(InputEvents, AFreshInputStartsAtRest)
{
    // A local object is used because the shared one has been through other tests; no event or
    // Update is involved.
    Input fresh;
    EXPECT_EQ(fresh.held, 0);
    EXPECT_EQ(fresh.pressed, 0);
    EXPECT_EQ(fresh.released, 0);
    EXPECT_EQ(fresh.mouseX, 0);
    EXPECT_EQ(fresh.mouseY, 0);
    EXPECT_FALSE(fresh.QuitRequested());
}

// Input needs no Open: before the screen is open (the media library not
// started) Update finds no events and leaves the state at rest, and the
// pause and the timer work; nothing is printed, nothing ends.
TEST(InputBeforeOpen, FindsNoEventsAndTheDelayAndTimerWork)
{
    const ChildResult child = RunInChild([] {
        if (SDL_WasInit(0) != 0) SDL_Quit();  // as a program starts: nothing initialised
        for (int frame = 0; frame < 3; ++frame) input.Update();
        input.StartTimer();
        input.Delay(2);
        const bool ok = !input.QuitRequested() && input.held == 0 && input.pressed == 0 &&
                        !input.KeyHeld(KeyA) && input.Text()[0] == '\0' && input.wheelY == 0 &&
                        input.ElapsedMs() >= 1;
        std::exit(ok ? 0 : 3);
    });
    EXPECT_TRUE(child.exited);
    EXPECT_EQ(child.status, 0) << "the state moved, or the timer did not";
    EXPECT_EQ(child.out, "");
    EXPECT_EQ(child.err, "");
}

}  // namespace
