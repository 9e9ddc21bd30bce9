#pragma once
// What a run's record may ask of the elevated program that settles it.
//
// The record lies beside the installation, and an installation may be in a
// folder a user owns: a record that someone other than the installer wrote
// must not make the next elevated start delete, replace or register what
// they like. So a record is obeyed only when everything in it is something
// the installer itself could have written for the folder it is found
// beside; anything else refuses the whole record. Pure: lexical rules on the
// record's paths and values, without Win32, so that they can be tested and
// fuzzed anywhere (the settling still checks each path on disk before it
// acts, never through a link).

#include <string>
#include <vector>

#include "setup/engine/recovery/run_record.h"

// Registry value types as the registry numbers them.
constexpr uint32_t kRecordedTextType = 1;   // REG_SZ
constexpr uint32_t kRecordedNumberType = 4; // REG_DWORD

// The places a record found beside `folder` may name.
struct RecordPlaces {
  std::wstring folder;                        // the installation folder it lies beside
  std::vector<std::wstring> shortcutFiles;    // the exact paths of the product's shortcuts
  std::vector<std::wstring> shortcutFolders;  // the folders that hold them (and the Start-menu folders made for them)
  // Texts the installer writes as they are, whatever the installation: a
  // value's name and one text it may have (a name may come more than once).
  struct FixedText {
    std::wstring name;
    std::wstring text;
  };
  std::vector<FixedText> fixedTexts;
};

// Why `record` must not be obeyed for `places`; empty when it may be.
std::wstring RunRecordRefusal(const RunRecord& record, const RecordPlaces& places);

// True when `name` is a shortcut's name as a configuration may give it: a
// plain file name (no folder, drive, stream or parent part), which the
// shortcut's path puts inside the folder it belongs in.
bool IsPlainShortcutName(const std::wstring& name);

// True when `path` lies inside `folder` (`mayBeTheFolder`: or is it),
// written as the installer writes paths: a full path with backslashes, no
// "." or ".." component, no empty component, no stream, no device prefix,
// no character a file name cannot hold; letter case aside in ASCII.
bool IsRecordPathInside(const std::wstring& path, const std::wstring& folder, bool mayBeTheFolder);
