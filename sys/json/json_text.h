#pragma once
// The JSON text forms this product reads and writes. Comments, a comma
// before a closing bracket and up to 1,000 levels of nesting are accepted.

#include <json/value.h>

#include <string>
#include <string_view>

// Parses exactly `text`; false for text that is not one JSON value.
bool ParseJson(std::string_view text, Json::Value& value);

// Reads the value at the start of `text` and ignores what follows it. On a
// syntax error `value` keeps what was read before the error, and the result
// is false.
bool ParseJsonPrefix(std::string_view text, Json::Value& value);

// Compact text: no white space outside strings, members in ascending key
// order at every level, UTF-8 kept as is, followed by one line feed.
std::string WriteCompactJson(const Json::Value& value);
