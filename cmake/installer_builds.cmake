# The installer's builds as data. The root CMakeLists.txt lists them, one
# kt_installer_build() row each; every place that makes, packs, lays out or
# tests a build takes them from these variables:
#   KT_INSTALLER_BUILDS             the builds' names, in the rows' order
#   KT_INSTALLER_TARGETS            their targets, installer_<name>
#   KT_INSTALLER_PROGRAMS           their programs' names
#   KT_INSTALLER_COMMANDS           the names they are installed under
#   KT_ARCHIVE_LETTERS              every archive letter some build reads
#   KT_BUILD_<name>_PROGRAM         the program (install, install_de, ...)
#   KT_BUILD_<name>_COMMAND         the command it is installed as on PATH
#                                   (kestrane-install, kestrane-install-de, ...)
#   KT_BUILD_<name>_GAME            the game's name on the build's CD
#   KT_BUILD_<name>_FOLDER          the installer's default folder: the
#                                   game's name in capitals
#   KT_BUILD_<name>_TITLE           how the tools name the build
#   KT_BUILD_<name>_DESCRIPTION     the Windows program's description
#   KT_BUILD_<name>_LETTERS         its archive letters, in language order
#   KT_BUILD_<name>_LANGUAGE_NAMES  the names of those languages
# A build's own parameters are install/lang/build_<name>.cpp; its test in
# tests/lang checks that their languages have the row's letters.
set(KT_INSTALLER_BUILDS "")
set(KT_INSTALLER_TARGETS "")
set(KT_INSTALLER_PROGRAMS "")
set(KT_INSTALLER_COMMANDS "")
set(KT_ARCHIVE_LETTERS "")

# kt_installer_build(NAME PROGRAM GAME TITLE DESCRIPTION LETTER=Language...),
# each row on one line: other projects and the CD maker read them line by line.
function(kt_installer_build name program game title description)
  if(NOT ARGN)
    message(FATAL_ERROR "kt_installer_build(${name}): the build has no languages")
  endif()
  string(TOUPPER "${game}" folder)
  string(LENGTH "${folder}" folder_length)
  if(NOT folder MATCHES "^[A-Z0-9_]+$" OR folder_length GREATER 8)
    message(FATAL_ERROR "kt_installer_build(${name}): the game's name \"${game}\" is no DOS folder name "
                        "(1 to 8 letters, digits or _)")
  endif()
  set(letters "")
  set(language_names "")
  set(all_letters ${KT_ARCHIVE_LETTERS})
  foreach(language IN LISTS ARGN)
    if(NOT language MATCHES "^([A-Z])=(.+)$")
      message(FATAL_ERROR "kt_installer_build(${name}): \"${language}\" is no LETTER=Language")
    endif()
    string(APPEND letters ${CMAKE_MATCH_1})
    list(APPEND language_names ${CMAKE_MATCH_2})
    string(FIND "${all_letters}" ${CMAKE_MATCH_1} known)
    if(known EQUAL -1)
      string(APPEND all_letters ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(KT_INSTALLER_BUILDS ${KT_INSTALLER_BUILDS} ${name} PARENT_SCOPE)
  set(KT_INSTALLER_TARGETS ${KT_INSTALLER_TARGETS} installer_${name} PARENT_SCOPE)
  set(KT_INSTALLER_PROGRAMS ${KT_INSTALLER_PROGRAMS} ${program} PARENT_SCOPE)
  # The build tree and the CD keep the program's own name; on PATH a
  # command named `install` would stand in for the system's, which build
  # scripts everywhere call, so there each is named for the game.
  string(REPLACE _ - command kestrane-${program})
  set(KT_INSTALLER_COMMANDS ${KT_INSTALLER_COMMANDS} ${command} PARENT_SCOPE)
  set(KT_ARCHIVE_LETTERS ${all_letters} PARENT_SCOPE)
  set(KT_BUILD_${name}_PROGRAM ${program} PARENT_SCOPE)
  set(KT_BUILD_${name}_COMMAND ${command} PARENT_SCOPE)
  set(KT_BUILD_${name}_GAME ${game} PARENT_SCOPE)
  set(KT_BUILD_${name}_FOLDER ${folder} PARENT_SCOPE)
  set(KT_BUILD_${name}_TITLE ${title} PARENT_SCOPE)
  set(KT_BUILD_${name}_DESCRIPTION ${description} PARENT_SCOPE)
  set(KT_BUILD_${name}_LETTERS ${letters} PARENT_SCOPE)
  set(KT_BUILD_${name}_LANGUAGE_NAMES ${language_names} PARENT_SCOPE)
endfunction()

# For a project other than the root one (the Windows build in windows/): the
# rows of the root CMakeLists.txt, run here.
macro(kt_read_installer_builds root_lists)
  file(STRINGS ${root_lists} _kt_rows REGEX "^kt_installer_build\\(.*\\)$")
  foreach(_kt_row IN LISTS _kt_rows)
    cmake_language(EVAL CODE "${_kt_row}")
  endforeach()
endmacro()
