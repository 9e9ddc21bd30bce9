#include "ui/skin/ui_resource.h"

#include "sys/base/unique_handle.h"
#include "sys/text/conversion.h"
#include "ui/skin/default_fonts.h"
#include "ui/skin/skin_description.h"
#include "ui/skin/uir_package.h"

#include <json/value.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <initializer_list>
#include <memory>
#include <string_view>

namespace {

// Not owned: SetDefaultSkin only stores the pointer, and ~UIResource clears it when the default
// skin itself goes away.
IResource* g_defaultSkin = nullptr;

const Json::Value* Member(const Json::Value* node, std::string_view key) { return SkinMember(node, key); }

// Element `index` of array member `key` as an integer (0 when absent).
int ElementInt(const Json::Value* node, const char* key, Json::ArrayIndex index) {
  const Json::Value* array = Member(node, key);
  if (!array || !array->isArray() || index >= array->size()) return 0;
  return SkinInt((*array)[index]);
}

// Elements 0, 1, ... of array member `key` into the fields (0 when absent).
void ReadElements(const Json::Value* node, const char* key, std::initializer_list<INT32*> fields) {
  // The place of a field in the list decides its element: for "bg" holding [5, 6, 20], x is 5, y
  // is 6, the width 20 and the height 0.
  Json::ArrayIndex index = 0;
  for (INT32* field : fields) *field = ElementInt(node, key, index++);
}

// An array of exactly `count` elements read as integers; false otherwise.
bool ExactInts(const Json::Value* node, Json::ArrayIndex count, int* out) {
  // The size is checked before anything is written, so a rectangle of three or five numbers is
  // refused whole, where ReadElements would take what is there.
  if (!node || !node->isArray() || node->size() != count) return false;
  for (Json::ArrayIndex i = 0; i < count; ++i) out[i] = SkinInt((*node)[i]);
  return true;
}

COLORREF ColorOf(const Json::Value* node, const char* key) {
  // The mask keeps the low byte and does not limit the value: 300 becomes 44, not 255.
  return RGB(ElementInt(node, key, 0) & 0xFF, ElementInt(node, key, 1) & 0xFF, ElementInt(node, key, 2) & 0xFF);
}

int KeyInt(const Json::Value* node, const char* key) {
  const Json::Value* value = Member(node, key);
  return value ? SkinInt(*value) : 0;
}

// The font description of a blob merged over the icon-title font: every
// non-zero field and a non-empty face name replace the base's.
LOGFONTW MergeFontDescription(const std::string& blob) {
  LOGFONTW base = IconTitleLogFont();
  Json::Value json;
  ParseSkinDescription(blob, json);
  if (json.isNull() || !json.isObject()) return base;
  const Json::Value* node = &json;
  // Zero and a missing key look the same here, so a blob cannot switch a field off: "Italic": 0
  // leaves an italic base italic.
  auto merge32 = [&](LONG& field, const char* key) {
    if (const LONG v = KeyInt(node, key)) field = v;
  };
  auto merge8 = [&](BYTE& field, const char* key) {
    if (const BYTE v = static_cast<BYTE>(KeyInt(node, key))) field = v;
  };
  merge32(base.lfHeight, "Height");
  merge32(base.lfWidth, "Width");
  merge32(base.lfEscapement, "Escapement");
  merge32(base.lfOrientation, "Orientation");
  merge32(base.lfWeight, "Weight");
  merge8(base.lfItalic, "Italic");
  merge8(base.lfUnderline, "Underline");
  merge8(base.lfStrikeOut, "StrikeOut");
  merge8(base.lfCharSet, "CharSet");
  merge8(base.lfOutPrecision, "OutPrecision");
  merge8(base.lfClipPrecision, "ClipPrecision");
  merge8(base.lfQuality, "Quality");
  merge8(base.lfPitchAndFamily, "PitchAndFamily");
  const Json::Value* face = Member(node, "FaceName");
  if (face && face->isString() && !face->asString().empty()) {
    ConversionPool pool;
    const wchar_t* wide = ToWide(face->asString().c_str(), pool, CP_UTF8);
    if (*wide) {
      // Longer names are cut to what LOGFONTW holds.
      wcsncpy(base.lfFaceName, wide, LF_FACESIZE - 1);
      base.lfFaceName[LF_FACESIZE - 1] = L'\0';
    }
  }
  return base;
}

// SendMessageW returns only after the window has handled the change, so the repaint requested
// below follows it. Hidden windows get the message but no repaint. Returning TRUE keeps the
// enumeration going.
BOOL CALLBACK NotifyChild(HWND window, LPARAM) {
  SendMessageW(window, WM_UI_SKINCHANGED, 0, 0);
  if (IsWindowVisible(window)) {
    InvalidateRect(window, nullptr, TRUE);
    SetWindowPos(window, nullptr, 0, 0, 0, 0, 0x2237);
  }
  return TRUE;
}

BOOL CALLBACK NotifyTopLevel(HWND window, LPARAM lParam) {
  NotifyChild(window, lParam);
  // EnumChildWindows also visits the children of children, so NotifyChild needs no recursion.
  EnumChildWindows(window, NotifyChild, 0);
  return TRUE;
}

}  // namespace

