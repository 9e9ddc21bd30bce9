#include <json/value.h>

#include <cstdlib>
#include <map>

#include "setup/package/payload_format.h"
#include "setup/package/pe_image.h"
#include "sys/files/file_contents.h"
#include "sys/json/json_text.h"
#include "tools/corvane-pack/commands.h"
#include "tools/corvane-pack/console_output.h"
#include "tools/corvane-pack/zip_archive.h"

namespace {

int Refuse(const std::wstring& why) {
  PrintError(L"corvane-pack: " + why + L"\n");
  return 1;
}

int Usage(const std::wstring& why) {
  PrintError(L"corvane-pack: " + why + L" (see corvane-pack --help)\n");
  return 2;
}

// The stub must be a PE image whose payload-offset slot is still empty.
bool CheckStub(const std::string& stub, std::wstring& why) {
  // The size test comes first, so the two header bytes can be read from a short or empty file.
  if (stub.size() < payload::kDosHeaderSize || stub[0] != 'M' || stub[1] != 'Z') {
    why = L"the stub is not a Windows program (no MZ header)";
    return false;
  }
  auto slot = payload::SlotOffset(stub, stub.size());
  // The slot is the four bytes right before the PE signature. With the slot at 124 the signature
  // fills 128 to 131, so at least 132 bytes are needed. The explicit length 4 keeps the two zero
  // bytes in the compared string.
  if (!slot || stub.size() < *slot + 8 || stub.compare(*slot + 4, 4, std::string("PE\0\0", 4)) != 0) {
    why = L"the stub is not a Windows program (no PE signature)";
    return false;
  }
  // Any value but zero means that the slot is taken, and packing again would overwrite it.
  if (payload::ReadPayloadOffset(stub) != 0) {
    why = L"the stub already carries a payload; use the program as built, without a payload";
    return false;
  }
  // A signature must cover the whole installer, so it is made after packing.
  if (pe::FindCertificateTable(stub)) {
    why = L"the stub is signed; pack the unsigned program and sign the installer afterwards";
    return false;
  }
  return true;
}

}  // namespace

int RunPack(const std::vector<std::wstring>& args) {
  std::map<std::wstring, std::wstring> options;
  bool uninstaller = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::wstring& a = args[i];
    if (a == L"--uninstaller") {
      uninstaller = true;
    } else if (a == L"--stub" || a == L"--config" || a == L"--archive" || a == L"--folder" || a == L"--out") {
      if (i + 1 >= args.size()) return Usage(a + L" needs a value");
      // Steps over the value so that it is not parsed as an option. A repeated option keeps its
      // last value.
      options[a] = args[++i];
    } else {
      return Usage(L"unknown option \"" + a + L"\"");
    }
  }
  for (const wchar_t* required : {L"--stub", L"--config", L"--out"})
    if (!options.count(required)) return Usage(std::wstring(required) + L" is missing");
  // Each source counts as one, so --archive with --folder gives 2 and no source gives 0; both are
  // refused.
  const int sources = options.count(L"--archive") + options.count(L"--folder") + (uninstaller ? 1 : 0);
  if (sources != 1) return Usage(L"give exactly one of --archive, --folder and --uninstaller");

  std::string stub, configText, archive;
  if (!ReadWholeFile(options[L"--stub"], stub)) return Refuse(L"cannot read the stub " + options[L"--stub"]);
  std::wstring why;
  if (!CheckStub(stub, why)) return Refuse(why);
  // The stub's size becomes the payload offset, which is stored in 32 bits.
  if (stub.size() >= 0xFFFFFFFFu) return Refuse(L"the stub is too large");

  if (!ReadWholeFile(options[L"--config"], configText))
    return Refuse(L"cannot read the configuration " + options[L"--config"]);
  // Editors may put a UTF-8 byte order mark in front, which is not part of the JSON text.
  if (configText.size() >= 3 && configText.compare(0, 3, "\xEF\xBB\xBF") == 0) configText.erase(0, 3);
  Json::Value config;
  if (!ParseJson(configText, config) || !config.isObject())
    return Refuse(L"the configuration is not a JSON object");
  if (!config.isMember("mode") || !config["mode"].isIntegral())
    return Refuse(L"the configuration has no integer \"mode\" (0 = uninstaller, 1 = installer)");
  // The parsed value is written out anew, so spacing and key order in the input file do not affect
  // the package.
  const std::string compact = WriteCompactJson(config);

  std::string image;
  if (uninstaller) {
    // The offset goes into a copy, leaving `stub` as read. The payload starts where the stub ends,
    // so a stub of 500000 bytes gets the offset 500000.
    image = stub;
    payload::WritePayloadOffset(image, static_cast<uint32_t>(stub.size()));
    image = payload::BuildUninstallerImage(image, static_cast<uint32_t>(stub.size()), compact);
  } else {
    if (options.count(L"--folder")) {
      const auto stamp = ArchiveTimestamp(std::getenv("SOURCE_DATE_EPOCH"));
      if (!stamp) return Refuse(L"SOURCE_DATE_EPOCH is not a number of seconds");
      if (!ZipFolder(options[L"--folder"], *stamp, archive, why)) return Refuse(why);
    } else if (!ReadWholeFile(options[L"--archive"], archive)) {
      return Refuse(L"cannot read the archive " + options[L"--archive"]);
    }
    std::vector<ZipEntry> entries;
    // The entries themselves are not used; listing them shows that the archive opens before it is
    // packed, whether it was read or just zipped.
    if (!ListZip(archive, entries)) return Refuse(L"the archive is not a ZIP file that opens");
    image = payload::BuildInstallerImage(stub, compact, archive);
  }
  // Checked on the finished image, because stub, configuration and archive can each fit while
  // their sum does not.
  if (image.size() >= 0xFFFFFFFFu) return Refuse(L"the package would be 4 GiB or larger");
  if (!WriteWholeFile(options[L"--out"], image)) return Refuse(L"cannot write " + options[L"--out"]);
  PrintOut(L"wrote " + options[L"--out"] + L" (" + std::to_wstring(image.size()) + L" bytes, payload at " +
           std::to_wstring(stub.size()) + L")\n");
  return 0;
}
