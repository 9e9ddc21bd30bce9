// The skin package inside Corvane.exe, checked against the installer's
// layout tables: every path with its values, every image with its size.

#include "tests/common/test_support.h"
#include "ui/skin/default_fonts.h"
#include "ui/skin/ui_resource.h"
#include "ui/skin/uir_package.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Quad = std::vector<int>;

// The module handle and the skin are shared by the whole suite, but SetUp loads the package again
// before each test. Tests only read from the skin, so their order does not matter.
class ShippedSkinTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::wstring program = testing_support::ProductBinFolder() + L"\\Corvane.exe";
    // Mapped as data and as an image resource, the program's resources can be read without running
    // any of its code. A failed load leaves module_ null, which SetUp reports for each test.
    module_ = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    skin_ = new UIResource;
  }
  static void TearDownTestSuite() {
    // The skin is deleted before the module is released, so the module outlives the object that
    // was loaded from it.
    delete skin_;
    if (module_) FreeLibrary(module_);
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use module_ and
    // the loaded skin without checking them again.
    ASSERT_NE(module_, nullptr) << "Corvane.exe not found beside the tests";
    ASSERT_TRUE(skin_->LoadFromResource(module_, L"UIR", 129));
  }

  // Background, Margins and Size flatten four fields into a Quad, so that one comparison covers
  // them all and a failure prints all four numbers. Rectangles are ordered x, y, width, height,
  // and margins left, top, right, bottom.
  static Quad Background(const SkinPart& p) { return {p.bgX, p.bgY, p.bgWidth, p.bgHeight}; }
  static Quad Margins(const SkinPart& p) { return {p.marginLeft, p.marginTop, p.marginRight, p.marginBottom}; }
  static Quad Size(const char* path) {
    const SkinRect r = skin_->GetRect(path, nullptr);
    return {r.x, r.y, r.width, r.height};
  }

  static HMODULE module_;
  static UIResource* skin_;
};

// Both pointers start null, so TearDownTestSuite can run even when the setup got no further than a
// failed module load.
HMODULE ShippedSkinTest::module_ = nullptr;
UIResource* ShippedSkinTest::skin_ = nullptr;

