# `cmake --build <build> --target uninstall`: removes every file the last
# install from this build folder put in place (install_manifest.txt), then
# the folders that install made (install_folders.txt, noted as it began)
# where they are empty, deepest first. A folder that was there before, or
# that holds anything else now, stays, and is named.
# Usage: cmake -DKT_BUILD_DIR=<build> -P uninstall.cmake
set(manifest "${KT_BUILD_DIR}/install_manifest.txt")
set(record "${KT_BUILD_DIR}/install_folders.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "uninstall: ${manifest} is missing: nothing was installed from ${KT_BUILD_DIR}")
endif()
file(STRINGS "${manifest}" files)
set(removed 0)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    if(IS_DIRECTORY "${file}" AND NOT IS_SYMLINK "${file}")
      message(STATUS "kept ${file}: a folder now")
      continue()
    endif()
    file(REMOVE "${file}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
list(LENGTH files listed)
message(STATUS "removed ${removed} of the ${listed} files installed")

set(folders "")
if(EXISTS "${record}")
  file(STRINGS "${record}" folders)
  list(POP_FRONT folders)
endif()
# Deepest first: a folder's own folders go before it.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${folder}" OR IS_SYMLINK "${folder}")
    continue()
  endif()
  # rmdir removes a folder only when it is empty, whatever came in since.
  execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    message(STATUS "kept ${folder}: not empty")
  endif()
endforeach()
