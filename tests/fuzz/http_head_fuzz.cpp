// HTTP response heads, header lines, URLs and the request rewrite for proxies.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_head.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The path is taken before the message bytes because the next call consumes everything that is
  // left.
  const std::string url = input.ConsumeRandomLengthString(256);
  const std::string bytes = input.ConsumeRemainingBytesAsString();

  const size_t end = FindHeadEnd(bytes);
  // A result of 0 means no blank line was found; otherwise it is the offset just past it.
  // "A\r\n\r\n" gives 5, so bytes 1 to 4 are compared. Testing end >= 4 first keeps end - 4 from
  // wrapping.
  FUZZ_CHECK(end == 0 || (end >= 4 && end <= bytes.size() && bytes.compare(end - 4, 4, "\r\n\r\n") == 0));
  std::string status;
  HttpHeaderMap headers;
  // Input without a blank line goes in whole, so unfinished heads reach the parser too.
  if (ParseResponseHead(end ? bytes.substr(0, end) : bytes, status, headers)) {
    StatusCodeOf(status);
    for (const auto& [name, value] : headers) {
      FUZZ_CHECK(!name.empty() && name == ToLowerAscii(name));
      ParseDecimal64(value);
    }
  }

  std::string host, rest, rewritten;
  std::uint16_t port = 0;
  if (SplitHttpUrl(url, host, port, rest)) FUZZ_CHECK(!host.empty() && port != 0 && !rest.empty());
  if (RewriteRequestForProxy(bytes, url, 8080, ProxyHeaderLines("u", "p"), rewritten))
    FUZZ_CHECK(FindHeadEnd(rewritten) != 0);
  return 0;
}
