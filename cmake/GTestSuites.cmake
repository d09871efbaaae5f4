# Included by CTest (a test program's TEST_INCLUDE_FILES, written by
# qel_tests in cmake/QelModule.cmake) each time it starts: asks the test
# program for its tests and registers one CTest test per test suite, run as
# "<program> --gtest_filter=<Suite>.*" in one process. A suite's tests so
# share their program's start (the sanitizers' set-up, the libraries'
# loading and leak check), which for a small test is most of its time; and
# every suite runs its tests one after another in one process, as a
# developer runs the program whole.
#
# Set before inclusion:
#   QEL_SUITES_PROGRAM      the test program
#   QEL_SUITES_ENVIRONMENT  the tests' environment (a CMake list)
#   QEL_SUITES_DIRECTORY    their working directory
#   QEL_SUITES_TIMEOUT      the seconds a suite may take

set(listing_environment ${QEL_SUITES_ENVIRONMENT})
foreach(setting ${listing_environment})
  string(REGEX MATCH "^([^=]+)=(.*)$" matched "${setting}")
  if(matched)
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endif()
endforeach()

get_filename_component(program_name "${QEL_SUITES_PROGRAM}" NAME)
if(NOT EXISTS "${QEL_SUITES_PROGRAM}")
  add_test("${program_name}.NotBuilt" "${QEL_SUITES_PROGRAM}")
  return()
endif()

execute_process(
  COMMAND "${QEL_SUITES_PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${QEL_SUITES_DIRECTORY}"
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE listing_result
  TIMEOUT 120)
if(NOT listing_result EQUAL 0)
  # A program that cannot list its tests fails as one test, whose run shows
  # why.
  add_test("${program_name}.ListsItsTests" "${QEL_SUITES_PROGRAM}" --gtest_list_tests)
  set_tests_properties("${program_name}.ListsItsTests" PROPERTIES
    ENVIRONMENT "${QEL_SUITES_ENVIRONMENT}" WORKING_DIRECTORY "${QEL_SUITES_DIRECTORY}")
  return()
endif()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line ${lines})
  # Suites start in the first column ("Suite." or "Suite.  # TypeParam = ..."),
  # their tests are indented below them.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    add_test("${suite}" "${QEL_SUITES_PROGRAM}" "--gtest_filter=${suite}.*")
    set_tests_properties("${suite}" PROPERTIES
      ENVIRONMENT "${QEL_SUITES_ENVIRONMENT}"
      WORKING_DIRECTORY "${QEL_SUITES_DIRECTORY}"
      TIMEOUT ${QEL_SUITES_TIMEOUT})
  endif()
endforeach()
