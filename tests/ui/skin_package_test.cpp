// The skin package: the container, path lookup, the records made from state
// and text blocks, fonts and images, and the colour adjustment.

#include "tests/common/test_support.h"
#include "tests/ui/png_bytes.h"
#include "ui/skin/default_fonts.h"
#include "ui/skin/ui_resource.h"
#include "ui/skin/uir_package.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>

namespace {

using testing_support::TempFolder;
using testing_support::WriteFileBytes;

// Shared by most tests below, which depend on its irregular entries: image 99 has no blob, id 5 is
// written as a string, and 300 does not fit a colour byte. Changing a value here means checking
// each test that loads the sample.
const char kDescription[] = R"({
  "cfg": {
    "MainWindow": {
      "Btn": {
        "id": 7, "size": [-40, 10, 34, 28],
        "normal": {"bi": 1, "bg": [1, 2, 3, 4], "bc": [255, 0, 300], "mg": [4, 3, 2, 1], "md": 2,
                   "fi": 2, "fg": [0, 0, 2, 2], "fc": [1, 2, 3], "al": 16, "of": [5, -6]},
        "nobi": {"bg": [1, 1, 10, 32], "mg": [4, 4, 4, 4]},
        "missing": {"bi": 99, "bg": [1, 1, 10, 32], "fi": 1, "fg": [0, 0, 1, 1]},
        "Text": {"normal": {"ft": 3, "al": 37, "cr": 2451711, "of": [5, 0], "tx": "安 装"},
                 "nofont": {"ft": 0, "al": "36"}}
      },
      "Odd": {"size": [0, 0, 0], "pt": [3, "4"], "pt3": [1, 2, 3], "mixed": [1, "2", 3.7, true],
              "big": 4294967297, "frac": 5.5, "text": "12", "rgb": [255, 128, 300]}
    },
    "Meta": {"shadeleft": {"bi": 1, "bg": [0, 22, 27, 40], "mg": [0, 19, 0, 19]}}
  },
  "res": {
    "images": [{"id": 1, "name": "a.png"}, {"id": 2, "name": "b.png"}, {"id": 4, "name": "bad.png"},
               {"id": "5", "name": "empty.png"}],
    "fonts": [{"id": 3, "name": "Big"}, {"id": 6, "name": "Underline"}, {"id": 8, "name": "Face"},
              {"id": 9, "name": "Broken"}]
  }
})";

// The colour is straight ARGB and repeated for every pixel, so a test can read any position of the
// decoded image.
std::string SolidPng(std::uint32_t argb, int width = 2, int height = 2) {
  return EncodePng(width, height, true, std::vector<std::uint32_t>(static_cast<size_t>(width) * height, argb));
}

// The description ends in a newline and a NUL, like that of the shipped package. The order of the
// blobs counts as well, since the round-trip test expects id 3 at index 2. Image 1 is 30 by 70,
// large enough for the 27 by 40 piece that "shadeleft" takes from y = 22.
UirPackage SamplePackage() {
  UirPackage package;
  package.description = std::string(kDescription) + "\n";
  package.description.push_back('\0');
  package.blobs = {
      {1, SolidPng(0xFFFF0000, 30, 70)},
      {2, SolidPng(0xFF00FF00)},
      {3, R"({"Height": -21, "Weight": 700, "CharSet": 134})"},
      {4, "not an image"},
      {5, ""},
      {6, R"({"Underline": 1})"},
      {8, R"({"FaceName": "An extremely long face name of forty characters"})"},
      {9, "{ not json"},
      {10, SolidPng(0xFF0000FF)},  // listed in no section
  };
  return package;
}

std::string SampleBytes() { return WriteUirPackage(SamplePackage()); }

// The size is passed along because the bytes contain NULs and cannot be treated as a C string.
bool Load(UIResource& skin, const std::string& bytes) { return skin.LoadFromMemory(bytes.data(), bytes.size()); }

// For a null handle GetObjectW fails and the zeroed description is returned, so a missing font
// shows up as a failed comparison.
LOGFONTW FontOf(HFONT font) {
  LOGFONTW description = {};
  GetObjectW(font, sizeof(description), &description);
  return description;
}

