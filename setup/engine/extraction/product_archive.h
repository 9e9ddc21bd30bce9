#pragma once
// Unpacks the product archive into the installation folder, ending or moving
// aside whatever holds a target file, recording every file and folder it
// creates, and undoing all of it when an entry fails. The steps are files of
// their own: the reader over the file's range (zip_range), the entries'
// checks (entry_check), their inflating (entry_pipeline) and their writing
// (entry_writer).

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "setup/engine/extraction/entry_pipeline.h"
#include "setup/engine/extraction/zip_range.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/run_log.h"
#include "setup/package/uninstaller_config.h"

// A ZIP archive read in place from a range of an open file (the installer
// itself): nothing is copied anywhere before it is unpacked. The file handle
// must stay open while the object lives.
class ProductArchive {
 public:
  // Entries that are refused or fail, and files that cannot be written, are
  // told to `log`.
  explicit ProductArchive(IRunLog& log = NoRunLog()) : log_(log) {}
  ProductArchive(const ProductArchive&) = delete;
  ProductArchive& operator=(const ProductArchive&) = delete;

  // Opens the `size` bytes at `offset` of `file` as a ZIP archive and checks
  // its directory: every entry name must be terminated within 1,023 bytes,
  // not empty, stay inside the installation folder and name no device, and
  // every file entry must be stored or deflated without encryption and have
  // a name that does not end in a backslash. Entry names are Windows paths
  // from there on: every "/" a backslash. False
  // when the archive does not open or an entry fails these checks; nothing
  // is written either way.
  bool Open(HANDLE file, uint64_t offset, uint64_t size);

  // Extracts every entry into `folder`. True on success; false on failure (an
  // entry that does not open or inflate, whose data differ from its recorded
  // size or CRC-32 or cannot be held in memory, a folder or file that cannot
  // be created, a short write). What the entries make is noted in `kept`'s
  // record before the first is written, and files that were there before
  // and are written over or moved aside go into `kept`: the caller takes
  // all of it back (KeptFiles::RollBack) or discards the kept files once the
  // whole install has failed or succeeded.
  bool Extract(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept);

  // The names of the entries, in archive order, once Open has checked them
  // (a directory entry's ending in a backslash); handed over once (the
  // archive keeps no copy).
  std::vector<std::wstring> TakeEntryNames() { return std::move(entryNames_); }

  // The name of the entry that Open refused or Extract failed at; empty
  // when none did (or its record could not be read).
  const std::wstring& FailedEntry() const { return failedEntry_; }

 private:
  bool ExtractEntries(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept);

  IRunLog& log_;
  ZipRange range_;
  UniqueZip zip_;             // reads range_, so goes before it
  bool empty_ = false;        // an archive of nothing but its end record
  std::vector<std::wstring> entryNames_;
  std::wstring failedEntry_;
};
