// The JSON reader and compact writer against jsoncpp's, which they replace in
// the installer: the same texts accepted, the same values read (also what a
// broken text leaves behind in the lenient reading), the same bytes written.
#include <json/reader.h>
#include <json/writer.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sys/json/json_number_text.h"
#include "sys/json/json_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// jsoncpp's reading; false also when it gives up by throwing (too deep).
bool JsoncppParse(std::string_view text, Json::Value& out, bool failIfExtra, bool& threw) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = failIfExtra;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  threw = false;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &out, nullptr);
  } catch (const std::exception&) {
    threw = true;
    return false;
  }
}

std::string JsoncppCompact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["commentStyle"] = "None";
  return Json::writeString(builder, value) + "\n";
}

// Same type and same content; doubles bit for bit.
bool Same(const Json::Value& a, const Json::Value& b) {
  if (a.type() != b.type()) return false;
  if (a.isDouble()) {
    const double x = a.asDouble(), y = b.asDouble();
    return (x != x && y != y) || std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.isArray()) {
    if (a.size() != b.size()) return false;
    for (Json::ArrayIndex i = 0; i < a.size(); ++i)
      if (!Same(a[i], b[i])) return false;
    return true;
  }
  if (a.isObject()) {
    if (a.getMemberNames() != b.getMemberNames()) return false;
    for (auto it = a.begin(); it != a.end(); ++it)
      if (!Same(*it, b[it.name()])) return false;
    return true;
  }
  return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  Json::Value ours, theirs;
  bool threw = false;
  const bool oursOk = ParseJson(text, ours);
  const bool theirsOk = JsoncppParse(text, theirs, true, threw);
  FUZZ_CHECK(oursOk == theirsOk);
  if (oursOk) {
    FUZZ_CHECK(Same(ours, theirs));
    const std::string written = WriteCompactJson(ours);
    FUZZ_CHECK(written == JsoncppCompact(theirs));
    Json::Value reread;
    FUZZ_CHECK(ParseJson(written, reread) && Same(reread, ours));
    // The texts of numbers that the value class asks for.
    for (const Json::Value* v : {&ours, ours.isArray() && ours.size() ? &ours[0] : &ours}) {
      if (v->isInt64() && v->isIntegral() && v->type() == Json::intValue)
        FUZZ_CHECK(JsonIntegerText(v->asInt64()) == Json::valueToString(v->asLargestInt()));
      if (v->type() == Json::uintValue)
        FUZZ_CHECK(JsonUnsignedText(v->asUInt64()) == Json::valueToString(v->asLargestUInt()));
      if (v->type() == Json::realValue)
        for (unsigned precision : {0u, 3u, 17u, 25u})
          for (bool places : {false, true})
            FUZZ_CHECK(JsonDoubleText(v->asDouble(), precision, places) ==
                       Json::valueToString(v->asDouble(), precision,
                                           places ? Json::PrecisionType::decimalPlaces
                                                  : Json::PrecisionType::significantDigits));
    }
  }

  // The lenient reading of the skin description keeps what came before an
  // error; where jsoncpp gives up by throwing, ours only has to fail.
  Json::Value oursPrefix, theirsPrefix;
  const bool prefixOk = ParseJsonPrefix(text, oursPrefix);
  const bool theirsPrefixOk = JsoncppParse(text, theirsPrefix, false, threw);
  FUZZ_CHECK(prefixOk == theirsPrefixOk);
  if (!threw) FUZZ_CHECK(Same(oursPrefix, theirsPrefix));
  return 0;
}
