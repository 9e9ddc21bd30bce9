#pragma once
// What an uninstaller configuration may have removed: only what lies inside
// the installation folder it records. A configuration is a file that can be
// edited (an installation folder chosen by the user may be writable by every
// user), and the removal runs with administrator rights, so every listed
// path is checked before it is deleted.

#include <string>
#include <map>
#include <vector>

#include "sys/base/unique_handle.h"
#include "sys/files/path_compare.h"

class RemovalScope {
 public:
  explicit RemovalScope(const std::wstring& installFolder);

  // True when `path` lies inside the installation folder, however it is
  // spelled ("..", "/", "\\?\" prefixes are resolved first), and no folder
  // between the installation folder and it is a reparse point (a junction or
  // link could lead the deletion elsewhere). `mayBeTheFolder` lets the
  // installation folder itself pass, as the folder lists record it.
  bool Allows(const std::wstring& path, bool mayBeTheFolder) const;

  // Of `listed`, the folders that hold the installation folder on its own
  // path ("C:\Games" for "C:\Games\Orvell\ZanticGC"; never a drive or share
  // root, never a folder beside it), full and once each, deepest first.
  // Whether one may go is for the caller to check on the folder itself.
  std::vector<std::wstring> FoldersAbove(const std::vector<std::wstring>& listed) const;

  // The installation folder, full and without a trailing backslash; empty
  // when it is a drive or share root or cannot be resolved (then nothing is
  // allowed).
  const std::wstring& Folder() const { return folder_; }

 private:
  std::wstring folder_;
};

// The folders below the installation folder that hold the listed files,
// checked once each (no junction or link among them) and held open without
// delete sharing while the files go: none of them can be renamed or replaced
// by a link meanwhile, so one check stands for every file below it, and a
// file costs its deletion and no more. A folder that cannot be held (not
// there, or held by another program) is asked again for each file, as the
// scope does.
class HeldFolders {
 public:
  explicit HeldFolders(const RemovalScope& scope) : scope_(scope) {}

  // For a file: true when it lies inside the installation folder and every
  // folder on the way there is allowed (the file itself is not looked at:
  // deleting a file that is a link deletes the link alone, and a folder
  // does not delete as a file).
  bool AllowsFile(const std::wstring& path);
  // Lets go of the folders, before they are removed themselves.
  void Release();

 private:
  bool Hold(const std::wstring& folder);

  const RemovalScope& scope_;
  std::map<std::wstring, bool> checked_;  // folder: allowed
  std::vector<UniqueFile> held_;
};

// `path` as a full path without a trailing backslash; empty when it cannot
// be resolved or is a device path other than a drive or share path.
std::wstring NormalisedFullPath(const std::wstring& path);
