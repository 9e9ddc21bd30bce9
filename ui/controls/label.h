#pragma once
// UILabel: a text drawn with one text style. Its text may be set from any
// thread (the installer's workers report their status through it). Labels
// let the frame window be dragged through them.

#include <string>

#include "sys/base/lock.h"
#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UILabel : public UIObject {
 public:
  UILabel();

  // "text" (its "tx" is the initial text) and "size". Returns true.
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;

  // Replaces the text (null gives the empty string) and repaints the label.
  // Callable from any thread.
  void SetText(const wchar_t* text);
  std::wstring GetText();
  // A copy of the whole style, taken under the lock.
  TextStyle GetTextStyle();

 private:
  CHLock lock_;  // guards style_
  TextStyle style_;
};
