# One library per module. A module's sources are the .cpp files of its
# folder and of the sub-folders named with SUBDIRS; its tests are the .cpp
# files of the tests/ folders beside them, run by one GoogleTest
# executable; its benchmarks are the .cpp files of its bench/ folder,
# gathered into the single qel_bench executable.

set_property(GLOBAL PROPERTY QEL_BENCH_SOURCES "")
set_property(GLOBAL PROPERTY QEL_BENCH_LIBS "")

# The headers nearly every test file includes, GoogleTest's above all,
# precompiled once per test program rather than parsed again for each of
# its files (parsing gtest.h alone is most of a small test file's build).
function(qel_test_headers target)
  target_precompile_headers(${target} PRIVATE
    <gtest/gtest.h> <algorithm> <cmath> <cstdint> <cstdio> <cstring> <filesystem> <fstream> <string> <vector>)
endfunction()

# The tests of dir's tests/ folder and of the tests/ folders of the
# sub-folders named after SUBDIRS as one GoogleTest executable,
# <target>_tests, linked with the libraries that follow dir.
function(qel_tests target dir)
  cmake_parse_arguments(T "" "" "SUBDIRS" ${ARGN})
  set(patterns ${dir}/tests/*.cpp)
  foreach(sub ${T_SUBDIRS})
    list(APPEND patterns ${dir}/${sub}/tests/*.cpp)
  endforeach()
  file(GLOB tests CONFIGURE_DEPENDS ${patterns})
  if(NOT tests)
    return()
  endif()
  add_executable(${target}_tests ${tests})
  # Test code is built unoptimised: the expanded assertion macros take the
  # optimiser several times as long as the code under test does, and the
  # tests themselves gain nothing from it.
  target_compile_options(${target}_tests PRIVATE -O0)
  qel_test_headers(${target}_tests)
  target_link_libraries(${target}_tests PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${target}_tests PRIVATE
    QEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Tests always run on the headless back-end with a private settings
  # folder, so they neither need a display nor touch the user's files. CTest
  # runs each test suite as one process (cmake/GTestSuites.cmake lists them
  # when it starts): "ctest -R Suite" runs a suite, the program's own
  # --gtest_filter one test.
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_tests_suites.cmake)
  file(GENERATE OUTPUT ${suites} CONTENT
"set(QEL_SUITES_PROGRAM \"$<TARGET_FILE:${target}_tests>\")
set(QEL_SUITES_ENVIRONMENT \"QEL_PLATFORM=headless;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config\")
set(QEL_SUITES_DIRECTORY \"${CMAKE_BINARY_DIR}\")
set(QEL_SUITES_TIMEOUT 600)
include(\"${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake\")
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${suites})
endfunction()

# A test that opens a real window, as add_test(NAME name COMMAND program
# arguments... [WORKING_DIRECTORY dir]) but run through
# cmake/TestDisplay.sh: on DISPLAY, or on the virtual display of the
# fixture qel_display when it is unset, or skipped (77) with the reason.
function(qel_window_test)
  cmake_parse_arguments(W "" "NAME;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  list(POP_FRONT W_COMMAND program)
  if(TARGET ${program})
    set(program $<TARGET_FILE:${program}>)
  endif()
  set(where)
  if(W_WORKING_DIRECTORY)
    set(where WORKING_DIRECTORY ${W_WORKING_DIRECTORY})
  endif()
  add_test(NAME ${W_NAME}
    COMMAND ${PROJECT_SOURCE_DIR}/cmake/TestDisplay.sh run ${QEL_TEST_DISPLAY_STATE} ${program} ${W_COMMAND}
    ${where})
  set_tests_properties(${W_NAME} PROPERTIES FIXTURES_REQUIRED qel_display SKIP_RETURN_CODE 77)
endfunction()

function(qel_module target dir)
  cmake_parse_arguments(M "SHARED" "" "SUBDIRS;DEPS;TEST_DEPS;PRIVATE_DEPS" ${ARGN})
  set(patterns ${dir}/*.cpp ${dir}/*.c)
  foreach(sub ${M_SUBDIRS})
    list(APPEND patterns ${dir}/${sub}/*.cpp ${dir}/${sub}/*.c)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(kind STATIC)
  if(M_SHARED)
    set(kind SHARED)
  endif()
  if(sources)
    add_library(${target} ${kind} ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${M_DEPS})
  endif()

  if(QEL_BUILD_TESTS)
    if(M_TEST_DEPS)
      qel_tests(${target} ${dir} ${M_TEST_DEPS} SUBDIRS ${M_SUBDIRS})
    else()
      qel_tests(${target} ${dir} ${target} SUBDIRS ${M_SUBDIRS})
    endif()
  endif()

  file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
  if(benches)
    set_property(GLOBAL APPEND PROPERTY QEL_BENCH_SOURCES ${benches})
    set_property(GLOBAL APPEND PROPERTY QEL_BENCH_LIBS ${target})
  endif()
endfunction()

# A driver module: a shared object loaded at run time by name and entered
# through its one exported entry. It imports the engine and the platform
# layer from the shared libraries that the loading program has already
# mapped, so it binds to the program's engine rather than a copy.
function(qel_driver name)
  cmake_parse_arguments(D "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} MODULE ${D_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE qel_engine qel_platform ${D_DEPS})
endfunction()

function(qel_benchmarks)
  get_property(sources GLOBAL PROPERTY QEL_BENCH_SOURCES)
  get_property(libs GLOBAL PROPERTY QEL_BENCH_LIBS)
  if(sources)
    add_executable(qel_bench ${sources})
    target_link_libraries(qel_bench PRIVATE ${libs} qel_game benchmark::benchmark benchmark::benchmark_main)
    # The game's pass is timed on the demo root under the build tree, with
    # the headless screen and the renderer loaded by name from beside it.
    target_compile_definitions(qel_bench PRIVATE QEL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    foreach(module headless softrend)
      if(TARGET ${module})
        add_dependencies(qel_bench ${module})
      endif()
    endforeach()
  endif()
endfunction()
