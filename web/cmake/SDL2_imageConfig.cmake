# SDL2_image as the browser build has it. Its own configuration file asks for
# libjpeg and libpng, which its stb backend does not use, and names only
# SDL2_image::SDL2_image-static; this one gives the usual name.
include(${CMAKE_CURRENT_LIST_DIR}/StaticAlias.cmake)
bc_web_static_alias(SDL2_image SDL2_image::SDL2_image-static)
