# The decoder and CRC engine, included by the platform (the CRC) for the
# layers above it (the decoders): ISA-L where Debian's libisal-dev is found on a
# host it serves (x86-64 and arm64 Linux) at a release the engine's tests
# have been run on (which codes it takes and refuses is part of what they
# check), zlib everywhere else. zlib can be forced, so that both engines are
# tested.
option(KT_DECODE_ZLIB "Decode archives and compute CRCs with zlib even where ISA-L is found" OFF)
set(kt_isal_tested_releases 2.30)
set(kt_have_isal OFF)
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|aarch64|arm64)$")
  set(kt_isal_absent "not used on ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}")
else()
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(KT_ISAL QUIET libisal)
  endif()
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" kt_isal_release "${KT_ISAL_VERSION}")
  if(NOT KT_ISAL_FOUND)
    set(kt_isal_absent "not found: pkg-config knows no libisal (libisal-dev)")
  elseif(NOT kt_isal_release IN_LIST kt_isal_tested_releases)
    set(kt_isal_absent "${KT_ISAL_VERSION} found, but the tests cover only ${kt_isal_tested_releases}")
  else()
    set(kt_have_isal ON)
  endif()
endif()
# Seen by the layers added after the platform's (the decoders of extract/).
foreach(var kt_have_isal kt_isal_absent KT_ISAL_VERSION KT_ISAL_INCLUDE_DIRS KT_ISAL_LINK_LIBRARIES)
  set(${var} "${${var}}" PARENT_SCOPE)
endforeach()