IResource* DefaultSkin() { return g_defaultSkin; }
void SetDefaultSkin(IResource* skin) { g_defaultSkin = skin; }

UIResource::UIResource() = default;

// Handles given out by GetFont end here. Null entries stand for fonts that could not be made,
// hence the check. The shared default fonts are not in this map and live on.
UIResource::~UIResource() {
  for (auto& entry : fonts_)
    if (entry.second) DeleteObject(entry.second);
  if (g_defaultSkin == this) g_defaultSkin = nullptr;
}

bool UIResource::LoadFromResource(HMODULE module, const wchar_t* type, WORD name) {
  std::string bytes;
  if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(name), type)) {
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    // The bytes are copied out before the resource is released. If nothing was found,
    // LoadFromMemory gets empty data and decides the result.
    if (data) bytes.assign(static_cast<const char*>(data), SizeofResource(module, found));
    if (loaded) FreeResource(loaded);
  }
  return LoadFromMemory(bytes.data(), bytes.size());
}

bool UIResource::LoadFromFile(const wchar_t* path) {
  UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  LARGE_INTEGER size = {};
  // The limit of 2^31 - 1 bytes keeps the later cast of the size to DWORD exact.
  if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) return false;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() && (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size()))
    return false;
  return LoadFromMemory(bytes.data(), bytes.size());
}

// Parsing goes into a local package first, so a rejected one leaves the current description and
// sections untouched. The description has to be read before the blobs are sorted, because
// SortSkinBlobs takes the section lists from it.
bool UIResource::LoadFromMemory(const void* bytes, size_t count) {
  UirPackage package;
  const std::string_view data(static_cast<const char*>(bytes), bytes ? count : 0);
  // A package whose lengths run past its data is rejected like a wrong magic.
  if (ParseUirPackage(data, package) != UirError::kNone) return false;
  ParseSkinDescription(UirDescriptionText(package), description_);
  sections_ = SortSkinBlobs(description_, std::move(package.blobs));
  return true;
}

// With a null base the result points into description_, which a successful load replaces, so such
// a node must not be kept across loads.
const Json::Value* UIResource::FindNode(const char* path, const Json::Value* base) {
  return FindSkinNode(base ? base : Member(&description_, "cfg"), path);
}

int UIResource::GetInt(const char* path, const Json::Value* base) {
  const Json::Value* node = FindNode(path, base);
  // This is stricter than SkinInt: the string "12", a fraction or a boolean gives 0 here, while
  // KeyInt would convert it.
  const bool isInteger = node && (node->type() == Json::intValue || node->type() == Json::uintValue);
  return isInteger ? SkinInt(*node) : 0;
}

SkinRect UIResource::GetRect(const char* path, const Json::Value* base) {
  int v[4] = {};
  SkinRect rect;
  if (ExactInts(FindNode(path, base), 4, v)) rect = {v[0], v[1], v[2], v[3]};
  return rect;
}

SkinPoint UIResource::GetPoint(const char* path, const Json::Value* base) {
  int v[2] = {};
  SkinPoint point;
  if (ExactInts(FindNode(path, base), 2, v)) point = {v[0], v[1]};
  return point;
}

COLORREF UIResource::GetColor(const char* path, const Json::Value* base) {
  int v[3] = {};
  if (!ExactInts(FindNode(path, base), 3, v)) return 0;
  return RGB(v[0] & 0xFF, v[1] & 0xFF, v[2] & 0xFF);
}

SkinPart UIResource::GetImagePart(const char* path, const Json::Value* base) {
  SkinPart part;
  const Json::Value* node = FindNode(path, base);
  if (!node) return part;
  // The fields of a layer are filled only when its image can be had. Otherwise the image stays
  // null and the sizes 0, and DrawSkinPart skips that layer.
  if (Member(node, "bi")) {
    if (CHBitmap* image = GetImage(KeyInt(node, "bi"), true)) {
      part.bgImage = image;
      ReadElements(node, "bg", {&part.bgX, &part.bgY, &part.bgWidth, &part.bgHeight});
      part.bgTransparent = ColorOf(node, "bc");
      ReadElements(node, "mg", {&part.marginLeft, &part.marginTop, &part.marginRight, &part.marginBottom});
      part.mode = KeyInt(node, "md");
    }
  }
  if (Member(node, "fi")) {
    if (CHBitmap* image = GetImage(KeyInt(node, "fi"), true)) {
      part.fgImage = image;
      ReadElements(node, "fg", {&part.fgX, &part.fgY, &part.fgWidth, &part.fgHeight});
      part.fgTransparent = ColorOf(node, "fc");
      part.fgAlign = KeyInt(node, "al");
      ReadElements(node, "of", {&part.fgOffsetX, &part.fgOffsetY});
    }
  }
  return part;
}

