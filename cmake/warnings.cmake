# The project's warnings, on in every build. They stop the build only when
# asked (-DKT_WERROR=ON, as tools/setup.sh and CI do): someone building with
# a compiler we have not tried gets its new warnings as warnings.
option(KT_WERROR "Treat warnings as errors" OFF)
set(KT_WARNINGS -Wall -Wextra -Wpedantic -Wshadow)
if(KT_WERROR)
  list(APPEND KT_WARNINGS -Werror)
endif()
# GCC 12 at -O3 takes std::string's own copies for overlapping memcpy calls
# (fixed in GCC 13); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KT_WARNINGS -Wno-restrict)
endif()
