// What the door's files share, internal to media/: the video driver's name
// as SDL compares it, and a mark in each part that csdl.cpp names, so that
// linking the one CSDL links the whole door.
#pragma once

#include <SDL.h>

namespace csdl_parts {

// A video driver's name against one SDL knows, in any case: for the
// start-up's display checks (csdl.cpp) and the renderers' fallbacks
// (csdl_video.cpp).
inline bool Is(const char* driver, const char* name)
{
    return driver != nullptr && SDL_strcasecmp(driver, name) == 0;
}

// One in each part: csdl_video.cpp, csdl_pads.cpp, csdl_images.cpp and
// csdl_audio.cpp.
extern const char video, pads, images, audio;

}  // namespace csdl_parts
