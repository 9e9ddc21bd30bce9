// The statistics service's answers and the host setting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/report_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string answer(reinterpret_cast<const char*>(data), size);
  std::string inflated;
  if (DecodeReportAnswer(answer, inflated)) FUZZ_CHECK(!inflated.empty() && inflated.size() <= kMaxAnswerLength);
  std::string host;
  std::uint16_t port = 0;
  if (ParseStatsHost(answer, host, port)) FUZZ_CHECK(!host.empty() && port != 0);
  return 0;
}
