# bresenham_circle_web_page(TARGET [TITLE "..."] [FILES file...] [ARGUMENTS word...]
#                           [USES FONTS|SOUND_FILES...])
#
# In an emscripten build, makes the executable TARGET a web page: NAME.html
# beside its NAME.js and NAME.wasm (NAME is the target's OUTPUT_NAME, or the
# target's name; the folder its RUNTIME_OUTPUT_DIRECTORY, or the current
# binary folder; set either before the call). The page is the toolkit's own
# shell: the canvas at 1:1, what the program prints in a box below it,
# " (exited N)" in the title when it ends, the query string as its command
# line (ARGUMENTS when there is none) but for the toolkit's BC_ variables,
# which join the fragment as its environment, each PNG it writes and its
# BC_RECORD recording offered as downloads, the program named NAME (as the
# desktop build is, so that the desktop replays the page's recordings). TITLE is the page's title (default:
# the target's name). A link on the page opens NAME-notices.txt beside it,
# the licences of what it links (bresenham_circle_notices). FILES, relative to the current source folder or
# absolute, are copied beside the page and fetched into the program's folder
# before main (a relative name keeps its subfolders, an absolute one its
# file name; spaces and non-ASCII letters are fine, # < > $ " are not); a file that the build itself makes is marked with the source
# file property GENERATED. The program is linked with -sASYNCIFY, so that
# its own loop gives the browser its turn in each present and sleep.
# USES FONTS (a program that loads a Font) and SOUND_FILES (one that loads a
# sound file or opens a music) leave those libraries' functions (FreeType and
# HarfBuzz; libsndfile, its decoders and libsoxr), which never sleep, out of
# that transform: a smaller page (the game's of web/CMakeLists.txt by about
# 80 KB gzipped). Naming one the program does not use is a link warning
# (binaryen's, for a name that matches nothing).
#
# Outside an emscripten build it checks its arguments and does nothing else,
# so that the same CMakeLists.txt builds for the desktop and the browser.

include_guard(GLOBAL)
# bresenham_circle_notices, for the page's notices; its add_files shares the
# checks below.
include(${CMAKE_CURRENT_LIST_DIR}/BresenhamCirclePackage.cmake)

# The shell's files: beside this file when installed, in web/ in the source tree.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/web/page.html.in)
  set_property(GLOBAL PROPERTY bresenham_circle_web_shell ${CMAKE_CURRENT_LIST_DIR}/web)
else()
  get_filename_component(_bc_web_shell ${CMAKE_CURRENT_LIST_DIR}/../web ABSOLUTE)
  set_property(GLOBAL PROPERTY bresenham_circle_web_shell ${_bc_web_shell})
  unset(_bc_web_shell)
endif()

# A JavaScript string of TEXT, for the page's settings: quotes and
# backslashes escaped, and "<" so that no name can end the page's script.
function(_bresenham_circle_js_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "'" "\\'" text "${text}")
  string(REPLACE "<" "\\x3c" text "${text}")
  set(${out} "'${text}'" PARENT_SCOPE)
endfunction()

# A JavaScript array of the given strings, each as _bresenham_circle_js_string.
function(_bresenham_circle_js_array out)
  set(words "")
  foreach(word IN LISTS ARGN)
    _bresenham_circle_js_string(word "${word}")
    list(APPEND words "${word}")
  endforeach()
  list(JOIN words ", " words)
  set(${out} "[${words}]" PARENT_SCOPE)
endfunction()

