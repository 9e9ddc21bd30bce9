#include "sys/text/number_text.h"

namespace {

template <typename Char>
std::basic_string<Char> DigitsOf(unsigned long long value, unsigned base, size_t minDigits, const char* digits) {
  Char text[64];
  size_t at = sizeof text / sizeof text[0];
  do {
    text[--at] = static_cast<Char>(digits[value % base]);
    value /= base;
  } while (value != 0);
  std::basic_string<Char> result(text + at, text + sizeof text / sizeof text[0]);
  if (result.size() < minDigits) result.insert(0, minDigits - result.size(), Char('0'));
  return result;
}

const char kDecimalDigits[] = "0123456789";

}  // namespace

std::wstring UnsignedDecimalText(unsigned long long value, size_t minDigits) {
  return DigitsOf<wchar_t>(value, 10, minDigits, kDecimalDigits);
}

std::string UnsignedDecimalDigits(unsigned long long value, size_t minDigits) {
  return DigitsOf<char>(value, 10, minDigits, kDecimalDigits);
}

std::wstring HexText(unsigned long long value, size_t minDigits, bool capitals) {
  return DigitsOf<wchar_t>(value, 16, minDigits, capitals ? "0123456789ABCDEF" : "0123456789abcdef");
}
