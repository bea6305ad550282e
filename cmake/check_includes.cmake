# SPDX-License-Identifier: MIT
# Every include of src/ and commands/ checked against the room map (cmake/room_map.cmake): a file
# may include the files of its own room and of the rooms its room uses. Each include against the
# map is told with the file, its room and the rule, and then the check fails. The build runs it
# before it compiles a room (STAMP is the file it touches when all is well); by hand:
#   cmake -P cmake/check_includes.cmake
# TREE, when given, is another tree of src/ and commands/ to check against the same map.
cmake_minimum_required(VERSION 3.22)
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
if(DEFINED TREE)
  set(root ${TREE})
endif()

set(rooms "")
macro(temporia_room folder)
  cmake_parse_arguments(ROOM "" "" "USES" ${ARGN})
  list(APPEND rooms ${folder})
  set(uses_${folder} ${ROOM_USES})
endmacro()
include(${CMAKE_CURRENT_LIST_DIR}/room_map.cmake)

function(room_of path out)
  get_filename_component(folder ${path} DIRECTORY)
  string(REGEX REPLACE "^src/" "" folder "${folder}")
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE ${root} ${root}/src/*.h ${root}/src/*.cpp ${root}/commands/*.h
     ${root}/commands/*.cpp)
set(faults 0)
foreach(file IN LISTS files)
  room_of(${file} room)
  if(NOT room IN_LIST rooms)
    message("${file}: the folder ${room} is no room of the map; add it to cmake/room_map.cmake")
    math(EXPR faults "${faults} + 1")
    continue()
  endif()
  file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
    room_of(${included} target)
    if(target STREQUAL room OR target IN_LIST uses_${room})
      continue()
    endif()
    if(uses_${room})
      string(REPLACE ";" ", " rule "${uses_${room}}")
      set(rule "may include only its own files and ${rule}")
    else()
      set(rule "may include only its own files")
    endif()
    if(NOT target IN_LIST rooms)
      set(what "which is in no room")
    else()
      set(what "of the room ${target}")
    endif()
    message("${file}: includes \"${included}\", ${what}, but the room ${room} ${rule} "
            "(cmake/room_map.cmake, docs/style.md)")
    math(EXPR faults "${faults} + 1")
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the room map")
endif()
if(DEFINED STAMP)
  file(TOUCH ${STAMP})
endif()
