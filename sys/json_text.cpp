#include "sys/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <memory>

bool ParseJson(std::string_view text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["failIfExtra"] = true;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value parsed;
  // No error text is asked for: the reader's message formatter reads past the
  // end of a text whose lines end in a bare carriage return.
  if (!reader->parse(text.data(), text.data() + text.size(), &parsed, nullptr)) return false;
  value = std::move(parsed);
  return true;
}

std::string WriteCompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["commentStyle"] = "None";
  // jsoncpp keeps object members in a map ordered by key, so the output is
  // already sorted at every level.
  return Json::writeString(builder, value) + "\n";
}
