# One ctest test per GoogleTest suite rather than per test: each test in a process of its own
# cost more in program start-up (loading and relocating a large debug build with Qt) than most
# tests take, so the run spent a third of its processor time starting programs. A suite runs in
# one process, as running the test program itself does; `ctest -R <Suite>` picks one.
#
#   suite_tests(<target> [ENVIRONMENT <VAR=value>...])
function(suite_tests target)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${list_file}"
            -D "ENVIRONMENT=${ARG_ENVIRONMENT}" -P "${CMAKE_SOURCE_DIR}/cmake/SuiteTestsList.cmake"
    BYPRODUCTS "${list_file}"
    VERBATIM)
  # ctest reads the list through this, so that a tree configured but not yet built still lists
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  file(WRITE "${include_file}"
       "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n"
       "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
