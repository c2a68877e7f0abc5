// A sound's load limit held to the frame: the file loaded whole, then again
// with the limit at the frames it decoded to (it loads) and at one fewer
// (it does not).
#pragma once

#include "audio/sound.h"

#include <cstdint>
#include <string>

struct LoadsToTheFrame {
    bool whole;
    std::int64_t frames;  // as loaded whole
    bool atLimit, pastLimit;
};

// `sound` keeps the last load's answer (its Error, the one past the limit).
inline LoadsToTheFrame LoadToTheFrame(Sound& sound, const std::string& bytes)
{
    LoadsToTheFrame out;
    out.whole = sound.LoadFromMemory(bytes.data(), bytes.size());
    out.frames = sound.Frames();
    sound.SetLoadLimit(out.frames);
    out.atLimit = sound.LoadFromMemory(bytes.data(), bytes.size());
    sound.SetLoadLimit(out.frames - 1);
    out.pastLimit = sound.LoadFromMemory(bytes.data(), bytes.size());
    return out;
}
