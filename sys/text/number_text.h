#pragma once
// Whole numbers as text, without the C library's formatted output: its wide
// form alone would be some 12 KB of the installer, which is downloaded with
// every product. Pure: no Win32.

#include <cstddef>
#include <string>
#include <type_traits>

// The decimal digits of `value`, with zeros in front up to `minDigits`.
std::wstring UnsignedDecimalText(unsigned long long value, size_t minDigits = 1);
// The same digits as narrow text (JSON, the run log's time stamps).
std::string UnsignedDecimalDigits(unsigned long long value, size_t minDigits = 1);

// The decimal text of any integer, with a minus sign when it is negative.
template <typename Integer>
std::wstring DecimalText(Integer value) {
  static_assert(std::is_integral_v<Integer>, "DecimalText takes integers");
  if constexpr (std::is_signed_v<Integer>) {
    if (value < 0) return L"-" + UnsignedDecimalText(0ull - static_cast<unsigned long long>(value));
  }
  return UnsignedDecimalText(static_cast<unsigned long long>(value));
}

// The hexadecimal digits of `value` in capitals (or small letters), with
// zeros in front up to `minDigits`.
std::wstring HexText(unsigned long long value, size_t minDigits = 1, bool capitals = true);
