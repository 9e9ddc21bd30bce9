// What a run's record may ask of the elevated program that settles it:
// hostile records, each refused whole, beside the records the installer
// itself writes. Pure code, also built natively.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "setup/engine/recovery/run_record_rules.h"

namespace {

// Checks which run records RunRecordRefusal obeys: an empty text means obeyed, other text is a
// refusal. Places() supplies what the configuration allows and UpdateRecord() a record that fits
// it, both built from the same folder constants. The first test shows that this record is
// accepted. The second plants a change in a newly built one for each case, so a refusal there
// comes from the change. The last test calls the path and shortcut name checks directly.
const std::wstring kFolder = L"C:\\Users\\bob\\Games\\Orvell\\ZanticGC";
const std::wstring kDesktop = L"C:\\Users\\Public\\Desktop";
const std::wstring kStartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Orvell\\Zantic";

// Low byte first, with the ending zero as part of the data: "C" becomes the four bytes 43 00 00
// 00. Zeros inside the text are kept, which the case of a text with a zero inside needs. Where
// wchar_t has 32 bits, the bits above the low 16 are dropped, so characters beyond U+FFFF don't
// fit here.
std::string Utf16Data(const std::wstring& text) {
  std::string data;
  for (wchar_t c : text + L'\0') {
    data += static_cast<char>(c & 0xff);
    data += static_cast<char>((c >> 8) & 0xff);
  }
  return data;
}

RecordedValue Text(const std::wstring& name, const std::wstring& text) {
  return {name, kRecordedTextType, Utf16Data(text)};
}
// Every number gets the same four bytes (30001, low byte first), as the accepted record needs only
// the right type and size. The length is given because the data holds zeros, at which a plain
// literal would end.
RecordedValue Number(const std::wstring& name) { return {name, kRecordedNumberType, std::string("\x31\x75\0\0", 4)}; }

RecordPlaces Places() {
  RecordPlaces places;
  places.folder = kFolder;
  // The start menu folder's parent is listed too, since a run may have to make both levels.
  places.shortcutFolders = {kDesktop, kStartMenu, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Orvell"};
  // Shortcuts are allowed by their full path, not by their folder: Zantic.lnk on the desktop
  // passes, Other.lnk beside it is refused.
  places.shortcutFiles = {kDesktop + L"\\Zantic.lnk", kStartMenu + L"\\Zantic.lnk"};
  places.fixedTexts = {{L"DisplayName", L"Zantic"}, {L"Lang", L"2052"}, {L"HelpLink", L"https://site/"}};
  return places;
}

// A record as an update in `kFolder` writes it, committed.
RunRecord UpdateRecord() {
  RunRecord record;
  record.folder = kFolder;
  // The areas reach beyond the installation folder, but only to the configured shortcut folders;
  // System32 in this list is refused.
  record.areas = {kFolder, kFolder + L"\\bin", kDesktop, kStartMenu};
  record.madeFiles = {kFolder + L"\\new.dll", kDesktop + L"\\Zantic.lnk"};
  record.madeFolders = {kFolder + L"\\skins", kStartMenu};
  record.earlierFolders = {kFolder, kFolder + L"\\data", kStartMenu};
  // The name aside must belong to the original: Ovlib.dll with ".old" added passes, while a.dll
  // moved to b.dll is refused even within the folder.
  record.movedAside = {{kFolder + L"\\Ovlib.dll", kFolder + L"\\Ovlib.dll.old"}};
  // The order counts: the hostile cases replace values by index, 1 being UninstallString, 2
  // QuietUninstallString, 4 InstallLocation, 6 HelpLink and 7 Channel. A value inserted before
  // these would make the cases spoil another one than their label says.
  const RecordedKey entry = {true,
                             {Text(L"DisplayName", L"Zantic"), Text(L"UninstallString", L"\"" + kFolder + L"\\unins000.exe\""),
                              Text(L"QuietUninstallString", L"\"" + kFolder + L"\\unins000.exe\" /q"),
                              Text(L"DisplayIcon", kFolder + L"\\unins000.exe"), Text(L"InstallLocation", kFolder),
                              Text(L"Lang", L"2052"), Text(L"HelpLink", L"https://site/"), Number(L"Channel"),
                              Number(L"EstimatedSize"), Text(L"InstallDate", L"20261218"), Number(L"NoModify")}};
  record.before.uninstall = entry;
  record.before.product = {true, {Number(L"Channel"), Text(L"Theme", L"5m5m")}};
  record.committed = true;
  // The same valid registration on both sides lets a case spoil either one, and so shows that the
  // values before and after the run are both checked.
  record.after = record.before;
  return record;
}

TEST(RunRecordRules, ObeysWhatTheInstallerWrites) {
  EXPECT_EQ(RunRecordRefusal(UpdateRecord(), Places()), L"");
  RunRecord fresh;
  fresh.folder = kFolder + L"\\";  // however the folder was written
  // The installation folder itself may be a made folder, though as a made file it is refused.
  fresh.madeFolders = {kFolder};
  // Parents must be true ancestors of the folder, compared without regard to case. Here they are
  // its parent and grandparent; a drive root, a sibling or the folder itself is refused below.
  fresh.createdParents = {L"C:\\Users\\bob\\Games\\Orvell", L"c:\\users\\bob\\games"};
  EXPECT_EQ(RunRecordRefusal(fresh, Places()), L"");
  RunRecord removal;
  removal.kind = RunKind::kUninstall;
  removal.folder = L"c:\\users\\BOB\\games\\orvell\\zanticgc";
  // An uninstall has to carry its configuration; the last hostile case leaves it empty.
  removal.removal = "{\"mode\":0}\n";
  EXPECT_EQ(RunRecordRefusal(removal, Places()), L"");
}

TEST(RunRecordRules, RefusesHostileRecordsWhole) {
  const struct {
    const char* label;
    // Changes a valid record in place. Keep to one broken rule per case: with two, the case would
    // still pass if one of the checks were lost.
    std::function<void(RunRecord&)> plant;
  } kCases[] = {
      {"another folder", [](RunRecord& r) { r.folder = L"C:\\Windows\\System32"; }},
      {"the folder's parent", [](RunRecord& r) { r.folder = L"C:\\Users\\bob\\Games\\Orvell"; }},
      {"made file elsewhere", [](RunRecord& r) { r.madeFiles.push_back(L"C:\\Windows\\win.ini"); }},
      {"made file through ..", [](RunRecord& r) { r.madeFiles.push_back(kFolder + L"\\..\\..\\x.dll"); }},
      {"made file, forward slashes", [](RunRecord& r) { r.madeFiles.push_back(kFolder + L"/../x.dll"); }},
      {"made file, a stream", [](RunRecord& r) { r.madeFiles.push_back(kFolder + L"\\a.dll:evil"); }},
      {"made file, a device path", [](RunRecord& r) { r.madeFiles.push_back(L"\\\\?\\" + kFolder + L"\\a.dll"); }},
      {"made file, trailing dot", [](RunRecord& r) { r.madeFiles.push_back(kFolder + L"\\sub.\\a.dll"); }},
      {"made file, a prefix of the folder",
       [](RunRecord& r) { r.madeFiles.push_back(kFolder + L"Evil\\a.dll"); }},
      {"made file, the folder itself", [](RunRecord& r) { r.madeFiles.push_back(kFolder); }},
      {"a shortcut not configured", [](RunRecord& r) { r.madeFiles.push_back(kDesktop + L"\\Other.lnk"); }},
      {"made folder: the desktop's parent", [](RunRecord& r) { r.madeFolders.push_back(L"C:\\Users\\Public"); }},
      {"earlier folder elsewhere", [](RunRecord& r) { r.earlierFolders.push_back(L"C:\\Windows\\Tasks\\x"); }},
      {"kept files' folder elsewhere", [](RunRecord& r) { r.areas.push_back(L"C:\\Windows\\System32"); }},
      {"moved aside over another file",
       [](RunRecord& r) { r.movedAside.push_back({kFolder + L"\\a.dll", L"C:\\Windows\\System32\\a.dll"}); }},
      {"moved aside, a file outside",
       [](RunRecord& r) { r.movedAside.push_back({L"C:\\Windows\\a.dll", L"C:\\Windows\\a.dll.old"}); }},
      {"moved aside under another name",
       [](RunRecord& r) { r.movedAside.push_back({kFolder + L"\\a.dll", kFolder + L"\\b.dll"}); }},
      {"uninstall string of another program",
       [](RunRecord& r) { r.before.uninstall.values[1] = Text(L"UninstallString", L"C:\\Users\\bob\\evil.exe"); }},
      {"uninstall string with more arguments",
       [](RunRecord& r) {
         // The right program is named and quoted, but text follows it: the whole string has to
         // match, not just its beginning.
         r.after.uninstall.values[1] = Text(L"UninstallString", L"\"" + kFolder + L"\\unins000.exe\" & evil");
       }},
      {"quiet string without its switch",
       [](RunRecord& r) { r.after.uninstall.values[2] = Text(L"QuietUninstallString", kFolder + L"\\unins000.exe"); }},
      {"install location elsewhere",
       [](RunRecord& r) { r.before.uninstall.values[4] = Text(L"InstallLocation", L"C:\\Windows"); }},
      {"a help link of someone else's",
       [](RunRecord& r) { r.after.uninstall.values[6] = Text(L"HelpLink", L"file:///C:/evil.exe"); }},
      {"a value the installer never writes",
       [](RunRecord& r) { r.before.uninstall.values.push_back(Text(L"ModifyPath", L"C:\\evil.exe")); }},
      {"a product value the installer never writes",
       [](RunRecord& r) { r.after.product.values.push_back(Text(L"Run", L"evil.exe")); }},
      {"a text where a number goes",
       [](RunRecord& r) { r.before.uninstall.values[7] = Text(L"Channel", L"1"); }},
      {"a number of the wrong size",
       [](RunRecord& r) { r.before.uninstall.values[7] = {L"Channel", kRecordedNumberType, std::string(8, '\0')}; }},
      {"an expandable string", [](RunRecord& r) { r.before.uninstall.values[1].type = 2; }},
      {"a text with a zero inside",
       [](RunRecord& r) { r.before.product.values[1] = {L"Theme", kRecordedTextType, Utf16Data(std::wstring(L"a\0b", 3))}; }},
      {"a text too long to be ours",
       [](RunRecord& r) { r.before.product.values[1] = Text(L"Theme", std::wstring(5000, L'x')); }},
      {"values of a key that did not exist", [](RunRecord& r) { r.before.uninstall.existed = false; }},
      {"created parent beside the folder",
       [](RunRecord& r) { r.createdParents.push_back(L"C:\\Users\\bob\\Other"); }},
      {"created parent: the folder itself", [](RunRecord& r) { r.createdParents.push_back(kFolder); }},
      {"created parent inside the folder", [](RunRecord& r) { r.createdParents.push_back(kFolder + L"\\bin"); }},
      {"created parent: a drive root", [](RunRecord& r) { r.createdParents.push_back(L"C:\\"); }},
      {"created parent, a name's prefix", [](RunRecord& r) { r.createdParents.push_back(L"C:\\Users\\bob\\Gam"); }},
      {"created parent through ..",
       [](RunRecord& r) { r.createdParents.push_back(L"C:\\Users\\bob\\Games\\Orvell\\.."); }},
      {"an uninstall without its configuration",
       [](RunRecord& r) {
         r.kind = RunKind::kUninstall;
         r.removal.clear();
       }},
  };
  for (const auto& c : kCases) {
    // Built anew for each case. With a shared record, the first planted change would stay in it
    // and get all later cases refused, whatever they plant.
    RunRecord record = UpdateRecord();
    c.plant(record);
    // Only the fact of a refusal is checked, not its wording, so the texts may change freely. The
    // label tells which case was obeyed by mistake.
    EXPECT_NE(RunRecordRefusal(record, Places()), L"") << c.label;
  }
}

TEST(RunRecordRules, PathsInsideAFolder) {
  const struct {
    const wchar_t* path;
    // The expected answer when the folder itself does not count as inside. A path that is not in
    // plain form is refused even where it would lead into the folder, as with an empty or "." part
    // or a space at the end.
    bool inside;
  } kCases[] = {
      {L"C:\\Games\\Z\\a.dll", true},       {L"c:\\games\\z\\SUB\\a.dll", true}, {L"C:\\Games\\Z", false},
      {L"C:\\Games\\Za.dll", false},        {L"C:\\Games\\Z\\", false},         {L"C:\\Games\\Z\\\\a", false},
      {L"C:\\Games\\Z\\.\\a", false},       {L"C:\\Games\\Z\\a ", false},        {L"C:\\Games\\Z\\a\tb", false},
      {L"C:\\Games\\Z\\a?", false},         {L"\\\\.\\C:\\Games\\Z\\a", false},  {L"Games\\Z\\a", false},
      {L"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsRecordPathInside(c.path, L"C:\\Games\\Z", false), c.inside) << c.path;
  // With the last argument true the folder itself counts as inside, and a backslash ending the
  // folder makes no difference. The same path gives false in the table above.
  EXPECT_TRUE(IsRecordPathInside(L"C:\\Games\\Z", L"C:\\Games\\Z\\", true));
  EXPECT_TRUE(IsRecordPathInside(L"\\\\server\\share\\Z\\a.dll", L"\\\\server\\share\\Z", false));
  // The share is part of the comparison: the same path below another share of that server is
  // outside.
  EXPECT_FALSE(IsRecordPathInside(L"\\\\server\\other\\Z\\a.dll", L"\\\\server\\share\\Z", false));
  for (const wchar_t* name : {L"Zantic", L"Zantic \x6E38\x620F"}) EXPECT_TRUE(IsPlainShortcutName(name)) << name;
  // A name has to be a single path component. Windows drops a dot or space at the end of a name,
  // so "a." would reach the file "a" and not the one that was checked.
  for (const wchar_t* name : {L"", L"..", L".", L"a\\b", L"a/b", L"C:a", L"a.", L"a "})
    EXPECT_FALSE(IsPlainShortcutName(name)) << name;
}

}  // namespace