TEST(UirPackageTest, RoundTripAndTruncation) {
  const std::string bytes = SampleBytes();
  UirPackage parsed;
  ASSERT_EQ(ParseUirPackage(bytes, parsed), UirError::kNone);
  EXPECT_EQ(parsed.blobs.size(), 9u);
  EXPECT_EQ(parsed.blobs[2].first, 3u);
  // The text loses the closing NUL but keeps the newline before it.
  EXPECT_EQ(UirDescriptionText(parsed), std::string(kDescription) + "\n");
  // Writing the parsed package again must give identical bytes, so parsing has to keep the blob
  // order and the description's NUL.
  EXPECT_EQ(WriteUirPackage(parsed), bytes);

  // Every cut-off copy is refused, and so are lengths that run past the end.
  for (size_t length = 0; length < bytes.size(); ++length)
    ASSERT_NE(ParseUirPackage(std::string_view(bytes.data(), length), parsed), UirError::kNone) << length;
  // Input too short to hold the magic counts as a bad magic; truncation is reported once the magic
  // has been recognised.
  EXPECT_EQ(ParseUirPackage("", parsed), UirError::kBadMagic);
  EXPECT_EQ(ParseUirPackage(std::string("uir.\0\0\0\0\0\0\0\0", 12), parsed), UirError::kBadMagic);
  EXPECT_EQ(ParseUirPackage(std::string(".uir\xff\xff\xff\xff", 8), parsed), UirError::kTruncated);
  EXPECT_EQ(ParseUirPackage(std::string(".uir\0\0\0\0\xff\xff\xff\xff", 12), parsed), UirError::kTruncated);
  // The blob claims 0xFFFFFFF0 bytes after a 20-byte prefix. In 32 bits that sum wraps to 4 and
  // would look as if it fitted, so the length has to be compared with what remains.
  EXPECT_EQ(ParseUirPackage(std::string(".uir\0\0\0\0\1\0\0\0\1\0\0\0\xf0\xff\xff\xff", 20), parsed),
            UirError::kTruncated);
  // Twelve bytes with an empty description and no blobs are the smallest package accepted.
  EXPECT_EQ(ParseUirPackage(std::string(".uir\0\0\0\0\0\0\0\0", 12), parsed), UirError::kNone);
}

// A load has to check the whole package before replacing anything. The id still reads 7 after a
// wrong magic and after a package whose last blob lacks one byte.
TEST(UIResourceTest, RefusedPackagesLeaveTheLoadedOneAsItWas) {
  UIResource skin;
  EXPECT_EQ(skin.FindNode("", nullptr), nullptr);  // empty before a load
  EXPECT_FALSE(skin.LoadFromMemory(nullptr, 0));
  ASSERT_TRUE(Load(skin, SampleBytes()));
  const std::string bytes = SampleBytes();
  EXPECT_FALSE(Load(skin, "PNG" + bytes.substr(3)));
  EXPECT_FALSE(Load(skin, bytes.substr(0, bytes.size() - 1)));
  EXPECT_EQ(skin.GetInt("MainWindow/Btn/id", nullptr), 7);

  EXPECT_FALSE(skin.LoadFromResource(GetModuleHandleW(nullptr), L"UIR", 129));  // none in the test
  EXPECT_FALSE(skin.LoadFromFile(L"C:\\no\\such\\skin.uir"));
  TempFolder folder;
  ASSERT_TRUE(WriteFileBytes(folder.Join(L"skin.uir"), bytes));
  UIResource fromFile;
  ASSERT_TRUE(fromFile.LoadFromFile(folder.Join(L"skin.uir").c_str()));
  EXPECT_EQ(fromFile.GetInt("MainWindow/Btn/id", nullptr), 7);
}

