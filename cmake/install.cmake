# cmake --install: the public headers, the libraries and a package
# configuration, so that another project needs only
#   find_package(BresenhamCircle CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE BresenhamCircle::toolkit)
# and, beside it, a pkg-config file for builds without CMake.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/display/screen.h ${PROJECT_SOURCE_DIR}/display/raster.h
              ${PROJECT_SOURCE_DIR}/display/color.h ${PROJECT_SOURCE_DIR}/display/canvas.h
              ${PROJECT_SOURCE_DIR}/display/blend.h ${PROJECT_SOURCE_DIR}/display/image.h
              ${PROJECT_SOURCE_DIR}/display/blit.h ${PROJECT_SOURCE_DIR}/display/text.h
              ${PROJECT_SOURCE_DIR}/display/point.h ${PROJECT_SOURCE_DIR}/display/polygon.h
              ${PROJECT_SOURCE_DIR}/display/flood_fill.h ${PROJECT_SOURCE_DIR}/display/ellipse.h
              ${PROJECT_SOURCE_DIR}/display/line_aa.h ${PROJECT_SOURCE_DIR}/display/font.h
              ${PROJECT_SOURCE_DIR}/display/glyph_source.h ${PROJECT_SOURCE_DIR}/display/rect.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/display)
install(FILES ${PROJECT_SOURCE_DIR}/input/input.h ${PROJECT_SOURCE_DIR}/input/keys.h ${PROJECT_SOURCE_DIR}/input/gamepads.h
              ${PROJECT_SOURCE_DIR}/input/frame_clock.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/input)
install(FILES ${PROJECT_SOURCE_DIR}/game/camera.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/game)
install(FILES ${PROJECT_SOURCE_DIR}/platform/program_folder.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/platform)
install(FILES ${PROJECT_SOURCE_DIR}/audio/sound.h ${PROJECT_SOURCE_DIR}/audio/audio.h ${PROJECT_SOURCE_DIR}/audio/music.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/audio)
install(FILES ${PROJECT_SOURCE_DIR}/media/csdl.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/media)

install(TARGETS bc_platform bc_media_api bc_media bc_draw bc_display bc_font bc_input bc_audio bc_toolkit
        EXPORT BresenhamCircleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(BC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/BresenhamCircle)
install(EXPORT BresenhamCircleTargets NAMESPACE BresenhamCircle:: DESTINATION ${BC_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/BresenhamCircleConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/BresenhamCircleConfig.cmake
                              INSTALL_DESTINATION ${BC_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/BresenhamCircleConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/BresenhamCircleConfig.cmake
              ${PROJECT_BINARY_DIR}/BresenhamCircleConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/BresenhamCircleWebPage.cmake
              ${PROJECT_SOURCE_DIR}/cmake/harfbuzz.cmake
              ${PROJECT_SOURCE_DIR}/cmake/sndfile.cmake
        DESTINATION ${BC_CMAKE_DIR})
# The pages' shell, for bresenham_circle_web_page; and, in the browser build,
# the configuration files that give its static SDL2_image and SDL2_mixer
# their usual target names.
install(FILES ${PROJECT_SOURCE_DIR}/web/page.html.in ${PROJECT_SOURCE_DIR}/web/pre.js
              ${PROJECT_SOURCE_DIR}/web/sdl_library_functions.json
        DESTINATION ${BC_CMAKE_DIR}/web)
if(EMSCRIPTEN)
  install(FILES ${PROJECT_SOURCE_DIR}/web/cmake/SDL2_imageConfig.cmake
                ${PROJECT_SOURCE_DIR}/web/cmake/SDL2_mixerConfig.cmake
          DESTINATION ${BC_CMAKE_DIR}/web/cmake)
endif()

# The .pc file names its prefix relative to itself: `cmake --install
# --prefix` may choose another prefix than the one configured.
file(RELATIVE_PATH BC_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" BC_PC_TO_PREFIX "${BC_PC_TO_PREFIX}")
if(BC_SNDFILE)
  set(BC_PC_SOUND_REQUIRES " sndfile soxr")
else()
  set(BC_PC_SOUND_REQUIRES "")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/bresenham-circle.pc.in
               ${PROJECT_BINARY_DIR}/bresenham-circle.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/bresenham-circle.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