TEST_F(ShippedSkinTest, IsResourceUir129InChineseSimplifiedWithOneBlobPerId) {
  // The language is named here, unlike in the LoadFromResource call of SetUp, so this lookup also
  // pins the language under which the resource is stored.
  HRSRC found = FindResourceExW(module_, L"UIR", MAKEINTRESOURCEW(129),
                                MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
  ASSERT_NE(found, nullptr);
  // The pointer refers to memory inside the module and needs no freeing. The data carries no
  // terminator, so its length has to come from SizeofResource.
  const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
  UirPackage package;
  ASSERT_EQ(ParseUirPackage(std::string_view(data, SizeofResource(module_, found)), package), UirError::kNone);
  const std::string& description = package.description;
  // Needed before the next check: with fewer than two characters, size() - 2 would wrap round and
  // substr would throw.
  ASSERT_GE(description.size(), 2u);
  EXPECT_EQ(description.substr(description.size() - 2), std::string("\n\0", 2));
  // Equal counts of blobs and distinct ids rule out duplicates. With 21 distinct ids, a lowest of
  // 100 and a highest of 120, every id in between must be present.
  std::set<unsigned> ids;
  for (const auto& blob : package.blobs) ids.insert(blob.first);
  EXPECT_EQ(package.blobs.size(), 21u);
  EXPECT_EQ(ids.size(), 21u);
  EXPECT_EQ(*ids.begin(), 100u);
  EXPECT_EQ(*ids.rbegin(), 120u);
}

// The table covers ids 100 to 120 except 116, 118 and 119, which are the fonts checked by the next
// test. The fatal null check names the missing id before the surface is dereferenced.
TEST_F(ShippedSkinTest, ImagesHaveTheirSizesAndAlpha) {
  struct Image {
    int id, width, height;
  } images[] = {
      {100, 470, 120}, {101, 382, 184}, {102, 410, 68}, {103, 303, 241}, {104, 206, 94}, {105, 22, 197},
      {106, 12, 9},    {107, 240, 74},  {108, 240, 74}, {109, 20, 27},   {110, 36, 117}, {111, 12, 133},
      {112, 12, 117},  {113, 12, 67},   {114, 10, 53},  {115, 12, 9},    {117, 94, 94},  {120, 18, 69},
  };
  for (const Image& image : images) {
    CHBitmap* surface = skin_->GetImage(image.id, true);
    ASSERT_NE(surface, nullptr) << image.id;
    EXPECT_EQ(surface->width(), image.width) << image.id;
    EXPECT_EQ(surface->height(), image.height) << image.id;
    EXPECT_EQ(surface->bitsPerPixel(), 32) << image.id;
  }
}

TEST_F(ShippedSkinTest, FontsMergeOverTheIconTitleFont) {
  // Font 119 is expected to keep the system height, which differs between machines, so the
  // expectation is read at run time. Fonts 116 and 118 bring heights of their own.
  const LOGFONTW system = IconTitleLogFont();
  struct Font {
    int id;
    LONG height;
    BYTE underline;
  } fonts[] = {{116, -14, 0}, {118, -21, 0}, {119, system.lfHeight, 1}};
  for (const Font& f : fonts) {
    HFONT font = skin_->GetFont(f.id);
    ASSERT_NE(font, nullptr) << f.id;
    LOGFONTW d = {};
    // GetObjectW gives back the description the font was created with, not the face that GDI would
    // finally pick, so the results do not depend on which fonts are installed.
    GetObjectW(font, sizeof(d), &d);
    EXPECT_EQ(d.lfHeight, f.height) << f.id;
    EXPECT_EQ(d.lfUnderline, f.underline) << f.id;
    EXPECT_EQ(d.lfCharSet, 134) << f.id;
    EXPECT_EQ(d.lfClipPrecision, 2) << f.id;
    EXPECT_EQ(d.lfOutPrecision, 3) << f.id;
    EXPECT_EQ(d.lfPitchAndFamily, 34) << f.id;
    EXPECT_EQ(d.lfQuality, 1) << f.id;
  }
}

// Most strips stack four frames with one pixel around each, so frame i starts at 1 + i * (height +
// 1). For PublishBtn that gives 1, 50, 99 and 148, and 1 + 4 * 49 = 197 is the height of image
// 105. CheckBox has just two frames: lighted and grayed repeat the normal one, and pressed starts
// at 14.
TEST_F(ShippedSkinTest, ButtonAndBoxStateStrips) {
  struct Strips {
    const char* path;
    int image;
    Quad normal, lighted, pressed, grayed, margins;
  } table[] = {
      {"MainWindow/PublishBtn", 105, {1, 1, 20, 48}, {1, 50, 20, 48}, {1, 99, 20, 48}, {1, 148, 20, 48}, {4, 4, 4, 4}},
      {"MainWindow/ButtonBrowser", 111, {1, 1, 10, 32}, {1, 34, 10, 32}, {1, 67, 10, 32}, {1, 100, 10, 32}, {4, 4, 4, 4}},
      {"MainWindow/ButtonOK", 112, {1, 1, 10, 28}, {1, 30, 10, 28}, {1, 59, 10, 28}, {1, 88, 10, 28}, {4, 4, 4, 4}},
      {"MainWindow/ReturnBtn", 120, {1, 1, 16, 16}, {1, 18, 16, 16}, {1, 35, 16, 16}, {1, 52, 16, 16}, {13, 0, 0, 0}},
      {"MainWindow/CheckBox", 109, {1, 1, 18, 12}, {1, 1, 18, 12}, {1, 14, 18, 12}, {1, 1, 18, 12}, {14, 0, 0, 0}},
      {"MainWindow/SysBtns/Close", 110, {1, 1, 34, 28}, {1, 30, 34, 28}, {1, 59, 34, 28}, {1, 88, 34, 28}, {0, 0, 0, 0}},
  };
  for (const Strips& s : table) {
    // This array and states run in parallel; an entry moved in one must move in the other.
    const Quad* expected[] = {&s.normal, &s.lighted, &s.pressed, &s.grayed};
    const char* states[] = {"normal", "lighted", "pressed", "grayed"};
    for (int i = 0; i < 4; ++i) {
      const std::string path = std::string(s.path) + "/" + states[i];
      const SkinPart part = skin_->GetImagePart(path.c_str(), nullptr);
      // Surfaces are compared by address, which works because the skin hands out the same surface
      // for the same image id.
      EXPECT_EQ(part.bgImage, skin_->GetImage(s.image, true)) << path;
      EXPECT_EQ(Background(part), *expected[i]) << path;
      EXPECT_EQ(Margins(part), s.margins) << path;
      EXPECT_EQ(part.fgImage, nullptr) << path;
    }
  }
}

// The shade pieces tile the 94 by 94 image 117 around a 40 by 40 centre at (27, 22): the right
// piece starts at 27 + 40 = 67 and the bottom one at 22 + 40 = 62. The frame lines lie on that
// centre's edges, so Right is at x = 66 and Bottom at y = 61. Margins of 46 on both sides leave
// two of the 94 columns between them.
TEST_F(ShippedSkinTest, OtherBlocks) {
  struct Block {
    const char* path;
    int image;
    Quad background, margins;
  } table[] = {
      {"MainWindow/EditBoxPath/bkgnd", 113, {1, 1, 10, 32}, {4, 4, 4, 4}},
      {"MainWindow/EditBoxPath1/bkgnd", 113, {1, 1, 10, 32}, {4, 4, 4, 4}},
      {"MainWindow/Progress/bkgnd", 106, {1, 1, 10, 3}, {0, 0, 0, 0}},
      {"MainWindow/Progress/frgnd", 106, {1, 5, 10, 3}, {0, 0, 0, 0}},
      {"MainWindow/UninstallProgress/bkgnd", 115, {1, 1, 10, 3}, {0, 0, 0, 0}},
      {"MainWindow/UninstallProgress/frgnd", 115, {1, 5, 10, 3}, {0, 0, 0, 0}},
      {"MainWindow/LinePane/bkgnd", 115, {1, 1, 10, 1}, {0, 0, 0, 0}},
      {"MainWindow/Pane1/bkgnd", 100, {0, 0, 470, 120}, {0, 0, 0, 0}},
      {"MainWindow/Pane2/bkgnd", 101, {0, 0, 382, 184}, {0, 0, 0, 0}},
      {"MainWindow/Pane3/bkgnd", 102, {0, 0, 410, 68}, {0, 0, 0, 0}},
      {"MainWindow/Pane4/bkgnd", 103, {0, 0, 303, 241}, {0, 0, 0, 0}},
      {"MainWindow/Pane5/bkgnd", 104, {0, 0, 206, 94}, {0, 0, 0, 0}},
      {"MainWindow/Pane6/bkgnd", 108, {0, 0, 240, 74}, {0, 0, 0, 0}},
      {"MainWindow/Pane7/bkgnd", 107, {0, 0, 240, 74}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Top/normal", 117, {27, 22, 40, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Top/grayed", 117, {27, 22, 40, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Left/normal", 117, {27, 22, 1, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Left/grayed", 117, {27, 22, 1, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Right/normal", 117, {66, 22, 1, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Right/grayed", 117, {66, 22, 1, 40}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Bottom/normal", 117, {27, 61, 40, 1}, {0, 0, 0, 0}},
      {"MainWindow/Frames/Bottom/grayed", 117, {27, 61, 40, 1}, {0, 0, 0, 0}},
      {"/Meta/shadetop", 117, {0, 0, 94, 22}, {46, 0, 46, 0}},
      {"/Meta/shadeleft", 117, {0, 22, 27, 40}, {0, 19, 0, 19}},
      {"/Meta/shaderight", 117, {67, 22, 27, 40}, {0, 19, 0, 19}},
      {"/Meta/shadebottom", 117, {0, 62, 94, 32}, {46, 0, 46, 0}},
  };
  for (const Block& b : table) {
    const SkinPart part = skin_->GetImagePart(b.path, nullptr);
    EXPECT_EQ(part.bgImage, skin_->GetImage(b.image, true)) << b.path;
    EXPECT_EQ(Background(part), b.background) << b.path;
    EXPECT_EQ(Margins(part), b.margins) << b.path;
  }
  // Absence is part of the layout: these nodes must not be found, so adding one to the skin fails
  // here.
  EXPECT_EQ(skin_->FindNode("MainWindow/Client", nullptr), nullptr);
  for (const char* absent : {"MainWindow/SysBtns/Restore", "MainWindow/SysBtns/Maximize", "MainWindow/SysBtns/Minimize"})
    EXPECT_EQ(skin_->FindNode(absent, nullptr), nullptr) << absent;
}

// Sizes are compared as stored, so the -40 of the Close button must come through with its sign.
// Each pane is as large as its background image; Pane2, for example, is 382 by 184 like image 101,
// so a resized image means changing both tables.
TEST_F(ShippedSkinTest, Positions) {
  struct Position {
    const char* path;
    Quad size;
  } table[] = {
      {"MainWindow/SysBtns/Close/size", {-40, 10, 34, 28}}, {"MainWindow/Label1/size", {0, 0, 0, 0}},
      {"MainWindow/Pane1/size", {29, 17, 470, 120}},        {"MainWindow/PublishBtn/size", {165, 181, 200, 48}},
      {"MainWindow/EditBoxPath/size", {54, 50, 334, 32}},   {"MainWindow/ButtonBrowser/size", {396, 50, 80, 32}},
      {"MainWindow/Pane2/size", {73, 42, 382, 184}},        {"MainWindow/Pane6/size", {144, 60, 240, 74}},
      {"MainWindow/Pane7/size", {144, 60, 240, 74}},        {"MainWindow/Pane4/size", {225, 0, 303, 241}},
      {"MainWindow/LinePane/size", {0, 240, 528, 1}},       {"MainWindow/EditBoxPath1/size", {40, 185, 271, 26}},
      {"MainWindow/Pane5/size", {161, 60, 206, 94}},        {"MainWindow/Pane3/size", {59, 67, 410, 68}},
  };
  for (const Position& p : table) EXPECT_EQ(Size(p.path), p.size) << p.path;
  // Every control answers to id 0.
  for (const char* id : {"MainWindow/PublishBtn/id", "MainWindow/SysBtns/Close/id", "MainWindow/CheckBox/id"})
    EXPECT_EQ(skin_->GetInt(id, nullptr), 0) << id;
}

// Colours are COLORREF values with red in the low byte, so 0x2568FF is red 255, green 104, blue
// 37. ReturnBtn's 0x2567FF has green 103 and is a separate value.
TEST_F(ShippedSkinTest, TextBlocks) {
  struct Text {
    const char* path;  // the "Text" node of a control, or a label's "text" block
    COLORREF normal, lighted, pressed, grayed;
    UINT32 align;
    int font;
    Quad margin;  // empty for labels
  } table[] = {
      {"MainWindow/PublishBtn", 0x2568FF, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 37, 118, {4, 4, 4, 4}},
      {"MainWindow/ButtonBrowser", 0x7F7F7F, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 37, 116, {4, 4, 4, 4}},
      {"MainWindow/ButtonOK", 0x7F7F7F, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F, 37, 116, {4, 4, 4, 4}},
      {"MainWindow/ReturnBtn", 0x2567FF, 0x003CFF, 0x99B8FF, 0xEBEBEB, 36, 0, {13, 0, 0, 0}},
      {"MainWindow/CheckBox", 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 36, 0, {14, 0, 0, 0}},
      {"MainWindow/WordBtn", 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 0x7F7F7F, 37, 0, {0, 0, 0, 0}},
      {"MainWindow/WordBtn2", 0x2568FF, 0x2568FF, 0x2568FF, 0x2568FF, 37, 119, {0, 0, 0, 0}},
  };
  for (const Text& t : table) {
    const Json::Value* text = skin_->FindNode((std::string(t.path) + "/Text").c_str(), nullptr);
    // This must be fatal, because a null start node would make the lookups below begin at the root
    // instead of at this block.
    ASSERT_NE(text, nullptr) << t.path;
    // SkinRect serves for margins too, with width and height holding the right and bottom values.
    const SkinRect margin = skin_->GetRect("margin", text);
    EXPECT_EQ((Quad{margin.x, margin.y, margin.width, margin.height}), t.margin) << t.path;
    const COLORREF colours[] = {t.normal, t.lighted, t.pressed, t.grayed};
    const char* states[] = {"normal", "lighted", "pressed", "grayed"};
    for (int i = 0; i < 4; ++i) {
      const TextStyle style = skin_->GetTextStyle(states[i], text);
      EXPECT_EQ(style.color, colours[i]) << t.path << " " << states[i];
      EXPECT_EQ(style.align, t.align) << t.path << " " << states[i];
      // A 0 in the table means that the block has no font, so a null handle is expected. Otherwise
      // handles can be compared directly, since GetFont returns the same one for the same id.
      EXPECT_EQ(style.font, t.font ? skin_->GetFont(t.font) : nullptr) << t.path << " " << states[i];
    }
  }

  struct Single {
    const char* path;
    COLORREF color;
    UINT32 align;
    int font;
  } singles[] = {
      {"MainWindow/EditBoxPath/Text/normal", 0, 36, 0},
      {"MainWindow/EditBoxPath1/Text/normal", 0x7F7F7F, 36, 0},
      {"MainWindow/title/text", 0x7F7F7F, 36, 116},
      {"MainWindow/Label1/text", 0x7F7F7F, 37, 0},
      {"MainWindow/Label2/text", 0, 36, 116},
  };
  for (const Single& s : singles) {
    // Colour 0 and a null font are also what a missing block yields, so the node's existence is
    // checked first.
    ASSERT_NE(skin_->FindNode(s.path, nullptr), nullptr) << s.path;
    const TextStyle style = skin_->GetTextStyle(s.path, nullptr);
    EXPECT_EQ(style.color, s.color) << s.path;
    EXPECT_EQ(style.align, s.align) << s.path;
    EXPECT_EQ(style.font, s.font ? skin_->GetFont(s.font) : nullptr) << s.path;
  }
  for (const char* edit : {"MainWindow/EditBoxPath/Text/margin", "MainWindow/EditBoxPath1/Text/margin"})
    EXPECT_EQ(Size(edit), (Quad{8, 5, 8, 5})) << edit;
}

}  // namespace
