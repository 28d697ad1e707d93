# Installing the program with its manual page, and the Debian package of it.
#
#   cmake --install BUILD_DIR --prefix PREFIX   PREFIX/bin/hanoi, PREFIX/share/man/man1/hanoi.1
#   cpack --config BUILD_DIR/CPackConfig.cmake -G DEB

include(GNUInstallDirs)

install(TARGETS hanoi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/hanoi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME hanoi)
set(CPACK_PACKAGE_VENDOR "The hanoi developers")
set(CPACK_PACKAGE_CONTACT "The hanoi developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "hanoi solves the Towers of Hanoi by the shortest solution, prints every move\n"
  "and plays a sine tone for it through OpenAL, pitched by the size of the disc.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The program loads OpenAL at run time, so no linker dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libopenal1)
# The C and C++ runtime libraries it links come from dpkg-shlibdeps, where present.
find_program(HANOI_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(HANOI_DPKG_SHLIBDEPS)
if(HANOI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian ships manual pages compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_manual_pages.cmake)

include(CPack)
