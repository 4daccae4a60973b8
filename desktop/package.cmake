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
# The package's own revision of the upstream version: its upstream is the project, and it
# keeps CHANGELOG.md as changelog.gz beside its own changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZAPNIK_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The text screen's font is built into the program: Built-Using names the source package the
# font file came from, at the version this build used. CPack writes no Built-Using field of
# its own, so the field follows the package's Source field, on a line of its own.
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY AND NOT WIN32 AND NOT EMSCRIPTEN)
  execute_process(COMMAND ${DPKG_QUERY} --search ${ZAPNIK_CONSOLE_FONT} OUTPUT_VARIABLE font_owner
                  RESULT_VARIABLE font_unowned ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT font_unowned AND font_owner MATCHES "^([^:, ]+)[:,]")
    execute_process(COMMAND ${DPKG_QUERY} --show "--showformat=\${source:Package} (= \${source:Version})"
                            ${CMAKE_MATCH_1}
                    OUTPUT_VARIABLE ZAPNIK_FONT_SOURCE RESULT_VARIABLE font_unknown ERROR_QUIET)
    if(NOT font_unknown AND ZAPNIK_FONT_SOURCE MATCHES "^[a-z0-9][a-z0-9+.-]* \\(= [^)\n]+\\)$")
      set(CPACK_DEBIAN_PACKAGE_SOURCE "zapnik\nBuilt-Using: ${ZAPNIK_FONT_SOURCE}")
    endif()
  endif()
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
# Everything an install lays out, and what only the package holds (its lintian overrides), in
# one package.
set(CPACK_COMPONENTS_ALL Unspecified package_only)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
