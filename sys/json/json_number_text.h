#pragma once
// Number texts as JSON is written here: integers in decimal, doubles with a
// given number of significant digits (or decimal places) and ".0" where the
// text would otherwise read as an integer; non-finite doubles as null or as
// an overflowing literal.

#include <cstdint>
#include <string>

std::string JsonIntegerText(int64_t value);
std::string JsonUnsignedText(uint64_t value);
std::string JsonDoubleText(double value, unsigned precision = 17, bool decimalPlaces = false);
