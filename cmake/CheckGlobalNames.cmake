cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: every shared global of the game (a
# mutable variable declared "extern" in a header under game/, tests aside)
# has a name that begins with its lifetime, "process", "game" or "level",
# as README.md's "Shared state" says. The globals whose names are the
# game's own from the start (KeptNames) keep them, and say "Lifetime:" in
# the comment right above their declaration instead. A global that does
# neither is named, with its header.

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

set(KeptNames theHero posOfHero GameEngine SoundManager Status StartMap GameObjs)

set(wrong "")
set(count 0)
qel_game_headers(headers)
foreach(h IN LISTS headers)
  file(READ ${SOURCE_DIR}/${h} text)
  # Each declaration with the comment lines right above it; a ";" would
  # split the list of them, so it is read as "@".
  string(REPLACE ";" "@" text "${text}")
  string(REGEX MATCHALL "(//[^\n]*\n)*extern[ \t]+[^\n@]*@" decls "${text}")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE "^.*\n" "" line "\n${d}")
    if(line MATCHES "^extern[ \t]+(\"C\"|template[ \t]|const[ \t]|constexpr[ \t])")
      continue()
    endif()
    string(REGEX REPLACE "^.*[^A-Za-z0-9_]([A-Za-z_][A-Za-z0-9_]*)[ \t]*(\\[[^]]*\\])?[ \t]*@$" "\\1" name "${line}")
    math(EXPR count "${count} + 1")
    if(name MATCHES "^(process|game|level)[A-Z]")
      continue()
    endif()
    if(name IN_LIST KeptNames)
      string(FIND "${d}" "Lifetime:" said)
      if(NOT said EQUAL -1)
        continue()
      endif()
      string(APPEND wrong "  ${name} (${h}): no \"Lifetime:\" in the comment above it\n")
    else()
      string(APPEND wrong "  ${name} (${h}): its name does not begin with process, game or level\n")
    endif()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "These globals do not say their lifetime:\n${wrong}")
endif()
message(STATUS "All ${count} shared globals of the game say their lifetime")
