#pragma once
// UIResource: the skin package. It keeps the parsed description and the blobs
// by section, and decodes images and creates fonts on first use; it owns them
// all and hands out borrowed pointers.

#include "ui/skin/bitmap.h"
#include "ui/skin/color_adjust.h"
#include "ui/skin/resource.h"

#include <map>
#include <memory>
#include <string>

// The integer that a skin value stands for: integers as they are (low 32
// bits), booleans 1/0, fractions truncated towards zero, decimal strings
// parsed, anything else 0.
int SkinInt(const Json::Value& value);

class UIResource final : public IResource {
 public:
  UIResource();
  ~UIResource();
  UIResource(const UIResource&) = delete;
  UIResource& operator=(const UIResource&) = delete;

  bool LoadFromResource(HMODULE module, const wchar_t* type, WORD name) override;
  bool LoadFromFile(const wchar_t* path) override;
  bool LoadFromMemory(const void* bytes, size_t count) override;
  const Json::Value* FindNode(const char* path, const Json::Value* base) override;
  int GetInt(const char* path, const Json::Value* base) override;
  SkinRect GetRect(const char* path, const Json::Value* base) override;
  SkinPart GetImagePart(const char* path, const Json::Value* base) override;
  SkinPoint GetPoint(const char* path, const Json::Value* base) override;
  COLORREF GetColor(const char* path, const Json::Value* base) override;
  TextStyle GetTextStyle(const char* path, const Json::Value* base) override;
  HFONT GetFont(int id) override;
  CHBitmap* GetImage(int id, bool adjustable) override;
  bool GetBlob(const char* section, int id, std::string& bytes) override;
  HFONT DefaultFont() override;
  HFONT DefaultBoldFont() override;
  HFONT DefaultUnderlineFont() override;
  HFONT DefaultBoldUnderlineFont() override;
  bool SetColorAdjust(int hueShift, int saturation, int lightness) override;
  COLORREF AdjustColor(COLORREF color) override;
  int GetHueShift() override { return adjustment_.hueShift; }
  int GetSaturation() override { return adjustment_.saturation; }
  int GetLightness() override { return adjustment_.lightness; }

 private:
  struct CachedImage {
    std::unique_ptr<CHBitmap> image;
    bool adjustable = false;
  };

  ColorAdjustment adjustment_;
  Json::Value description_;
  std::map<int, HFONT> fonts_;  // null entries remember a missing font
  std::map<int, CachedImage> images_;
  std::map<std::string, std::map<int, std::string>> sections_;
  std::map<COLORREF, COLORREF> adjustedColors_;
  std::map<int, std::unique_ptr<CHBitmap>> baseImages_;
};

// The package that windows without one of their own use (the drop shadows).
IResource* DefaultSkin();
void SetDefaultSkin(IResource* skin);
