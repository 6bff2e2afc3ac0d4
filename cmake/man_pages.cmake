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

# The Russian words of the pages (menu names from the programs' help) in
# every locale: groff draws Cyrillic where the output device has it (a UTF-8
# terminal), and where it has not, in the POSIX locale's ASCII or in
# Latin-1, gives them in transliteration (BGN/PCGN, without its diacritics)
# instead of warning and leaving blanks. One .fchar, a fallback that counts
# only where the device lacks the glyph, for each letter.
set(stabcrit_upper_latin A B V G D E ZH Z I Y K L M N O P R S T U F KH TS CH SH SHCH "\\(dq" Y "\\(aq" E YU YA)
set(stabcrit_lower_latin a b v g d e zh z i y k l m n o p r s t u f kh ts ch sh shch "\\(dq" y "\\(aq" e yu ya)
set(STABCRIT_MAN_CYRILLIC ".\\\" Cyrillic letters where the output device has none: in transliteration\n")
foreach(index RANGE 31)
  list(GET stabcrit_upper_latin ${index} upper)
  list(GET stabcrit_lower_latin ${index} lower)
  math(EXPR upper_code "0x410 + ${index}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR lower_code "0x430 + ${index}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING ${upper_code} 2 -1 upper_code)
  string(SUBSTRING ${lower_code} 2 -1 lower_code)
  string(TOUPPER ${upper_code} upper_code)
  string(TOUPPER ${lower_code} lower_code)
  string(APPEND STABCRIT_MAN_CYRILLIC ".fchar \\[u0${upper_code}] ${upper}\n.fchar \\[u0${lower_code}] ${lower}\n")
endforeach()
string(APPEND STABCRIT_MAN_CYRILLIC ".fchar \\[u0401] YO\n.fchar \\[u0451] yo\n")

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
  file(CONFIGURE OUTPUT ${include} CONTENT "[<DESCRIPTION]\n${STABCRIT_MAN_CYRILLIC}\n[SEE ALSO]\n${see_also}")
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
