#include "net/http_head.h"

#include <cctype>
#include <cstdlib>

#include "sys/text/base64.h"

namespace {

const char kLineEnd[] = "\r\n";
// The 3 and the 4 in FindHeadEnd follow from the length of this text and must change with it.
const char kBlankLine[] = "\r\n\r\n";

// Only the space character is cut; tabs stay. Text made of spaces alone must return early, because
// substr would throw on a start of npos.
std::string TrimSpaces(const std::string& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Works on A to Z alone and ignores the locale, so bytes above 127 pass through unchanged.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string ProxyHeaderLines(const std::string& user, const std::string& password) {
  std::string lines = "Proxy-Connection: Keep-Alive\r\n";
  if (!user.empty() && !password.empty()) {
    lines += "Proxy-Authorization: Basic " + EncodeBase64(user + ":" + password) + kLineEnd;
  }
  return lines;
}

std::string BuildRequestHead(const std::string& requestLine, const HttpHeaderMap& headers,
                             const std::string& proxyLines) {
  std::string head = requestLine + kLineEnd;
  for (const auto& header : headers) head += header.first + ": " + header.second + kLineEnd;
  // The proxy lines go in as they are and must bring their own line ends. Without one, the final
  // line end would only close the last proxy line and the head would have no blank line.
  head += proxyLines;
  head += kLineEnd;
  return head;
}

std::size_t FindHeadEnd(const std::string& bytes, std::size_t from) {
  // Up to three of the four bytes may lie before `from`. If the first 10 bytes end in "\r\n\r" and
  // the next one is "\n", from = 10 starts the search at 7 and the result is 11.
  from = from > 3 ? from - 3 : 0;
  std::size_t at = bytes.find(kBlankLine, from);
  // A match gives at least 4, which leaves 0 free to mean "not found".
  return at == std::string::npos ? 0 : at + 4;
}

namespace {

// Calls `take(name, value)` for each header line of `lines` as
// ParseHeaderLines describes them, names already in small letters.
template <typename Take>
void ForEachHeaderLine(const std::string& lines, Take take) {
  std::size_t start = 0;
  while (start < lines.size()) {
    std::size_t end = lines.find(kLineEnd, start);
    if (end == std::string::npos) end = lines.size();
    if (end == start) break;  // the blank line ends the head
    std::string line = lines.substr(start, end - start);
    start = end + 2;
    std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = ToLowerAscii(TrimSpaces(line.substr(0, colon)));
    if (name.empty()) continue;
    take(name, TrimSpaces(line.substr(colon + 1)));
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "HTTP/1." and a digit, a space, three digits, then a space or the end.
bool IsStatusLine(const std::string& line) {
  return line.size() >= 12 && line.compare(0, 7, "HTTP/1.") == 0 && IsDigit(line[7]) && line[8] == ' ' &&
         IsDigit(line[9]) && IsDigit(line[10]) && IsDigit(line[11]) && (line.size() == 12 || line[12] == ' ');
}

}  // namespace

void ParseHeaderLines(const std::string& lines, HttpHeaderMap& headers) {
  ForEachHeaderLine(lines, [&](const std::string& name, const std::string& value) { headers[name] = value; });
}

bool ParseResponseHead(const std::string& head, std::string& statusLine, HttpHeaderMap& headers) {
  statusLine.clear();
  headers.clear();
  std::size_t end = head.find(kLineEnd);
  if (end == std::string::npos || !IsStatusLine(head.substr(0, end))) return false;
  // Where the body ends must be said once: a second length that differs,
  // or a second coding line (the codings of all lines add up), leaves it
  // open to two readings.
  bool contradicts = false;
  ForEachHeaderLine(head.substr(end + 2), [&](const std::string& name, const std::string& value) {
    auto earlier = headers.find(name);
    if (earlier != headers.end() &&
        ((name == "content-length" && earlier->second != value) || name == "transfer-encoding")) {
      contradicts = true;
    }
    headers[name] = value;
  });
  if (contradicts) {
    headers.clear();
    return false;
  }
  statusLine = head.substr(0, end);
  return true;
}

int StatusCodeOf(const std::string& statusLine) {
  const int kMissing = 404;
  std::size_t first = statusLine.find(' ');
  if (first == std::string::npos) return kMissing;
  std::size_t second = statusLine.find(' ', first + 1);
  if (second == std::string::npos) return kMissing;
  // In "HTTP/1.1 200 OK" the spaces are at 8 and 12, so three characters from 9 on give 200. Text
  // without leading digits gives 0.
  return std::atoi(statusLine.substr(first + 1, second - first - 1).c_str());
}

std::int64_t ParseDecimal64(const std::string& text) {
  std::int64_t value = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = i < text.size() && text[i] == '-';
  if (negative || (i < text.size() && text[i] == '+')) ++i;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    // Tested before multiplying, so the next step cannot overflow: the largest value let through
    // is 922337203685477579, and ten times that plus 9 still fits.
    if (value > (INT64_MAX - 9) / 10) return 0;  // absurdly long: treat as absent
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

BodyFraming BodyFramingOf(const HttpHeaderMap& headers, std::uint64_t maxLength, std::uint64_t& length) {
  length = 0;
  // Chunked coding overrides a length; any other coding is one this client
  // cannot undo.
  auto coding = headers.find("transfer-encoding");
  if (coding != headers.end()) {
    return EqualsIgnoringCase(coding->second, "chunked") ? BodyFraming::kChunked : BodyFraming::kInvalid;
  }
  auto declared = headers.find("content-length");
  if (declared == headers.end()) return BodyFraming::kNone;
  const std::string& text = declared->second;
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return BodyFraming::kInvalid;
  std::uint64_t value = 0;
  for (char digit : text) {
    if (value > (UINT64_MAX - 9) / 10) return BodyFraming::kTooLarge;
    value = value * 10 + static_cast<unsigned>(digit - '0');
  }
  if (value > maxLength) return BodyFraming::kTooLarge;
  if (value == 0) return BodyFraming::kNone;
  length = value;
  return BodyFraming::kLength;
}

bool ResolvesByName(const std::string& host) {
  auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // The empty test comes first because front and back need at least one character.
  return !host.empty() && (isLetter(host.front()) || isLetter(host.back()));
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) { return ToLowerAscii(a) == ToLowerAscii(b); }

std::string ToLowerAscii(std::string text) {
  for (char& c : text) c = LowerAscii(c);
  return text;
}

bool SplitHttpUrl(const std::string& url, std::string& host, std::uint16_t& port, std::string& pathAndRest) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos) return false;
  std::string scheme = ToLowerAscii(url.substr(0, schemeEnd));
  unsigned defaultPort;
  if (scheme == "http") {
    defaultPort = 80;
  } else if (scheme == "https") {
    defaultPort = 443;
  } else {
    return false;
  }
  std::size_t authorityStart = schemeEnd + 3;
  // Ending the authority at the first of these characters keeps an "@" or ":" in the path or query
  // from being read as user data or a port.
  std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
  if (authorityEnd == std::string::npos) authorityEnd = url.size();
  std::string authority = url.substr(authorityStart, authorityEnd - authorityStart);
  // User data goes before the port is looked for; in "u:p@host:8080" the first colon would
  // otherwise be the one after "u".
  std::size_t at = authority.rfind('@');
  if (at != std::string::npos) authority.erase(0, at + 1);

  std::size_t colon = authority.find(':');
  unsigned portValue = defaultPort;
  if (colon != std::string::npos) {
    std::string digits = authority.substr(colon + 1);
    // At most five digits keeps atoi within range; the largest input, 99999, is then refused by
    // the 65535 limit.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    portValue = static_cast<unsigned>(std::atoi(digits.c_str()));
    if (portValue == 0 || portValue > 65535) return false;
    authority.erase(colon);
  }
  if (authority.empty()) return false;

  // The outputs are written only after every check has passed, so a false result leaves them as
  // they were.
  host = authority;
  port = static_cast<std::uint16_t>(portValue);
  pathAndRest = url.substr(authorityEnd);
  if (pathAndRest.empty() || pathAndRest[0] != '/') pathAndRest.insert(0, "/");
  return true;
}

bool SameServerRedirect(const std::string& location, const std::string& host, std::uint16_t port,
                        std::string& path) {
  // Spaces and control characters would end the request line early or
  // start another one.
  for (char c : location) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) return false;
  }
  if (ToLowerAscii(location.substr(0, 7)) != "http://") return false;
  std::string nextHost, nextPath;
  std::uint16_t nextPort = 0;
  if (!SplitHttpUrl(location, nextHost, nextPort, nextPath)) return false;
  if (!EqualsIgnoringCase(nextHost, host) || nextPort != port) return false;
  path = nextPath;
  return true;
}

std::string RawRequestUrl(const std::string& request, const std::string& host) {
  std::size_t headEnd = FindHeadEnd(request);
  std::size_t firstLineEnd = request.find(kLineEnd);
  if (firstLineEnd == std::string::npos) firstLineEnd = request.size();
  std::string firstLine = request.substr(0, firstLineEnd);
  std::string target;
  std::size_t space = firstLine.find(' ');
  if (space != std::string::npos) {
    std::size_t end = firstLine.find(' ', space + 1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the two characters "/a". Without a
    // second space the rest of the line is the target.
    target = firstLine.substr(space + 1, end == std::string::npos ? std::string::npos : end - space - 1);
  }
  if (ToLowerAscii(target.substr(0, 7)) == "http://") return target;
  if (target.empty() || target[0] != '/') target = "/";

  HttpHeaderMap headers;
  if (firstLineEnd < request.size()) {
    // Stopping at the head's end keeps body text from being read as headers. A found blank line
    // ends at least four bytes after firstLineEnd, so the length below cannot wrap.
    std::size_t linesEnd = headEnd == 0 ? request.size() : headEnd;
    ParseHeaderLines(request.substr(firstLineEnd + 2, linesEnd - firstLineEnd - 2), headers);
  }
  auto hostHeader = headers.find("host");
  std::string authority = hostHeader != headers.end() && !hostHeader->second.empty() ? hostHeader->second : host;
  return "http://" + authority + target;
}

bool RewriteRequestForProxy(const std::string& request, const std::string& host, std::uint16_t port,
                            const std::string& proxyLines, std::string& rewritten) {
  std::size_t headEnd = FindHeadEnd(request);
  if (headEnd == 0) return false;
  // The request target must be a path: "METHOD /path VERSION".
  std::size_t firstLineEnd = request.find(kLineEnd);
  std::size_t space = request.find(' ');
  // The comparison with firstLineEnd refuses a first line without a target, where the space found
  // belongs to a later line.
  if (space == std::string::npos || space + 1 >= firstLineEnd || request[space + 1] != '/') return false;
  std::size_t slash = space + 1;

  HttpHeaderMap headers;
  ParseHeaderLines(request.substr(firstLineEnd + 2, headEnd - firstLineEnd - 2), headers);
  auto hostHeader = headers.find("host");
  std::string authority = hostHeader != headers.end() && !hostHeader->second.empty() ? hostHeader->second : host;
  if (authority.find(':') == std::string::npos) authority += ":" + std::to_string(port);

  rewritten = request.substr(0, slash) + "http://" + authority + request.substr(slash, firstLineEnd + 2 - slash) +
              proxyLines + request.substr(firstLineEnd + 2);
  return true;
}
