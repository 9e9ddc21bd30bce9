#pragma once
// UIFrameWindow: the top-level skinned window. A captionless popup whose
// whole area is client area: four frame edges and a client background from
// the skin, skinned system buttons, and a title band (the top edge) that
// drags the window.

#include "ui/skin/resource.h"
#include "ui/tree/ui_object.h"

class UIButton;

class UIFrameWindow : public UIObject {
 public:
  UIFrameWindow();

  LRESULT OnNcPaint(WPARAM wParam, LPARAM lParam) override;
  // The title band gives HTCAPTION where no child without the drag-through
  // flag lies; resizable windows also get their borders.
  LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam) override;
  // The client area is the whole window.
  LRESULT OnNcCalcSize(WPARAM wParam, LPARAM lParam) override;
  // The maximize and restore buttons follow the window's state.
  LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT OnNcActivate(WPARAM wParam, LPARAM lParam) override;
  // Takes the caption bits out of the style.
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam) override;

  // Client background, then the edges top, left, right, bottom.
  void Paint(HDC dc, const RECT* elementRect, const RECT* clip) override;
  // Called once after the window exists: the client background
  // ("Client/bkgnd"), the edges ("Frames/<side>/normal" and "grayed") and
  // the system buttons ("SysBtns/Close", "Restore", "Maximize", "Minimize"
  // where the skin has them; the restore button starts hidden).
  bool ApplySkin(IResource* skin, const char* path, const Json::Value* base) override;
  // Clicks of the system buttons become WM_SYSCOMMAND to the window; other
  // notifications stop here.
  LRESULT OnChildNotify(UIObject* sender, UINT message, WPARAM wParam, LPARAM lParam) override;
  // Edge and client rectangles from the edge parts' sizes, and the window
  // shape.
  void OnSized() override;

  UIButton* GetCloseButton() const { return closeButton_; }
  UIButton* GetRestoreButton() const { return restoreButton_; }
  UIButton* GetMaximizeButton() const { return maximizeButton_; }
  UIButton* GetMinimizeButton() const { return minimizeButton_; }
  const RECT& GetClientRect() const { return clientRect_; }
  const RECT& GetTopEdgeRect() const { return edges_[kTop].rect; }
  const RECT& GetLeftEdgeRect() const { return edges_[kLeft].rect; }
  const RECT& GetRightEdgeRect() const { return edges_[kRight].rect; }
  const RECT& GetBottomEdgeRect() const { return edges_[kBottom].rect; }

 private:
  enum Side { kTop, kLeft, kRight, kBottom };
  struct Edge {
    SkinPart normal;
    SkinPart grayed;  // loaded, not drawn
    RECT rect{};
  };
  // The hit-test answer of a resizable window at client point `p`.
  LRESULT ResizeHitTest(POINT p, LRESULT defaultResult) const;
  // Whether a direct child without the drag-through flag lies under `p`
  // (hidden ones too).
  bool ChildBlocksDrag(POINT p) const;

  Edge edges_[4];
  UIButton* closeButton_ = nullptr;
  UIButton* restoreButton_ = nullptr;
  UIButton* maximizeButton_ = nullptr;
  UIButton* minimizeButton_ = nullptr;
  SkinPart clientBackground_;
  RECT clientRect_{};
};

// The rectangles of a frame W × H whose edge parts are t high (top), l wide
// (left), r wide (right) and b high (bottom).
struct FrameRects {
  RECT client, top, left, right, bottom;
};
FrameRects ComputeFrameRects(int width, int height, int t, int l, int r, int b);
