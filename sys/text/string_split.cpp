/*
 * Cuts `text` in one left-to-right pass, `start` marking the open part: "a,,b" gives "a", "", "b".
 */
#include "sys/text/string_split.h"

void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces) {
  pieces.clear();
  size_t start = 0;
  for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
}
