// The text form of a run's record: pure code, also built natively.
#include <gtest/gtest.h>

#include <string>

#include "setup/engine/recovery/run_record.h"

namespace {

// Takes run records through EncodeRunRecord and DecodeRunRecord and compares them field by field.
// FullRecord() fills the fields so that a lost one shows up, and its encoded text is also the base
// that the refusal test damages by search and replace. Those replacements rely on the encoder's
// exact spelling and on values set here, such as the install kind and the stage of putting back.
// The last test covers the names of area folders.
RunRecord FullRecord() {
  RunRecord record;
  record.kind = RunKind::kInstall;
  record.folder = L"C:\\Program Files\\Orvell\\ZanticGC";
  record.committed = true;
  record.takeBack = TakeBackStage::kPuttingBack;
  // Lengths are given because the UTF-16 data holds zeros; without them the strings would end at
  // the first one.
  record.before.uninstall = {true, {{L"UninstallString", 1, std::string("\"\0C\0:\0\0\0", 8)}, {L"Channel", 4, std::string("\x1d\x75\0\0", 4)}}};
  record.before.product = {false, {}};
  record.after.uninstall = {true, {{L"DisplayName", 1, std::string("Z\0\x38\x6E\0\0", 6)}}};
  // A value with no name, type 0 and no data has to survive the round trip as well.
  record.after.product = {true, {{L"Theme", 1, std::string("5\0m\0\0\0", 6)}, {L"", 0, ""}}};
  record.areas = {L"C:\\Program Files\\Orvell\\ZanticGC", L"C:\\Users\\Public\\Desktop"};
  record.madeFiles = {L"C:\\Program Files\\Orvell\\ZanticGC\\\x6E38\x620F.exe"};
  record.madeFolders = {L"C:\\Program Files\\Orvell\\ZanticGC\\bin"};
  record.earlierFolders = {L"C:\\Program Files\\Orvell\\ZanticGC\\data"};
  record.createdParents = {L"C:\\Program Files\\Orvell"};
  record.movedAside = {{L"C:\\a\\m.dll", L"C:\\a\\m.dll.old"}};
  record.removal = "{\"mode\":0}\n";
  return record;
}

// A field added to RunRecord needs a line here, or its loss in the text goes unnoticed.
void ExpectSame(const RunRecord& a, const RunRecord& b) {
  EXPECT_EQ(a.kind, b.kind);
  EXPECT_EQ(a.folder, b.folder);
  EXPECT_EQ(a.committed, b.committed);
  EXPECT_EQ(a.takeBack, b.takeBack);
  EXPECT_TRUE(a.before == b.before);
  EXPECT_TRUE(a.after == b.after);
  EXPECT_EQ(a.areas, b.areas);
  EXPECT_EQ(a.madeFiles, b.madeFiles);
  EXPECT_EQ(a.madeFolders, b.madeFolders);
  EXPECT_EQ(a.earlierFolders, b.earlierFolders);
  EXPECT_EQ(a.createdParents, b.createdParents);
  // Stops before the loop when the sizes differ, as the loop indexes both lists by the size of the
  // first.
  ASSERT_EQ(a.movedAside.size(), b.movedAside.size());
  for (size_t i = 0; i < a.movedAside.size(); ++i) {
    EXPECT_EQ(a.movedAside[i].original, b.movedAside[i].original);
    EXPECT_EQ(a.movedAside[i].aside, b.movedAside[i].aside);
  }
  EXPECT_EQ(a.removal, b.removal);
}

TEST(RunRecord, ReadsBackWhatItWrote) {
  const RunRecord record = FullRecord();
  RunRecord read;
  ASSERT_TRUE(DecodeRunRecord(EncodeRunRecord(record), read));
  ExpectSame(read, record);

  // An uncommitted uninstall keeps no registration after the run.
  RunRecord removal;
  removal.kind = RunKind::kUninstall;
  removal.folder = L"D:\\Games\\Orvell\\ZanticGC";
  removal.removal = "{\"files\":[],\"mode\":0}\n";
  // Reads into the record still filled by the first decoding, so the comparison also shows that
  // the old lists and registrations are replaced, not kept.
  ASSERT_TRUE(DecodeRunRecord(EncodeRunRecord(removal), read));
  ExpectSame(read, removal);
  EXPECT_EQ(EncodeRunRecord(removal).find("\"after\""), std::string::npos);
  // A run whose taking back has not begun reads as the records of earlier
  // versions, which knew no stage.
  EXPECT_EQ(EncodeRunRecord(removal).find("\"takeBack\""), std::string::npos);

  // A record written before the folders made above the installation folder
  // were kept in it reads as one that made none.
  std::string older = EncodeRunRecord(record);
  // The comma belongs to the erased piece, so that the rest stays valid JSON. Backslashes are
  // doubled once for JSON and again for C++.
  const std::string parents = "\"createdParents\":[\"C:\\\\Program Files\\\\Orvell\"],";
  ASSERT_NE(older.find(parents), std::string::npos) << older;
  older.erase(older.find(parents), parents.size());
  ASSERT_TRUE(DecodeRunRecord(older, read));
  EXPECT_TRUE(read.createdParents.empty());
  EXPECT_EQ(read.madeFiles, record.madeFiles);
}

TEST(RunRecord, RefusesWhatIsNotAWholeRecord) {
  const std::string text = EncodeRunRecord(FullRecord());
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut short", text.substr(0, text.size() / 2)},
      {"not an object", "[1]"},
      {"another format", R"({"format":2,"kind":"install","folder":"C:\\x"})"},
      {"no folder", R"({"format":1,"kind":"install","folder":"","committed":false})"},
      {"an unknown kind", [&] {
         std::string bad = text;
         return bad.replace(bad.find("\"install\""), 9, "\"repair\"");
       }()},
      {"registry data not hex", [&] {
         std::string bad = text;
         // The searched text is 8 characters long, so the replacement starts at the first hex
         // digit. Two characters replace two, which leaves the length right and only the digits
         // wrong.
         bad.replace(bad.find("\"data\":\"") + 8, 2, "zz");
         return bad;
       }()},
      {"an unknown stage of taking back", [&] {
         std::string bad = text;
         return bad.replace(bad.find("\"putting back\""), 14, "\"half done\"");
       }()},
      {"a stage that is no text", [&] {
         std::string bad = text;
         // Still valid JSON, so it is the type of the value that has to be refused.
         return bad.replace(bad.find("\"putting back\""), 14, "true");
       }()},
      {"created parents not a list", [&] {
         std::string bad = text;
         return bad.replace(bad.find("\"createdParents\":["), 18, "\"createdParents\":7,[");
       }()},
      {"committed without the registration after it", [&] {
         std::string bad = text;
         // The record still says it is committed, and so needs its "after"; the uncommitted
         // uninstall above reads back without one.
         return bad.replace(bad.find("\"after\""), 7, "\"later\"");
       }()},
  };
  for (const auto& c : cases) {
    RunRecord read;
    // A mark to show that a failed decoding leaves the caller's record as it was.
    read.folder = L"unchanged";
    EXPECT_FALSE(DecodeRunRecord(c.text, read)) << c.label;
    EXPECT_EQ(read.folder, L"unchanged") << c.label;
  }
}

TEST(RunRecord, AreaFoldersAreNamedByTheirNumberInHex) {
  EXPECT_EQ(AreaFolderName(0), L"0");
  EXPECT_EQ(AreaFolderName(9), L"9");
  // Lower case, without prefix or padding: 31 is 1 * 16 + 15, hence "1f".
  EXPECT_EQ(AreaFolderName(31), L"1f");
  EXPECT_EQ(AreaFolderName(4096), L"1000");
}

}  // namespace
