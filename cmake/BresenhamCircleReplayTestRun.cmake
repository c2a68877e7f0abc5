# One bresenham_circle_replay_test (cmake -DSETTINGS=file -P this): the
# replay, headless, its frames captured; then the comparison, or with UPDATE
# the captures written as the golden frames.
include("${SETTINGS}")
file(REMOVE_RECURSE "${CAPTURED}")
set(environment SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "BC_REPLAY=${RECORDING}"
    "BC_CAPTURE=${CAPTURED}")
if(FRAMES)
  list(APPEND environment "BC_CAPTURE_FRAMES=${FRAMES}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=BC_RECORD --unset=BC_CAPTURE_GIF
                        ${environment} "${PROGRAM}" ${ARGUMENTS}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT status EQUAL 0)
  # The replay's own line (a mismatch names the frame and the calls).
  string(STRIP "${out}${err}" said)
  message(FATAL_ERROR "the replay of ${RECORDING} ended with status ${status}: ${said}")
endif()
set(update "")
if(UPDATE)
  set(update --update)
endif()
# Its lines go to the test's output as they are, one a frame.
execute_process(COMMAND "${COMPARE}" ${update} "${GOLDEN}" "${CAPTURED}" ${FRAMES}
                RESULT_VARIABLE status TIMEOUT 100)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "bresenham-circle-compare ended with status ${status}")
endif()
