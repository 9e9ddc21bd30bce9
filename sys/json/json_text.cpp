#include "sys/json/json_text.h"

#include "sys/json/json_number_text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

// The reader and the writer are our own: jsoncpp's work on string streams,
// and streams bring the whole locale machinery of the C++ library into the
// installer. They accept and produce exactly what jsoncpp's reader (with
// its default settings: comments and trailing commas allowed, at most 1,000
// levels) and its compact writer do; the differential fuzz target
// tests/fuzz/json_text_fuzz.cpp holds them to that.

namespace {

constexpr size_t kMaxDepth = 1000;

enum class TokenType {
  ObjectBegin,
  ObjectEnd,
  ArrayBegin,
  ArrayEnd,
  String,
  Number,
  True,
  False,
  Null,
  ArraySeparator,
  MemberSeparator,
  Comment,
  EndOfStream,
  Error,
};

struct Token {
  TokenType type = TokenType::Error;
  const char* start = nullptr;
  const char* end = nullptr;
};

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp <= 0x7F) {
    out += static_cast<char>(cp);
  } else if (cp <= 0x7FF) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A recursive-descent reader that builds the value in place, so that a text
// that breaks off leaves what was read before the break (the skin reader
// relies on that).
class Reader {
 public:
  Reader(const char* begin, const char* end) : current_(begin), end_(end) {
    if (end_ - current_ >= 3 && current_[0] == '\xEF' && current_[1] == '\xBB' && current_[2] == '\xBF')
      current_ += 3;  // a UTF-8 byte order mark
  }

  bool Parse(Json::Value& root, bool failIfExtra) {
    const bool ok = ReadValue(root, 1);
    if (tooDeep_) return false;
    if (failIfExtra) {
      Token token;
      SkipComments(token);
      if (token.type != TokenType::EndOfStream) return false;
    }
    return ok;
  }

 private:
  char NextChar() { return current_ == end_ ? '\0' : *current_++; }

  void SkipSpaces() {
    while (current_ != end_ && (*current_ == ' ' || *current_ == '\t' || *current_ == '\r' || *current_ == '\n'))
      ++current_;
  }

  bool Match(const char* pattern, int length) {
    if (end_ - current_ < length) return false;
    for (int i = 0; i < length; ++i)
      if (current_[i] != pattern[i]) return false;
    current_ += length;
    return true;
  }

  bool ReadToken(Token& token) {
    SkipSpaces();
    token.start = current_;
    const char c = NextChar();
    bool ok = true;
    switch (c) {
      case '{': token.type = TokenType::ObjectBegin; break;
      case '}': token.type = TokenType::ObjectEnd; break;
      case '[': token.type = TokenType::ArrayBegin; break;
      case ']': token.type = TokenType::ArrayEnd; break;
      case '"':
        token.type = TokenType::String;
        ok = ScanString();
        break;
      case '/':
        token.type = TokenType::Comment;
        ok = ScanComment();
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        token.type = TokenType::Number;
        ScanNumber();
        break;
      case '-':
      case '+':
        // A sign followed by "I" would be an infinity, which is not JSON.
        if (current_ != end_ && *current_ == 'I') {
          ++current_;
          ok = false;
        } else {
          token.type = TokenType::Number;
          ScanNumber();
        }
        break;
      case 't': token.type = TokenType::True; ok = Match("rue", 3); break;
      case 'f': token.type = TokenType::False; ok = Match("alse", 4); break;
      case 'n': token.type = TokenType::Null; ok = Match("ull", 3); break;
      case ',': token.type = TokenType::ArraySeparator; break;
      case ':': token.type = TokenType::MemberSeparator; break;
      // The end of the text, and also a NUL byte within it.
      case '\0': token.type = TokenType::EndOfStream; break;
      default: ok = false; break;
    }
    if (!ok) token.type = TokenType::Error;
    token.end = current_;
    return ok;
  }

  void SkipComments(Token& token) {
    do {
      ReadToken(token);
    } while (token.type == TokenType::Comment);
  }

  bool ScanString() {
    char c = 0;
    while (current_ != end_) {
      c = NextChar();
      if (c == '\\')
        NextChar();
      else if (c == '"')
        break;
    }
    return c == '"';
  }

