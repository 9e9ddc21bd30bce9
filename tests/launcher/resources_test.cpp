// What ZanticGC.exe carries besides code: version block, manifest, icon
// group, dialog templates, and which libraries it links at load time.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

using testing_support::ProductBinFolder;
using testing_support::Utf8;

namespace {

std::wstring LauncherPath() { return ProductBinFolder() + L"\\ZanticGC.exe"; }

// The launcher mapped as an image for reading its resources and headers.
class MappedLauncher : public ::testing::Test {
 protected:
  void SetUp() override {
    // With these flags Windows maps the file without running its code or loading the libraries it
    // imports. The image layout puts each section at its relative virtual address, which the
    // import table test needs.
    module_ = LoadLibraryExW(LauncherPath().c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    // If this fails, gtest skips the test body but still calls TearDown, hence the null check
    // there.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
  }
  // Returns a copy, so the bytes stay valid after the module is freed. A resource that is absent
  // or cannot be loaded gives an empty string, which callers check for. The parameters are type
  // and then name, the reverse of FindResourceW.
  std::string Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = FindResourceW(module_, name, type);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(module_, found)) : std::string();
  }
  // Base of the image layout (the handle carries flag bits in its low bits).
  const unsigned char* ImageBase() const {
    // Clears the two lowest bits, so a handle ending in 2 gives an address ending in 0. Nothing of
    // the address is lost, since images are mapped at 64 KB boundaries.
    return reinterpret_cast<const unsigned char*>(reinterpret_cast<ULONG_PTR>(module_) & ~ULONG_PTR(3));
  }
  HMODULE module_ = nullptr;
};

// Reads one text from the string table for language 0804 (simplified Chinese) and code page 04b0
// (1200, Unicode). The value found points into the block and is copied on return. A missing field
// gives "(absent)", which then shows in the failure message.
std::wstring VersionString(const std::vector<unsigned char>& block, const wchar_t* field) {
  std::wstring query = std::wstring(L"\\StringFileInfo\\080404b0\\") + field;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value) return L"(absent)";
  return static_cast<const wchar_t*>(value);
}

}  // namespace

// The version is stored twice, as numbers in the fixed part and as text in the string table, and
// both must say 2.0.2.6.
TEST(LauncherVersionBlock, CarriesTheBuildsVersionsAndNames) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(LauncherPath().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<unsigned char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(LauncherPath().c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The single backslash asks for the fixed part. The pointer received leads into the block, so
  // the block must outlive its use.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half packs two 16-bit parts: 0x00020000 is 2 and 0, and 0x00020006 is 2 and 6, together
  // 2.0.2.6.
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00020006u);

  const struct {
    const wchar_t* field;
    const wchar_t* value;
  } strings[] = {
      {L"FileVersion", L"2.0.2.6"},
      {L"ProductVersion", L"2957"},
      {L"PrivateBuild", L"2026"},
      {L"FileDescription", L"Zantic 手游助手"},
      {L"ProductName", L"Zantic 手游助手"},
      {L"CompanyName", L"Orvell"},
  };
  for (const auto& s : strings) EXPECT_EQ(Utf8(VersionString(block, s.field)), Utf8(s.value)) << Utf8(s.field);
}

TEST_F(MappedLauncher, ManifestAsksForNoElevationAndNamesTheSupportedSystems) {
  // Type 24 is RT_MANIFEST, and id 1 is the manifest that Windows reads when it creates a process
  // from the file.
  std::string manifest = Resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  ASSERT_FALSE(manifest.empty());
  // The manifest is searched as plain text and not parsed, so quotes, blanks and letter case must
  // be exactly as written here and in the ids below.
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
  for (const char* id : {"e2011457-1546-43c5-a5fe-008deee3d3f0", "35138b9a-5d96-4fbd-8e2d-a2440225f93a",
                         "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "1f676c76-80e1-4239-95bb-83d0f6d0da78",
                         "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a"}) {
    EXPECT_NE(manifest.find(std::string("supportedOS Id=\"{") + id + "}\""), std::string::npos) << id;
  }
}

