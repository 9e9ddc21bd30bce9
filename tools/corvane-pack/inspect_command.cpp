#include <cstdio>

#include "setup/payload_format.h"
#include "tools/corvane-pack/commands.h"
#include "tools/corvane-pack/console_output.h"
#include "sys/base64.h"
#include "sys/file_contents.h"
#include "sys/json_text.h"
#include "tools/corvane-pack/zip_archive.h"

namespace {
std::wstring Hex(uint32_t value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%X", value);
  return text;
}

// An uninstaller copy stores its paths as Base64 of UTF-8; shown readable.
std::wstring DecodedPath(const Json::Value& value) {
  std::string bytes;
  if (!value.isString() || !DecodeBase64(value.asString(), bytes)) return L"(not an encoded path)";
  return WideUtf8(bytes);
}

std::wstring RecordedPaths(std::string_view configText) {
  Json::Value config;
  if (!ParseJson(configText, config) || !config.isObject()) return {};
  std::wstring out;
  const Json::Value& setup = config["setup"];
  if (setup.isObject() && setup.isMember("root")) out += L"installation folder: " + DecodedPath(setup["root"]) + L"\n";
  for (const char* key : {"files", "folders"}) {
    if (!config[key].isArray()) continue;
    out += WideUtf8(key) + L" (" + std::to_wstring(config[key].size()) + L"):\n";
    for (const Json::Value& item : config[key]) out += L"  " + DecodedPath(item) + L"\n";
  }
  return out;
}
}  // namespace

int RunInspect(const std::vector<std::wstring>& args) {
  if (args.size() != 1) {
    PrintError(L"corvane-pack: inspect takes one file (see corvane-pack --help)\n");
    return 2;
  }
  std::string image;
  if (!ReadWholeFile(args[0], image)) {
    PrintError(L"corvane-pack: cannot read " + args[0] + L"\n");
    return 1;
  }
  const uint32_t p = payload::ReadPayloadOffset(image);
  std::wstring out = L"file: " + args[0] + L" (" + std::to_wstring(image.size()) + L" bytes)\n";
  out += L"payload offset P: " + std::to_wstring(p) + L" (" + Hex(p) + L")\n";
  if (p == 0 || p >= image.size()) {
    PrintOut(out);
    PrintError(L"corvane-pack: the file carries no payload\n");
    return 1;
  }
  auto config = payload::LocateConfig(image);
  if (!config) {
    PrintOut(out);
    PrintError(L"corvane-pack: the configuration length does not fit in the file\n");
    return 1;
  }
  out += L"configuration N: " + std::to_wstring(config->size()) + L" bytes\n" + WideUtf8(std::string(*config));
  if (config->empty() || config->back() != '\n') out += L"\n";

  payload::ArchiveLocation where;
  const uint64_t afterConfig = static_cast<uint64_t>(p) + 4 + config->size();
  if (afterConfig == image.size()) {
    out += L"archive: none (configuration only, as in an uninstaller copy)\n";
    out += RecordedPaths(*config);
    PrintOut(out);
    return 0;
  }
  const int code = payload::LocateArchive(image, p, where);
  if (code != 0) {
    PrintOut(out);
    PrintError(L"corvane-pack: the archive length does not fit in the file (installation error " +
               std::to_wstring(code) + L")\n");
    return 1;
  }
  out += L"archive M: " + std::to_wstring(where.archiveSize) + L" bytes\n";
  const uint64_t trailing = image.size() - afterConfig - 4 - where.archiveSize;
  if (trailing) out += L"bytes after the archive: " + std::to_wstring(trailing) + L"\n";
  std::vector<ZipEntry> entries;
  if (!ListZip(std::string(where.archive), entries)) {
    PrintOut(out);
    PrintError(L"corvane-pack: the archive is not a ZIP file that opens\n");
    return 1;
  }
  size_t folders = 0;
  for (const ZipEntry& e : entries) folders += e.directory ? 1 : 0;
  out += L"entries: " + std::to_wstring(entries.size()) + L" (" + std::to_wstring(folders) + L" folders)\n";
  for (const ZipEntry& e : entries) {
    out += L"  " + WideUtf8(e.name);
    if (!e.directory) out += L"  " + std::to_wstring(e.size) + L" bytes";
    out += L"\n";
  }
  PrintOut(out);
  return 0;
}
