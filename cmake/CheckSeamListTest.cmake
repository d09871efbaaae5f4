cmake_minimum_required(VERSION 3.20)
# Run with cmake -DCHECK=<CheckSeamList.cmake> -DWORK_DIR=<scratch> -P: the
# seam-list check passes a small tree whose README lists each of its tables
# (a nested one by its qualified name; tables in tests and forward
# declarations need no line), and fails it, naming each table and its
# header, once a table is missing from the list, is listed only outside
# the section, or the section is gone.

set(seams_heading "### The seams\n\n")
set(seams_lines
  "- `QVSkyServices` (game/world/effects/QVSky.h): the player's mouse\n"
  "- `GEM::GameServices` (game/gem/Gem.h): the script commands\n"
  "- `RorivireTestServices` (game/ui/Rorivire.h): a test's panels\n")

function(write_tree readme_text)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(WRITE ${WORK_DIR}/game/world/effects/QVSky.h "#pragma once\nstruct QVSkyServices {\n    int x = 0;\n};\n")
  file(WRITE ${WORK_DIR}/game/gem/Gem.h
    "#pragma once\nstruct QVSkyServices;\nclass GEM {\npublic:\n    struct GameServices {\n    };\n};\n")
  file(WRITE ${WORK_DIR}/game/ui/Rorivire.h "#pragma once\nstruct RorivireTestServices\n{\n};\n")
  file(WRITE ${WORK_DIR}/game/ui/tests/RorivireTest.cpp "struct HereOnlyServices {\n};\n")
  file(WRITE ${WORK_DIR}/game/ui/tests/PanelFixture.h "struct FixtureServices {\n};\n")
  file(WRITE ${WORK_DIR}/README.md "${readme_text}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

function(expect_failure what readme_text)
  write_tree("${readme_text}")
  qel_run_check(code out)
  if(code EQUAL 0)
    message(FATAL_ERROR "The check passed ${what}:\n${out}")
  endif()
  foreach(expected IN LISTS ARGN)
    string(FIND "${out}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "The check failed ${what} without saying \"${expected}\":\n${out}")
    endif()
  endforeach()
  set(failure_text "${out}" PARENT_SCOPE)
endfunction()

string(CONCAT all_lines ${seams_lines})
write_tree("# Tree\n\n## How the parts meet\n\n${seams_heading}${all_lines}\n## Next\n")
qel_run_check(code out)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "The check failed a README that lists every table:\n${out}")
endif()

# One table missing: named with its header, and only it.
list(GET seams_lines 0 sky)
list(GET seams_lines 2 panels)
expect_failure("a list without the script table"
  "${seams_heading}${sky}${panels}"
  "GameServices (game/gem/Gem.h)")
foreach(listed_or_test "QVSkyServices" "RorivireTestServices" "HereOnlyServices" "FixtureServices")
  string(FIND "${failure_text}" "${listed_or_test}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The check named ${listed_or_test}, which needs no line or has one:\n${failure_text}")
  endif()
endforeach()

# Two missing: both named.
expect_failure("a list with one table"
  "${seams_heading}${panels}"
  "QVSkyServices (game/world/effects/QVSky.h)" "GameServices (game/gem/Gem.h)")

# A table named only after the section ends does not count.
expect_failure("a table named after the section"
  "${seams_heading}${sky}${panels}\n## Next\n\nThe script engine's `GEM::GameServices`.\n"
  "GameServices (game/gem/Gem.h)")

# A name outside backticks does not count either.
expect_failure("a table named without backticks"
  "${seams_heading}${sky}${panels}- GEM::GameServices (game/gem/Gem.h)\n"
  "GameServices (game/gem/Gem.h)")

# No section at all.
expect_failure("a README without the section"
  "# Tree\n\n${all_lines}"
  "no section \"### The seams\"")

file(REMOVE_RECURSE ${WORK_DIR})
