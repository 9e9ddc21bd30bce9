#pragma once
// The record that a run changing an installation keeps beside it: what the
// run took aside, what it made, the registration as it was before and, once
// the run has succeeded, as the run left it. A run that is ended half-way
// (killed, a power cut) leaves the record behind, and the next start puts the
// earlier state back from it, or finishes the run. Pure: the record's text
// form, without Win32, so that it can be tested and fuzzed anywhere.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One value of a registry key as it was read: its name, type and raw data.
struct RecordedValue {
  std::wstring name;
  uint32_t type = 0;
  std::string data;
  bool operator==(const RecordedValue& other) const {
    return name == other.name && type == other.type && data == other.data;
  }
};

struct RecordedKey {
  bool existed = false;
  std::vector<RecordedValue> values;
  bool operator==(const RecordedKey& other) const { return existed == other.existed && values == other.values; }
};

// The product's two keys: the uninstall entry and the user's product key.
struct RecordedRegistration {
  RecordedKey uninstall;
  RecordedKey product;
  bool operator==(const RecordedRegistration& other) const {
    return uninstall == other.uninstall && product == other.product;
  }
};

enum class RunKind {
  kInstall,    // an install or update: ended half-way, it is taken back
  kUninstall,  // a user's uninstall: ended half-way, it is finished
};

// How far the taking back of an install that failed or was ended has got.
// Until the files it made are gone, it can start again from the beginning;
// once the kept files go back, what it made must never be deleted again:
// those paths hold the earlier files by then.
enum class TakeBackStage {
  kNotBegun,    // the run goes on, or it was ended before its taking back
  kPuttingBack, // what the run made is gone; the kept files are going back
};

struct RunRecord {
  RunKind kind = RunKind::kInstall;
  std::wstring folder;                 // the installation folder
  bool committed = false;              // an install that has succeeded: `after` holds its registration
  TakeBackStage takeBack = TakeBackStage::kNotBegun;
  RecordedRegistration before;
  RecordedRegistration after;
  // Files taken aside from the folder areas[i] lie in the record's folder
  // under "<i as hex>\<their own name>".
  std::vector<std::wstring> areas;
  std::vector<std::wstring> madeFiles;       // made where nothing was: deleted when taken back
  // Made where nothing was, with all that comes to lie in them: deleted
  // whole when taken back (a folder of thousands of new files is one entry).
  std::vector<std::wstring> madeFolders;
  std::vector<std::wstring> earlierFolders;  // there before the run: made again when taken back
  // Made above the installation folder for the run, before its record
  // began: removed when taken back, each only while it is empty.
  std::vector<std::wstring> createdParents;
  struct MovedAside {
    std::wstring original;
    std::wstring aside;
  };
  std::vector<MovedAside> movedAside;  // held files moved beside themselves
  std::string removal;                 // an uninstall: the uninstaller configuration (JSON text)
};

// The text form: one JSON object, paths as UTF-8, registry data as hex.
std::string EncodeRunRecord(const RunRecord& record);
// False for text that is not a whole record of this form.
bool DecodeRunRecord(std::string_view text, RunRecord& record);

// The name of the sub-folder of area `index` ("0", "1f", ...).
std::wstring AreaFolderName(size_t index);
