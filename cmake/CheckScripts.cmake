# What the build's source checks (run with cmake -P) and their tests share.

# The game's headers outside tests/, relative to SOURCE_DIR, in order.
function(qel_game_headers out)
  file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.h)
  list(FILTER headers EXCLUDE REGEX "/tests/")
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

# The game's sources and headers outside tests/, relative to SOURCE_DIR,
# in order.
function(qel_game_sources out)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.cpp ${SOURCE_DIR}/game/*.h)
  list(FILTER sources EXCLUDE REGEX "/tests/")
  list(SORT sources)
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The lines of a source under SOURCE_DIR as a list, one element a line:
# the characters that would split or bend the list are read as others
# first (";" as "@", "[" and "]" as "<" and ">", "\" as "/").
function(qel_source_lines file out)
  file(READ ${SOURCE_DIR}/${file} text)
  string(REPLACE ";" "@" text "${text}")
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The calls of functions whose names match `call` (a regular expression,
# one group) in the game's sources and headers outside tests/, all but the
# file `keeper`: one line "  <file>:<line>: <function>" each in `found`, in
# order, and how many sources were read in `count`. Only lines holding
# `hint` are looked at closely; what a comment says is no call.
function(qel_game_calls keeper hint call found count)
  qel_game_sources(sources)
  set(wrong "")
  list(LENGTH sources n_sources)
  foreach(f IN LISTS sources)
    if(f STREQUAL keeper)
      continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "${hint}")
    if(NOT lines)
      continue()
    endif()
    # Line by line, with the line numbers.
    qel_source_lines(${f} text)
    set(n 0)
    foreach(line IN LISTS text)
      math(EXPR n "${n} + 1")
      string(REGEX REPLACE "//.*$" "" code "${line}")
      if(code MATCHES "(^|[^A-Za-z0-9_])(${call})[ \t]*\\(")
        string(APPEND wrong "  ${f}:${n}: ${CMAKE_MATCH_2}\n")
      endif()
    endforeach()
  endforeach()
  set(${found} "${wrong}" PARENT_SCOPE)
  set(${count} ${n_sources} PARENT_SCOPE)
endfunction()

# A test's case "<what>|<planted>|<expected>" in its three parts.
function(qel_case_parts case what planted expected)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 one)
  list(GET parts 1 two)
  list(GET parts 2 three)
  set(${what} "${one}" PARENT_SCOPE)
  set(${planted} "${two}" PARENT_SCOPE)
  set(${expected} "${three}" PARENT_SCOPE)
endfunction()

# Runs the check CHECK over the planted tree WORK_DIR: its exit code in
# `result`, all it printed in `output`.
function(qel_run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${WORK_DIR} -P ${CHECK}
    RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

# Runs the check over the planted tree, which plants `what`, and stops the
# test unless the check fails it naming `expected`; all it printed in
# `output`.
function(qel_expect_check_fails what expected output)
  qel_run_check(code out)
  if(code EQUAL 0)
    message(FATAL_ERROR "The check passed ${what}:\n${out}")
  endif()
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The check failed ${what} without naming \"${expected}\":\n${out}")
  endif()
  set(${output} "${out}" PARENT_SCOPE)
endfunction()
