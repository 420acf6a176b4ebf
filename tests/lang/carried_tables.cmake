# Fails unless PROGRAM holds exactly the message tables EXPECTED names (comma
# separated): a build's parameters name only its own languages, and the
# linker leaves every other table out.
execute_process(COMMAND ${NM} ${PROGRAM} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} ${PROGRAM} failed: ${status}")
endif()
# A table's symbol is its own word in the listing (not the tail of a longer
# name such as the C++ library's locale ids).
string(REGEX MATCHALL "[ \n][a-z]+_messages" found "${symbols}")
list(TRANSFORM found STRIP)
list(REMOVE_DUPLICATES found)
list(SORT found)
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT expected)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${PROGRAM} holds the tables ${found}, not ${expected}")
endif()
