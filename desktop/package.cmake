# cpack -G DEB: a Debian package of what cmake --install lays out. scripts/package sets
# the Debian layout (/usr, the game in /usr/games, its data in /usr/share/games/zapnik).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zapnik)
set(CPACK_PACKAGE_VENDOR "The Zapnik developers")
# The maintainer is the build's (ZAPNIK_MAINTAINER); cpack refuses to make a package without one.
set(CPACK_PACKAGE_CONTACT "${ZAPNIK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "watch bugs drift to an electric bug zapper on a DOS screen")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Zapnik is a small 16-colour screen toy from the days of DOS and EGA graphics.\n"
    "Bugs appear over a night garden, drift towards an electric bug zapper and\n"
    "wander about. A bug that touches the zapper's grid is fried now and then, with\n"
    "three rising chirps from the PC speaker. It runs on an emulated PC of its own,\n"
    "shown in a window or full screen.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NOT ZAPNIK_WEB_URL STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ZAPNIK_WEB_URL})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
