# quillet_add_library(NAME [DEPS ...]): one static library per folder. It
# exposes only its own folder ("#include "DBClient.h"") and links only the
# libraries below it, so a header of a layer above is not found.
function(quillet_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# quillet_add_test(NAME SOURCES ... LIBS ...): a Qt Test executable registered
# with CTest. Each test runs in a folder of its own, on the offscreen platform,
# with its own Firebird lock directory, so runs never share state.
set(QUILLET_TEMPLATE_DB "${PROJECT_BINARY_DIR}/db/template.fdb" CACHE INTERNAL "")
function(quillet_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quillet_testsupport Qt6::Test)
  set(run_dir "${PROJECT_BINARY_DIR}/testrun/${name}")
  file(MAKE_DIRECTORY "${run_dir}")
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY "${run_dir}")
  # About ten times a normal run: most tests take well under two seconds.
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 20)
  endif()
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    LABELS "${ARG_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;FIREBIRD_LOCK=${run_dir}/fblock;QUILLET_TEMPLATE_DB=${QUILLET_TEMPLATE_DB};QUILLET_SOURCE_DIR=${PROJECT_SOURCE_DIR};QUILLET_TEST_DIR=${run_dir}")
endfunction()
