/*
 * Converts between UTF-8 bytes and UTF-16 units in plain C++. Both decoders loop over DecodeOne,
 * which returns how many bytes to advance, and pass the value to AppendUnit. They differ in what
 * an ill-formed sequence does: the strict one empties its output and stops, the lenient one writes
 * kReplacement and goes on. The encoder joins surrogate pairs itself before it writes one to four
 * bytes.
 */
#include "sys/text/utf8_text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Length of the well-formed sequence starting at `i` and its value, or the
// length of its maximal ill-formed subpart (at least 1) with ok = false.
size_t DecodeOne(std::string_view s, size_t i, char32_t& value, bool& ok) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  ok = false;
  if (lead < 0x80) {
    value = lead;
    ok = true;
    return 1;
  }
  size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;   // no overlong forms
    if (lead == 0xED) hi = 0x9F;   // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    value = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;   // no overlong forms
    if (lead == 0xF4) hi = 0x8F;   // nothing above U+10FFFF
  } else {
    // 80..C1 and F5..FF cannot start a sequence, so the byte is used up alone.
    return 1;
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    if (i + k >= s.size()) return k;
    const unsigned char c = byte(i + k);
    const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
    // The offending byte is not counted, so the caller reads it again as a lead: E2 82 41 returns
    // 2, then 41 decodes as "A".
    if (c < min || c > max) return k;
    value = (value << 6) | (c & 0x3F);
  }
  ok = true;
  return k;
}

void AppendUnit(std::wstring& out, char32_t value) {
  if (value < 0x10000) {
    out += static_cast<wchar_t>(value);
  } else {
    // U+1F600 leaves 0xF600: the top ten bits give D83D, the low ten DE00.
    value -= 0x10000;
    out += static_cast<wchar_t>(0xD800 + (value >> 10));
    out += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
  }
}

}  // namespace

bool Utf8ToUtf16Strict(std::string_view bytes, std::wstring& units) {
  units.clear();
  for (size_t i = 0; i < bytes.size();) {
    char32_t value = 0;
    bool ok = false;
    i += DecodeOne(bytes, i, value, ok);
    if (!ok) {
      units.clear();
      return false;
    }
    AppendUnit(units, value);
  }
  return true;
}

std::wstring Utf8ToUtf16(std::string_view bytes) {
  std::wstring units;
  // Enough for any input: no sequence yields more units than it has bytes.
  units.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t value = 0;
    bool ok = false;
    i += DecodeOne(bytes, i, value, ok);
    AppendUnit(units, ok ? value : kReplacement);
  }
  return units;
}

std::string Utf16ToUtf8(std::wstring_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    // The mask keeps one 16-bit unit where wchar_t is wider.
    char32_t value = static_cast<char32_t>(units[i]) & 0xFFFF;
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < units.size()) {
      const char32_t low = static_cast<char32_t>(units[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    // A joined pair is at least 0x10000 by now, so a surrogate value here had no partner.
    if (value >= 0xD800 && value <= 0xDFFF) value = kReplacement;
    if (value < 0x80) {
      out += static_cast<char>(value);
    } else if (value < 0x800) {
      out += static_cast<char>(0xC0 | (value >> 6));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
      out += static_cast<char>(0xE0 | (value >> 12));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (value >> 18));
      out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (value & 0x3F));
    }
  }
  return out;
}
