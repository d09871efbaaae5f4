cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: nothing of the game (a source or
# header under game/, tests aside) registers a texture, material or model
# with the engine by name, or takes one out of its registry, but
# game/media/QVMediaHolds.cpp: everything registered by name is counted
# there, and leaves the engine with its last holder (README.md's "Shared
# state"). A call of the engine's map, material or model registry's add
# or remove functions (VxMapAdd, VxMaterialRemoveMany, ...) anywhere else
# is named, with its file and line.

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

set(Keeper game/media/QVMediaHolds.cpp)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h)
list(FILTER sources EXCLUDE REGEX "/tests/")
list(SORT sources)

set(wrong "")
set(count 0)
foreach(f IN LISTS sources)
  math(EXPR count "${count} + 1")
  if(f STREQUAL Keeper)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "Vx(Map|Material|Model)")
  if(NOT lines)
    continue()
  endif()
  # Line by line, with the line numbers: a ";" would split the list of
  # lines, so it is read as "@" first.
  file(READ ${SOURCE_DIR}/${f} text)
  string(REPLACE ";" "@" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(n 0)
  foreach(line IN LISTS text)
    math(EXPR n "${n} + 1")
    # What a comment says is no call.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    if(code MATCHES "(^|[^A-Za-z0-9_])(Vx(Map|Material|Model)(Add|Remove)(Many)?)[ \t]*\\(")
      string(APPEND wrong "  ${f}:${n}: ${CMAKE_MATCH_2}\n")
    endif()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "These call the engine's registry of maps, materials or models, which only "
                      "QVMediaHolds (game/media/QVMediaHolds.cpp) may do: register through "
                      "QVMediaHolds::Register and let go instead of taking out\n${wrong}")
endif()
message(STATUS "None of the game's ${count} sources but QVMediaHolds registers media by name")
