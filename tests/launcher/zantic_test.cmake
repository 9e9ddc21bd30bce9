# zantic_test(<name> SOURCES ... LIBS ...): a GoogleTest program of the
# launcher or its libraries. These tests share the system-wide mutex
# "Global\Zantic_GameCenter", the edition theme in the registry and the
# desktop's foreground window, so none of them runs in parallel with another
# or with the other tests that need them (resource lock "machine_state").
# The launcher and its libraries are built first.
function(zantic_test name)
  corvane_add_test(${name} ${ARGN} PROPERTIES RESOURCE_LOCK machine_state)
  add_dependencies(${name} ZanticGC Hubframe)
endfunction()
