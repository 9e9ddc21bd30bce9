#pragma once
// Standard Base64 (RFC 4648, section 4): the "+/" alphabet, "=" padding and
// no line breaks. Pure code, no Win32.

#include <string>
#include <string_view>

std::string EncodeBase64(std::string_view bytes);

// Accepts only canonical text: a length that is a multiple of four, alphabet
// characters, padding only at the end. Returns false for anything else.
bool DecodeBase64(std::string_view text, std::string& bytes);
