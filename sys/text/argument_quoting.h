#pragma once
// One command-line argument written so that CommandLineToArgvW (and the C
// runtime) give back exactly the same text: a path another user chose can
// then never become a second argument, or a switch, of the program it is
// handed to.

#include <string>

// The argument as it is when it needs no quotes, else in double quotation
// marks with the backslashes before a quotation mark doubled.
std::wstring QuoteArgument(const std::wstring& argument);
