# cmake --install: the public headers, the libraries and a package
# configuration, so that another project needs only
#   find_package(BresenhamCircle CONFIG REQUIRED)
#   target_link_libraries(app PRIVATE BresenhamCircle::toolkit)
# and, beside it, a pkg-config file for builds without CMake; the licence and
# the notices of the libraries the toolkit links.
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/display/screen.h ${PROJECT_SOURCE_DIR}/display/raster.h
              ${PROJECT_SOURCE_DIR}/display/color.h ${PROJECT_SOURCE_DIR}/display/canvas.h
              ${PROJECT_SOURCE_DIR}/display/blend.h ${PROJECT_SOURCE_DIR}/display/image.h
              ${PROJECT_SOURCE_DIR}/display/blit.h ${PROJECT_SOURCE_DIR}/display/text.h
              ${PROJECT_SOURCE_DIR}/display/point.h ${PROJECT_SOURCE_DIR}/display/polygon.h
              ${PROJECT_SOURCE_DIR}/display/flood_fill.h ${PROJECT_SOURCE_DIR}/display/ellipse.h
              ${PROJECT_SOURCE_DIR}/display/line_aa.h ${PROJECT_SOURCE_DIR}/display/font.h
              ${PROJECT_SOURCE_DIR}/display/glyph_source.h ${PROJECT_SOURCE_DIR}/display/rect.h
              ${PROJECT_SOURCE_DIR}/display/triangles.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/display)
install(FILES ${PROJECT_SOURCE_DIR}/game/vec2.h ${PROJECT_SOURCE_DIR}/game/collide.h
              ${PROJECT_SOURCE_DIR}/game/sprite_sheet.h ${PROJECT_SOURCE_DIR}/game/random.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/game)
install(FILES ${PROJECT_SOURCE_DIR}/input/input.h ${PROJECT_SOURCE_DIR}/input/keys.h ${PROJECT_SOURCE_DIR}/input/gamepads.h
              ${PROJECT_SOURCE_DIR}/input/frame_clock.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/input)
install(FILES ${PROJECT_SOURCE_DIR}/game/camera.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/game)
install(FILES ${PROJECT_SOURCE_DIR}/platform/program_folder.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/platform)
install(FILES ${PROJECT_SOURCE_DIR}/audio/sound.h ${PROJECT_SOURCE_DIR}/audio/audio.h ${PROJECT_SOURCE_DIR}/audio/music.h
        DESTINATION ${BC_INSTALL_INCLUDEDIR}/audio)
install(FILES ${PROJECT_SOURCE_DIR}/media/csdl.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/media)
install(FILES ${PROJECT_SOURCE_DIR}/game/tile_map.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/game)

set(_bc_installed bc_platform bc_media_api bc_media bc_draw bc_display bc_font bc_game bc_input bc_audio bc_toolkit
                  bc_tile_map)
if(TARGET bc_imgui)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/imgui_backend.h DESTINATION ${BC_INSTALL_INCLUDEDIR}/ui)
  list(APPEND _bc_installed bc_imgui)
endif()
install(TARGETS ${_bc_installed}
        EXPORT BresenhamCircleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET bresenham-circle-compare)
  install(TARGETS bresenham-circle-compare EXPORT BresenhamCircleTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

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
              ${PROJECT_SOURCE_DIR}/cmake/BresenhamCirclePackage.cmake
              ${PROJECT_SOURCE_DIR}/cmake/BresenhamCircleReplayTest.cmake
              ${PROJECT_SOURCE_DIR}/cmake/BresenhamCircleReplayTestRun.cmake
              ${PROJECT_SOURCE_DIR}/cmake/harfbuzz.cmake
              ${PROJECT_SOURCE_DIR}/cmake/imgui.cmake
              ${PROJECT_SOURCE_DIR}/cmake/sndfile.cmake
              ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
        DESTINATION ${BC_CMAKE_DIR})
# The pages' shell, for bresenham_circle_web_page; and, in the browser build,
# the configuration files that give its static SDL2_image and SDL2_mixer
# their usual target names.
install(FILES ${PROJECT_SOURCE_DIR}/web/page.html.in ${PROJECT_SOURCE_DIR}/web/pre.js
              ${PROJECT_SOURCE_DIR}/web/sdl_library_functions.json
              ${PROJECT_SOURCE_DIR}/web/asyncify-fonts.txt ${PROJECT_SOURCE_DIR}/web/asyncify-sound-files.txt
        DESTINATION ${BC_CMAKE_DIR}/web)
if(EMSCRIPTEN)
  install(FILES ${PROJECT_SOURCE_DIR}/web/cmake/SDL2_imageConfig.cmake
                ${PROJECT_SOURCE_DIR}/web/cmake/SDL2_mixerConfig.cmake
                ${PROJECT_SOURCE_DIR}/web/cmake/StaticAlias.cmake
          DESTINATION ${BC_CMAKE_DIR}/web/cmake)
endif()

# The licences: the toolkit's, and the copyright file of each library it
# links (for bresenham_circle_notices in the caller's build, which may be on
# a machine without them), with NOTICES.txt of them all in the docs folder.
# Of every installed library: the toolkit's programs, the tile maps and the
# panels, as the package and the Windows zip carry them all.
add_library(bc_all_libraries INTERFACE)
target_link_libraries(bc_all_libraries INTERFACE ${_bc_installed})
function(_bc_install_notices)
  _bresenham_circle_linked_packages(bc_all_libraries pairs)
  set(folder ${PROJECT_BINARY_DIR}/notices)
  file(REMOVE_RECURSE ${folder})
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${folder}/LICENSE COPYONLY)
  foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "\\|.*" "" package "${pair}")
    string(REGEX REPLACE "^[^|]*\\|" "" file "${pair}")
    if(NOT package MATCHES "^\\?")
      _bresenham_circle_copyright(${package} "${file}" copyright)
      if(copyright)
        configure_file(${copyright} ${folder}/${package}.copyright COPYONLY)
      endif()
    endif()
  endforeach()
endfunction()
if(CMAKE_VERSION VERSION_LESS 3.19)
  _bc_install_notices()
else()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _bc_install_notices)
endif()
bresenham_circle_notices(bc_all_libraries ${PROJECT_BINARY_DIR}/NOTICES.txt)
install(DIRECTORY ${PROJECT_BINARY_DIR}/notices/ DESTINATION ${BC_CMAKE_DIR}/notices)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/NOTICES.txt
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/BresenhamCircle)

# The .pc file names its prefix relative to itself: `cmake --install
# --prefix` may choose another prefix than the one configured.
file(RELATIVE_PATH BC_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" BC_PC_TO_PREFIX "${BC_PC_TO_PREFIX}")
if(BC_SNDFILE)
  set(BC_PC_SOUND_REQUIRES " sndfile soxr")
else()
  set(BC_PC_SOUND_REQUIRES "")
endif()
# Tile maps (a .pc file of their own): pugixml and zlib, and libzstd where
# the build found it.
if(BC_TILE_MAP_ZSTD)
  set(BC_PC_TILE_MAP_REQUIRES " pugixml zlib libzstd")
else()
  set(BC_PC_TILE_MAP_REQUIRES " pugixml zlib")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/bresenham-circle.pc.in
               ${PROJECT_BINARY_DIR}/bresenham-circle.pc @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/bresenham-circle-tile-map.pc.in
               ${PROJECT_BINARY_DIR}/bresenham-circle-tile-map.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/bresenham-circle.pc ${PROJECT_BINARY_DIR}/bresenham-circle-tile-map.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
