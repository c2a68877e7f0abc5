// Breakout's fixed steps: how many whole steps of 1/60 s each frame takes
// for the time gone by, the part of a step left over carried to the next
// frame, so that the game runs at the same speed at any frame rate.
#pragma once

#include <cmath>

struct StepAccount {
    static constexpr double kStepSeconds = 1.0 / 60;
    static constexpr int kMaxSteps = 4;  // past this the game is too far behind

    double owed = 0;  // seconds gone by and not yet stepped (less than half a step either way)

    // The steps for `seconds` more gone by: the whole steps in what is owed,
    // rounded to the nearest, so that at 60 frames a second it is one a
    // frame whatever the jitter. More than kMaxSteps (a stall) gives
    // kMaxSteps and lets the rest go rather than rushing to catch up. Time
    // going back (no monotonic clock does) counts as none.
    int Take(double seconds)
    {
        if (seconds > 0) owed += seconds;
        int steps = int(std::floor(owed / kStepSeconds + 0.5));
        if (steps < 0) steps = 0;
        owed -= steps * kStepSeconds;
        if (steps > kMaxSteps) {
            steps = kMaxSteps;
            owed = 0;
        }
        return steps;
    }
};
