cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: the game's folders stand on levels,
# and code includes only from its own level and the ones below it:
#
#   base                  text, maps, settings, keys, status line, containers
#   gem, media            the script engine; media, sound, music and input
#   ui                    panels, selector, backpack, overlay images
#   world                 the world
#   creatures             the creatures and the player
#   screens               the in-game menu, the inventory carousel, menu commands
#   shell                 orchestration: entry, scene manager, wiring
#
# gem and media share a level and include neither each other. Above the
# game only app/, tools/ and fuzz/ include game headers; platform/,
# engine/, framework/ and drivers/ include none. Tests (the tests/ folders)
# may reach higher to set up what they check; their programs link only the
# libraries they need, which holds them instead.
set(level_base 0)
set(level_gem 1)
set(level_media 1)
set(level_ui 2)
set(level_world 3)
set(level_creatures 4)
set(level_screens 5)
set(level_shell 6)
set(folders base gem media ui world creatures screens shell)

# Back-edges still allowed, each with its reason: "from-folder>to-folder"
# pairs checked per file as "<file>|<included header>".
set(exceptions "")

set(problems "")
file(GLOB_RECURSE game_files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.h ${SOURCE_DIR}/game/*.cpp)
foreach(f ${game_files})
  if(f MATCHES "/tests/")
    continue()
  endif()
  string(REGEX REPLACE "^game/([^/]+)/.*" "\\1" from "${f}")
  if(NOT from IN_LIST folders)
    string(APPEND problems "  ${f} is in game/${from}/, which has no level\n")
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX REPLACE "^game/([^/]+)/.*" "\\1" to "${header}")
    if(from STREQUAL to OR "${f}|${header}" IN_LIST exceptions)
      continue()
    endif()
    if(NOT to IN_LIST folders)
      string(APPEND problems "  ${f} includes ${header}, from a folder with no level\n")
    elseif(NOT level_${to} LESS level_${from})
      string(APPEND problems "  ${f} (game/${from}/) includes ${header}: game/${to}/ is not below it\n")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE lower_files RELATIVE ${SOURCE_DIR}
  ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
  ${SOURCE_DIR}/framework/*.h ${SOURCE_DIR}/framework/*.cpp ${SOURCE_DIR}/drivers/*.h ${SOURCE_DIR}/drivers/*.cpp)
foreach(f ${lower_files})
  file(STRINGS ${SOURCE_DIR}/${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"game/")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(APPEND problems "  ${f} includes ${header}: the game stands above it\n")
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Wrong-way includes:\n${problems}")
endif()
