cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: nothing of the game (a source or
# header under game/, tests aside) frees an actor or takes it out of the
# tree but game/base/QVActorHold.cpp, the gate: every part that keeps an
# actor holds it there, and lets go of it as it goes (README.md's "Shared
# state"). A call of the engine's VxActorFree or VxActorRemove anywhere
# else is named, with its file and line. (The engine and the framework
# free what they made at their own teardowns: they are no game source.)

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

set(Keeper game/base/QVActorHold.cpp)

qel_game_calls(${Keeper} "VxActor(Free|Remove)" "VxActor(Free|Remove)" wrong count)

if(wrong)
  message(FATAL_ERROR "These free an actor or take it out of the tree, which only the gate "
                      "QVActorHold (game/base/QVActorHold.cpp) may do: call QVActorHold::Free or "
                      "QVActorHold::Unlink instead\n${wrong}")
endif()
message(STATUS "None of the game's ${count} sources but QVActorHold frees or unlinks an actor")
