# SPDX-License-Identifier: MIT
# Runs TOOL and fails unless its output equals the file PAGE, byte for byte.
execute_process(COMMAND ${TOOL} OUTPUT_VARIABLE generated RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${rc}")
endif()
file(READ ${PAGE} committed)
if(NOT generated STREQUAL committed)
  message(FATAL_ERROR "${PAGE} is out of date: regenerate it with ${TOOL} > ${PAGE}")
endif()
