// An uncaught exception ends the installer the same way with or without a
// message: a windowed program has no console for the standard library's
// verbose handler to print the exception's type to. Defining the handler here
// keeps that handler, and the name demangler it brings along (about 50 KB of
// the stub), out of the program.
//
// For the same reason the standard library's own failures that nothing here
// catches (an index out of range, a length past the largest string) end the
// program at once, as their uncaught exceptions would: their exception
// classes carry their messages in the old string layout, whose whole
// implementation would otherwise be linked in for them. The allocation
// failures stay exceptions: a package reader catches them.
#include <bits/functexcept.h>

#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char*) { abort(); }
void __throw_domain_error(const char*) { abort(); }
void __throw_invalid_argument(const char*) { abort(); }
void __throw_length_error(const char*) { abort(); }
void __throw_out_of_range(const char*) { abort(); }
void __throw_out_of_range_fmt(const char*, ...) { abort(); }
void __throw_runtime_error(const char*) { abort(); }
void __throw_range_error(const char*) { abort(); }
void __throw_overflow_error(const char*) { abort(); }
void __throw_underflow_error(const char*) { abort(); }
}  // namespace std
