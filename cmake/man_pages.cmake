# The man pages of the installed programs, written into ${CMAKE_BINARY_DIR}/man
# and installed compressed, as Debian keeps them, in section 1.
#
#   stabcrit_man_page(PROGRAM "what it does")
#       made by help2man from the program's own --help and --version, so that
#       the page and the help cannot drift apart;
#   stabcrit_written_man_page(PROGRAM SOURCE)
#       a page written by hand, with @PROJECT_VERSION@ in its title line and
#       @see_also@ as its SEE ALSO section.
#
# Every page ends with SEE ALSO naming the other programs' pages.
find_program(STABCRIT_HELP2MAN help2man REQUIRED)
find_program(STABCRIT_GZIP gzip REQUIRED)
set(STABCRIT_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${STABCRIT_MAN_DIR})

function(stabcrit_see_also program out)
  set(pages "")
  foreach(other IN LISTS STABCRIT_PROGRAMS)
    if(NOT other STREQUAL program)
      list(APPEND pages ".BR ${other} (1)")
    endif()
  endforeach()
  list(JOIN pages ",\n" text)
  set(${out} "${text}\n" PARENT_SCOPE)
endfunction()

# PAGE.gz from PAGE, built with `programs` and installed.
function(stabcrit_install_man_page program page)
  add_custom_command(
    OUTPUT ${page}.gz
    COMMAND ${STABCRIT_GZIP} -9nkf ${page}
    DEPENDS ${page}
    VERBATIM)
  add_custom_target(${program}_man_page ALL DEPENDS ${page}.gz)
  add_dependencies(programs ${program}_man_page)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

function(stabcrit_man_page program description)
  stabcrit_see_also(${program} see_also)
  set(include ${STABCRIT_MAN_DIR}/${program}.h2m)
  file(CONFIGURE OUTPUT ${include} CONTENT "[SEE ALSO]\n${see_also}")
  set(page ${STABCRIT_MAN_DIR}/${program}.1)
  # C.UTF-8, so that help2man keeps the Russian words of the help.
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${STABCRIT_HELP2MAN} --locale=C.UTF-8 --no-info --section=1 "--name=${description}"
            --include=${include} --output=${page} $<TARGET_FILE:${program}>
    DEPENDS ${program} ${include}
    COMMENT "Writing the man page ${program}.1 from ${program} --help"
    VERBATIM)
  stabcrit_install_man_page(${program} ${page})
endfunction()

function(stabcrit_written_man_page program source)
  stabcrit_see_also(${program} see_also)
  set(page ${STABCRIT_MAN_DIR}/${program}.1)
  configure_file(${source} ${page} @ONLY)
  stabcrit_install_man_page(${program} ${page})
endfunction()
