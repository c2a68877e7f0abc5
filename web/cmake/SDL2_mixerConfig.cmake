# SDL2_mixer as the browser build has it, whose own configuration file names
# only SDL2_mixer::SDL2_mixer-static; this one gives the usual name too.
include(${CMAKE_CURRENT_LIST_DIR}/StaticAlias.cmake)
bc_web_static_alias(SDL2_mixer SDL2_mixer::SDL2_mixer-static SDL2::SDL2)
