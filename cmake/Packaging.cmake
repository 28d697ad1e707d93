# Installing the program with its manual page, and the Debian package of it.
#
#   cmake --install BUILD_DIR --prefix PREFIX   PREFIX/bin/hanoi, PREFIX/share/man/man1/hanoi.1,
#                                               PREFIX/share/bash-completion/completions/hanoi,
#                                               PREFIX/share/doc/hanoi/{copyright,changelog}
#   cpack --config BUILD_DIR/CPackConfig.cmake -G DEB   BUILD_DIR/hanoi_VERSION_ARCH.deb
#
# -DHANOI_PACKAGE_MAINTAINER="Name <address>" names who answers for the package.

include(GNUInstallDirs)

set(HANOI_DEVELOPERS "The hanoi developers <hanoi@example.org>")
set(HANOI_PACKAGE_MAINTAINER "${HANOI_DEVELOPERS}" CACHE STRING
  "The Debian package's Maintainer, as \"Name <address>\"")
if(NOT HANOI_PACKAGE_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "HANOI_PACKAGE_MAINTAINER must read \"Name <address>\", "
                      "not \"${HANOI_PACKAGE_MAINTAINER}\"")
endif()

# The copyright file in Debian's machine-readable format, made from LICENSE so
# that the two cannot drift apart: the holder from its copyright line, the
# licence from the text after it, each line indented and each blank line a
# lone ".". Debian's name for this MIT licence is Expat.
set(licence_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_file})
file(READ ${licence_file} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.+)")
  message(FATAL_ERROR "${licence_file} has no \"Copyright (c) ...\" line followed by the licence")
endif()
set(HANOI_COPYRIGHT "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" HANOI_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" HANOI_LICENSE_TEXT "${HANOI_LICENSE_TEXT}")
string(REPLACE "\n" "\n " HANOI_LICENSE_TEXT " ${HANOI_LICENSE_TEXT}")
set(packaging_dir ${PROJECT_BINARY_DIR}/packaging)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${packaging_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog ${packaging_dir}/changelog @ONLY)

install(TARGETS hanoi RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/hanoi.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Where bash-completion loads a command's completion from, by its name.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/hanoi.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME hanoi)
install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME hanoi)
set(CPACK_PACKAGE_VENDOR "The hanoi developers")
set(CPACK_PACKAGE_CONTACT "${HANOI_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "hanoi solves the Towers of Hanoi by the shortest solution, prints every move\n"
  "and plays a sine tone for it through OpenAL, pitched by the size of the disc.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
# Folders the staging makes are 0755 whatever the umask of whoever packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package and CPack's staging go into the build folder, whatever folder
# cpack runs in, so that the source tree stays as it was.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# What it makes is sound; the games section would want it in /usr/games.
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
# The program loads OpenAL and libsndfile at run time, so no linker dependency
# names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libopenal1, libsndfile1")
# The C and C++ runtime libraries it links come from dpkg-shlibdeps, where present.
find_program(HANOI_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(HANOI_DPKG_SHLIBDEPS)
if(HANOI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
# Debian ships manual pages and changelogs compressed.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress_documentation.cmake)

include(CPack)