# Checks the FILES of a call (WHO names it in each message) and sets OUT_SOURCES
# to where each comes from and OUT_NAMES to its name beside the program.
function(_bresenham_circle_check_files who out_sources out_names)
  # Each file: where it comes from and its name beside the program.
  set(sources "")
  set(names "")
  foreach(file IN LISTS ARGN)
    if(IS_ABSOLUTE "${file}")
      set(source "${file}")
      get_filename_component(name "${file}" NAME)
    else()
      set(source "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
      set(name "${file}")
      if(name MATCHES "(^|/)\\.\\.?(/|$)" OR name MATCHES "\\\\")
        message(FATAL_ERROR "${who}: FILES: '${file}' leads out of its folder or has a "
                            "backslash; name files below the source folder with forward slashes")
      endif()
    endif()
    # Spaces and any letters are fine; these a build rule cannot name.
    if(file MATCHES "[#<>$\"]")
      message(FATAL_ERROR "${who}: FILES: '${file}' has one of # < > $ \" in its name, "
                          "which CMake cannot copy; rename the file")
    endif()
    get_source_file_property(generated "${source}" GENERATED)
    if(IS_DIRECTORY "${source}")
      message(FATAL_ERROR "${who}: FILES: '${file}' is a folder (${source}); name its files")
    endif()
    if(NOT EXISTS "${source}" AND NOT generated)
      message(FATAL_ERROR "${who}: FILES: there is no file '${file}' (looked for ${source}; "
                          "a file the build makes needs the source file property GENERATED)")
    endif()
    list(APPEND sources "${source}")
    list(APPEND names "${name}")
  endforeach()

  set(${out_sources} "${sources}" PARENT_SCOPE)
  set(${out_names} "${names}" PARENT_SCOPE)
endfunction()

# Copies each of SOURCES to FOLDER/NAMES (the same places in both lists)
# whenever TARGET is built, through the target COPIER; BESIDE names what they
# go beside in the messages.
function(_bresenham_circle_copy_files target copier folder sources names beside)
  set(copies "")
  list(LENGTH names count)
  foreach(index RANGE 1 ${count})
    if(count EQUAL 0)
      break()
    endif()
    math(EXPR index "${index} - 1")
    list(GET sources ${index} source)
    list(GET names ${index} name)
    set(copy "${folder}/${name}")
    if(copy STREQUAL source)
      continue()  # made there by the build
    endif()
    add_custom_command(OUTPUT "${copy}" COMMAND ${CMAKE_COMMAND} -E copy "${source}" "${copy}"
                       DEPENDS "${source}" COMMENT "Copying ${name} beside ${beside}" VERBATIM)
    list(APPEND copies "${copy}")
  endforeach()
  if(copies)
    add_custom_target(${copier} DEPENDS ${copies})
    add_dependencies(${target} ${copier})
  endif()
endfunction()

function(bresenham_circle_web_page target)
  set(who "bresenham_circle_web_page(${target})")
  cmake_parse_arguments(PARSE_ARGV 1 P "" "TITLE" "FILES;ARGUMENTS;USES")
  if(P_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${who}: unknown arguments: ${P_UNPARSED_ARGUMENTS} "
                        "(it takes TITLE \"...\", FILES file..., ARGUMENTS word... and USES FONTS|SOUND_FILES...)")
  endif()
  foreach(use IN LISTS P_USES)
    if(NOT use MATCHES "^(FONTS|SOUND_FILES)$")
      message(FATAL_ERROR "${who}: USES ${use}: it takes FONTS and SOUND_FILES")
    endif()
  endforeach()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${who}: there is no target ${target} (add_executable it first)")
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  if(NOT type STREQUAL "EXECUTABLE" OR imported)
    message(FATAL_ERROR "${who}: ${target} is not an executable of this project "
                        "(it is an imported or ${type} target); a page is made of an add_executable target")
  endif()
  if(NOT DEFINED P_TITLE)
    set(P_TITLE ${target})
  endif()

  _bresenham_circle_check_files("${who}" sources names ${P_FILES})

  if(NOT EMSCRIPTEN)
    return()
  endif()

  get_property(shell GLOBAL PROPERTY bresenham_circle_web_shell)
  get_target_property(page ${target} OUTPUT_NAME)
  if(NOT page)
    set(page ${target})
  endif()
  get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT folder)
    set(folder ${CMAKE_CURRENT_BINARY_DIR})
  endif()

  # ASYNCIFY: a program's own loop yields to the browser in SDL_Delay, in
  # each present and in FrameClock's sleeps, so no program needs a
  # main-loop callback. The runtime exits with the program, so that the page
  # learns its status. SDL's audio for the browser calls two of
  # emscripten's JavaScript helpers, which its own port (-sUSE_SDL=2, a
  # download) would ask for; named in a file, since a "$" in a link option
  # does not reach the linker intact.
  target_link_options(
    ${target} PRIVATE -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
    -lnodefs.js "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${shell}/sdl_library_functions.json"
    "SHELL:--pre-js \"${shell}/pre.js\"")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${shell}/pre.js)
  # The functions of the libraries in USES, by their names' patterns, one
  # file a library group (web/asyncify-*.txt), joined for the link.
  if(P_USES)
    list(REMOVE_DUPLICATES P_USES)
    list(SORT P_USES)
    set(never "")
    foreach(use IN LISTS P_USES)
      string(TOLOWER "${use}" file)
      string(REPLACE "_" "-" file "${file}")
      file(READ "${shell}/asyncify-${file}.txt" patterns)
      string(APPEND never "${patterns}")
      set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${shell}/asyncify-${file}.txt")
    endforeach()
    get_target_property(binary ${target} BINARY_DIR)
    file(CONFIGURE OUTPUT "${binary}/${target}-asyncify-remove.txt" CONTENT "${never}" @ONLY)
    target_link_options(${target} PRIVATE "-sASYNCIFY_REMOVE=@${binary}/${target}-asyncify-remove.txt")
  endif()

  # The title as HTML text.
  set(title "${P_TITLE}")
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  string(REPLACE ">" "&gt;" title "${title}")
  set(BC_PAGE_TITLE "${title}")
  set(BC_PAGE_SCRIPT "${page}.js")
  # The program's name, as the desktop build's executable is named: a
  # recording names its program.
  _bresenham_circle_js_string(BC_PAGE_PROGRAM "${page}")
  set(BC_PAGE_NOTICES "${page}-notices.txt")
  _bresenham_circle_js_array(BC_PAGE_ARGUMENTS ${P_ARGUMENTS})
  _bresenham_circle_js_array(BC_PAGE_FILES ${names})
  configure_file(${shell}/page.html.in "${folder}/${page}.html" @ONLY)

  # The files beside the page, brought up to date whenever the target is built.
  _bresenham_circle_copy_files(${target} ${target}_web_files "${folder}" "${sources}" "${names}"
                               "${page}.html")

  # The licences of what the page links, beside it and linked from it.
  bresenham_circle_notices(${target} "${folder}/${page}-notices.txt")
endfunction()
