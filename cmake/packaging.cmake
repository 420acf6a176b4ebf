# `cmake --install <build> --prefix DIR`: the programs in DIR/bin (and the
# window's module in DIR/lib/kestrane-cd), the README
# and the guides in DIR/share/doc/kestrane-cd, the demo CD in
# DIR/share/kestrane-cd/demo_cd (tools/run_demo.sh DIR runs it from there).
include(GNUInstallDirs)
set(KT_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrane-cd)
install(TARGETS ${KT_INSTALLER_TARGETS} cmptool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window's module, where the installed programs look for it
# (DIR/lib/kestrane-cd).
if(TARGET kt_sdl_backend)
  get_target_property(kt_module_dir kt_sdl_backend KT_INSTALL_DIR)
  install(TARGETS kt_sdl_backend LIBRARY DESTINATION ${kt_module_dir})
endif()
install(FILES README.md DESTINATION ${KT_DOC_DIR})
install(DIRECTORY docs/ DESTINATION ${KT_DOC_DIR}/docs)
install(DIRECTORY ${CMAKE_BINARY_DIR}/demo_cd/ DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/kestrane-cd/demo_cd)

# `cpack -G DEB` in the build folder: a Debian package of the same files.
# It installs under /opt/kestrane-cd, since /usr/bin/install belongs to
# coreutils; dpkg-shlibdeps works out the libraries it depends on (among
# them libiso9660 and libcdio where the build reads CD images).
set(CPACK_PACKAGE_NAME kestrane-cd)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Kestrane")
set(CPACK_PACKAGE_CONTACT "Kestrane CD team <cd@kestrane.invalid>")
list(JOIN KT_INSTALLER_PROGRAMS ", " kt_programs)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Kestrane game CD installer (${kt_programs}) and archive tool")
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/kestrane-cd)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_GENERATOR DEB)
include(CPack)
