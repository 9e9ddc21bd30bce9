// The record of a run: whatever text is found beside an installation, a
// record that decodes encodes to text that decodes to the same record, and
// a record the rules obey names nothing outside the installation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/engine/recovery/run_record.h"
#include "setup/engine/recovery/run_record_rules.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  RunRecord record;
  if (!DecodeRunRecord(input, record)) return 0;
  const std::string text = EncodeRunRecord(record);
  RunRecord again;
  FUZZ_CHECK(DecodeRunRecord(text, again));
  FUZZ_CHECK(EncodeRunRecord(again) == text);

  RecordPlaces places;
  places.folder = L"C:\\Games\\Z";
  places.shortcutFiles = {L"C:\\Users\\Public\\Desktop\\Z.lnk"};
  places.shortcutFolders = {L"C:\\Users\\Public\\Desktop"};
  if (!RunRecordRefusal(record, places).empty()) return 0;
  for (const std::vector<std::wstring>* list : {&record.madeFiles, &record.madeFolders, &record.earlierFolders,
                                                 &record.areas}) {
    for (const std::wstring& path : *list) {
      FUZZ_CHECK(IsRecordPathInside(path, places.folder, true) || path == places.shortcutFiles[0] ||
                 path == places.shortcutFolders[0]);
    }
  }
  for (const RunRecord::MovedAside& moved : record.movedAside) {
    FUZZ_CHECK(IsRecordPathInside(moved.original, places.folder, false));
    FUZZ_CHECK(moved.aside.size() == moved.original.size() + 4);
  }
  return 0;
}
