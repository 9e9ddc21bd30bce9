#pragma once
// The byte format of the resource package "res.data": the magic "XRES", a
// 32-bit little-endian entry count, then per entry a 16-bit name length, the
// name (UTF-8, '/' separated), a 32-bit data length and the data. Pure logic.

#include <map>
#include <string>

using ResourceEntries = std::map<std::string, std::string>;

// Fills `entries` (name -> data); false when the bytes are not a complete
// package or a name repeats.
bool ParseResourcePackage(const std::string& bytes, ResourceEntries& entries);
std::string WriteResourcePackage(const ResourceEntries& entries);
