#include "setup/package/uninstaller_config.h"

#include "setup/package/install_paths.h"
#include "sys/json/json_text.h"
#include "sys/text/base64.h"
#include "sys/text/utf8_text.h"

namespace {

// Strict on purpose: a path whose bytes are not UTF-8 decodes to nothing
// rather than to a look-alike path that removal would act on.
std::wstring FromUtf8(const std::string& text) {
  std::wstring out;
  return Utf8ToUtf16Strict(text, out) ? out : std::wstring();
}

Json::Value EncodedList(const std::vector<std::wstring>& paths) {
  Json::Value list(Json::arrayValue);
  for (const std::wstring& path : paths) list.append(EncodePath(path));
  return list;
}

}  // namespace

const char kCreatedParentsKey[] = "createdparents";

std::string EncodePath(const std::wstring& path) {
  // Up to the first NUL, as a path handed to the system ends there.
  return EncodeBase64(Utf16ToUtf8(path.c_str()));
}

std::wstring DecodePath(const std::string& encoded) {
  std::string bytes;
  if (!DecodeBase64(encoded, bytes)) return {};
  // A path never holds a NUL; one in the bytes would cut the path short.
  if (bytes.find('\0') != std::string::npos) return {};
  return FromUtf8(bytes);
}

void InstallManifest::AddFolder(const std::wstring& path) {
  NoteContainingFolder(path);
  ++folderCount_;
}

void InstallManifest::NoteContainingFolder(const std::wstring& path) {
  if (folders_.size() <= folderCount_) folders_.resize(folderCount_ + 1);
  folders_[folderCount_] = path;
}

Json::Value BuildUninstallerConfig(const InstallManifest& manifest, const Json::Value& packageConfig,
                                   const std::wstring& installFolder, int channel) {
  return BuildUninstallerConfig(manifest, ReadPackageConfig(packageConfig), installFolder, channel);
}

Json::Value BuildUninstallerConfig(const InstallManifest& manifest, const PackageConfig& package,
                                   const std::wstring& installFolder, int channel) {
  Json::Value config(Json::objectValue);
  config["files"] = EncodedList(manifest.Files());
  config["folders"] = EncodedList(manifest.Folders());
  if (!manifest.CreatedParents().empty()) config[kCreatedParentsKey] = EncodedList(manifest.CreatedParents());
  config["mode"] = 0;
  config["channel"] = channel;
  Json::Value setup(Json::objectValue);
  setup["root"] = EncodePath(installFolder);
  setup["shortcut"] = package.shortcut;
  config["setup"] = setup;
  if (package.hasUninstrun) config["uninstrun"] = package.uninstrun;
  return config;
}

namespace {

// The compact text of a list of encoded paths: Base64 needs no escapes.
void AppendEncodedListText(const std::vector<std::wstring>& paths, std::string& text) {
  text += '[';
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i) text += ',';
    text += '"';
    text += EncodePath(paths[i]);
    text += '"';
  }
  text += ']';
}

// The most text that the encoded list of `paths` can take: UTF-8 takes at
// most 3 bytes for a UTF-16 unit, Base64 4 for 3, and each element 3 more.
size_t ListTextBound(const std::vector<std::wstring>& paths) {
  size_t bound = 2;
  for (const std::wstring& path : paths) bound += 4 * path.size() + 7;
  return bound;
}

}  // namespace

size_t UninstallerConfigTextBound(const InstallManifest& manifest) {
  constexpr size_t kRest = 64 * 1024;  // the root, the shortcuts, the commands
  return kRest + ListTextBound(manifest.Files()) + ListTextBound(manifest.Folders()) +
         ListTextBound(manifest.CreatedParents());
}

void AppendUninstallerConfigText(std::string& out, const InstallManifest& manifest, const PackageConfig& package,
                                 const std::wstring& installFolder, int channel) {
  // The rest of the configuration as the writer makes it, with empty file
  // and folder lists (the few created parents written whole); its members
  // are in key order, so "channel" (a number) comes first and the first
  // empty "files" and "folders" lists are the configuration's own.
  InstallManifest parentsOnly;
  parentsOnly.SetCreatedParents(manifest.CreatedParents());
  const std::string rest = WriteCompactJson(BuildUninstallerConfig(parentsOnly, package, installFolder, channel));
  const std::string files = "\"files\":[]", folders = "\"folders\":[]";
  const size_t filesAt = rest.find(files);
  const size_t foldersAt = rest.find(folders);
  if (rest.compare(0, 11, "{\"channel\":") != 0 || filesAt == std::string::npos || foldersAt == std::string::npos ||
      foldersAt < filesAt) {
    out += WriteCompactJson(BuildUninstallerConfig(manifest, package, installFolder, channel));
    return;
  }
  const size_t filesEnd = filesAt + files.size() - 2, foldersEnd = foldersAt + folders.size() - 2;
  out.append(rest, 0, filesEnd);
  AppendEncodedListText(manifest.Files(), out);
  out.append(rest, filesEnd + 2, foldersEnd - filesEnd - 2);
  AppendEncodedListText(manifest.Folders(), out);
  out.append(rest, foldersEnd + 2, std::string::npos);
}

std::string UninstallerConfigText(const InstallManifest& manifest, const PackageConfig& package,
                                  const std::wstring& installFolder, int channel) {
  // Made once with room for the lists (what stays unused of it is never
  // touched): growing it would copy it and hold both copies at once.
  std::string text;
  text.reserve(UninstallerConfigTextBound(manifest));
  AppendUninstallerConfigText(text, manifest, package, installFolder, channel);
  return text;
}

bool ParseUninstallerConfigText(std::string_view text, Json::Value& config) {
  Json::Value parsed;
  if (!ParseJson(text, parsed) || !parsed.isObject()) return false;
  config = std::move(parsed);
  return true;
}

std::wstring ConfigInstallFolder(const Json::Value& config) {
  if (!config.isObject()) return {};
  const Json::Value& setup = config["setup"];
  if (!setup.isObject() || !setup["root"].isString()) return {};
  return DecodePath(setup["root"].asString());
}

std::vector<std::wstring> ConfigPathList(const Json::Value& config, const char* key) {
  std::vector<std::wstring> paths;
  if (!config.isObject() || !config[key].isArray()) return paths;
  for (const Json::Value& element : config[key]) {
    if (element.isString()) paths.push_back(WithBackslashes(DecodePath(element.asString())));
  }
  return paths;
}
