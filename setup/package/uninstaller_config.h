#pragma once
// The uninstaller configuration: what an installation records about itself
// in unins000.exe, and how the uninstall sequence reads it back. Paths are
// stored encoded: UTF-8, then standard Base64.

#include <json/value.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "setup/package/package_config.h"

std::string EncodePath(const std::wstring& path);
// Empty for text that is not Base64 or not UTF-8.
std::wstring DecodePath(const std::string& encoded);

// The files and folders an extraction created, in the order it created them.
// The folder that holds a file is written into the next free folder slot
// without taking it: the next directory entry overwrites it, and when the
// archive ends with a file the list ends with that folder.
class InstallManifest {
 public:
  void AddFolder(const std::wstring& path);
  void NoteContainingFolder(const std::wstring& path);
  void AddFile(const std::wstring& path) { files_.push_back(path); }
  // The folders above the installation folder that were made for it,
  // deepest first (see kCreatedParentsKey).
  void SetCreatedParents(std::vector<std::wstring> folders) { createdParents_ = std::move(folders); }

  const std::vector<std::wstring>& Files() const { return files_; }
  const std::vector<std::wstring>& Folders() const { return folders_; }
  const std::vector<std::wstring>& CreatedParents() const { return createdParents_; }

 private:
  std::vector<std::wstring> files_;
  std::vector<std::wstring> folders_;
  std::vector<std::wstring> createdParents_;
  size_t folderCount_ = 0;
};

// The key of the folders above the installation folder that its install
// made ("createdparents"): encoded paths like "folders", deepest first. They
// are kept out of "folders", whose every element an uninstaller removes
// with all it holds, and which a reader that knows no other key still
// reads so: these go only while they are empty, and a reader that does not
// know the key leaves them.
extern const char kCreatedParentsKey[];

// The configuration written into unins000.exe: "channel", "files",
// "folders", "mode" 0, "setup" with "root" and a copy of the package's
// "shortcut" (null when it had none), "uninstrun" when the package has it,
// and the created parents when there are any.
Json::Value BuildUninstallerConfig(const InstallManifest& manifest, const Json::Value& packageConfig,
                                   const std::wstring& installFolder, int channel);
Json::Value BuildUninstallerConfig(const InstallManifest& manifest, const PackageConfig& package,
                                   const std::wstring& installFolder, int channel);

// The same configuration as its compact JSON text (WriteCompactJson of
// BuildUninstallerConfig, byte for byte), written without a JSON value for
// every recorded path: a product of thousands of files would hold them all
// twice more while the uninstaller is written.
std::string UninstallerConfigText(const InstallManifest& manifest, const PackageConfig& package,
                                  const std::wstring& installFolder, int channel);
// The same text appended to `out`, and about the most it takes (the lists at
// their longest and room for the rest; a longer text still fits).
void AppendUninstallerConfigText(std::string& out, const InstallManifest& manifest, const PackageConfig& package,
                                 const std::wstring& installFolder, int channel);
size_t UninstallerConfigTextBound(const InstallManifest& manifest);

// The configuration of an uninstaller file: the JSON object of its payload.
// False when the file cannot be read, its payload offsets are out of range or
// the text is not a JSON object.
bool ReadUninstallerConfig(const std::wstring& path, Json::Value& config);
// The same for the configuration text alone: false unless it is a JSON object.
bool ParseUninstallerConfigText(std::string_view text, Json::Value& config);

// "setup"."root" decoded; empty when missing or not decodable.
std::wstring ConfigInstallFolder(const Json::Value& config);
// The decoded elements of "files" or "folders" with every "/" turned into
// "\"; an array that is missing or of another type reads as empty.
std::vector<std::wstring> ConfigPathList(const Json::Value& config, const char* key);