  bool ScanComment() {
    const char c = NextChar();
    if (c == '*') {
      while (current_ + 1 < end_) {
        const char d = NextChar();
        if (d == '*' && *current_ == '/') break;
      }
      return NextChar() == '/';
    }
    if (c == '/') {
      while (current_ != end_) {
        const char d = NextChar();
        if (d == '\n') break;
        if (d == '\r') {
          if (current_ != end_ && *current_ == '\n') NextChar();
          break;
        }
      }
      return true;
    }
    return false;
  }

  // Digits, then an optional fraction, then an optional exponent; the
  // decoding decides whether the characters make a number.
  void ScanNumber() {
    const char* p = current_;
    char c = '0';
    auto next = [&] { return (current_ = p) < end_ ? *p++ : '\0'; };
    while (c >= '0' && c <= '9') c = next();
    if (c == '.') {
      c = next();
      while (c >= '0' && c <= '9') c = next();
    }
    if (c == 'e' || c == 'E') {
      c = next();
      if (c == '+' || c == '-') c = next();
      while (c >= '0' && c <= '9') c = next();
    }
  }

  bool ReadValue(Json::Value& value, size_t depth) {
    if (depth > kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    Token token;
    SkipComments(token);
    switch (token.type) {
      case TokenType::ObjectBegin: return ReadObject(value, depth);
      case TokenType::ArrayBegin: return ReadArray(value, depth);
      case TokenType::Number: return DecodeNumber(token, value);
      case TokenType::String: {
        std::string text;
        if (!DecodeString(token, text)) return false;
        value = Json::Value(text);
        return true;
      }
      case TokenType::True: value = Json::Value(true); return true;
      case TokenType::False: value = Json::Value(false); return true;
      case TokenType::Null: value = Json::Value(); return true;
      default: return false;
    }
  }

  bool ReadObject(Json::Value& object, size_t depth) {
    object = Json::Value(Json::objectValue);
    Token name;
    while (ReadToken(name)) {
      bool ok = true;
      while (name.type == TokenType::Comment && ok) ok = ReadToken(name);
      if (!ok) break;
      // The end of an empty object, or a comma before the end.
      if (name.type == TokenType::ObjectEnd) return true;
      if (name.type != TokenType::String) break;
      std::string key;
      if (!DecodeString(name, key)) return false;
      if (key.size() >= (size_t{1} << 30)) return false;
      Token colon;
      if (!ReadToken(colon) || colon.type != TokenType::MemberSeparator) return false;
      if (!ReadValue(object[key], depth + 1)) return false;
      Token comma;
      if (!ReadToken(comma) || (comma.type != TokenType::ObjectEnd && comma.type != TokenType::ArraySeparator &&
                                comma.type != TokenType::Comment))
        return false;
      // After comments any token stands in for the comma.
      bool commentOk = true;
      while (comma.type == TokenType::Comment && commentOk) commentOk = ReadToken(comma);
      if (comma.type == TokenType::ObjectEnd) return true;
    }
    return false;
  }

  bool ReadArray(Json::Value& array, size_t depth) {
    array = Json::Value(Json::arrayValue);
    Json::ArrayIndex index = 0;
    for (;;) {
      SkipSpaces();
      // The end of an empty array, or a comma before the end (only when the
      // bracket follows at once: a comment before it is refused).
      if (current_ != end_ && *current_ == ']') {
        Token end;
        ReadToken(end);
        return true;
      }
      if (!ReadValue(array[index++], depth + 1)) return false;
      Token token;
      bool ok = ReadToken(token);
      while (token.type == TokenType::Comment && ok) ok = ReadToken(token);
      if (!ok || (token.type != TokenType::ArraySeparator && token.type != TokenType::ArrayEnd)) return false;
      if (token.type == TokenType::ArrayEnd) return true;
    }
  }

  bool DecodeNumber(const Token& token, Json::Value& value) {
    const char* p = token.start;
    const bool negative = *p == '-';
    if (negative) ++p;
    // Integers that fit 64 bits stay integers; anything else is a double.
    const uint64_t threshold = negative ? uint64_t{1} << 63 : UINT64_MAX;
    uint64_t magnitude = 0;
    for (; p < token.end; ++p) {
      if (*p < '0' || *p > '9') return DecodeDouble(token, value);
      const unsigned digit = static_cast<unsigned>(*p - '0');
      if (magnitude > (threshold - digit) / 10) return DecodeDouble(token, value);
      magnitude = magnitude * 10 + digit;
    }
    if (negative)
      value = Json::Value(static_cast<Json::Int64>(0 - magnitude));
    else if (magnitude <= static_cast<uint64_t>(INT64_MAX))
      value = Json::Value(static_cast<Json::Int64>(magnitude));
    else
      value = Json::Value(static_cast<Json::UInt64>(magnitude));
    return true;
  }

  // The whole token must be a finite number in the C library's reading.
  static bool DecodeDouble(const Token& token, Json::Value& value) {
    const std::string text(token.start, token.end);
    char* stop = nullptr;
    const double number = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str() || *stop != '\0' || std::isinf(number)) return false;
    value = Json::Value(number);
    return true;
  }