TEST_F(MappedLauncher, IconGroupHoldsSixSizesInThirtyTwoBitColour) {
  std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(107));
  // Needed before word(4) reads the bytes at 4 and 5.
  ASSERT_GE(group.size(), 6u);
  // Reads a little-endian 16-bit value: bytes 20 00 in hex give 32. Going through unsigned char
  // keeps bytes from 0x80 up from turning negative.
  auto word = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(group[at]) |
                                                            (static_cast<unsigned char>(group[at + 1]) << 8)); };
  unsigned count = word(4);
  // A group is a 6-byte header followed by 14 bytes for each image, so six images take 6 + 84 = 90
  // bytes.
  ASSERT_EQ(group.size(), 6u + 14u * count);
  std::set<unsigned> sizes;
  for (unsigned i = 0; i < count; ++i) {
    // The entry for image 2 starts at 6 + 28 = 34. Its colour depth is then at 40 and the id of
    // its RT_ICON resource at 46.
    size_t entry = 6 + 14 * i;
    unsigned width = static_cast<unsigned char>(group[entry]);
    // The width has a single byte, so the format writes 256 as 0.
    sizes.insert(width == 0 ? 256 : width);
    EXPECT_EQ(word(entry + 6), 32u) << "bits per pixel of image " << i;
    EXPECT_FALSE(Resource(RT_ICON, MAKEINTRESOURCEW(word(entry + 12))).empty()) << "image " << i;
  }
  EXPECT_EQ(sizes, (std::set<unsigned>{256, 96, 48, 32, 24, 16}));
}

namespace {

struct ExpectedControl {
  int id;
  const wchar_t* text;  // null: not checked (edit boxes)
  RECT dialogUnits;     // x, y, width, height
};

// A dialog created from a template inside a hidden parent window.
class TemplateDialog {
 public:
  // An empty template leaves the dialog null, which the tests check before they use it. The dialog
  // procedure returns FALSE for each message, so the default handling applies and the controls
  // stay as the template made them.
  explicit TemplateDialog(const std::string& templateBytes) {
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 800, 800, nullptr, nullptr, nullptr, nullptr);
    if (templateBytes.empty()) return;
    dialog_ = CreateDialogIndirectParamW(GetModuleHandleW(nullptr),
                                         reinterpret_cast<LPCDLGTEMPLATEW>(templateBytes.data()), parent_,
                                         [](HWND, UINT, WPARAM, LPARAM) CALLBACK -> INT_PTR { return FALSE; }, 0);
  }
  // Destroying the parent also destroys the dialog that was created under it.
  ~TemplateDialog() { DestroyWindow(parent_); }
  HWND get() const { return dialog_; }
  LONG Style(int id) const { return GetWindowLongW(GetDlgItem(dialog_, id), GWL_STYLE); }

 private:
  HWND parent_ = nullptr;
  HWND dialog_ = nullptr;
};

// Compares the dialog's size and its controls' texts and places (converted
// from dialog units).
void ExpectLayout(const TemplateDialog& dialog, SIZE sizeInDialogUnits, const std::vector<ExpectedControl>& controls) {
  RECT size{0, 0, sizeInDialogUnits.cx, sizeInDialogUnits.cy};
  // Converts with the font of this very dialog, so the expected numbers can stay in dialog units
  // and hold for whatever pixel size the font has on the machine.
  MapDialogRect(dialog.get(), &size);
  RECT client{};
  GetClientRect(dialog.get(), &client);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);

  for (const ExpectedControl& expected : controls) {
    SCOPED_TRACE(expected.id);
    HWND control = GetDlgItem(dialog.get(), expected.id);
    // Ends the comparison at the first missing control, but only in this function; the calling
    // test goes on.
    ASSERT_NE(control, nullptr);
    if (expected.text) {
      wchar_t text[128] = {};
      GetWindowTextW(control, text, ARRAYSIZE(text));
      EXPECT_EQ(Utf8(text), Utf8(expected.text));
    }
    // Position and size convert separately, as the dialog manager does.
    RECT place = expected.dialogUnits;
    MapDialogRect(dialog.get(), &place);
    // Turns the width into a right edge only after conversion, because rounding differs otherwise.
    // With a base width of 7 pixels, x 194 becomes 340 and width 50 becomes 88, so the edge is at
    // 428, whereas converting 244 directly gives 427.
    place.right += place.left;
    place.bottom += place.top;
    RECT actual{};
    GetWindowRect(control, &actual);
    // Converts from screen to dialog coordinates. The count of 2 treats the rectangle as two
    // points, so both corners are moved.
    MapWindowPoints(nullptr, dialog.get(), reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_EQ(actual.left, place.left);
    EXPECT_EQ(actual.top, place.top);
    EXPECT_EQ(actual.right, place.right);
    EXPECT_EQ(actual.bottom, place.bottom);
  }
}

}  // namespace

