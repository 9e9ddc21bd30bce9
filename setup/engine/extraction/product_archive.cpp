#include "setup/engine/extraction/product_archive.h"

#include <unzip.h>

#include "setup/engine/extraction/entry_check.h"
#include "setup/engine/extraction/entry_writer.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/run_log_text.h"

bool ProductArchive::Open(HANDLE file, uint64_t offset, uint64_t size) {
  zip_.reset();
  range_ = ZipRange{};
  entryNames_.clear();
  range_.file = file;
  range_.offset = offset;
  range_.size = size;
  zip_ = OpenZipRange(range_);
  if (!zip_) {
    empty_ = IsEmptyZip(range_);
    if (!empty_) log_.Step(L"archive", L"refused: it does not open as a ZIP archive");
    return empty_;
  }
  for (int status = unzGoToFirstFile(zip_.get()); status != UNZ_END_OF_LIST_OF_FILE;
       status = unzGoToNextFile(zip_.get())) {
    const CheckedEntry entry = status == UNZ_OK ? CheckEntry(zip_.get()) : CheckedEntry{};
    if (status != UNZ_OK || !entry.refusal.empty()) {
      failedEntry_ = entry.name;
      log_.Step(L"archive entry " + Quoted(entry.name),
                L"refused: " + (status == UNZ_OK ? entry.refusal : L"the archive directory cannot be read further"));
      return false;
    }
    entryNames_.push_back(entry.name);
  }
  return true;
}

bool ProductArchive::Extract(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  if (!zip_) return empty_;
  // What the entries will make is noted before the first is written, so
  // that taking the run back (KeptFiles::RollBack, or the next start after a
  // kill) finds it; the names go then, before the extraction wants the
  // memory.
  kept.WillUnpack(folder, TakeEntryNames());
  const bool ok = ExtractEntries(folder, manifest, kept);
  unzCloseCurrentFile(zip_.get());
  // The read-ahead windows are of no more use, and the rest of the install
  // may use their memory.
  range_.DropWindows();
  return ok;
}

bool ProductArchive::ExtractEntries(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept) {
  PieceHeap pieceHeap;
  EntryInflater inflater(zip_.get(), pieceHeap);
  EntryWriter writer(folder, manifest, kept, log_);
  const bool ok = PumpEntries(inflater, writer);
  if (!ok) failedEntry_ = writer.EntryName();
  return ok;
}
