# The install's first step (cmake/packaging.cmake): notes in KT_FOLDER_RECORD
# the folders of KT_INSTALL_FOLDERS, and the parents of each, that are not
# there yet, so that the uninstall target removes the folders this install
# made and no other. The first line is the prefix; another install into the
# same prefix keeps what the earlier ones noted, one into another starts the
# list anew, as install_manifest.txt does.
# A relative prefix is installed into from the current folder.
set(kt_prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
get_filename_component(kt_prefix "${kt_prefix}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
set(kt_made "")
if(EXISTS "${KT_FOLDER_RECORD}")
  file(STRINGS "${KT_FOLDER_RECORD}" kt_noted)
  list(POP_FRONT kt_noted kt_noted_prefix)
  if(kt_noted_prefix STREQUAL kt_prefix)
    set(kt_made ${kt_noted})
  endif()
endif()
foreach(kt_folder IN LISTS KT_INSTALL_FOLDERS)
  set(kt_path "${kt_prefix}/${kt_folder}")
  while(NOT EXISTS "${kt_path}" AND NOT IS_SYMLINK "${kt_path}")
    list(APPEND kt_made "${kt_path}")
    cmake_path(GET kt_path PARENT_PATH kt_parent)
    if(kt_parent STREQUAL kt_path OR kt_parent STREQUAL "")
      break()
    endif()
    set(kt_path "${kt_parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES kt_made)
list(PREPEND kt_made "${kt_prefix}")
list(JOIN kt_made "\n" kt_lines)
file(WRITE "${KT_FOLDER_RECORD}" "${kt_lines}\n")
