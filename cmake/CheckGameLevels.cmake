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
#
# Two levels, one library each, stand on floors of their own the same
# way; a file in the level's folder itself is on the floor named root.
# The world, its root on top:
#
#   beings, scene         objects in play; the scene's records, lights, the
#                         walk over the actor tree, the portal cells
#   collision             the collision engine and the moving parts
#   anim, effects,        animations, devices and the dispatcher; effects;
#   particles, render     particles; the fixed element, portals, flares
#   logic                 power-ups, ladders, game objects, connectors
#   root                  the level's world record (WorldLevel), the world's
#                         script commands and forum services
#
# The creatures, their root below:
#
#   root                  the player, the creature base, the manager and its
#                         kinds table, paths, obstacles
#   kinds                 the creature kinds, each making itself for the
#                         table (game/creatures/CreatureMakers.h)
#
# Folders on one floor include neither each other.
set(level_base 0)
set(level_gem 1)
set(level_media 1)
set(level_ui 2)
set(level_world 3)
set(level_creatures 4)
set(level_screens 5)
set(level_shell 6)
set(folders base gem media ui world creatures screens shell)
set(floored world creatures)
set(world_floor_beings 0)
set(world_floor_scene 0)
set(world_floor_collision 1)
set(world_floor_anim 2)
set(world_floor_effects 2)
set(world_floor_particles 2)
set(world_floor_render 2)
set(world_floor_logic 3)
set(world_floor_root 4)
set(world_folders beings scene collision anim effects particles render logic root)
set(creatures_floor_root 0)
set(creatures_floor_kinds 1)
set(creatures_folders root kinds)

# The floor name of a path in game/<level>/: its sub-folder, or root for a
# file in game/<level>/ itself.
function(floor_folder level path out)
  if(path MATCHES "^game/${level}/([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} root PARENT_SCOPE)
  endif()
endfunction()
function(floor_place level folder out)
  if(folder STREQUAL "root")
    set(${out} "game/${level}/" PARENT_SCOPE)
  else()
    set(${out} "game/${level}/${folder}/" PARENT_SCOPE)
  endif()
endfunction()

# The finding, if any, for the include of header by the file f, from the
# place from to the place to, ranked by the variables <ranks><place>
# among the known places: a place not known, or one not below.
macro(check_include known ranks noun word from to from_place to_place)
  if(NOT "${to}" IN_LIST ${known})
    string(APPEND problems "  ${f} includes ${header}, from a ${noun} with no ${word}\n")
  elseif(NOT ${ranks}${to} LESS ${ranks}${from})
    string(APPEND problems "  ${f} (${from_place}) includes ${header}: ${to_place} is not below it\n")
  endif()
endmacro()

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
    if(from STREQUAL to AND from IN_LIST floored)
      floor_folder(${from} ${f} ffrom)
      floor_folder(${from} ${header} fto)
      floor_place(${from} ${ffrom} from_place)
      floor_place(${from} ${fto} to_place)
      if(NOT ffrom IN_LIST ${from}_folders)
        string(APPEND problems "  ${f} is in ${from_place}, which has no floor\n")
      elseif(NOT ffrom STREQUAL fto)
        check_include(${from}_folders ${from}_floor_ "${from} folder" floor ${ffrom} ${fto} ${from_place} ${to_place})
      endif()
      continue()
    endif()
    if(from STREQUAL to OR "${f}|${header}" IN_LIST exceptions)
      continue()
    endif()
    check_include(folders level_ folder level ${from} ${to} game/${from}/ game/${to}/)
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
