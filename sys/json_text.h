#pragma once
// The JSON text forms this product reads and writes.

#include <json/value.h>

#include <string>
#include <string_view>

// Parses exactly `text`; false for text that is not one JSON value.
bool ParseJson(std::string_view text, Json::Value& value);

// Compact text: no white space outside strings, members in ascending key
// order at every level, UTF-8 kept as is, followed by one line feed.
std::string WriteCompactJson(const Json::Value& value);
