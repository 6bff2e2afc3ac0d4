# The libraries of src/ and the include views that hold the layers apart.
#
# A library's only project include directory is its view, a directory in the
# build tree (include_views/<library>/) holding one symlink per source folder
# it may see: its own and those of every library it links, directly or through
# another (platform/dos -> src/platform/dos). `#include "platform/dos/x.h"`
# therefore compiles only where stabcrit_dos is linked; anywhere else the
# header is not found. A program, test or benchmark that links libraries gets
# their views with them, so it sees what it links and nothing more.
#
# Headers of outside packages lie in the system's include directories, where
# no view can hide them; the scan below refuses, when CMake runs, a source
# that includes one its library does not link, and any "../" include.

# Outside headers and the link target that must come with each.
set(STABCRIT_OUTSIDE_HEADERS
  "curses.h" PkgConfig::NCURSESW
  "ncurses.h" PkgConfig::NCURSESW
  "vterm.h" PkgConfig::VTERM
  "chafa.h" PkgConfig::CHAFA
  "png.h" PNG::PNG
  "zlib.h" ZLIB::ZLIB)

# Fails with the file and the include when one of `files` includes what
# `library` (seeing `folders`, linking `outside`) may not.
function(stabcrit_check_includes library folders outside)
  set(files ${ARGN})
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    file(RELATIVE_PATH shown "${CMAKE_SOURCE_DIR}" "${file}")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*" "\\1" header "${line}")
      if(header MATCHES "^\\.\\./|/\\.\\./")
        message(FATAL_ERROR "${shown}: #include \"${header}\" reaches out of its folder; name it from src/")
      endif()
      if(line MATCHES "\"" AND header MATCHES "/")
        get_filename_component(folder "${header}" DIRECTORY)
        if(NOT folder IN_LIST folders)
          message(FATAL_ERROR "${shown}: #include \"${header}\", but ${library} does not link the library "
                              "of src/${folder} (it sees: ${folders})")
        endif()
      endif()
      set(pairs ${STABCRIT_OUTSIDE_HEADERS})
      while(pairs)
        list(POP_FRONT pairs known target)
        if(header STREQUAL known AND NOT target IN_LIST outside)
          message(FATAL_ERROR "${shown}: #include <${header}>, but ${library} does not link ${target}")
        endif()
      endwhile()
    endforeach()
  endforeach()
endfunction()

# stabcrit_library(<name> [USES <project library>...] [OUTSIDE <link target>...]
#                  [EXCLUDE <file>...])
#
# The library of the calling folder, from the *.cpp files in it but those
# EXCLUDE names (none left: a header-only library). USES names the project
# libraries it builds on: they are linked publicly, since its headers may
# include theirs. OUTSIDE names what it links from outside the project,
# privately.
function(stabcrit_library name)
  cmake_parse_arguments(PARSE_ARGV 1 LIB "" "" "USES;OUTSIDE;EXCLUDE")
  file(RELATIVE_PATH own "${CMAKE_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(folders ${own})
  foreach(used IN LISTS LIB_USES)
    get_property(known GLOBAL PROPERTY STABCRIT_FOLDERS_${used} SET)
    if(NOT known)
      message(FATAL_ERROR "${name} uses ${used}, which is not a library of src/ defined before it")
    endif()
    get_property(used_folders GLOBAL PROPERTY STABCRIT_FOLDERS_${used})
    list(APPEND folders ${used_folders})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set_property(GLOBAL PROPERTY STABCRIT_FOLDERS_${name} ${folders})

  set(view "${CMAKE_BINARY_DIR}/include_views/${name}")
  file(REMOVE_RECURSE "${view}")
  foreach(folder IN LISTS folders)
    get_filename_component(parent "${view}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${view}/${folder}" SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded IN LISTS LIB_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  stabcrit_check_includes(${name} "${folders}" "${LIB_OUTSIDE}" ${sources} ${headers})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${view}")
    target_link_libraries(${name} PUBLIC ${LIB_USES} PRIVATE ${LIB_OUTSIDE})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${view}")
    target_link_libraries(${name} INTERFACE ${LIB_USES} ${LIB_OUTSIDE})
  endif()
endfunction()
