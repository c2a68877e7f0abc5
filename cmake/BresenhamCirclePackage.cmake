# A program with its files, its notices and a package to share it in.
#
# bresenham_circle_add_files(TARGET file...)
#   Copies the files beside the executable TARGET whenever it is built, on
#   every system (in an emscripten build bresenham_circle_web_page's FILES
#   put them beside the page instead): the names as FILES takes them,
#   relative to the current source folder (keeping their subfolders) or
#   absolute (the file name alone). bresenham_circle_package installs them
#   beside the program.
#
# bresenham_circle_notices(TARGET OUTPUT)
#   Writes OUTPUT, a text file: the toolkit's licence, then the copyright
#   file (Debian's) of each library linked into TARGET, read from the
#   target's link libraries as the directory's end leaves them. Libraries of
#   the system (the C library, Windows' DLLs) are not named; a library
#   without a copyright file to be found is named at the end, with a warning.
#
# bresenham_circle_package(TARGET [README file])
#   Makes `cmake --build BUILD --target package` write, with CPack, a .zip
#   (Windows) or a .tar.gz (elsewhere) of one folder: the executable TARGET,
#   stripped, its files, README.txt (README, or a few lines naming the
#   program) and NOTICES.txt (bresenham_circle_notices). Includes CPack: call
#   it once, after the install rules of your own.
#
# Release builds of a program linking the installed package are stripped
# (BresenhamCircleConfig.cmake).

include_guard(GLOBAL)
# The checks and copies of FILES, shared with bresenham_circle_web_page.
include(${CMAKE_CURRENT_LIST_DIR}/BresenhamCircleWebPage.cmake)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/notices/LICENSE)
  # Installed: the toolkit's licence and its libraries' copyright files, kept
  # beside this file when it was installed.
  set_property(GLOBAL PROPERTY bresenham_circle_notices_dir ${CMAKE_CURRENT_LIST_DIR}/notices)
  set_property(GLOBAL PROPERTY bresenham_circle_license ${CMAKE_CURRENT_LIST_DIR}/notices/LICENSE)
else()
  get_filename_component(_bc_license ${CMAKE_CURRENT_LIST_DIR}/../LICENSE ABSOLUTE)
  set_property(GLOBAL PROPERTY bresenham_circle_license ${_bc_license})
  unset(_bc_license)
endif()

