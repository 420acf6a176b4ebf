# The platform's unit tests that every host builds (this folder's
# CMakeLists.txt on Linux, windows/CMakeLists.txt for Windows), and the host
# file systems they run on.
set(KT_PLATFORM_TEST_SOURCES
  test_command_line.cpp
  test_config.cpp
  test_dos_entries.cpp
  test_drives.cpp
  test_files.cpp
  test_given_files.cpp
  test_host_fs.cpp
  test_keys_country.cpp
  test_machine.cpp
  probe_run.cpp
  test_script.cpp
  test_streams.cpp
)
list(TRANSFORM KT_PLATFORM_TEST_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
if(NOT TARGET kt_test_host_fs)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/support ${CMAKE_BINARY_DIR}/tests/platform/support)
endif()
