# zantic_test(<name> SOURCES ... LIBS ...): a GoogleTest program of the
# launcher or its libraries. These tests share the system-wide mutex
# "Global\Zantic_GameCenter" and the edition theme in the registry, so none of
# them runs in parallel with another (resource lock). The launcher and its
# libraries are built first.
function(zantic_test name)
  corvane_add_test(${name} ${ARGN} PROPERTIES RESOURCE_LOCK zantic_gc)
  add_dependencies(${name} ZanticGC Hubframe)
endfunction()
