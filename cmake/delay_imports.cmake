# Delay-loaded system libraries for the programs that run elevated.
#
# A DLL that is not one of the system's KnownDLLs is looked for in the
# program's own folder first when the program starts. The elevated programs
# start from folders that others can write, so these imports are bound on
# their first call instead, after the program has restricted the search
# (sys/dll_search.h). corvane_delay_load(<target>) links the target against
# delay-load import libraries of the same names: they are made here from the
# toolchain's import libraries and found first through a link folder of
# their own, so the libraries keep their plain names everywhere else.
set(CORVANE_DELAY_LOADED_LIBRARIES version winhttp iphlpapi gdiplus msimg32 msvfw32 comctl32)
set(CORVANE_DELAY_LIB_DIR ${CMAKE_BINARY_DIR}/delay-load)

find_program(CORVANE_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
find_program(CORVANE_NM NAMES ${TOOLCHAIN_PREFIX}-nm REQUIRED)
file(MAKE_DIRECTORY ${CORVANE_DELAY_LIB_DIR})

foreach(name ${CORVANE_DELAY_LOADED_LIBRARIES})
  find_library(CORVANE_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
  set(_out ${CORVANE_DELAY_LIB_DIR}/lib${name}.a)
  if(NOT EXISTS ${_out} OR ${CORVANE_IMPORT_LIB_${name}} IS_NEWER_THAN ${_out})
    execute_process(COMMAND ${CORVANE_NM} ${CORVANE_IMPORT_LIB_${name}} OUTPUT_VARIABLE _symbols
                    COMMAND_ERROR_IS_FATAL ANY)
    # Every imported function: "__imp_Name" (x86-64) or "__imp__Name@N" (x86).
    string(REGEX MATCHALL "[ \t]I __imp_[^\r\n]+" _imports "${_symbols}")
    set(_def "LIBRARY ${name}.dll\nEXPORTS\n")
    foreach(_import ${_imports})
      string(REGEX REPLACE "^[ \t]I __imp_" "" _symbol "${_import}")
      if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        # Exactly one underscore, the x86 prefix: REGEX REPLACE "^_" would
        # take every leading one and break names such as _TrackMouseEvent.
        string(SUBSTRING "${_symbol}" 1 -1 _symbol)
      endif()
      string(APPEND _def "${_symbol}\n")
    endforeach()
    file(WRITE ${CORVANE_DELAY_LIB_DIR}/${name}.def "${_def}")
    # --kill-at: the x86 functions are imported by their undecorated names.
    execute_process(COMMAND ${CORVANE_DLLTOOL} --kill-at --input-def ${CORVANE_DELAY_LIB_DIR}/${name}.def
                            --dllname ${name}.dll --output-delaylib ${_out}
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

function(corvane_delay_load target)
  target_link_directories(${target} BEFORE PRIVATE ${CORVANE_DELAY_LIB_DIR})
endfunction()