# The Debian source package of a library, by its name (libSDL2-2.0.so.0,
# SDL2::SDL2-static, -lvorbisfile and FLAC all say which); "" for a library
# of the system, "?" for one not known here.
function(_bresenham_circle_source_package library out)
  get_filename_component(name "${library}" NAME)
  string(REGEX REPLACE "^-l" "" name "${name}")
  string(REGEX REPLACE "^(pugixml|zstd)::.*$" "\\1" name "${name}")  # named by their packages' targets
  string(REGEX REPLACE "^.*::" "" name "${name}")
  string(REGEX REPLACE "^lib" "" name "${name}")
  string(REGEX REPLACE "(-static|-shared)$" "" name "${name}")
  string(REGEX REPLACE "(-[0-9.]+)?\\.(so|a|lib|dll\\.a|dylib)(\\.[0-9.]+)?$" "" name "${name}")
  string(TOLOWER "${name}" name)
  set(table
      "sdl2|sdl2main:libsdl2" "sdl2_image:libsdl2-image" "sdl2_mixer:libsdl2-mixer"
      "png|png16:libpng1.6" "gif:giflib" "freetype:freetype" "harfbuzz:harfbuzz"
      "sndfile:libsndfile" "soxr:libsoxr" "ogg:libogg" "vorbis|vorbisfile|vorbisenc:libvorbis"
      "flac:flac" "opus:opus" "mpg123:mpg123" "mp3lame:lame" "z|zlib:zlib"
      "jpeg|turbojpeg:libjpeg-turbo" "webp|webpdemux|webpdecoder|webpmux|sharpyuv:libwebp"
      "brotlidec|brotlicommon:brotli" "bz2:bzip2" "graphite2:graphite2" "glib-2.0:glib2.0"
      "pugixml:pugixml" "zstd:libzstd" "imgui:imgui" "stb:libstb")
  foreach(row IN LISTS table)
    string(REPLACE ":" ";" row "${row}")
    list(GET row 0 names)
    list(GET row 1 package)
    if(name MATCHES "^(${names})$")
      set(${out} ${package} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(system
      "m|c|dl|rt|pthread|stdc\\+\\+|gcc|gcc_s|atomic|winpthread|mingw32|mingwex|msvcrt|kernel32|user32"
      "|gdi32|winmm|imm32|ole32|oleaut32|version|uuid|advapi32|setupapi|shell32|dinput8|dxguid|dxerr8"
      "|comdlg32|winspool|rpcrt4|hid|cfgmgr32|usp10|dwrite|shlwapi|sdl2_test|threads|x11|gl|opengl32")
  string(CONCAT system ${system})
  if(name MATCHES "^(${system})$" OR name STREQUAL "")
    set(${out} "" PARENT_SCOPE)
  else()
    set(${out} "?" PARENT_SCOPE)
  endif()
endfunction()

# Every library TARGET links, itself and through its dependencies: each a
# file, a -l option, a plain name or a target's name, generator expressions
# taken as what they link.
function(_bresenham_circle_link_items target out)
  set(seen "")
  set(items "")
  set(pending "")
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(direct ${target} ${property})
    if(direct)
      list(APPEND pending ${direct})
    endif()
  endforeach()
  while(pending)
    list(POP_FRONT pending item)
    # $<LINK_ONLY:x>, $<BUILD_INTERFACE:x>, $<$<CONFIG:...>:x> and the like: x.
    string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
    string(REGEX REPLACE "^\\$<\\$<[^>]*>:(.*)>$" "\\1" item "${item}")
    if(item STREQUAL "" OR item MATCHES "^\\$<" OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${item}")
    if(TARGET ${item})
      get_target_property(aliased ${item} ALIASED_TARGET)
      if(aliased)
        list(APPEND pending ${aliased})
        continue()
      endif()
      get_target_property(type ${item} TYPE)
      get_target_property(imported ${item} IMPORTED)
      if(imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
        set(location "")
        foreach(property IMPORTED_LOCATION_RELEASE IMPORTED_LOCATION_NOCONFIG IMPORTED_LOCATION
                         IMPORTED_LOCATION_RELWITHDEBINFO IMPORTED_LOCATION_DEBUG)
          get_target_property(found ${item} ${property})
          if(found)
            set(location "${found}")
            break()
          endif()
        endforeach()
        list(APPEND items "${item}|${location}")
      elseif(NOT imported AND type MATCHES "LIBRARY$" AND NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND items "${item}|")  # the toolkit's own, or the caller's
      endif()
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND pending ${more})
      endif()
    elseif(NOT item MATCHES "^-[^l]")
      list(APPEND items "${item}|${item}")
    endif()
  endwhile()
  set(${out} "${items}" PARENT_SCOPE)
endfunction()

# Where the copyright file of the Debian source package PACKAGE is, for a
# library at FILE (or nowhere known): the installed toolkit's copy; a
# prefix's sources beside it (build/web-libs/src, build/windows-libs/src);
# the system's /usr/share/doc of the package the file came in, or of any
# installed package built from PACKAGE. "" when none is.
function(_bresenham_circle_copyright package file out)
  set(${out} "" PARENT_SCOPE)
  get_property(dir GLOBAL PROPERTY bresenham_circle_notices_dir)
  if(dir AND EXISTS "${dir}/${package}.copyright")
    set(${out} "${dir}/${package}.copyright" PARENT_SCOPE)
    return()
  endif()
  if(IS_ABSOLUTE "${file}")
    get_filename_component(folder "${file}" DIRECTORY)
    foreach(up 1 2 3)
      get_filename_component(folder "${folder}" DIRECTORY)
      file(GLOB found "${folder}/src/${package}-[0-9]*/debian/copyright")
      if(found)
        list(GET found 0 found)
        set(${out} "${found}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
    find_program(BC_DPKG_QUERY dpkg-query NO_CMAKE_FIND_ROOT_PATH)
    get_filename_component(real "${file}" REALPATH)
    if(BC_DPKG_QUERY AND real MATCHES "^/usr/")
      execute_process(COMMAND ${BC_DPKG_QUERY} -S "${real}" OUTPUT_VARIABLE owner ERROR_QUIET
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REGEX REPLACE "[:,].*" "" owner "${owner}")
      if(owner AND EXISTS "/usr/share/doc/${owner}/copyright")
        set(${out} "/usr/share/doc/${owner}/copyright" PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  find_program(BC_DPKG_QUERY dpkg-query NO_CMAKE_FIND_ROOT_PATH)
  if(BC_DPKG_QUERY)
    execute_process(COMMAND ${BC_DPKG_QUERY} -W "-f=\${source:Package} \${Package}\\n"
                    OUTPUT_VARIABLE installed ERROR_QUIET)
    string(REPLACE "\n" ";" installed "${installed}")
    foreach(row IN LISTS installed)
      # (Two ifs: an if's arguments are expanded before its MATCHES sets CMAKE_MATCH_1.)
      if(row MATCHES "^${package} (.+)$")
        if(EXISTS "/usr/share/doc/${CMAKE_MATCH_1}/copyright")
          set(${out} "/usr/share/doc/${CMAKE_MATCH_1}/copyright" PARENT_SCOPE)
          return()
        endif()
      endif()
    endforeach()
  endif()
endfunction()

# The Debian source packages linked into TARGET, in their order, each as
# "PACKAGE|FILE" (FILE a library of it, or nothing), with "?NAME|" for each
# library not known here.
function(_bresenham_circle_linked_packages target out)
  _bresenham_circle_link_items(${target} items)
  set(packages "")
  set(pairs "")
  foreach(item IN LISTS items)
    string(REPLACE "|" ";" item "${item}")
    list(GET item 0 name)
    list(LENGTH item length)
    set(file "")
    if(length GREATER 1)
      list(GET item 1 file)
    endif()
    if(TARGET ${name})
      get_target_property(imported ${name} IMPORTED)
      if(NOT imported OR name MATCHES "^BresenhamCircle::")
        continue()  # the toolkit's own libraries (the licence above), or the caller's
      endif()
    endif()
    set(by "${name}")
    if(file)
      set(by "${file}")
    endif()
    _bresenham_circle_source_package("${by}" package)
    if(package STREQUAL "?")
      set(package "?${by}")
    endif()
    if(package AND NOT package IN_LIST packages)
      list(APPEND packages ${package})
      list(APPEND pairs "${package}|${file}")
    endif()
  endforeach()
  # The runtimes a static link takes in: mingw-w64's and GCC's on Windows,
  # emscripten's (musl, libc++) in the browser.
  if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND pairs "gcc-mingw-w64|" "mingw-w64|")
  elseif(EMSCRIPTEN)
    list(APPEND pairs "emscripten|")
  endif()
  set(${out} "${pairs}" PARENT_SCOPE)
endfunction()

function(_bresenham_circle_write_notices target output)
  _bresenham_circle_linked_packages(${target} pairs)
  get_property(license GLOBAL PROPERTY bresenham_circle_license)
  file(READ "${license}" text)
  get_target_property(name ${target} OUTPUT_NAME)
  if(NOT name)
    set(name ${target})
  endif()
  if(target STREQUAL "bc_toolkit" OR target STREQUAL "bc_all_libraries")
    set(name "The Bresenham circle toolkit's programs")
  endif()
  string(CONCAT text "${name}\n\nBuilt with the Bresenham circle toolkit and the libraries below, all linked\n"
                "in. Their licences and copyright notices follow, each as its Debian\n"
                "package gives it.\n\n== The Bresenham circle toolkit (zlib licence)\n\n${text}")
  set(missing "")
  foreach(pair IN LISTS pairs)
    string(REGEX REPLACE "\\|.*" "" package "${pair}")
    string(REGEX REPLACE "^[^|]*\\|" "" file "${pair}")
    if(package MATCHES "^\\?(.*)")
      list(APPEND missing "${CMAKE_MATCH_1}")
      continue()
    endif()
    _bresenham_circle_copyright(${package} "${file}" copyright)
    if(NOT copyright)
      list(APPEND missing "${package}")
      continue()
    endif()
    file(READ "${copyright}" notice)
    string(APPEND text "\n== ${package} (Debian source package)\n\n${notice}")
  endforeach()
  if(missing)
    message(WARNING "bresenham_circle_notices(${target}): no copyright file found for ${missing}; "
                    "add their notices to ${output} yourself")
    string(REPLACE ";" ", " missing "${missing}")
    string(APPEND text "\n== Also linked, without a copyright file found by the build\n\n${missing}\n")
  endif()
  # Written only when it changes, so that nothing is rebuilt for it.
  file(WRITE "${output}.new" "${text}")
  configure_file("${output}.new" "${output}" COPYONLY)
  file(REMOVE "${output}.new")
endfunction()

function(bresenham_circle_notices target output)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "bresenham_circle_notices(${target}): there is no target ${target}")
  endif()
  if(NOT IS_ABSOLUTE "${output}")
    set(output "${CMAKE_CURRENT_BINARY_DIR}/${output}")
  endif()
  # At the end of the folder's CMakeLists.txt, when the target's libraries
  # are all named (CMake 3.19 on; before, at once).
  if(CMAKE_VERSION VERSION_LESS 3.19)
    _bresenham_circle_write_notices(${target} "${output}")
  else()
    # (The arguments are read when the call runs: given here as they are now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _bresenham_circle_write_notices [[${target}]] [[${output}]])")
  endif()
endfunction()

# A target's folder: its RUNTIME_OUTPUT_DIRECTORY or the current binary folder.
function(_bresenham_circle_folder target out)
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

function(bresenham_circle_add_files target)
  set(who "bresenham_circle_add_files(${target})")
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${who}: there is no target ${target} (add_executable it first)")
  endif()
  _bresenham_circle_check_files("${who}" sources names ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY BC_FILES_SOURCES ${sources})
  set_property(TARGET ${target} APPEND PROPERTY BC_FILES_NAMES ${names})
  if(EMSCRIPTEN)
    return()  # the page's FILES
  endif()
  _bresenham_circle_folder(${target} folder)
  _bresenham_circle_copy_files(${target} ${target}_files "${folder}" "${sources}" "${names}" "${target}")
endfunction()

function(bresenham_circle_package target)
  set(who "bresenham_circle_package(${target})")
  cmake_parse_arguments(PARSE_ARGV 1 P "" "README" "")
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${who}: unknown arguments: ${P_UNPARSED_ARGUMENTS} (it takes README file)")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${who}: there is no target ${target} (add_executable it first)")
  endif()
  set(readme "${CMAKE_CURRENT_BINARY_DIR}/${target}-README.txt")
  if(P_README)
    if(NOT IS_ABSOLUTE "${P_README}")
      set(P_README "${CMAKE_CURRENT_SOURCE_DIR}/${P_README}")
    endif()
    if(NOT EXISTS "${P_README}")
      message(FATAL_ERROR "${who}: README: there is no file ${P_README}")
    endif()
    file(READ "${P_README}" text)
  else()
    set(text "${target}${CMAKE_EXECUTABLE_SUFFIX}, made with the Bresenham circle toolkit.\n\n"
             "Start ${target}${CMAKE_EXECUTABLE_SUFFIX}; the files beside it are its own.\n"
             "NOTICES.txt holds the licences of what it is built from.\n")
    string(CONCAT text ${text})
  endif()
  if(WIN32)
    string(REGEX REPLACE "\r?\n" "\r\n" text "${text}")  # Notepad's line ends
  endif()
  file(WRITE "${readme}.new" "${text}")
  configure_file("${readme}.new" "${readme}" COPYONLY)
  file(REMOVE "${readme}.new")
  bresenham_circle_notices(${target} "${CMAKE_CURRENT_BINARY_DIR}/${target}-NOTICES.txt")

  install(TARGETS ${target} RUNTIME DESTINATION .)
  get_target_property(sources ${target} BC_FILES_SOURCES)
  get_target_property(names ${target} BC_FILES_NAMES)
  if(sources)
    list(LENGTH sources count)
    math(EXPR last "${count} - 1")
    foreach(index RANGE ${last})
      list(GET sources ${index} source)
      list(GET names ${index} name)
      get_filename_component(subfolder "${name}" DIRECTORY)
      if(NOT subfolder)
        set(subfolder .)
      endif()
      install(FILES "${source}" DESTINATION "${subfolder}")
    endforeach()
  endif()
  install(FILES "${readme}" DESTINATION . RENAME README.txt)
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${target}-NOTICES.txt" DESTINATION . RENAME NOTICES.txt)

  if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(system windows)
  else()
    set(CPACK_GENERATOR TGZ)
    string(TOLOWER "${CMAKE_SYSTEM_NAME}" system)
  endif()
  set(CPACK_PACKAGE_NAME ${target})
  set(CPACK_PACKAGE_FILE_NAME ${target}-${system})
  if(NOT EMSCRIPTEN)
    set(CPACK_STRIP_FILES ON)
  endif()
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
  set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
  set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
  include(CPack)
endfunction()
