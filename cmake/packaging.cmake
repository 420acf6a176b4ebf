# `cmake --install <build> --prefix DIR`: the installers in DIR/bin under the
# commands named for the game (kestrane-install, kestrane-install-de, ...,
# from the builds' rows) beside cmptool, the window's module in
# DIR/lib/kestrane-cd, the man pages in DIR/share/man/man1, the bash
# completions in DIR/share/bash-completion/completions, the README, the
# guides, the licence, the notices and the change log in
# DIR/share/doc/kestrane-cd, the demo CD in DIR/share/kestrane-cd/demo_cd
# (tools/run_demo.sh DIR runs it from there).
# `cmake --build <build> --target uninstall` takes it away again.
# The man pages and completions are made by cmake/man_pages.cmake and
# cmake/completions.cmake.
include(GNUInstallDirs)
set(KT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrane-cd)
set(KT_DEMO_CD_DIR ${CMAKE_INSTALL_DATAROOTDIR}/kestrane-cd/demo_cd)
set(KT_MAN1_DIR ${CMAKE_INSTALL_MANDIR}/man1)

# Every folder the rules below put files in. The first rule notes which of
# them (and of their parents) the install makes, so that the uninstall
# removes those once empty and no folder that was there before.
set(kt_install_folders ${CMAKE_INSTALL_BINDIR} ${KT_DOC_DIR} ${KT_DEMO_CD_DIR})
file(GLOB_RECURSE kt_guides LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/docs/*)
foreach(guide IN LISTS kt_guides)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${guide})
    list(APPEND kt_install_folders ${KT_DOC_DIR}/${guide})
  endif()
endforeach()
list(APPEND kt_install_folders ${KT_DOC_DIR}/docs)
if(TARGET kt_sdl_backend)
  get_target_property(kt_module_dir kt_sdl_backend KT_INSTALL_DIR)
  list(APPEND kt_install_folders ${kt_module_dir})
endif()
if(KT_MAN_PAGES)
  list(APPEND kt_install_folders ${KT_MAN1_DIR})
endif()
list(APPEND kt_install_folders ${KT_COMPLETIONS_DIR})
install(CODE "set(KT_INSTALL_FOLDERS \"${kt_install_folders}\")
set(KT_FOLDER_RECORD \"${CMAKE_BINARY_DIR}/install_folders.txt\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/note_install_folders.cmake)

# An installer under its command's name. install(PROGRAMS) strips nothing
# of itself, so it strips as install(TARGETS) would (--strip, and cpack's
# CPACK_STRIP_FILES).
function(kt_install_command target command)
  install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ${command})
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${command}\")
endif()")
endfunction()
foreach(build IN LISTS KT_INSTALLER_BUILDS)
  kt_install_command(installer_${build} ${KT_BUILD_${build}_COMMAND})
endforeach()
install(TARGETS cmptool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, where the installed programs look for it
# (DIR/lib/kestrane-cd).
if(TARGET kt_sdl_backend)
  install(TARGETS kt_sdl_backend LIBRARY DESTINATION ${kt_module_dir})
endif()
if(KT_MAN_PAGES)
  install(FILES ${KT_MAN_PAGES} DESTINATION ${KT_MAN1_DIR})
endif()
foreach(command IN LISTS KT_INSTALLER_COMMANDS)
  install(FILES ${KT_INSTALLER_COMPLETION} DESTINATION ${KT_COMPLETIONS_DIR} RENAME ${command})
endforeach()
install(FILES ${KT_CMPTOOL_COMPLETION} DESTINATION ${KT_COMPLETIONS_DIR} RENAME cmptool)
install(FILES README.md LICENSE NOTICES CHANGELOG.md packaging/copyright DESTINATION ${KT_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${KT_DOC_DIR}/docs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo_cd/ DESTINATION ${KT_DEMO_CD_DIR})

add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DKT_BUILD_DIR=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing what the last install from this build put in place"
  VERBATIM)

# `cpack -G DEB` in the build folder: a Debian package of the same files
# under /usr, where the commands are on PATH, man finds the pages,
# bash-completion loads the completions and the copyright file lies where
# Debian keeps it (share/doc/kestrane-cd); no command of it is named like
# a system one. dpkg-shlibdeps works out the libraries it depends on
# (among them libiso9660 and libcdio where the build reads CD images).
set(CPACK_PACKAGE_NAME kestrane-cd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrane")
set(CPACK_PACKAGE_CONTACT "Kestrane CD team <cd@kestrane.invalid>")
list(JOIN KT_INSTALLER_COMMANDS ", " kt_commands)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kestrane game CD installer (${kt_commands}) and archive tool")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
