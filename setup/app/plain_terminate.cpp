// An uncaught exception ends the installer the same way with or without a
// message: a windowed program has no console for the standard library's
// verbose handler to print the exception's type to. Defining the handler here
// keeps that handler, and the name demangler it brings along (about 50 KB of
// the stub), out of the program.
#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