// The literal needs its explicit length of 9, because it starts with the NUL that ends the
// readable part. Without that stop, the text behind it would reach the JSON parser.
TEST(UIResourceTest, DescriptionIsReadUpToItsFirstNul) {
  UirPackage package = SamplePackage();
  package.description = R"({"cfg": {"A": {"id": 3}}})";
  package.description += std::string("\0{garbage", 9);
  UIResource skin;
  ASSERT_TRUE(Load(skin, WriteUirPackage(package)));
  EXPECT_EQ(skin.GetInt("A/id", nullptr), 3);

  // A description that does not parse loads, and its lookups find less.
  package.description = R"({"cfg": {"A": {"id": 3}}, "res": [)";
  UIResource broken;
  // Only the container decides whether a load succeeds. Here "res" is cut off inside its array, so
  // the package loads but no image section can be found.
  EXPECT_TRUE(Load(broken, WriteUirPackage(package)));
  std::string blob;
  EXPECT_FALSE(broken.GetBlob("images", 1, blob));
}

// Nodes are compared by address: FindNode returns pointers into the loaded tree, so different
// spellings of one path must give the same pointer. Lookups start inside "cfg", which is why the
// path "cfg" itself is missing.
TEST(UIResourceTest, PathLookup) {
  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  const Json::Value* cfg = skin.FindNode("", nullptr);
  ASSERT_NE(cfg, nullptr);
  EXPECT_TRUE(cfg->isMember("Meta"));
  const Json::Value* shade = skin.FindNode("/Meta/shadeleft", nullptr);
  ASSERT_NE(shade, nullptr);
  for (const char* same : {"Meta/shadeleft", "Meta//shadeleft/", "//Meta/shadeleft//"})
    EXPECT_EQ(skin.FindNode(same, nullptr), shade) << same;
  for (const char* missing : {"MainWindow/Nothing", "Meta/shadeleft/bg/0", "MainWindow/Btn/id/x", "cfg"})
    EXPECT_EQ(skin.FindNode(missing, nullptr), nullptr) << missing;
  const Json::Value* button = skin.FindNode("MainWindow/Btn", nullptr);
  // With a start node the path is relative to it, which lets callers find a control once and read
  // its parts from there.
  EXPECT_EQ(skin.FindNode("Text/normal", button), skin.FindNode("MainWindow/Btn/Text/normal", nullptr));
  EXPECT_EQ(skin.FindNode("", button), button);
  EXPECT_EQ(skin.GetInt("id", button), 7);
}