TextStyle UIResource::GetTextStyle(const char* path, const Json::Value* base) {
  TextStyle style;
  const Json::Value* node = FindNode(path, base);
  if (!node) return style;
  if (Member(node, "ft")) style.font = GetFont(KeyInt(node, "ft"));
  // "cr" is one integer in COLORREF layout, unlike the three-element arrays that GetColor reads:
  // 255 is pure red.
  style.color = static_cast<COLORREF>(KeyInt(node, "cr"));
  style.align = static_cast<UINT32>(KeyInt(node, "al"));
  ReadElements(node, "of", {&style.offsetX, &style.offsetY});
  const Json::Value* text = Member(node, "tx");
  if (text && text->isString()) {
    ConversionPool pool;
    style.text = ToWide(text->asString().c_str(), pool, CP_UTF8);
  }
  return style;
}

HFONT UIResource::GetFont(int id) {
  auto cached = fonts_.find(id);
  if (cached != fonts_.end()) return cached->second;
  std::string blob;
  HFONT font = nullptr;
  if (GetBlob("fonts", id, blob)) {
    const LOGFONTW description = MergeFontDescription(blob);
    font = CreateFontIndirectW(&description);
  }
  // A failure is stored as null too, so a missing font is looked up only once; GetImage, in
  // contrast, tries again on each call.
  fonts_[id] = font;
  return font;
}

CHBitmap* UIResource::GetImage(int id, bool adjustable) {
  auto cached = images_.find(id);
  // The call that first decodes an image fixes its `adjustable` flag; later calls get the cached
  // image whatever they pass.
  if (cached != images_.end()) return cached->second.image.get();
  std::string blob;
  if (!GetBlob("images", id, blob)) return nullptr;
  auto image = std::make_unique<CHBitmap>();
  if (!image->LoadFromBytes(blob.data(), blob.size())) return nullptr;
  if (!adjustment_.IsIdentity()) {
    // The plain pixels must be copied before ApplyColorAdjust changes the image, because
    // SetColorAdjust starts again from this copy.
    auto base = std::make_unique<CHBitmap>();
    if (base->CopyFrom(*image)) baseImages_[id] = std::move(base);
    if (adjustable) image->ApplyColorAdjust(adjustment_);
  }
  // Taken before the move, which leaves `image` null.
  CHBitmap* result = image.get();
  images_[id] = CachedImage{std::move(image), adjustable};
  return result;
}

bool UIResource::GetBlob(const char* section, int id, std::string& bytes) {
  auto found = sections_.find(section ? section : "");
  if (found == sections_.end()) return false;
  auto blob = found->second.find(id);
  // An empty blob counts as missing, so on success `bytes` holds at least one byte; on failure it
  // is left as it was.
  if (blob == found->second.end() || blob->second.empty()) return false;
  bytes = blob->second;
  return true;
}

HFONT UIResource::DefaultFont() { return SharedIconTitleFont(0, false); }
HFONT UIResource::DefaultBoldFont() { return SharedIconTitleFont(700, false); }
HFONT UIResource::DefaultUnderlineFont() { return SharedIconTitleFont(0, true); }
HFONT UIResource::DefaultBoldUnderlineFont() { return SharedIconTitleFont(700, true); }

bool UIResource::SetColorAdjust(int hueShift, int saturation, int lightness) {
  adjustment_ = ColorAdjustment{hueShift, saturation, lightness};
  // The cached colours were computed with the previous adjustment, so they go at once.
  adjustedColors_.clear();
  for (auto& [id, cached] : images_) {
    if (!cached.adjustable) continue;
    std::unique_ptr<CHBitmap>& base = baseImages_[id];
    // An image decoded while nothing was adjusted has no base yet, so its pixels are saved here
    // before their first change. If that copy fails, the image is left alone.
    if (!base) {
      base = std::make_unique<CHBitmap>();
      if (!base->CopyFrom(*cached.image)) {
        base.reset();
        continue;
      }
    }
    // Starting from the base keeps calls from adding up: a hue shift of 30 followed by one of 50
    // gives 50, not 80. The bitmap object stays the same, so pointers from GetImage remain usable.
    if (cached.image->CopyFrom(*base)) cached.image->ApplyColorAdjust(adjustment_);
  }
  // This comes last so that windows asking for images or colours while handling the message get
  // the new ones. Windows of other threads are not told.
  EnumThreadWindows(GetCurrentThreadId(), NotifyTopLevel, 0);
  return true;
}

COLORREF UIResource::AdjustColor(COLORREF color) {
  if (adjustment_.IsIdentity()) return color;
  auto cached = adjustedColors_.find(color);
  if (cached != adjustedColors_.end()) return cached->second;
  // Each distinct colour is computed once per adjustment; SetColorAdjust empties the cache.
  const COLORREF adjusted = adjustment_.Apply(color);
  adjustedColors_[color] = adjusted;
  return adjusted;
}
