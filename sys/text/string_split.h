#pragma once
#include <string>
#include <vector>

// Replaces `pieces` with the parts of `text` between separators, in order.
// An empty part between two adjacent separators (or before a leading one) is
// kept; the rest after the last separator is added only when it is not empty.
void SplitString(const std::string& text, char separator, std::vector<std::string>& pieces);