// SkinInt is lenient: it cuts fractions towards zero, reads numbers in strings and keeps the low
// 32 bits, so 4294967297 gives 1, but 1e30 gives 0. GetInt is stricter and returns 0 for 5.5 and
// for "12". Array elements follow the lenient rules, so [1, "2", 3.7, true] becomes 1, 2, 3, 1.
TEST(UIResourceTest, IntegersRectanglesPointsAndColours) {
  struct Case {
    const char* json;
    int expected;
  } cases[] = {
      {"5", 5}, {"-3", -3}, {"4294967297", 1}, {"true", 1}, {"false", 0}, {"3.9", 3}, {"-3.9", -3},
      {"\"42\"", 42}, {"\"-7\"", -7}, {"\"x\"", 0}, {"null", 0}, {"[1]", 0}, {"{}", 0}, {"1e30", 0},
  };
  for (const Case& c : cases) {
    Json::Value value;
    Json::Reader().parse(c.json, value);
    EXPECT_EQ(SkinInt(value), c.expected) << c.json;
  }

  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  const Json::Value* odd = skin.FindNode("MainWindow/Odd", nullptr);
  EXPECT_EQ(skin.GetInt("big", odd), 1);   // low 32 bits
  EXPECT_EQ(skin.GetInt("frac", odd), 0);  // not an integer
  EXPECT_EQ(skin.GetInt("text", odd), 0);
  EXPECT_EQ(skin.GetInt("nothing", odd), 0);
  const SkinRect rect = skin.GetRect("MainWindow/Btn/size", nullptr);
  EXPECT_EQ((std::vector<int>{rect.x, rect.y, rect.width, rect.height}), (std::vector<int>{-40, 10, 34, 28}));
  const SkinRect three = skin.GetRect("size", odd);  // [0, 0, 0]
  const SkinRect mixed = skin.GetRect("mixed", odd);
  EXPECT_EQ((std::vector<int>{three.x, three.y, three.width, three.height}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ((std::vector<int>{mixed.x, mixed.y, mixed.width, mixed.height}), (std::vector<int>{1, 2, 3, 1}));
  // A point needs exactly two elements, so the three of "pt3" give zeros instead of the first two.
  const SkinPoint point = skin.GetPoint("pt", odd), notPoint = skin.GetPoint("pt3", odd);
  EXPECT_EQ(point.x, 3);
  EXPECT_EQ(point.y, 4);
  EXPECT_EQ(notPoint.x, 0);
  // Each component keeps its low byte, so 300 becomes 300 - 256 = 44.
  EXPECT_EQ(skin.GetColor("rgb", odd), RGB(255, 128, 44));
  EXPECT_EQ(skin.GetColor("pt3", odd), RGB(1, 2, 3));
  // Two elements are not a colour, and the result is 0, the same as for a missing node.
  EXPECT_EQ(skin.GetColor("pt", odd), 0u);
  EXPECT_EQ(skin.GetColor("nothing", odd), 0u);
}

TEST(UIResourceTest, StateBlocks) {
  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  // This block fills every field, so it shows which key feeds which member: "bc" gives
  // bgTransparent, "mg" the margins, "md" the mode, "al" fgAlign and "of" the two offsets.
  const SkinPart part = skin.GetImagePart("MainWindow/Btn/normal", nullptr);
  ASSERT_NE(part.bgImage, nullptr);
  EXPECT_EQ(part.bgImage->width(), 30);
  EXPECT_EQ((std::vector<int>{part.bgX, part.bgY, part.bgWidth, part.bgHeight}), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(part.bgTransparent, RGB(255, 0, 44));
  EXPECT_EQ((std::vector<int>{part.marginLeft, part.marginTop, part.marginRight, part.marginBottom}),
            (std::vector<int>{4, 3, 2, 1}));
  EXPECT_EQ(part.mode, 2);
  ASSERT_NE(part.fgImage, nullptr);
  EXPECT_EQ(part.fgWidth, 2);
  EXPECT_EQ(part.fgTransparent, RGB(1, 2, 3));
  EXPECT_EQ(part.fgAlign, 16);
  EXPECT_EQ(part.fgOffsetX, 5);
  EXPECT_EQ(part.fgOffsetY, -6);

  // The same image id gives the same surface.
  EXPECT_EQ(skin.GetImagePart("Meta/shadeleft", nullptr).bgImage, part.bgImage);
  // The second argument does not lead to another copy: once decoded, an image is shared by all
  // callers whatever they pass.
  EXPECT_EQ(skin.GetImage(1, false), part.bgImage);

  // A block without an image number, one whose image has no blob and a path that does not exist
  // all give an empty background. The first two do list rectangles, but these are dropped along
  // with the image, so a caller can test bgImage alone.
  for (const char* zero : {"MainWindow/Btn/nobi", "MainWindow/Btn/missing", "MainWindow/Nothing"}) {
    const SkinPart empty = skin.GetImagePart(zero, nullptr);
    EXPECT_EQ(empty.bgImage, nullptr) << zero;
    EXPECT_EQ(empty.bgWidth, 0) << zero;
    EXPECT_EQ(empty.marginLeft, 0) << zero;
  }
  // A foreground whose image exists, with a background that does not.
  const SkinPart onlyForeground = skin.GetImagePart("MainWindow/Btn/missing", nullptr);
  // The two halves of a block are resolved separately, so a missing background image does not cost
  // the foreground.
  EXPECT_NE(onlyForeground.fgImage, nullptr);
  EXPECT_EQ(onlyForeground.fgWidth, 1);
}

TEST(UIResourceTest, TextBlocksAndFonts) {
  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  const TextStyle style = skin.GetTextStyle("MainWindow/Btn/Text/normal", nullptr);
  EXPECT_EQ(style.text, L"\x5B89 \x88C5");
  EXPECT_EQ(style.align, 37u);
  // A text block stores its colour as one number, used directly as a COLORREF: 2451711 is
  // 0x2568FF. State blocks use arrays of three components.
  EXPECT_EQ(style.color, 0x2568FFu);
  EXPECT_EQ(style.offsetX, 5);
  ASSERT_NE(style.font, nullptr);
  EXPECT_EQ(style.font, skin.GetFont(3));
  // A font description is merged over the icon title font, so fields it leaves out follow the
  // user's system settings. The expectations are read from that font for the same reason.
  const LOGFONTW big = FontOf(style.font), system = IconTitleLogFont();
  EXPECT_EQ(big.lfHeight, -21);
  EXPECT_EQ(big.lfWeight, 700);
  EXPECT_EQ(big.lfCharSet, 134);
  EXPECT_STREQ(big.lfFaceName, system.lfFaceName);  // kept from the system font

  const TextStyle noFont = skin.GetTextStyle("MainWindow/Btn/Text/nofont", nullptr);
  EXPECT_EQ(noFont.font, nullptr);
  EXPECT_EQ(noFont.align, 36u);  // "36" as a string
  EXPECT_TRUE(noFont.text.empty());
  const TextStyle missing = skin.GetTextStyle("MainWindow/Btn/Text/focused", nullptr);
  EXPECT_EQ(missing.font, nullptr);
  EXPECT_EQ(missing.align, 0u);

  const LOGFONTW underline = FontOf(skin.GetFont(6));
  EXPECT_EQ(underline.lfUnderline, 1);
  EXPECT_EQ(underline.lfHeight, system.lfHeight);
  EXPECT_EQ(underline.lfWeight, system.lfWeight);
  const LOGFONTW face = FontOf(skin.GetFont(8));
  // lfFaceName holds 32 characters including the terminator, so the name is cut to 31 and the
  // space after "of" is the last one kept.
  EXPECT_EQ(std::wstring(face.lfFaceName), L"An extremely long face name of ");  // 31 characters
  EXPECT_EQ(FontOf(skin.GetFont(9)).lfHeight, system.lfHeight);  // unreadable: the system font

  // Font 0 is remembered as missing, also after a package that has one.
  EXPECT_EQ(skin.GetFont(0), nullptr);
  UirPackage withZero = SamplePackage();
  withZero.blobs.push_back({0, R"({"Height": -30})"});
  withZero.description = R"({"cfg": {}, "res": {"fonts": [{"id": 0}, {"id": 3}]}})";
  ASSERT_TRUE(Load(skin, WriteUirPackage(withZero)));
  std::string blob;
  EXPECT_TRUE(skin.GetBlob("fonts", 0, blob));
  EXPECT_EQ(skin.GetFont(0), nullptr);
  // Loading another package does not drop fonts already made, so handles held in a TextStyle stay
  // usable and id 3 still gives the old one.
  EXPECT_EQ(skin.GetFont(3), style.font);  // cached fonts stay

  EXPECT_EQ(FontOf(skin.DefaultBoldFont()).lfWeight, 700);
  EXPECT_EQ(FontOf(skin.DefaultUnderlineFont()).lfUnderline, 1);
  const LOGFONTW both = FontOf(skin.DefaultBoldUnderlineFont());
  EXPECT_EQ(both.lfWeight, 700);
  EXPECT_EQ(both.lfUnderline, 1);
  EXPECT_EQ(FontOf(skin.DefaultFont()).lfHeight, system.lfHeight);
  UIResource other;
  EXPECT_EQ(other.DefaultFont(), skin.DefaultFont());  // one per process
}

TEST(UIResourceTest, BlobsAndImages) {
  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  std::string blob;
  EXPECT_TRUE(skin.GetBlob("images", 2, blob));
  EXPECT_EQ(blob, SolidPng(0xFF00FF00));
  // From here to the "sounds" lookup each call fails for a different reason: a blob must be
  // non-empty and listed in exactly the section asked for.
  EXPECT_FALSE(skin.GetBlob("images", 5, blob));   // empty blob ("5" as a string id)
  EXPECT_FALSE(skin.GetBlob("images", 10, blob));  // listed in no section
  EXPECT_FALSE(skin.GetBlob("images", 3, blob));   // in another section
  EXPECT_FALSE(skin.GetBlob("Images", 2, blob));   // section names compare exactly
  EXPECT_FALSE(skin.GetBlob("sounds", 1, blob));
  EXPECT_EQ(skin.GetImage(4, true), nullptr);  // not an image
  // The second request checks that a failed decode still gives null when the same id is asked for
  // again.
  EXPECT_EQ(skin.GetImage(4, true), nullptr);
  // Blob 10 is a valid PNG, so it is the missing listing that keeps it from being found.
  EXPECT_EQ(skin.GetImage(10, true), nullptr);
  CHBitmap* green = skin.GetImage(2, true);
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->bitsPerPixel(), 32);
  EXPECT_EQ(skin.GetImage(2, false), green);
}

// A window procedure has no access to the test's locals, so the count is global and has to be
// reset before the call being measured.
int g_skinChangedCount = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_UI_SKINCHANGED) ++g_skinChangedCount;
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(UIResourceTest, ColourAdjustmentRebuildsImagesFromTheirBaseAndTellsTheWindows) {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"SkinChangedCounter";
  RegisterClassW(&windowClass);
  // The window is never shown, so the notice has to reach hidden windows. Its child is there to
  // show that the notice goes below the top level as well.
  HWND top = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
  HWND child = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_CHILD, 0, 0, 5, 5, top, nullptr,
                               windowClass.hInstance, nullptr);
  ASSERT_NE(child, nullptr);

  UIResource skin;
  ASSERT_TRUE(Load(skin, SampleBytes()));
  EXPECT_EQ(skin.AdjustColor(RGB(255, 0, 0)), RGB(255, 0, 0));
  CHBitmap* red = skin.GetImage(1, true);
  // Asking with false marks this image as fixed; its green pixels have to survive the hue shift
  // that turns image 1 cyan.
  CHBitmap* fixed = skin.GetImage(2, false);
  ASSERT_TRUE(red && fixed);
  g_skinChangedCount = 0;
  EXPECT_TRUE(skin.SetColorAdjust(180, 0, 0));
  // One notice for the top window and one for the child. No messages are pumped in between, so
  // both must have been delivered before SetColorAdjust returns.
  EXPECT_EQ(g_skinChangedCount, 2);
  EXPECT_EQ(skin.GetHueShift(), 180);
  EXPECT_EQ(skin.AdjustColor(RGB(255, 0, 0)), RGB(0, 255, 255));
  // The pointer was taken before the adjustment: surfaces are recoloured in place, so controls
  // holding one need not fetch it again. Pixel bytes are ordered blue, green, red, hence p[2]
  // first.
  const BYTE* p = red->PixelAt(0, 0);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(0, 255, 255));
  p = fixed->PixelAt(0, 0);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(0, 255, 0));  // not adjustable
  // Images decoded while an adjustment is in use are adjusted at once.
  UirPackage package = SamplePackage();
  package.blobs.push_back({11, SolidPng(0xFFFF0000)});
  package.description = R"({"cfg": {}, "res": {"images": [{"id": 1}, {"id": 11}]}})";
  // The hue shift belongs to the skin and not to the package, so it still applies after this load.
  // Image 1 stays cached, which is why red can be read again below.
  ASSERT_TRUE(Load(skin, WriteUirPackage(package)));
  p = skin.GetImage(11, true)->PixelAt(1, 1);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(0, 255, 255));
  // Back to no adjustment: the images are their stored selves again.
  EXPECT_TRUE(skin.SetColorAdjust(0, 0, 0));
  p = red->PixelAt(0, 0);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(255, 0, 0));
  p = skin.GetImage(11, true)->PixelAt(0, 0);
  EXPECT_EQ(RGB(p[2], p[1], p[0]), RGB(255, 0, 0));
  // Destroying the top window destroys its child too.
  DestroyWindow(top);
}

TEST(UIResourceTest, DefaultSkinPointer) {
  // Holds only if no earlier test in the process has left a default behind.
  EXPECT_EQ(DefaultSkin(), nullptr);
  {
    // The inner block ends the skin's life before the last check. The skin lives on the stack, so
    // SetDefaultSkin merely records its address and does not own it.
    UIResource skin;
    SetDefaultSkin(&skin);
    EXPECT_EQ(DefaultSkin(), &skin);
  }
  EXPECT_EQ(DefaultSkin(), nullptr);  // a destroyed package is no longer the default
}

}  // namespace
