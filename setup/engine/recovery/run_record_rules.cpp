#include "setup/engine/recovery/run_record_rules.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

namespace {

// The longest registry text the installer writes is a path in quotation
// marks with " /q": well below this.
constexpr size_t kLongestText = 2048;
const wchar_t kUninstallerName[] = L"\\unins000.exe";
const wchar_t kQuietSwitch[] = L" /q";
const wchar_t kAsideSuffix[] = L".old";

wchar_t FoldAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool SameText(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) { return FoldAscii(x) == FoldAscii(y); });
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// A character a file name cannot hold, or that a path would read otherwise.
bool IsForbiddenInName(wchar_t c) { return c < 0x20 || wcschr(L"<>:\"/|?*\\", c) != nullptr; }

// A component as Windows keeps it: not empty, not "." or "..", and no
// trailing dot or blank, which the system would drop (and so name another
// entry than the one checked).
bool IsPlainComponent(const std::wstring& path, size_t begin, size_t end) {
  if (end <= begin) return false;
  for (size_t i = begin; i < end; ++i) {
    if (IsForbiddenInName(path[i])) return false;
  }
  const wchar_t last = path[end - 1];
  return last != L'.' && last != L' ';
}

// Where the components begin after the root ("C:\" or "\\server\share\"),
// or npos when `path` is not a full path in the installer's own form.
size_t ComponentsStart(const std::wstring& path) {
  if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.size() < 5 || path[0] != L'\\' || path[1] != L'\\') return std::wstring::npos;
  // A share: two plain components after the two backslashes ("\\?\" and
  // "\\.\" device forms fail here, as '?' and "." do).
  size_t at = 2;
  for (int part = 0; part < 2; ++part) {
    const size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) return part == 1 && IsPlainComponent(path, at, path.size()) ? path.size() : std::wstring::npos;
    if (!IsPlainComponent(path, at, end)) return std::wstring::npos;
    at = end + 1;
  }
  return at;
}

bool IsWellFormedFullPath(const std::wstring& path) {
  const size_t start = ComponentsStart(path);
  if (start == std::wstring::npos) return false;
  for (size_t at = start; at < path.size();) {
    size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) end = path.size();
    if (!IsPlainComponent(path, at, end)) return false;
    at = end + 1;
    if (end + 1 == path.size()) return false;  // a trailing backslash
  }
  return true;
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return path;
}

bool IsOneOf(const std::wstring& path, const std::vector<std::wstring>& paths) {
  return std::any_of(paths.begin(), paths.end(), [&path](const std::wstring& p) { return SameText(p, path); });
}

// The text of a registry string's raw data (UTF-16, at most one terminating
// zero); false for data that is no such text, holds a control character, or
// is longer than the installer ever writes.
bool RecordedText(const std::string& data, std::wstring& text) {
  if (data.size() % 2 || data.size() > kLongestText * 2) return false;
  text.clear();
  for (size_t i = 0; i < data.size(); i += 2) {
    text += static_cast<wchar_t>(static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8));
  }
  if (!text.empty() && text.back() == L'\0') text.pop_back();
  return std::none_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x20; });
}

enum class Content {
  kNumber,           // REG_DWORD
  kText,             // any text
  kFixed,            // one of the texts the installer writes as they are
  kUninstaller,      // the folder's uninstaller, quoted or bare
  kQuietUninstaller, // the same with " /q"
  kFolder,           // the folder itself
};

struct ValueRule {
  const wchar_t* name;
  Content content;
};

// Every value the installer writes in the uninstall entry, and what it holds.
const ValueRule kUninstallValues[] = {
    {L"DisplayName", Content::kFixed},       {L"DisplayIcon", Content::kUninstaller},
    {L"HelpLink", Content::kFixed},          {L"UninstallString", Content::kUninstaller},
    {L"Publisher", Content::kFixed},         {L"Lang", Content::kFixed},
    {L"Channel", Content::kNumber},          {L"DisplayVersion", Content::kText},
    {L"InstallLocation", Content::kFolder},  {L"EstimatedSize", Content::kNumber},
    {L"InstallDate", Content::kText},        {L"QuietUninstallString", Content::kQuietUninstaller},
    {L"NoModify", Content::kNumber},         {L"NoRepair", Content::kNumber},
};
// And in the user's product key.
const ValueRule kProductValues[] = {{L"Channel", Content::kNumber}, {L"Theme", Content::kText}};

struct RuleTable {
  const ValueRule* rules;
  size_t count;
};

const ValueRule* FindRule(const RuleTable& table, const std::wstring& name) {
  for (size_t i = 0; i < table.count; ++i) {
    if (SameText(table.rules[i].name, name)) return &table.rules[i];
  }
  return nullptr;
}

bool IsUninstallerValue(const std::wstring& text, const std::wstring& folder, const std::wstring& tail) {
  const std::wstring program = folder + kUninstallerName;
  return SameText(text, L"\"" + program + L"\"" + tail) || SameText(text, program + tail);
}

bool FixedTextAllowed(const RecordPlaces& places, const std::wstring& name, const std::wstring& text) {
  return std::any_of(places.fixedTexts.begin(), places.fixedTexts.end(), [&](const RecordPlaces::FixedText& fixed) {
    return SameText(fixed.name, name) && fixed.text == text;
  });
}

