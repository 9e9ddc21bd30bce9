// The statistics service's answers and the host setting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/report_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::string inflated;
  if (DecodeReportAnswer(answer, inflated)) {
    // A whole stream that fits the stated length, which is 1 to 64 MiB; it may
    // hold less than stated, even nothing (the JSON step refuses that).
    FUZZ_CHECK(size >= 4);
    const std::uint32_t stated = (std::uint32_t{data[0]} << 24) | (std::uint32_t{data[1]} << 16) |
                                 (std::uint32_t{data[2]} << 8) | data[3];
    FUZZ_CHECK(stated >= 1 && stated <= kMaxAnswerLength && inflated.size() <= stated);
  }
  std::string host;
  std::uint16_t port = 0;
  if (ParseStatsHost(answer, host, port)) FUZZ_CHECK(!host.empty() && port != 0);
  return 0;
}
