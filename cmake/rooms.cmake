# SPDX-License-Identifier: MIT
# Each room of src/ a library, temporia_<room> (slashes become underscores), of the .cpp files in
# its folder, so that a file added to a folder lands in its room. A room's headers are handed only
# to the rooms the map (cmake/room_map.cmake) lets use them: each room gets an include directory
# of its own in the build tree, holding links to its headers alone, and is linked PRIVATE to the
# rooms it uses, PUBLIC to those its own headers include. An include against the map then finds
# no header, and before any room is compiled cmake/check_includes.cmake says which file broke
# which rule.
#
# Before this file is included, TEMPORIA_NOT_IN_ROOMS may list sources that live in a room's
# folder but belong to a target of their own (the loadable modules, main.cpp).

set(TEMPORIA_ROOM_HEADERS ${PROJECT_BINARY_DIR}/room_headers)
file(REMOVE_RECURSE ${TEMPORIA_ROOM_HEADERS})
set(TEMPORIA_ROOM_TARGETS "")

function(temporia_room_target folder out)
  string(REGEX REPLACE "[/-]" "_" name ${folder})
  set(${out} temporia_${name} PARENT_SCOPE)
endfunction()

# Whether one of the headers includes a header of the room folder.
function(temporia_headers_include headers folder out)
  set(found FALSE)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${folder}/[^/\"]*\"")
    if(lines)
      set(found TRUE)
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The check of the includes, run again whenever a source or header changes.
file(GLOB_RECURSE TEMPORIA_ALL_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h
     ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/commands/*.h
     ${PROJECT_SOURCE_DIR}/commands/*.cpp)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/includes_checked.stamp
  COMMAND ${CMAKE_COMMAND} -DSTAMP=${PROJECT_BINARY_DIR}/includes_checked.stamp
          -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  DEPENDS ${TEMPORIA_ALL_SOURCES} ${PROJECT_SOURCE_DIR}/cmake/room_map.cmake
          ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
  COMMENT "Checking every include against the room map"
  VERBATIM)
add_custom_target(temporia_room_map DEPENDS ${PROJECT_BINARY_DIR}/includes_checked.stamp)

# A room of src/, or a command of commands/: the command's executable is made where its
# libraries are known, by temporia_room_program.
function(temporia_room folder)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "" "" "USES")
  temporia_room_target(${folder} target)
  set_property(GLOBAL PROPERTY TEMPORIA_USES_${target} ${ROOM_USES})
  if(folder MATCHES "^commands/")
    set_property(GLOBAL PROPERTY TEMPORIA_PATH_${target} ${PROJECT_SOURCE_DIR}/${folder})
    return()
  endif()
  set(path ${PROJECT_SOURCE_DIR}/src/${folder})
  file(GLOB sources CONFIGURE_DEPENDS ${path}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${path}/*.h)
  foreach(excluded IN LISTS TEMPORIA_NOT_IN_ROOMS)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${excluded})
  endforeach()

  set(include_dir ${TEMPORIA_ROOM_HEADERS}/${target})
  file(MAKE_DIRECTORY ${include_dir}/${folder})
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${include_dir}/${folder}/${name} SYMBOLIC)
  endforeach()

  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${include_dir})
    add_dependencies(${target} temporia_room_map)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${include_dir})
  endif()
  foreach(used IN LISTS ROOM_USES)
    temporia_room_target(${used} used_target)
    temporia_headers_include("${headers}" ${used} shown)
    if(NOT sources)
      target_link_libraries(${target} INTERFACE ${used_target})
    elseif(shown)
      target_link_libraries(${target} PUBLIC ${used_target})
    else()
      target_link_libraries(${target} PRIVATE ${used_target})
    endif()
  endforeach()
  set(TEMPORIA_ROOM_TARGETS ${TEMPORIA_ROOM_TARGETS} ${target} PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/room_map.cmake)

# A name on the map that is no room would otherwise reach the linker as a system library.
foreach(target IN LISTS TEMPORIA_ROOM_TARGETS)
  get_property(uses GLOBAL PROPERTY TEMPORIA_USES_${target})
  foreach(used IN LISTS uses)
    temporia_room_target(${used} used_target)
    if(NOT TARGET ${used_target})
      message(FATAL_ERROR "cmake/room_map.cmake: ${target} uses ${used}, which is no room")
    endif()
  endforeach()
endforeach()

# Every room at once, for the tests, the fuzzers and the benchmarks, which may reach all of them.
add_library(temporia_rooms INTERFACE)
target_link_libraries(temporia_rooms INTERFACE ${TEMPORIA_ROOM_TARGETS})

# An executable of the room folder (a command of commands/, or a room's main.cpp) from sources
# (relative to the folder), with the include directories and libraries of the rooms it uses.
function(temporia_room_program executable folder)
  temporia_room_target(${folder} target)
  get_property(path GLOBAL PROPERTY TEMPORIA_PATH_${target})
  if(NOT path)
    set(path ${PROJECT_SOURCE_DIR}/src/${folder})
  endif()
  list(TRANSFORM ARGN PREPEND ${path}/)
  add_executable(${executable} ${ARGN})
  add_dependencies(${executable} temporia_room_map)
  if(TARGET ${target})
    target_link_libraries(${executable} PRIVATE ${target})
  endif()
  get_property(uses GLOBAL PROPERTY TEMPORIA_USES_${target})
  foreach(used IN LISTS uses)
    temporia_room_target(${used} used_target)
    target_link_libraries(${executable} PRIVATE ${used_target})
  endforeach()
endfunction()
