# bresenham_circle_replay_test(NAME name TARGET target RECORDING file
#                              [FRAMES a-b] GOLDEN folder [ARGUMENTS arg...])
# A ctest test that replays RECORDING headless (SDL_VIDEODRIVER=offscreen)
# with TARGET (given ARGUMENTS), captures its frames (FRAMES a to b, or
# every frame) into <build>/<name>-frames, and compares each golden frame
# (GOLDEN/frame-NNNNNN.png) with its capture pixel for pixel through
# bresenham-circle-compare. A failure prints one line per differing frame
# and leaves diff-NNNNNN.png beside the captures. Configured with
# -DBC_UPDATE_GOLDEN=ON the test writes the captures as the golden frames
# instead (all of them or, when one is missing, none). Relative paths are
# the calling folder's.
option(BC_UPDATE_GOLDEN "bresenham_circle_replay_test writes the golden frames" OFF)
set(_bc_replay_test_runner "${CMAKE_CURRENT_LIST_DIR}/BresenhamCircleReplayTestRun.cmake")

function(bresenham_circle_replay_test)
  cmake_parse_arguments(R "" "NAME;TARGET;RECORDING;FRAMES;GOLDEN" "ARGUMENTS" ${ARGN})
  foreach(required NAME TARGET RECORDING GOLDEN)
    if(NOT R_${required})
      message(FATAL_ERROR "bresenham_circle_replay_test: ${required} is missing")
    endif()
  endforeach()
  if(R_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "bresenham_circle_replay_test: unknown arguments ${R_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${R_TARGET})
    message(FATAL_ERROR "bresenham_circle_replay_test: ${R_TARGET} is not a target")
  endif()
  if(DEFINED R_FRAMES)
    if(NOT R_FRAMES MATCHES "^([0-9]+)-([0-9]+)$" OR CMAKE_MATCH_1 GREATER CMAKE_MATCH_2
       OR CMAKE_MATCH_2 GREATER 999999)
      message(FATAL_ERROR "bresenham_circle_replay_test: FRAMES ${R_FRAMES} is not a range of "
                          "frames like 900-900")
    endif()
  endif()
  if(TARGET BresenhamCircle::compare)
    set(compare BresenhamCircle::compare)
  else()
    set(compare bresenham-circle-compare)
  endif()
  get_filename_component(recording "${R_RECORDING}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(golden "${R_GOLDEN}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(captured "${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}-frames")
  # The settings as a file of their own: arguments of any text reach the
  # program as they are.
  set(arguments "")
  foreach(argument IN LISTS R_ARGUMENTS)
    string(APPEND arguments " [==[${argument}]==]")
  endforeach()
  set(update OFF)
  if(BC_UPDATE_GOLDEN)
    set(update ON)
  endif()
  file(GENERATE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}-replay-test-$<CONFIG>.cmake" CONTENT
"set(PROGRAM [==[$<TARGET_FILE:${R_TARGET}>]==])
set(COMPARE [==[$<TARGET_FILE:${compare}>]==])
set(RECORDING [==[${recording}]==])
set(GOLDEN [==[${golden}]==])
set(CAPTURED [==[${captured}]==])
set(FRAMES [==[${R_FRAMES}]==])
set(ARGUMENTS${arguments})
set(UPDATE ${update})
")
  add_test(NAME ${R_NAME}
           COMMAND ${CMAKE_COMMAND}
                   "-DSETTINGS=${CMAKE_CURRENT_BINARY_DIR}/${R_NAME}-replay-test-$<CONFIG>.cmake"
                   -P "${_bc_replay_test_runner}")
  set_tests_properties(${R_NAME} PROPERTIES TIMEOUT 120)
endfunction()
