# What the build's source checks (run with cmake -P) and their tests share.

# The game's headers outside tests/, relative to SOURCE_DIR, in order.
function(qel_game_headers out)
  file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/game/*.h)
  list(FILTER headers EXCLUDE REGEX "/tests/")
  list(SORT headers)
  set(${out} ${headers} PARENT_SCOPE)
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