TEST_F(MappedLauncher, FeedbackDialogTemplate405) {
  TemplateDialog dialog(Resource(RT_DIALOG, MAKEINTRESOURCEW(405)));
  ASSERT_NE(dialog.get(), nullptr);
  ExpectLayout(dialog, {309, 252}, {{IDCANCEL, L"取消", {194, 230, 50, 18}}, {IDOK, L"提交", {248, 230, 50, 18}}});
  // The button kind is a number in the low bits and not a set of flags, so it is masked out and
  // compared as a whole.
  EXPECT_EQ(dialog.Style(IDOK) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  EXPECT_EQ(dialog.Style(IDCANCEL) & BS_TYPEMASK, BS_PUSHBUTTON);
}

TEST_F(MappedLauncher, SettingsDialogTemplate600) {
  TemplateDialog dialog(Resource(RT_DIALOG, MAKEINTRESOURCEW(600)));
  ASSERT_NE(dialog.get(), nullptr);
  ExpectLayout(dialog, {306, 266},
               {
                   {1012, nullptr, {56, 34, 193, 16}},
                   {1013, L"更改", {56, 56, 50, 18}},
                   {1018, L"打开", {111, 56, 50, 18}},
                   {1014, nullptr, {56, 103, 193, 16}},
                   {1015, L"打开", {56, 125, 50, 18}},
                   {1000, L"最小化到托盘，不退出程序", {56, 169, 212, 17}},
                   {1001, L"退出程序", {56, 188, 212, 17}},
               });
  // ES_READONLY is a single flag, so testing its bit is enough.
  for (int id : {1012, 1014}) EXPECT_TRUE(dialog.Style(id) & ES_READONLY) << id;
  for (int id : {1000, 1001}) EXPECT_EQ(dialog.Style(id) & BS_TYPEMASK, BS_AUTORADIOBUTTON) << id;
  // These two labels are checked for their text only; their places are not compared.
  for (auto [id, text] : {std::pair{1016, L"下载路径"}, std::pair{1017, L"截图路径"}}) {
    wchar_t actual[32] = {};
    GetDlgItemTextW(dialog.get(), id, actual, ARRAYSIZE(actual));
    EXPECT_EQ(Utf8(actual), Utf8(text));
  }
}

TEST_F(MappedLauncher, LinksTheProductLibrariesButNotHubframeAtLoadTime) {
  const unsigned char* base = ImageBase();
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
  // IMAGE_NT_HEADERS takes the form for the test's own word size, so the test and the launcher
  // must both be 32-bit or both 64-bit for the directory to be found.
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  ASSERT_NE(directory.VirtualAddress, 0u);
  std::set<std::string> names;
  // The table has no count; a descriptor whose Name is 0 ends it.
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); entry->Name;
       ++entry) {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    // Windows ignores case in library names, so they are compared in lower case. The unsigned char
    // parameter keeps negative values away from tolower.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    names.insert(name);
  }
  for (const char* library : {"ovlib.dll", "vistrel.dll", "common.dll"}) EXPECT_EQ(names.count(library), 1u) << library;
  // Were Hubframe.dll imported here, Windows would refuse to start the launcher without it, and
  // the launcher could not end with code 0 as launcher_test.cpp expects for a missing module.
  EXPECT_EQ(names.count("hubframe.dll"), 0u);
}
