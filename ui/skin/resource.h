#pragma once
// The skin package interface and the records that the skin painters draw:
// one visual state of an element (SkinPart) and one block of text (TextStyle).

#include <windows.h>

#include <json/value.h>

#include <string>

#include "ui/tree/ui_messages.h"  // WM_UI_SKINCHANGED

class CHBitmap;


struct SkinPart {
  // Background: source rectangle in the image, transparent colour (0 = none),
  // nine-grid margins, drawing mode (kept, not used by the painters).
  INT32 bgX = 0, bgY = 0, bgWidth = 0, bgHeight = 0;
  COLORREF bgTransparent = 0;
  INT32 marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  INT32 mode = 0;
  CHBitmap* bgImage = nullptr;  // owned by the package
  // Foreground: drawn at its own size at the place that `fgAlign` names.
  INT32 fgX = 0, fgY = 0, fgWidth = 0, fgHeight = 0;
  COLORREF fgTransparent = 0;
  CHBitmap* fgImage = nullptr;  // owned by the package
  INT32 fgAlign = 0;
  INT32 fgOffsetX = 0, fgOffsetY = 0;
};

struct TextStyle {
  HFONT font = nullptr;  // owned by the package; null = the default font
  UINT32 align = 0;      // DrawText flag values
  COLORREF color = 0;
  INT32 offsetX = 0, offsetY = 0;
  std::wstring text;
};

struct SkinRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct SkinPoint {
  int x = 0, y = 0;
};

// Paths are narrow strings such as "MainWindow/PublishBtn"; they are looked
// up below `base`, or below the description's "cfg" member when base is null.
class IResource {
 public:
  virtual bool LoadFromResource(HMODULE module, const wchar_t* type, WORD name) = 0;
  virtual bool LoadFromFile(const wchar_t* path) = 0;
  virtual bool LoadFromMemory(const void* bytes, size_t count) = 0;
  virtual const Json::Value* FindNode(const char* path, const Json::Value* base) = 0;
  virtual int GetInt(const char* path, const Json::Value* base) = 0;
  virtual SkinRect GetRect(const char* path, const Json::Value* base) = 0;
  virtual SkinPart GetImagePart(const char* path, const Json::Value* base) = 0;
  virtual SkinPoint GetPoint(const char* path, const Json::Value* base) = 0;
  virtual COLORREF GetColor(const char* path, const Json::Value* base) = 0;
  virtual TextStyle GetTextStyle(const char* path, const Json::Value* base) = 0;
  virtual HFONT GetFont(int id) = 0;
  virtual CHBitmap* GetImage(int id, bool adjustable) = 0;
  virtual bool GetBlob(const char* section, int id, std::string& bytes) = 0;
  virtual HFONT DefaultFont() = 0;
  virtual HFONT DefaultBoldFont() = 0;
  virtual HFONT DefaultUnderlineFont() = 0;
  virtual HFONT DefaultBoldUnderlineFont() = 0;
  virtual bool SetColorAdjust(int hueShift, int saturation, int lightness) = 0;
  virtual COLORREF AdjustColor(COLORREF color) = 0;
  virtual int GetHueShift() = 0;
  virtual int GetSaturation() = 0;
  virtual int GetLightness() = 0;

 protected:
  // Owners delete the concrete package, never through this interface.
  ~IResource() = default;
};
