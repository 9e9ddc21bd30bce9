// The texts of proxy discovery: server lists, script answers and records.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/proxy_text.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool autoDetect = input.ConsumeBool(), script = input.ConsumeBool();
  const std::string text = input.ConsumeRemainingBytesAsString();

  std::string host;
  std::uint16_t port = 0;
  if (ParseProxyHostPort(text, host, port)) FUZZ_CHECK(!host.empty() && port != 0);
  if (ParsePacProxyAnswer(text, host, port)) FUZZ_CHECK(!host.empty() && port != 0);

  // Whatever record the settings make must read back.
  const std::string record = ProxyRecordFromUserSettings(autoDetect, script, text);
  ProxyRecord parsed;
  if (!record.empty()) FUZZ_CHECK(ReadProxyRecord(record, parsed));
  ReadProxyRecord(text, parsed);
  return 0;
}
