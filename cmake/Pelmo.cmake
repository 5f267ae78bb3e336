# Shared helpers so that every folder builds its library and tests the same way.

set(CMAKE_AUTOMOC ON)
# moc reads only our own headers, none of them generated, so a library's moc need not wait for the
# libraries it links to be built; by default it does, which chains the whole tree into one line.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The Qt Core and standard headers are precompiled once for the whole tree: a precompiled
# header is over a hundred megabytes, and one per library and test executable filled the
# disk and cost a compile each.
add_library(pelmo_pch STATIC ${CMAKE_CURRENT_LIST_DIR}/pch.cpp)
target_include_directories(pelmo_pch PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(pelmo_pch PUBLIC Qt6::Core)
target_precompile_headers(pelmo_pch PRIVATE "<cmake/pch.h>")
# What the precompiled header is made of, for ccache to hash in place of its bytes (which differ
# on every build of the same header): the header's text, Qt's version and the compiler. The flags
# it is built with are those of every file that uses it, which ccache hashes anyway.
file(SHA256 ${CMAKE_CURRENT_LIST_DIR}/pch.h pelmo_pch_text)
set(pelmo_pch_sum "${pelmo_pch_text} Qt ${Qt6Core_VERSION} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}\n")
set(pelmo_pch_sum_file ${CMAKE_BINARY_DIR}/CMakeFiles/pelmo_pch.dir/cmake_pch.hxx.gch.sum)
if(EXISTS ${pelmo_pch_sum_file})
  file(READ ${pelmo_pch_sum_file} pelmo_pch_sum_was)
endif()
if(NOT pelmo_pch_sum STREQUAL "${pelmo_pch_sum_was}")
  file(WRITE ${pelmo_pch_sum_file} "${pelmo_pch_sum}")
endif()

# pelmo_library(<name> SOURCES ... [DEPS ...])
# One static library per folder.
function(pelmo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  target_precompile_headers(${name} REUSE_FROM pelmo_pch)
endfunction()

# pelmo_tests(<name> SOURCES ... [DEPS ...])
# One GoogleTest executable per folder, registered with CTest as a whole so that
# scripts/test can run the executables side by side.
function(pelmo_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_precompile_headers(${name} REUSE_FROM pelmo_pch)
  add_test(NAME ${name} COMMAND ${name})
  set(env "QT_QPA_PLATFORM=offscreen;PELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR};PELMO_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(PELMO_SANITIZE)
    # Leaks are not checked: Qt's platform plugin and font cache keep their memory to the end on purpose.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()

# pelmo_screen_test(<name> <tests> <filter> <screen file>)
# Runs the cases of the test executable <tests> that <filter> matches again on the offscreen screen
# the Qt offscreen configuration file <screen file> describes (its size, for windows that must fit it).
function(pelmo_screen_test name tests filter screen)
  add_test(NAME ${name} COMMAND ${tests} --gtest_filter=${filter})
  set(env "QT_QPA_PLATFORM=offscreen:configfile=${screen}" "PELMO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      "PELMO_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(PELMO_SANITIZE)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0" "UBSAN_OPTIONS=print_stacktrace=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
