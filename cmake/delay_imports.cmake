# Delay-loaded system libraries for the programs that run elevated.
#
# A DLL that is not one of the system's KnownDLLs is looked for in the
# program's own folder first when the program starts. The elevated programs
# start from folders that others can write, so these imports are bound on
# their first call instead, after the program has restricted the search
# (sys/security/dll_search.h). corvane_delay_load(<target>) links the target against
# delay-load import libraries of the same names: they are made here from the
# toolchain's import libraries and found first through a link folder of
# their own, so the libraries keep their plain names everywhere else.
set(CORVANE_DELAY_LOADED_LIBRARIES version winhttp iphlpapi gdiplus msimg32 msvfw32 comctl32)
set(CORVANE_DELAY_LIB_DIR ${CMAKE_BINARY_DIR}/delay-load)

find_program(CORVANE_NM NAMES ${TOOLCHAIN_PREFIX}-nm REQUIRED)
find_program(CORVANE_AS NAMES ${TOOLCHAIN_PREFIX}-as REQUIRED)
find_program(CORVANE_AR NAMES ${TOOLCHAIN_PREFIX}-ar REQUIRED)
find_program(CORVANE_PYTHON3 python3 REQUIRED)
file(MAKE_DIRECTORY ${CORVANE_DELAY_LIB_DIR})
set(_generator ${CMAKE_CURRENT_LIST_DIR}/delay_import_lib.py)

# Made by our own generator rather than by dlltool: the thunks must survive
# the linker's removal of unused import stubs (see the generator).
foreach(name ${CORVANE_DELAY_LOADED_LIBRARIES})
  find_library(CORVANE_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(_out ${CORVANE_DELAY_LIB_DIR}/lib${name}.a)
  if(NOT EXISTS ${_out} OR ${CORVANE_IMPORT_LIB_${name}} IS_NEWER_THAN ${_out} OR ${_generator} IS_NEWER_THAN ${_out})
    execute_process(COMMAND ${CORVANE_PYTHON3} ${_generator} --arch ${CMAKE_SYSTEM_PROCESSOR} --dll ${name}
                            --import-lib ${CORVANE_IMPORT_LIB_${name}} --nm ${CORVANE_NM} --as ${CORVANE_AS}
                            --ar ${CORVANE_AR} --out ${_out}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_generator})

function(corvane_delay_load target)
  target_link_directories(${target} BEFORE PRIVATE ${CORVANE_DELAY_LIB_DIR})
endfunction()
