# Shared helpers so that every folder builds its library and tests the same way.

set(CMAKE_AUTOMOC ON)

# pelmo_library(<name> SOURCES ... [DEPS ...])
# One static library per folder; Qt headers precompiled once per library.
function(pelmo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} PRIVATE "<cmake/pch.h>")
endfunction()

# pelmo_tests(<name> SOURCES ... [DEPS ...])
# One GoogleTest executable per folder, registered with CTest as a whole so that
# scripts/test can run the executables side by side.
function(pelmo_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} PRIVATE "<cmake/pch.h>")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR};PELMO_BINARY_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 600)
endfunction()
