cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckGlobalNames.cmake> -DWORK_DIR=<scratch> -P:
# the global-name check passes a small tree whose globals say their
# lifetime (by name, or a kept name by its comment; constants, C linkage
# and tests need neither), and fails it, naming the global and its header,
# once one does not.

function(write_tree menu_header)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/game/world/QVLadder.h
    "#pragma once\nclass QVLadder {};\n// The level's ladders.\nextern QVLadder levelLadders;\nextern const int theUpAxis;\n")
  file(WRITE ${WORK_DIR}/game/gem/Gem.h
    "#pragma once\nclass GEM {};\n// The script engine. Lifetime: the process.\nextern GEM GameEngine;\nextern \"C\" int Hook();\n")
  file(WRITE ${WORK_DIR}/game/ui/tests/PanelFixture.h "#pragma once\nextern int openPanels;\n")
  # "@" stands for ";", which would split the argument.
  string(REPLACE "@" ";" menu_header "${menu_header}")
  file(WRITE ${WORK_DIR}/game/screens/QVMenu.h "${menu_header}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

write_tree("#pragma once\nclass QVMenu {}@\n// The game's menu.\nextern QVMenu processMenu@\n")
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The check failed a tree whose globals say their lifetime:\n${out}")
endif()

foreach(case
    "a global named without its lifetime|extern QVMenu Menu|Menu (game/screens/QVMenu.h)"
    "a kept name without its comment|extern QVMenu Status|Status (game/screens/QVMenu.h)"
    "an array named without its lifetime|extern int theSlots[8]|theSlots (game/screens/QVMenu.h)")
  qel_case_parts("${case}" what decl expected)
  write_tree("#pragma once\nclass QVMenu {}@\n// The game's menu.\n${decl}@\n")
  qel_expect_check_fails("${what}" "${expected}" out)
  foreach(fine "levelLadders" "GameEngine" "openPanels" "theUpAxis")
    string(FIND "${out}" "${fine}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "The check named ${fine}, which says its lifetime or needs not:\n${out}")
    endif()
  endforeach()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
