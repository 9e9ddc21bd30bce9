#include <json/value.h>

#include <cstdio>

#include "setup/package/install_paths.h"
#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "setup/package/uninstaller_config.h"
#include "sys/files/file_contents.h"
#include "sys/json/json_text.h"
#include "sys/text/base64.h"
#include "tools/corvane-pack/commands.h"
#include "tools/corvane-pack/console_output.h"
#include "tools/corvane-pack/zip_archive.h"

namespace {

// The longest result, "0xFFFFFFFF", is 10 characters and fits the buffer with its terminator.
std::wstring Hex(uint32_t value) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%X", value);
  return text;
}

// Zero padding keeps the width at eight digits: 0x1A2B gives "00001a2b".
std::string Crc(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

// An uninstaller copy stores its paths as Base64 of UTF-8; shown readable.
std::string DecodedPath(const Json::Value& value) {
  // A bad value yields a visible placeholder, so one damaged path does not hide the rest of the
  // listing.
  std::string bytes;
  if (!value.isString() || !DecodeBase64(value.asString(), bytes)) return "(not an encoded path)";
  return bytes;
}

// What a package file holds, as far as it could be read.
struct Inspection {
  // `config` and the archive in `where` are views of these bytes, so the string must stay
  // unchanged, and the struct in place, while they are used.
  std::string image;
  uint32_t p = 0;
  // Empty until Read has located the configuration; AsText stops early then, and AsJson
  // dereferences it without a check.
  std::optional<std::string_view> config;
  bool uninstaller = false;  // configuration only, no archive
  payload::ArchiveLocation where;
  std::vector<ZipEntry> entries;
  uint64_t trailing = 0;
  std::optional<std::string> productVersion;  // what an install registers as DisplayVersion
};

// The version an install registers: the file version of the launcher that
// the archive puts at the top of the installation folder.
std::optional<std::string> ProductVersion(const std::string& archive) {
  // 256 MiB, the size limit handed to ReadZipEntry for the unpacked launcher.
  constexpr uint64_t kLargestLauncher = 256ull << 20;
  std::string launcher;
  if (!ReadZipEntry(archive, Utf8Of(kLauncherFileName), kLargestLauncher, launcher)) return std::nullopt;
  return pe::FileVersion(launcher);
}

// 0, or 1 with the reason in `why`; `done` tells how far the reading got.
int Read(Inspection& in, std::wstring& why) {
  in.p = payload::ReadPayloadOffset(in.image);
  // Zero means that the slot was never filled; an offset at or past the end leaves no room for a
  // payload.
  if (in.p == 0 || in.p >= in.image.size()) {
    why = L"the file carries no payload";
    return 1;
  }
  in.config = payload::LocateConfig(in.image);
  if (!in.config) {
    why = L"the configuration length does not fit in the file";
    return 1;
  }
  // The 4 is the length field in front of the configuration. With P = 1000 and 200 bytes of
  // configuration this is 1204. A file of exactly 1204 bytes has no archive and counts as an
  // uninstaller copy. The cast makes the sum 64-bit, so it cannot wrap in a 32-bit build.
  const uint64_t afterConfig = static_cast<uint64_t>(in.p) + 4 + in.config->size();
  if (afterConfig == in.image.size()) {
    in.uninstaller = true;
    return 0;
  }
  const int code = payload::LocateArchive(in.image, in.p, in.where);
  if (code != 0) {
    why = L"the archive length does not fit in the file (installation error " + std::to_wstring(code) + L")";
    return 1;
  }
  // What remains after the archive's own 4-byte length and its data: in a file of 6300 bytes with
  // afterConfig 1204 and an archive of 5000, 92 bytes trail. LocateArchive has to succeed first,
  // since the subtraction is unsigned.
  in.trailing = in.image.size() - afterConfig - 4 - in.where.archiveSize;
  const std::string archive(in.where.archive);
  if (!ListZip(archive, in.entries)) {
    why = L"the archive is not a ZIP file that opens";
    return 1;
  }
  in.productVersion = ProductVersion(archive);
  return 0;
}

std::wstring RecordedPaths(std::string_view configText) {
  Json::Value config;
  if (!ParseJson(configText, config) || !config.isObject()) return {};
  std::wstring out;
  const Json::Value& setup = config["setup"];
  if (setup.isObject() && setup.isMember("root"))
    out += L"installation folder: " + WideUtf8(DecodedPath(setup["root"])) + L"\n";
  for (const char* key : {"files", "folders", kCreatedParentsKey}) {
    if (!config[key].isArray()) continue;
    out += WideUtf8(key) + L" (" + std::to_wstring(config[key].size()) + L"):\n";
    for (const Json::Value& item : config[key]) out += L"  " + WideUtf8(DecodedPath(item)) + L"\n";
  }
  return out;
}

std::wstring AsText(const std::wstring& path, const Inspection& in) {
  std::wstring out = L"file: " + path + L" (" + std::to_wstring(in.image.size()) + L" bytes)\n";
  out += L"payload offset P: " + std::to_wstring(in.p) + L" (" + Hex(in.p) + L")\n";
  if (!in.config) return out;
  out += L"configuration N: " + std::to_wstring(in.config->size()) + L" bytes\n" + WideUtf8(std::string(*in.config));
  // The configuration is printed as stored, so a line feed is added only where it lacks one and
  // the next label starts on its own line.
  if (in.config->empty() || in.config->back() != '\n') out += L"\n";
  if (in.uninstaller) {
    out += L"archive: none (configuration only, as in an uninstaller copy)\n";
    return out + RecordedPaths(*in.config);
  }
  // A null view means that Read stopped before it had an archive, so there is nothing further to
  // show.
  if (in.where.archive.data() == nullptr) return out;
  out += L"archive M: " + std::to_wstring(in.where.archiveSize) + L" bytes\n";
  out += L"registers DisplayVersion: " +
         (in.productVersion ? WideUtf8(*in.productVersion)
                            : L"none (no " + std::wstring(kLauncherFileName) + L" with a version resource at the top)") +
         L"\n";
  if (in.trailing) out += L"bytes after the archive: " + std::to_wstring(in.trailing) + L"\n";
  if (auto signature = pe::FindCertificateTable(in.image))
    out += L"signature: " + std::to_wstring(signature->size) + L" bytes at " + std::to_wstring(signature->offset) + L"\n";
  size_t folders = 0;
  for (const ZipEntry& e : in.entries) folders += e.directory ? 1 : 0;
  out += L"entries: " + std::to_wstring(in.entries.size()) + L" (" + std::to_wstring(folders) + L" folders)\n";
  for (const ZipEntry& e : in.entries) {
    out += L"  " + WideUtf8(e.name);
    if (!e.directory) out += L"  " + std::to_wstring(e.size) + L" bytes";
    out += L"\n";
  }
  return out;
}

Json::Value AsJson(const std::wstring& path, const Inspection& in) {
  Json::Value out(Json::objectValue);
  out["file"] = Utf8Of(path);
  out["size"] = Json::UInt64(in.image.size());
  out["payloadOffset"] = in.p;
  Json::Value stub(Json::objectValue);
  const std::string_view image(in.image);
  const auto version = pe::FileVersion(image.substr(0, in.p));
  stub["fileVersion"] = version ? Json::Value(*version) : Json::Value();
  out["stub"] = stub;
  Json::Value config;
  out["configSize"] = Json::UInt(in.config->size());
  out["config"] = ParseJson(*in.config, config) ? config : Json::Value(std::string(*in.config));
  if (in.uninstaller) {
    out["archive"] = Json::Value();
    Json::Value recorded(Json::objectValue);
    if (config.isObject()) {
      const Json::Value& setup = config["setup"];
      if (setup.isObject() && setup.isMember("root")) recorded["root"] = DecodedPath(setup["root"]);
      for (const char* key : {"files", "folders", kCreatedParentsKey}) {
        if (!config[key].isArray()) continue;
        Json::Value& list = recorded[key] = Json::Value(Json::arrayValue);
        for (const Json::Value& item : config[key]) list.append(DecodedPath(item));
      }
    }
    out["recorded"] = recorded;
  } else {
    Json::Value archive(Json::objectValue);
    archive["size"] = in.where.archiveSize;
    Json::Value& entries = archive["entries"] = Json::Value(Json::arrayValue);
    for (const ZipEntry& e : in.entries) {
      Json::Value entry(Json::objectValue);
      entry["name"] = e.name;
      entry["folder"] = e.directory;
      entry["size"] = Json::UInt64(e.size);
      entry["compressedSize"] = Json::UInt64(e.compressedSize);
      entry["crc32"] = Crc(e.crc);
      entries.append(entry);
    }
    out["archive"] = archive;
    out["trailingBytes"] = Json::UInt64(in.trailing);
    out["displayVersion"] = in.productVersion ? Json::Value(*in.productVersion) : Json::Value();
  }
  Json::Value signature;
  if (auto table = pe::FindCertificateTable(in.image)) {
    signature = Json::Value(Json::objectValue);
    signature["offset"] = table->offset;
    signature["size"] = table->size;
  }
  out["signature"] = signature;
  return out;
}

}  // namespace

int RunInspect(const std::vector<std::wstring>& args) {
  const bool json = !args.empty() && args[0] == L"--json";
  // "--json" alone is one argument where two are needed, so it is a usage error and not taken as a
  // file name.
  if (args.size() != (json ? 2u : 1u)) {
    PrintError(L"corvane-pack: inspect takes one file, with --json before it if wanted (see corvane-pack --help)\n");
    return 2;
  }
  const std::wstring& path = args.back();
  Inspection in;
  if (!ReadWholeFile(path, in.image)) {
    PrintError(L"corvane-pack: cannot read " + path + L"\n");
    return 1;
  }
  std::wstring why;
  const int code = Read(in, why);
  // A package that cannot be read whole gives no JSON: scripts get the exit
  // code and the reason.
  if (code == 0 && json) PrintOut(WideUtf8(WriteCompactJson(AsJson(path, in))));
  if (!json) PrintOut(AsText(path, in));
  if (code != 0) PrintError(L"corvane-pack: " + why + L"\n");
  return code;
}
