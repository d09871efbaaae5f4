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

qel_game_calls(${Keeper} "Vx(Map|Material|Model)" "Vx(Map|Material|Model)(Add|Remove)(Many)?" wrong count)

if(wrong)
  message(FATAL_ERROR "These call the engine's registry of maps, materials or models, which only "
                      "QVMediaHolds (game/media/QVMediaHolds.cpp) may do: register through "
                      "QVMediaHolds::Register and let go instead of taking out\n${wrong}")
endif()
message(STATUS "None of the game's ${count} sources but QVMediaHolds registers media by name")
