#include "sys/json/json_number_text.h"

#include <cmath>
#include <cstdio>

#include "sys/text/number_text.h"

std::string JsonUnsignedText(uint64_t value) { return UnsignedDecimalDigits(value); }

std::string JsonIntegerText(int64_t value) {
  if (value >= 0) return JsonUnsignedText(static_cast<uint64_t>(value));
  return "-" + JsonUnsignedText(0 - static_cast<uint64_t>(value));
}

std::string JsonDoubleText(double value, unsigned precision, bool decimalPlaces) {
  if (std::isnan(value)) return "null";
  if (std::isinf(value)) return value < 0 ? "-1e+9999" : "1e+9999";
  std::string text(36, '\0');
  for (;;) {
    const int length = std::snprintf(&text[0], text.size(), decimalPlaces ? "%.*f" : "%.*g",
                                     static_cast<int>(precision), value);
    if (length < 0) return "null";
    if (static_cast<size_t>(length) < text.size()) {
      text.resize(static_cast<size_t>(length));
      break;
    }
    text.resize(static_cast<size_t>(length) + 1);
  }
  for (char& c : text)
    if (c == ',') c = '.';  // a decimal comma of the C library's locale
  if (text.find('.') == std::string::npos && text.find('e') == std::string::npos) text += ".0";
  if (decimalPlaces) {
    // Trailing zeros go, but one digit stays after the point (none when no
    // decimal places were asked for).
    size_t end = text.size();
    while (end > 0 && text[end - 1] == '0') {
      if (end >= 3 && text[end - 2] == '.') {
        if (precision == 0) end -= 2;
        break;
      }
      --end;
    }
    text.resize(end);
  }
  return text;
}
