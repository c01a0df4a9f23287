# Checks that the program `make run` starts is the one the build makes. Called with
# -DMAKE=... -DSOURCE=... -DBUILD=... -DPROGRAM=... (cmake -P).
execute_process(COMMAND ${MAKE} -s -C ${SOURCE} print-program RUN_DIR=${BUILD}
                OUTPUT_VARIABLE named OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "make print-program failed with ${code}")
endif()
file(REAL_PATH "${named}" named_real)
file(REAL_PATH "${PROGRAM}" built_real)
if(NOT named_real STREQUAL built_real)
  message(FATAL_ERROR "make run starts ${named}, but the build makes ${PROGRAM}")
endif()
if(NOT EXISTS "${named_real}")
  message(FATAL_ERROR "make run's program ${named} does not exist")
endif()
