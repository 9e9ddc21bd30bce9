#pragma once
// Writes the archive's pieces into the installation folder as they come,
// recording every file and folder it creates; files already there are kept
// (or moved aside when a program holds them) for the rollback.

#include <windows.h>

#include <memory>
#include <set>
#include <string>

#include "setup/engine/extraction/entry_pipeline.h"
#include "setup/engine/recovery/kept_stash.h"
#include "setup/engine/run_log.h"
#include "setup/package/uninstaller_config.h"
#include "sys/base/handoff_queue.h"
#include "sys/base/thread.h"
#include "sys/base/unique_handle.h"

// Closes the written files on a thread of its own: closing a file is a good
// part of what it costs, and nothing that follows in the archive waits for
// it. Drain waits until every file handed over is closed, for whatever looks
// at the files already written (one that is there already, a rollback).
class FileCloser {
 public:
  FileCloser() = default;
  ~FileCloser() { Drain(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

  void Close(UniqueFile file);
  void Drain();

 private:
  bool Start();

  std::unique_ptr<HandoffQueue<UniqueFile>> queue_;
  CHThread thread_;
};

class EntryWriter : public IPieceSink {
 public:
  EntryWriter(const std::wstring& folder, InstallManifest& manifest, KeptFiles& kept, IRunLog& log)
      : folder_(folder), manifest_(manifest), kept_(kept), log_(log) {}

  // False when the extraction must stop: the entry is refused, or its data
  // or its file fail. What it wrote of that entry is gone again then.
  bool Take(InflatedPiece& piece) override;

  // The name of the entry taken last.
  const std::wstring& EntryName() const { return entryName_; }

 private:
  bool Start(const InflatedPiece& piece);
  bool Finish(bool complete);
  bool Fail();
  bool MakeFolder(const std::wstring& path);
  UniqueFile OpenHeldTarget();

  const std::wstring& folder_;
  InstallManifest& manifest_;
  KeptFiles& kept_;
  IRunLog& log_;
  std::set<std::wstring> madeFolders_;
  std::wstring entryName_;
  bool isFolder_ = false;
  std::wstring path_;
  std::wstring problem_;
  UniqueFile file_;
  FileCloser closer_;  // after file_: drained before anything else goes
};
