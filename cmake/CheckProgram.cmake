# Runs the game program in a test and checks its exit code, its error output and its exported
# symbols. Called with -DPROGRAM=... -DNM=... (cmake -P).
execute_process(COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=no-such-driver ${PROGRAM}
                RESULT_VARIABLE code ERROR_VARIABLE err OUTPUT_QUIET)
if(NOT code EQUAL 255)
  message(FATAL_ERROR "a start-up failure should exit with 255, got ${code}")
endif()
if(NOT err MATCHES "^Error: ")
  message(FATAL_ERROR "a start-up failure should be reported on stderr, got: ${err}")
endif()
if(NM)
  execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_code)
  foreach(symbol NvOptimusEnablement AmdPowerXpressRequestHighPerformance)
    if(nm_code EQUAL 0 AND NOT symbols MATCHES "${symbol}")
      message(FATAL_ERROR "${symbol} is not exported")
    endif()
  endforeach()
endif()
