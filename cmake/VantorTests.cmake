# One test program per source folder: tests/<folder>/*_test.cpp linked against the named libraries.
find_package(GTest REQUIRED)
include(GoogleTest)

# vantor_test_folder(<folder> [RECURSE] LABEL <label> LIBS <libs...> [ENV <VAR=value...>] [WHOLE_EXCLUDE <gtest pattern>])
# Each test runs in a process of its own; a unit program also runs once whole, all its tests in one
# process, so that a test that leaves program state behind for the next fails the test command.
# WHOLE_EXCLUDE leaves out of that run the long tests that make their own state from nothing.
function(vantor_test_folder folder)
  cmake_parse_arguments(ARG "RECURSE" "LABEL;WHOLE_EXCLUDE" "LIBS;ENV" ${ARGN})
  # Every .cpp of the folder (RECURSE: and of its sub-folders): the *_test.cpp files and the fixtures
  # they share.
  if(ARG_RECURSE)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" target "${folder}_tests")
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # GCC 12 reports std::regex's internal state copies (inlined from libstdc++) as maybe used
  # uninitialised at -O2; the tests that match output lines use std::regex.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    VANTOR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VANTOR_BIN_DIR="${VANTOR_BIN_DIR}")
  # Windows on one display take the focus from each other, and a window that loses it releases its keys:
  # tests that open windows take turns on the display.
  set(lock "")
  if(ARG_LABEL STREQUAL "gui")
    set(lock RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES LABELS "${ARG_LABEL}" ENVIRONMENT "${ARG_ENV}" TIMEOUT 1800 ${lock})
  if(ARG_LABEL STREQUAL "unit")
    set(filter "")
    if(ARG_WHOLE_EXCLUDE)
      set(filter "--gtest_filter=-${ARG_WHOLE_EXCLUDE}")
    endif()
    add_test(NAME ${target}.whole COMMAND ${target} ${filter} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    set_tests_properties(${target}.whole PROPERTIES LABELS "unit;whole" ENVIRONMENT "${ARG_ENV}" TIMEOUT 1800)
  endif()
endfunction()
