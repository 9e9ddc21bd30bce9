#pragma once
// Building HTTP/1.1 request heads and reading response heads. Pure code over
// byte strings, no Win32.

#include <cstdint>
#include <map>
#include <string>

// Header name -> value. Request headers keep the letter case they were set
// with and go out in ascending byte order of their names; response headers
// are stored with names in small letters.
using HttpHeaderMap = std::map<std::string, std::string>;

// The lines a request carries when it goes through a proxy: always
// "Proxy-Connection: Keep-Alive", and Basic credentials when both the user
// and the password are given.
std::string ProxyHeaderLines(const std::string& user, const std::string& password);

// Request line, header lines ("name: value"), the proxy lines (may be
// empty) and the blank line, each ended by "\r\n".
std::string BuildRequestHead(const std::string& requestLine, const HttpHeaderMap& headers,
                             const std::string& proxyLines);

// Length of the head up to and including the first "\r\n\r\n"; 0 when the
// bytes hold no blank line yet. `from` skips bytes already searched (a blank
// line that straddles it is still found).
std::size_t FindHeadEnd(const std::string& bytes, std::size_t from = 0);

// Reads the header lines of `lines` (each ended by "\r\n"; reading stops at
// the first empty line) into `headers`: lines without ":" and empty names are
// skipped, names and values lose spaces at both ends, names go to small
// letters, a later line replaces an earlier one of the same name.
void ParseHeaderLines(const std::string& lines, HttpHeaderMap& headers);

// Splits a complete head into its status line and header map (both emptied
// first). False, with both left empty, when the head does not start with a
// status line ("HTTP/1." and a digit, a space, three digits, then a space or
// the line end), when its "Content-Length" lines differ, or when it has more
// than one "Transfer-Encoding" line.
bool ParseResponseHead(const std::string& head, std::string& statusLine, HttpHeaderMap& headers);

// The number between the first and the second space of the status line;
// 404 when either space is missing.
int StatusCodeOf(const std::string& statusLine);

// A decimal header value as a 64-bit number: its leading digits; 0 when none.
std::int64_t ParseDecimal64(const std::string& text);

// How an answer delimits its body (RFC 9112, 6.3). "Transfer-Encoding:
// chunked" (any letter case) gives kChunked whatever "Content-Length" says;
// any other "Transfer-Encoding" gives kInvalid. Without one, a
// "Content-Length" of decimal digits above 0 gives kLength and `length`, or
// kTooLarge when it is above `maxLength` or does not fit in 64 bits; 0 or no
// "Content-Length" means there is no body to read (kNone); any other
// "Content-Length" gives kInvalid. kTooLarge and kInvalid fail the request.
enum class BodyFraming { kNone, kLength, kChunked, kTooLarge, kInvalid };
BodyFraming BodyFramingOf(const HttpHeaderMap& headers, std::uint64_t maxLength, std::uint64_t& length);

// Whether a host is looked up by name rather than read as dotted IPv4 text:
// a name whose first or last character is a letter (so "1st.example.test"
// is a name, "127.0.0.1" an address).
bool ResolvesByName(const std::string& host);

bool EqualsIgnoringCase(const std::string& a, const std::string& b);
std::string ToLowerAscii(std::string text);

// Splits an absolute "http://" (or "https://") URL into host, port (80 or
// 443 when none is written) and the path with whatever follows it (query,
// fragment); the path is "/" when the URL has none. False when there is no
// host or the port is not a number from 1 to 65535.
bool SplitHttpUrl(const std::string& url, std::string& host, std::uint16_t& port, std::string& pathAndRest);

// Whether a redirect's "Location" may be followed from a request to `host`
// and `port`: an absolute "http://" URL on the same host (letter case
// ignored) and port, without spaces or control characters; then `path` is
// its path with whatever follows it. Any other location would let the
// answer steer the request to another host or to another service.
bool SameServerRedirect(const std::string& location, const std::string& host, std::uint16_t port,
                        std::string& path);

// The URL a complete request text asks for, as the automatic proxy
// configuration sees it: "http://" + its "Host" header (else `host`) + its
// request target; an absolute target is taken as it is, a target that is not
// a path stands for "/".
std::string RawRequestUrl(const std::string& request, const std::string& host);

// Turns a complete request text for an origin server into the form that
// goes to a proxy: "http://" + host + ":" + port before the first "/" (host
// from the request's own "Host" header, else `host`; a Host value that
// already carries a port is used as it is) and `proxyLines` after the
// request line. False when the text has no blank line or its request
// target is not a path.
bool RewriteRequestForProxy(const std::string& request, const std::string& host, std::uint16_t port,
                            const std::string& proxyLines, std::string& rewritten);
