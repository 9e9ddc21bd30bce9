#pragma once
// What an uninstaller configuration may have removed: only what lies inside
// the installation folder it records. A configuration is a file that can be
// edited (an installation folder chosen by the user may be writable by every
// user), and the removal runs with administrator rights, so every listed
// path is checked before it is deleted.

#include <string>

#include "sys/path_compare.h"

class RemovalScope {
 public:
  explicit RemovalScope(const std::wstring& installFolder);

  // True when `path` lies inside the installation folder, however it is
  // spelled ("..", "/", "\\?\" prefixes are resolved first), and no folder
  // between the installation folder and it is a reparse point (a junction or
  // link could lead the deletion elsewhere). `mayBeTheFolder` lets the
  // installation folder itself pass, as the folder lists record it.
  bool Allows(const std::wstring& path, bool mayBeTheFolder) const;

  // The installation folder, full and without a trailing backslash; empty
  // when it is a drive or share root or cannot be resolved (then nothing is
  // allowed).
  const std::wstring& Folder() const { return folder_; }

 private:
  std::wstring folder_;
};

// `path` as a full path without a trailing backslash; empty when it cannot
// be resolved or is a device path other than a drive or share path.
std::wstring NormalisedFullPath(const std::wstring& path);
