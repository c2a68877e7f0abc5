# SDL2_mixer as the browser build has it: the static library built from
# Debian's sources into BC_WEB_PREFIX (scripts/web), whose own configuration
# file names only SDL2_mixer::SDL2_mixer-static; this one gives the usual
# name too.
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  include(CMakeFindDependencyMacro)
  find_dependency(SDL2 CONFIG)
  include(${BC_WEB_PREFIX}/lib/cmake/SDL2_mixer/SDL2_mixer-static-targets.cmake)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_LINK_LIBRARIES
                                                          "SDL2_mixer::SDL2_mixer-static;SDL2::SDL2")
endif()
set(SDL2_mixer_FOUND ON)
