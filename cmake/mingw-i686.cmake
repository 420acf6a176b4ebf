# Cross build for 32-bit Windows with Debian's mingw-w64.
# The posix thread model is the one whose C++ library has std::mutex,
# which GoogleTest needs; the programs that ship use the win32 model
# (mingw-i686-win32.cmake). Everything is linked statically so the programs
# need only Windows' own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

if(NOT DEFINED KT_MINGW_THREADS)
  set(KT_MINGW_THREADS posix)
endif()
set(KT_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KT_MINGW_PREFIX}-gcc-${KT_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${KT_MINGW_PREFIX}-g++-${KT_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${KT_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${KT_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
