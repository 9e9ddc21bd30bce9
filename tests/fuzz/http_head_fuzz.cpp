// HTTP response heads, header lines, body framing, redirects, URLs and the
// request rewrite for proxies.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_head.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string url = input.ConsumeRandomLengthString(256);
  const std::string host = input.ConsumeRandomLengthString(32);
  const auto port = input.ConsumeIntegral<std::uint16_t>();
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  const size_t end = FindHeadEnd(bytes);
  FUZZ_CHECK(end == 0 || (end >= 4 && end <= bytes.size() && bytes.compare(end - 4, 4, "\r\n\r\n") == 0));
  const std::string head = end ? bytes.substr(0, end) : bytes;
  std::string status;
  HttpHeaderMap headers;
  if (ParseResponseHead(head, status, headers)) {
    // The status line is the very first bytes of the answer, and its code
    // the three digits after the version (404 without a reason phrase).
    FUZZ_CHECK(head.compare(0, status.size() + 2, status + "\r\n") == 0);
    FUZZ_CHECK(status.size() >= 12 && status.compare(0, 7, "HTTP/1.") == 0 && status[8] == ' ');
    const int code = StatusCodeOf(status);
    FUZZ_CHECK(status.size() == 12 ? code == 404 : code == std::stoi(status.substr(9, 3)));
    for (const auto& [name, value] : headers) {
      FUZZ_CHECK(!name.empty() && name == ToLowerAscii(name));
      FUZZ_CHECK(name.find(':') == std::string::npos && name.find("\r\n") == std::string::npos);
      ParseDecimal64(value);
    }
    std::uint64_t length = 0;
    const BodyFraming framing = BodyFramingOf(headers, 1u << 20, length);
    const bool chunked = headers.count("transfer-encoding") != 0;
    // Chunked coding wins over any length; a length is all digits.
    FUZZ_CHECK(!chunked || framing == BodyFraming::kChunked || framing == BodyFraming::kInvalid);
    FUZZ_CHECK(framing != BodyFraming::kChunked || EqualsIgnoringCase(headers["transfer-encoding"], "chunked"));
    if (framing == BodyFraming::kLength) {
      const std::string& declared = headers["content-length"];
      FUZZ_CHECK(!chunked && length > 0 && length <= (1u << 20));
      FUZZ_CHECK(!declared.empty() && declared.find_first_not_of("0123456789") == std::string::npos);
    } else {
      FUZZ_CHECK(length == 0);
    }
  } else {
    FUZZ_CHECK(status.empty() && headers.empty());
  }

  std::string nextHost, rest, rewritten;
  std::uint16_t nextPort = 0;
  if (SplitHttpUrl(url, nextHost, nextPort, rest)) FUZZ_CHECK(!nextHost.empty() && nextPort != 0 && !rest.empty());
  // A followed redirect names the same host and port over http, and its
  // path cannot break the request line.
  std::string path;
  if (SameServerRedirect(url, host, port, path)) {
    FUZZ_CHECK(SplitHttpUrl(url, nextHost, nextPort, rest));
    FUZZ_CHECK(EqualsIgnoringCase(nextHost, host) && nextPort == port && path == rest);
    FUZZ_CHECK(ToLowerAscii(url.substr(0, 7)) == "http://");
    FUZZ_CHECK(!path.empty() && path[0] == '/');
    for (char c : path) FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7F);
  }
  if (RewriteRequestForProxy(bytes, url, 8080, ProxyHeaderLines("u", "p"), rewritten))
    FUZZ_CHECK(FindHeadEnd(rewritten) != 0);
  return 0;
}
