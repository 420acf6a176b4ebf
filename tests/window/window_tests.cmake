# What every window back end shares, tested on every host (this folder's
# CMakeLists.txt on Linux, windows/CMakeLists.txt for Windows): the Windows
# key tables, the letterbox and clock arithmetic, the waiting loop and the
# frame.
set(KT_WINDOW_TEST_SOURCES
  win32_keys_test.cpp
  window_math_test.cpp
  window_parts_test.cpp
)
list(TRANSFORM KT_WINDOW_TEST_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
