cmake_minimum_required(VERSION 3.20)
# Run with cmake -DSOURCE_DIR=<tree> -P: every seam table the game declares
# (a "struct <Name>Services" or "struct <Name>TestServices" defined in a
# header under game/, tests aside) is named in README.md's seam list, the
# section under the heading "### The seams", in backticks: `NameServices`,
# or qualified by its class, `GEM::GameServices`. A table missing there is
# named, with the header that declares it.

include(${CMAKE_CURRENT_LIST_DIR}/CheckScripts.cmake)

set(readme ${SOURCE_DIR}/README.md)
if(NOT EXISTS ${readme})
  message(FATAL_ERROR "No README.md in ${SOURCE_DIR}")
endif()

# The section: from its heading to the next heading of any depth. Read as
# one text, not as a list of lines, so that no ";" in the README splits one.
file(READ ${readme} text)
string(REGEX MATCH "(^|\n)###[ \t]+The seams[ \t]*\n" heading "${text}")
if(NOT heading)
  message(FATAL_ERROR "README.md has no section \"### The seams\" listing the game's seam tables")
endif()
string(FIND "${text}" "${heading}" at)
string(LENGTH "${heading}" heading_length)
math(EXPR body_at "${at} + ${heading_length}")
string(SUBSTRING "${text}" ${body_at} -1 section)
string(FIND "${section}" "\n#" next)
if(NOT next EQUAL -1)
  string(SUBSTRING "${section}" 0 ${next} section)
endif()

# The names in backticks, each also without its class.
set(listed "")
string(REGEX MATCHALL "`[^`]+`" quoted "${section}")
foreach(q IN LISTS quoted)
  string(REGEX REPLACE "^`(.*)`$" "\\1" name "${q}")
  list(APPEND listed "${name}")
  string(REGEX REPLACE "^.*::" "" bare "${name}")
  list(APPEND listed "${bare}")
endforeach()

# The tables: their definitions (a forward declaration names no new table).
set(missing "")
set(count 0)
qel_game_headers(headers)
foreach(h IN LISTS headers)
  file(STRINGS ${SOURCE_DIR}/${h} decls REGEX "^[ \t]*struct[ \t]+[A-Za-z0-9_]+Services[ \t]*({.*)?$")
  foreach(d IN LISTS decls)
    string(REGEX REPLACE "^[ \t]*struct[ \t]+([A-Za-z0-9_]+Services).*" "\\1" table "${d}")
    math(EXPR count "${count} + 1")
    if(NOT table IN_LIST listed)
      string(APPEND missing "  ${table} (${h})\n")
    endif()
  endforeach()
endforeach()

if(missing)
  message(FATAL_ERROR "README.md's seam list (\"### The seams\") misses these tables:\n${missing}")
endif()
message(STATUS "README.md lists all ${count} seam tables")
