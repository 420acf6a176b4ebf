# cmake -DCOMMAND="prog;args" -DMESSAGE=regex -P expect_failure.cmake
# Passes when the command fails with a non-zero status and says MESSAGE.
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "expected a failure, got status 0")
endif()
if(NOT "${out}${err}" MATCHES "${MESSAGE}")
  message(FATAL_ERROR "expected a message matching '${MESSAGE}', got: ${out}${err}")
endif()
