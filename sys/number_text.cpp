#include "sys/number_text.h"

namespace {

std::wstring DigitsOf(unsigned long long value, unsigned base, size_t minDigits, const wchar_t* digits) {
  wchar_t text[64];
  size_t at = sizeof text / sizeof text[0];
  do {
    text[--at] = digits[value % base];
    value /= base;
  } while (value != 0);
  std::wstring result(text + at, text + sizeof text / sizeof text[0]);
  if (result.size() < minDigits) result.insert(0, minDigits - result.size(), L'0');
  return result;
}

}  // namespace

std::wstring UnsignedDecimalText(unsigned long long value, size_t minDigits) {
  return DigitsOf(value, 10, minDigits, L"0123456789");
}

std::wstring HexText(unsigned long long value, size_t minDigits, bool capitals) {
  return DigitsOf(value, 16, minDigits, capitals ? L"0123456789ABCDEF" : L"0123456789abcdef");
}