bool ValueAllowed(const RecordedValue& value, const ValueRule& rule, const RecordPlaces& places) {
  if (rule.content == Content::kNumber) return value.type == kRecordedNumberType && value.data.size() == 4;
  std::wstring text;
  if (value.type != kRecordedTextType || !RecordedText(value.data, text)) return false;
  switch (rule.content) {
    case Content::kText: return true;
    case Content::kFixed: return FixedTextAllowed(places, value.name, text);
    case Content::kUninstaller: return IsUninstallerValue(text, places.folder, L"");
    case Content::kQuietUninstaller: return IsUninstallerValue(text, places.folder, kQuietSwitch);
    case Content::kFolder: return SameText(text, places.folder);
    case Content::kNumber: break;
  }
  return false;
}

std::wstring KeyRefusal(const RecordedKey& key, const RuleTable& rules, const RecordPlaces& places,
                        const wchar_t* which) {
  if (!key.existed && !key.values.empty()) return std::wstring(which) + L" holds values but did not exist";
  for (const RecordedValue& value : key.values) {
    const ValueRule* rule = FindRule(rules, value.name);
    if (!rule) return std::wstring(which) + L" value \"" + value.name + L"\" is none the installer writes";
    if (!ValueAllowed(value, *rule, places))
      return std::wstring(which) + L" value \"" + value.name + L"\" is not what the installer writes";
  }
  return {};
}

std::wstring RegistrationRefusal(const RecordedRegistration& registration, const RecordPlaces& places,
                                 const wchar_t* when) {
  std::wstring refusal = KeyRefusal(registration.uninstall, {kUninstallValues, std::size(kUninstallValues)}, places,
                                    L"the uninstall entry");
  if (refusal.empty())
    refusal = KeyRefusal(registration.product, {kProductValues, std::size(kProductValues)}, places, L"the product key");
  return refusal.empty() ? refusal : refusal + L" (" + when + L")";
}

// The first path of `paths` that lies neither inside `folder` (or is it,
// when `mayBeTheFolder`) nor is one of `also`, as a reason; empty when
// there is none.
std::wstring PathsRefusal(const std::vector<std::wstring>& paths, const wchar_t* list, const std::wstring& folder,
                          bool mayBeTheFolder, const std::vector<std::wstring>& also) {
  for (const std::wstring& path : paths) {
    if (!IsRecordPathInside(path, folder, mayBeTheFolder) && !(IsWellFormedFullPath(path) && IsOneOf(path, also)))
      return std::wstring(list) + L" names \"" + path + L"\", outside the installation";
  }
  return {};
}

}  // namespace

bool IsRecordPathInside(const std::wstring& path, const std::wstring& folder, bool mayBeTheFolder) {
  if (!IsWellFormedFullPath(path)) return false;
  const std::wstring base = WithoutTrailingBackslash(folder);
  if (SameText(path, base)) return mayBeTheFolder;
  const std::wstring prefix = base.back() == L'\\' ? base : base + L'\\';
  return path.size() > prefix.size() && SameText(path.substr(0, prefix.size()), prefix);
}

bool IsPlainShortcutName(const std::wstring& name) {
  return IsPlainComponent(name, 0, name.size()) && name != L"." && name != L"..";
}

std::wstring RunRecordRefusal(const RunRecord& record, const RecordPlaces& places) {
  const std::wstring folder = WithoutTrailingBackslash(places.folder);
  if (!IsWellFormedFullPath(folder) || !SameText(WithoutTrailingBackslash(record.folder), folder))
    return L"it names another installation folder (\"" + record.folder + L"\")";
  std::wstring refusal =
      PathsRefusal(record.madeFiles, L"the list of made files", folder, false, places.shortcutFiles);
  const struct {
    const std::vector<std::wstring>& paths;
    const wchar_t* list;
  } kFolderLists[] = {{record.madeFolders, L"the list of made folders"},
                      {record.earlierFolders, L"the list of earlier folders"},
                      {record.areas, L"the list of kept files' folders"}};
  for (const auto& folders : kFolderLists) {
    if (refusal.empty()) refusal = PathsRefusal(folders.paths, folders.list, folder, true, places.shortcutFolders);
  }
  for (const RunRecord::MovedAside& moved : record.movedAside) {
    if (!refusal.empty()) break;
    if (!IsRecordPathInside(moved.original, folder, false) || !SameText(moved.aside, moved.original + kAsideSuffix))
      refusal = L"a file moved aside is not its own \".old\" beside it (\"" + moved.original + L"\")";
  }
  for (const std::wstring& parent : record.createdParents) {
    if (!refusal.empty()) break;
    // A full path of at least one folder below its root, that the
    // installation folder lies in.
    if (!IsWellFormedFullPath(parent) || ComponentsStart(parent) >= parent.size() ||
        !IsRecordPathInside(folder, parent, false))
      refusal = L"the list of created parents names \"" + parent + L"\", which does not hold the installation";
  }
  RecordPlaces registered = places;
  registered.folder = folder;
  if (refusal.empty()) refusal = RegistrationRefusal(record.before, registered, L"before the run");
  if (refusal.empty() && record.committed)
    refusal = RegistrationRefusal(record.after, registered, L"as the run left it");
  if (refusal.empty() && record.kind == RunKind::kUninstall && record.removal.empty())
    refusal = L"an uninstall without its configuration";
  return refusal;
}
