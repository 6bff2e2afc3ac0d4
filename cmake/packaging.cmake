# The Debian package, made by CPack (scripts/package):
#   /usr/bin             the five programs
#   /usr/share/stabcrit  bucl2.bas and the sample function files
#   /usr/share/man/man1  their man pages
# Depends is what dpkg-shlibdeps finds the programs linked against, and
# console-setup-linux, whose CP866 fonts draw the PNG screenshots.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stabcrit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "stabcrit")
set(CPACK_PACKAGE_CONTACT "stabcrit developers <stabcrit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "critical parameter of a stability equation of structural mechanics")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "finds the x at which a stability function of bar-stability theory changes sign\n"
    "stabcrit samples a stability function built from the bar-stability functions\n"
    "F1..F4, H1, H2 and U1..U3 over an interval, draws the samples on a graphics\n"
    "screen in the terminal (sixel, kitty or block characters) and brackets every\n"
    "sign change. It re-creates a DOS console program with Russian screens.\n"
    "stabscan does the same from the command line, for scripts.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-setup-linux")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
