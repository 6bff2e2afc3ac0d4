# The Debian package, made by CPack (scripts/package):
#   /usr/bin                 the five programs
#   /usr/share/stabcrit      bucl2.bas and the sample function files
#   /usr/share/man/man1      their man pages
#   /usr/share/doc/stabcrit  copyright (the licence of LICENSE in Debian's
#                            machine-readable form) and changelog.gz
# Depends is what dpkg-shlibdeps finds the programs linked against, and
# console-setup-linux, whose CP866 fonts draw the PNG screenshots.

# copyright: LICENSE's notice and permission as a Debian copyright file. Its
# text has one home, LICENSE; Debian calls this licence Expat.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE stabcrit_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" stabcrit_notice "${stabcrit_licence}")
set(stabcrit_holders "${CMAKE_MATCH_1}")
string(FIND "${stabcrit_licence}" "Permission is hereby granted" stabcrit_permission_start)
string(SUBSTRING "${stabcrit_licence}" ${stabcrit_permission_start} -1 stabcrit_permission)
string(STRIP "${stabcrit_permission}" stabcrit_permission)
# Each line indented by one blank, an empty line as " .".
string(REPLACE "\n\n" "\n.\n" stabcrit_permission "${stabcrit_permission}")
string(REPLACE "\n" "\n " stabcrit_permission " ${stabcrit_permission}")
set(STABCRIT_DEBIAN_DIR ${CMAKE_BINARY_DIR}/debian)
file(CONFIGURE OUTPUT ${STABCRIT_DEBIAN_DIR}/copyright
     CONTENT "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: stabcrit

Files: *
Copyright: ${stabcrit_holders}
License: Expat
${stabcrit_permission}
")

# changelog.gz: cmake/debian/changelog, compressed as Debian keeps it.
add_custom_command(
  OUTPUT ${STABCRIT_DEBIAN_DIR}/changelog.gz
  COMMAND ${STABCRIT_GZIP} -9nc ${CMAKE_SOURCE_DIR}/cmake/debian/changelog > ${STABCRIT_DEBIAN_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/cmake/debian/changelog)
add_custom_target(debian_changelog ALL DEPENDS ${STABCRIT_DEBIAN_DIR}/changelog.gz)
add_dependencies(programs debian_changelog)
install(FILES ${STABCRIT_DEBIAN_DIR}/copyright ${STABCRIT_DEBIAN_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A stripped install (CPack's) also drops the sections Debian's own strip
# drops: the compilers' .comment and the .note of no use at run time.
find_program(STABCRIT_OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy REQUIRED)
foreach(program IN LISTS STABCRIT_PROGRAMS)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${STABCRIT_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stabcrit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "stabcrit")
# The project's team; the address is one under a name reserved for no real
# host (.invalid), which lintian takes as a well-formed address.
set(CPACK_PACKAGE_CONTACT "stabcrit developers <stabcrit@stabcrit.invalid>")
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
