# The bash completions (build/completions/): one for the installers'
# commands, installed under each command's name as bash-completion looks a
# command's up, and one for cmptool. Both take the options and commands
# from the program's own --help; the builds' names come from their rows.
# Gives KT_COMPLETIONS_DIR (below the prefix), KT_INSTALLER_COMPLETION and
# KT_CMPTOOL_COMPLETION.
include(GNUInstallDirs)
set(KT_COMPLETIONS_DIR ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
# Where bash-completion says, seen from its own prefix.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(kt_completions bash-completion completionsdir)
  pkg_get_variable(kt_completions_prefix bash-completion prefix)
  if(kt_completions AND kt_completions_prefix)
    cmake_path(RELATIVE_PATH kt_completions BASE_DIRECTORY ${kt_completions_prefix} OUTPUT_VARIABLE KT_COMPLETIONS_DIR)
  endif()
endif()
list(JOIN KT_INSTALLER_COMMANDS " " KT_INSTALLER_COMMAND_WORDS)
list(JOIN KT_INSTALLER_BUILDS " " KT_INSTALLER_BUILD_WORDS)
set(KT_INSTALLER_COMPLETION ${CMAKE_BINARY_DIR}/completions/kestrane-install)
set(KT_CMPTOOL_COMPLETION ${CMAKE_BINARY_DIR}/completions/cmptool)
configure_file(${PROJECT_SOURCE_DIR}/packaging/installer_completion.bash.in ${KT_INSTALLER_COMPLETION} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/cmptool_completion.bash.in ${KT_CMPTOOL_COMPLETION} @ONLY)
