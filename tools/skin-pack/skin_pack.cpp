// skin-pack: packs a skin description and the files its "res" sections name
// into one ".uir" skin package.
//
//   skin-pack <description.json> <output.uir>
//
// Each entry {"id": n, "name": "file"} of section S is read from S/file
// beside the description. The description is stored compact, followed by a
// line feed and a NUL. Refused, with a message on standard error and exit
// code 1: a description that does not parse, a "res" that is not an object of
// arrays, an entry without an integer id or a file name, an id used twice, a
// file that is missing or empty, an image that is not a PNG file, and a font
// description that does not parse.

#include "sys/json/json_text.h"
#include "ui/skin/uir_package.h"

#include <json/reader.h>
#include <json/value.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return static_cast<bool>(in) || in.eof();
}

// Parses strictly; `errors` tells where it went wrong.
bool ParseStrict(const std::string& text, Json::Value& value, std::string& errors) {
  Json::CharReaderBuilder builder;
  Json::CharReaderBuilder::strictMode(&builder.settings_);
  builder["allowComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

int Fail(const std::string& message) {
  std::cerr << "skin-pack: " << message << "\n";
  return 1;
}

const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: skin-pack <description.json> <output.uir>");
  const std::string descriptionPath = argv[1], outputPath = argv[2];
  std::string text, errors;
  if (!ReadWholeFile(descriptionPath, text)) return Fail("cannot read " + descriptionPath);
  Json::Value description;
  if (!ParseStrict(text, description, errors))
    return Fail(descriptionPath + " does not parse as JSON:\n" + errors);
  if (!description.isObject() || !description["cfg"].isObject())
    return Fail(descriptionPath + ": the description needs an object \"cfg\"");
  const Json::Value& res = description["res"];
  if (!res.isObject()) return Fail(descriptionPath + ": the description needs an object \"res\"");

  const std::string folder = FolderOf(descriptionPath);
  std::map<std::uint32_t, std::string> usedBy;  // id -> "section/name"
  UirPackage package;
  for (const std::string& section : res.getMemberNames()) {
    const Json::Value& entries = res[section];
    if (!entries.isArray()) return Fail("section \"" + section + "\" is not an array");
    for (const Json::Value& entry : entries) {
      if (!entry.isObject() || !entry["id"].isIntegral() || !entry["name"].isString())
        return Fail("section \"" + section + "\": every entry needs an integer \"id\" and a \"name\"");
      const Json::Value& idValue = entry["id"];
      if ((idValue.isInt64() && idValue.asInt64() < 0) || idValue.asUInt64() > 0xFFFFFFFFu)
        return Fail("section \"" + section + "\": id " + idValue.toStyledString() + " is out of range");
      const auto id = static_cast<std::uint32_t>(idValue.asUInt64());
      const std::string file = section + "/" + entry["name"].asString();
      auto [previous, inserted] = usedBy.emplace(id, file);
      if (!inserted)
        return Fail("duplicate id " + std::to_string(id) + ": used by " + previous->second + " and " + file);
      std::string bytes;
      if (!ReadWholeFile(folder + "/" + file, bytes))
        return Fail("section \"" + section + "\" id " + std::to_string(id) + " names a missing file: " + file);
      if (bytes.empty()) return Fail(file + " is empty");
      if (section == "images" && bytes.compare(0, 8, kPngSignature, 8) != 0)
        return Fail(file + " is not a PNG image");
      Json::Value font;
      if (section == "fonts" && !ParseStrict(bytes, font, errors))
        return Fail(file + " does not parse as JSON:\n" + errors);
      package.blobs.emplace_back(id, std::move(bytes));
    }
  }
  package.description = WriteCompactJson(description);
  package.description.push_back('\0');

  const std::string packed = WriteUirPackage(package);
  std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
  if (!out.write(packed.data(), static_cast<std::streamsize>(packed.size())) || !out.flush()) {
    out.close();
    std::remove(outputPath.c_str());
    return Fail("cannot write " + outputPath);
  }
  std::cout << "skin-pack: " << outputPath << ": " << packed.size() << " bytes, description "
            << package.description.size() << " bytes, " << package.blobs.size() << " blobs\n";
  return 0;
}
