# SDL2_image as the browser build has it: the static library built from
# Debian's sources into BC_WEB_PREFIX (scripts/web). Its own configuration
# file asks for libjpeg and libpng, which its stb backend does not use, and
# names only SDL2_image::SDL2_image-static; this one gives the usual name.
if(NOT TARGET SDL2_image::SDL2_image)
  include(CMakeFindDependencyMacro)
  find_dependency(SDL2 CONFIG)
  include(${BC_WEB_PREFIX}/lib/cmake/SDL2_image/SDL2_image-static-targets.cmake)
  add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
  set_target_properties(SDL2_image::SDL2_image PROPERTIES INTERFACE_LINK_LIBRARIES
                                                          SDL2_image::SDL2_image-static)
endif()
set(SDL2_image_FOUND ON)