  static bool DecodeHex4(const char*& current, const char* end, unsigned& out) {
    if (end - current < 4) return false;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *current++;
      v *= 16;
      if (c >= '0' && c <= '9')
        v += static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        v += static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v += static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
    }
    out = v;
    return true;
  }

  static bool DecodeString(const Token& token, std::string& out) {
    const char* current = token.start + 1;  // after the opening quote
    const char* end = token.end - 1;        // before the closing one
    out.reserve(static_cast<size_t>(end - current));
    while (current != end) {
      const char c = *current++;
      if (c == '"') break;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (current == end) return false;
      switch (*current++) {
        case '"': out += '"'; break;
        case '/': out += '/'; break;
        case '\\': out += '\\'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!DecodeHex4(current, end, cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The second half must follow as another \u escape; it is
            // combined without further checks.
            if (end - current < 6) return false;
            if (*current++ != '\\' || *current++ != 'u') return false;
            unsigned low = 0;
            if (!DecodeHex4(current, end, low)) return false;
            cp = 0x10000 + ((cp & 0x3FF) << 10) + (low & 0x3FF);
          }
          AppendUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    return true;
  }

  const char* current_;
  const char* end_;
  bool tooDeep_ = false;
};

void AppendQuoted(std::string& out, const char* text, size_t length) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);  // UTF-8 kept as is
        }
    }
  }
  out += '"';
}

void AppendCompact(std::string& out, const Json::Value& value) {
  switch (value.type()) {
    case Json::nullValue: out += "null"; break;
    case Json::intValue: out += JsonIntegerText(value.asInt64()); break;
    case Json::uintValue: out += JsonUnsignedText(value.asUInt64()); break;
    case Json::realValue: out += JsonDoubleText(value.asDouble()); break;
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      if (value.getString(&begin, &end)) AppendQuoted(out, begin, static_cast<size_t>(end - begin));
      break;
    }
    case Json::booleanValue: out += value.asBool() ? "true" : "false"; break;
    case Json::arrayValue: {
      out += '[';
      const Json::ArrayIndex size = value.size();
      for (Json::ArrayIndex i = 0; i < size; ++i) {
        if (i > 0) out += ',';
        AppendCompact(out, value[i]);
      }
      out += ']';
      break;
    }
    case Json::objectValue: {
      // Members are kept in a map ordered by key, so the output is sorted at
      // every level.
      out += '{';
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out += ',';
        first = false;
        const char* keyEnd = nullptr;
        const char* key = it.memberName(&keyEnd);
        AppendQuoted(out, key, static_cast<size_t>(keyEnd - key));
        out += ':';
        AppendCompact(out, *it);
      }
      out += '}';
      break;
    }
  }
}

}  // namespace

bool ParseJson(std::string_view text, Json::Value& value) {
  Json::Value parsed;
  if (!Reader(text.data(), text.data() + text.size()).Parse(parsed, true)) return false;
  value = std::move(parsed);
  return true;
}

bool ParseJsonPrefix(std::string_view text, Json::Value& value) {
  return Reader(text.data(), text.data() + text.size()).Parse(value, false);
}

std::string WriteCompactJson(const Json::Value& value) {
  std::string out;
  AppendCompact(out, value);
  out += '\n';
  return out;
}
