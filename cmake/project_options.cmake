# Settings shared by all of our own targets (not by the third-party ones).
add_library(corvane_options INTERFACE)
target_compile_definitions(corvane_options INTERFACE
  UNICODE _UNICODE NOMINMAX
  _WIN32_WINNT=0x0600 WINVER=0x0600 _WIN32_IE=0x0700)
target_compile_options(corvane_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>
  # What goes wrong only in one of the two widths is an error in both: a
  # function pointer cast to another type (calling convention or parameters),
  # and integers and pointers of different sizes cast into each other.
  -Werror=cast-function-type -Werror=int-to-pointer-cast
  $<$<COMPILE_LANGUAGE:C>:-Werror=pointer-to-int-cast>)
target_include_directories(corvane_options INTERFACE ${CMAKE_SOURCE_DIR})
target_link_options(corvane_options INTERFACE -static -static-libgcc -static-libstdc++ $<$<CONFIG:Release>:-s>)

# Release programs are optimised for size: the installer is downloaded, and
# its time goes to inflating (zlib, built by its package) and to file I/O,
# not to our own code. Every function and datum in a section of its own lets
# the linker drop what nothing calls.
set(CORVANE_SIZE_FLAGS $<$<CONFIG:Release>:-Os -ffunction-sections -fdata-sections>)
target_compile_options(corvane_options INTERFACE ${CORVANE_SIZE_FLAGS})
target_link_options(corvane_options INTERFACE $<$<CONFIG:Release>:-Wl,--gc-sections>)

# Our code is built without C++ exceptions, except the targets (or folders of
# targets) that set CORVANE_EXCEPTIONS: those whose code throws or catches,
# and the libraries an exception passes through on its way to a catch. Where
# nothing catches, an exception ends the program before any frame is unwound,
# and a frame without unwinding tables ends it the same way, so those tables
# and clean-up paths (about 45 KB of the 32-bit installer) bought nothing.
define_property(TARGET PROPERTY CORVANE_EXCEPTIONS INHERITED
  BRIEF_DOCS "Built with C++ exceptions"
  FULL_DOCS "Set on a target, or on the folder of targets, whose code throws or catches, or that an exception passes through on its way to a catch.")
target_compile_options(corvane_options INTERFACE
  $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<BOOL:$<TARGET_PROPERTY:CORVANE_EXCEPTIONS>>>>:-fno-exceptions>)

# A Windows GUI program with the wide entry point wWinMain.
function(corvane_gui_program target)
  target_link_options(${target} PRIVATE -mwindows -municode)
endfunction()

# A console program with the wide entry point wmain.
function(corvane_console_program target)
  target_link_options(${target} PRIVATE -mconsole -municode)
endfunction()
