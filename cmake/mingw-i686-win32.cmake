# The cross build of the programs that ship: mingw-w64's win32 thread model,
# whose runtime imports nothing newer than Windows 98 and NT 4 have (the
# posix model's needs GetTickCount64, Vista and later).
set(KT_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
