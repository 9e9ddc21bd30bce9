# zantic_test(<name> SOURCES ... LIBS ...): a GoogleTest program of the
# launcher or its libraries, run under Wine. These tests share the system-wide
# mutex "Global\Zantic_GameCenter" and the edition theme in the registry, so
# none of them runs in parallel with another (resource lock). The launcher and
# its libraries are built first.
function(zantic_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE corvane_test_support gtest_main ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_options(${name} PRIVATE -mconsole)
  add_dependencies(${name} ZanticGC Hubframe)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 600 RESOURCE_LOCK zantic_gc)
endfunction()
