/*
 * Moves two indexes inward; the `begin < end` bounds make all-blank text come out empty.
 */
#include "sys/text/text_trim.h"

#include <cwctype>

std::wstring TrimWhiteSpace(const std::wstring& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::iswspace(text[begin])) ++begin;
  while (end > begin && std::iswspace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}
