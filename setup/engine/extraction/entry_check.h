#pragma once
// The checks of an archive entry that precede any writing, made on the
// reader's current entry when the archive is opened and again as it is
// unpacked.

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <string>

// The current entry after its checks: a name that fills the whole buffer
// has no terminator and is refused, as are empty names, names that leave
// the installation folder or name a device, and file entries that this
// build cannot read back as they were packed.
//
// The name is a Windows path from here on: every "/" of the archive's name
// is a backslash, so that the paths made from it compare with what Windows
// reports (the program a process runs, the modules it has loaded). A
// directory entry (stored with a final "/") ends in a backslash; a file
// entry whose stored name ends in one names no file and is refused.
struct CheckedEntry {
  std::wstring name;             // as far as it could be read
  std::wstring refusal;          // why the entry is refused; empty when it is not
  uint64_t size = 0;             // of its data, unpacked, as recorded
  uint32_t crc = 0;              // of its data, unpacked, as recorded
  // The part of the name before its last backslash as the archive stores it
  // (forward slashes were no separators there): the folder the uninstaller
  // records for a file. npos: the installation folder itself.
  size_t recordedFolderEnd = std::wstring::npos;
};

CheckedEntry CheckEntry(unzFile zip);

bool IsFolderEntry(const CheckedEntry& entry);
