// skin_preview <output folder>: renders the skin packed into Corvane.exe so
// that a person can look at it: every control of the skin, made by the real
// control classes, in each of its visual states (control-*.png); a real
// framed 528 × 348 window with its four shadow windows (frame-shadows.png);
// and each installer page composed at its place in the window, with the
// frame and the drop shadow around it. Writes PNG files.

#include "tests/common/test_support.h"
#include "tests/ui/list_preview.h"
#include "tests/ui/png_bytes.h"
#include "tests/ui/tree_test_support.h"
#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/control_factory.h"
#include "ui/controls/control_kinds.h"
#include "ui/controls/label.h"
#include "ui/controls/progress.h"
#include "ui/edit/x_edit.h"
#include "ui/edit/x_edit_ctrl.h"
#include "ui/frame/frame_window.h"
#include "ui/frame/shadow_window.h"
#include "ui/skin/skin_paint.h"
#include "ui/skin/ui_resource.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Page coordinates count on this size. A page starts 48 pixels below the window's top, which
// leaves 300 rows, so the progress bar at y + 297 with height 3 ends exactly on the window's
// bottom edge.
constexpr int kWindowWidth = 528, kWindowHeight = 348;
constexpr COLORREF kDesktop = RGB(226, 230, 236);

// The values index kStateNames, so both lists must keep the same order. The names are also path
// segments in the skin: kPressed on "WordBtn" looks up "MainWindow/WordBtn/pressed" for the image
// and "MainWindow/WordBtn/Text/pressed" for the text style.
enum State { kNormal = 0, kGrayed = 1, kLighted = 2, kPressed = 3 };
const char* const kStateNames[] = {"normal", "grayed", "lighted", "pressed"};

// Shared by every drawing helper below and by the real controls. wmain loads it before the first
// picture is drawn, and nothing reloads it afterwards.
UIResource g_skin;

// Turns a position and size into the edges GDI wants: Rect(10, 20, 30, 40) gives {10, 20, 40, 60}.
RECT Rect(int x, int y, int w, int h) { return RECT{x, y, x + w, y + h}; }

// Here the SkinRect holds four margins, not a place: x and y are the left and top margins, width
// and height the right and bottom ones. A 100 × 20 box at the origin with margins {16, 2, 4, 2}
// becomes {16, 2, 96, 18}.
RECT Inset(RECT r, const SkinRect& m) { return RECT{r.left + m.x, r.top + m.y, r.right - m.width, r.bottom - m.height}; }

// The control part may itself contain a slash, as "SysBtns/Close" does. The result is a temporary,
// so a c_str() taken from it is good only within the same full expression; callers pass it
// straight into the lookup.
std::string Path(const char* control, const char* child) { return std::string("MainWindow/") + control + "/" + child; }

// A canvas that stays selected into its DC while it is drawn on.
struct Canvas {
  CHBitmap surface;
  // Selects the surface and leaves it selected, so dc() can be drawn on from here until Save.
  Canvas(int width, int height, COLORREF fill) {
    surface.CreateSurface(width, height, 32);
    surface.SelectIntoDC();
    UniqueBrushLike brush(fill);
    RECT all = {0, 0, width, height};
    FillRect(surface.dc(), &all, brush.get());
  }
  HDC dc() const { return surface.dc(); }
  // Ends the drawing: the surface leaves its DC here and is not selected again, so call this last
  // and once per canvas.
  bool Save(const std::wstring& path) {
    surface.DeselectDC();
    // GDI may batch its calls; flushing makes sure the drawing has reached the bitmap before its
    // bytes are touched directly below.
    GdiFlush();
    // Everything here is opaque, whatever GDI left in the alpha bytes.
    for (int y = 0; y < surface.height(); ++y)
      for (int x = 0; x < surface.width(); ++x) const_cast<BYTE*>(surface.PixelAt(x, y))[3] = 255;
    return SaveSurfacePng(surface, path);
  }

  // Owns one brush for the length of a scope. Keep it a local that is not copied, since the
  // destructor deletes the handle.
  struct UniqueBrushLike {
    HBRUSH brush;
    explicit UniqueBrushLike(COLORREF c) : brush(CreateSolidBrush(c)) {}
    ~UniqueBrushLike() { DeleteObject(brush); }
    HBRUSH get() const { return brush; }
  };
};

// The painters of the basic controls, as the controls use them.
void Pane(HDC dc, const char* control, int ox, int oy) {
  // The skin's x and y are relative to the page, so the page's origin is added to them before
  // drawing.
  const SkinRect size = g_skin.GetRect(Path(control, "size").c_str(), nullptr);
  DrawSkinPart(Rect(ox + size.x, oy + size.y, size.width, size.height),
               g_skin.GetImagePart(Path(control, "bkgnd").c_str(), nullptr), dc);
}

// One state selects both the background image and the text style. With null or empty text only the
// background is drawn, which is how the close button is made.
void Button(HDC dc, const char* control, RECT r, const wchar_t* text, State state) {
  DrawSkinPart(r, g_skin.GetImagePart(Path(control, kStateNames[state]).c_str(), nullptr), dc);
  if (!text || !*text) return;
  RECT area = Inset(r, g_skin.GetRect(Path(control, "Text/margin").c_str(), nullptr));
  // Moves the text one pixel right and down with the pressed image; the background stays where it
  // is.
  if (state == kPressed) OffsetRect(&area, 1, 1);
  DrawSkinText(area, text, nullptr, dc,
               g_skin.GetTextStyle(Path(control, (std::string("Text/") + kStateNames[state]).c_str()).c_str(), nullptr));
}

// For controls whose place is stored in the skin. The pages write out a Rect by hand for the
// others.
RECT SkinPlace(const char* control, int ox, int oy) {
  const SkinRect s = g_skin.GetRect(Path(control, "size").c_str(), nullptr);
  return Rect(ox + s.x, oy + s.y, s.width, s.height);
}

void CheckBox(HDC dc, RECT r, const wchar_t* text, bool checked, bool enabled = true) {
  // The skin has no separate checked state, so a tick is drawn with the "pressed" entries. Being
  // disabled wins over being checked: a checked but disabled box still comes out as "grayed".
  const State state = !enabled ? kGrayed : checked ? kPressed : kNormal;
  DrawSkinPart(r, g_skin.GetImagePart(Path("CheckBox", kStateNames[state]).c_str(), nullptr), dc);
  DrawSkinText(Inset(r, g_skin.GetRect("MainWindow/CheckBox/Text/margin", nullptr)), text, nullptr, dc,
               g_skin.GetTextStyle(Path("CheckBox", (std::string("Text/") + kStateNames[state]).c_str()).c_str(), nullptr));
}

void Label(HDC dc, const char* control, RECT r, const wchar_t* text) {
  DrawSkinText(r, text, nullptr, dc, g_skin.GetTextStyle(Path(control, "text").c_str(), nullptr));
}

void Progress(HDC dc, const char* control, RECT r, int percent) {
  DrawSkinPart(r, g_skin.GetImagePart(Path(control, "bkgnd").c_str(), nullptr), dc);
  // Multiplies before dividing so that the integer arithmetic keeps its precision: 528 pixels at
  // 45 percent is 23760 / 100, a bar 237 pixels wide. The foreground is fitted to this shorter
  // rectangle, not cut from a full-width one.
  const RECT filled = {r.left, r.top, r.left + (r.right - r.left) * percent / 100, r.bottom};
  DrawSkinPart(filled, g_skin.GetImagePart(Path(control, "frgnd").c_str(), nullptr), dc);
}

void EditBox(HDC dc, const char* control, RECT r, const wchar_t* text, bool placeholder) {
  DrawSkinPart(r, g_skin.GetImagePart(Path(control, "bkgnd").c_str(), nullptr), dc);
  TextStyle style = g_skin.GetTextStyle(Path(control, "Text/normal").c_str(), nullptr);
  // A placeholder starts at a fixed offset of 10 and 2 pixels and runs to the right edge, while
  // real text takes its margins from the skin.
  RECT area = placeholder ? RECT{r.left + 10, r.top + 2, r.right, r.bottom}
                          : Inset(r, g_skin.GetRect(Path(control, "Text/margin").c_str(), nullptr));
  if (!placeholder) style.color = 0;  // the path editor draws its text in black
  DrawSkinText(area, text, &area, dc, style);
}

// The window: shadow, white client, frame edges, title and close button.
void Window(HDC dc, int ox, int oy) {
  const int right = ox + kWindowWidth, bottom = oy + kWindowHeight;
  // The side strips are exactly as tall as the window; the top and bottom strips reach 27 pixels
  // past it on both sides and so cover the corners. The shadow extends 22 pixels above and 32
  // below, which the 60 pixel border left by wmain has to contain.
  DrawSkinPart(RECT{ox - 27, oy, ox, bottom}, g_skin.GetImagePart("/Meta/shadeleft", nullptr), dc);
  DrawSkinPart(RECT{ox - 27, oy - 22, right + 27, oy}, g_skin.GetImagePart("/Meta/shadetop", nullptr), dc);
  DrawSkinPart(RECT{right, oy, right + 27, bottom}, g_skin.GetImagePart("/Meta/shaderight", nullptr), dc);
  DrawSkinPart(RECT{ox - 27, bottom, right + 27, bottom + 32}, g_skin.GetImagePart("/Meta/shadebottom", nullptr), dc);
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  const RECT client = {ox, oy, right, bottom};
  FillRect(dc, &client, white);
  DeleteObject(white);
  const SkinPart top = g_skin.GetImagePart("MainWindow/Frames/Top/normal", nullptr);
  const SkinPart left = g_skin.GetImagePart("MainWindow/Frames/Left/normal", nullptr);
  const SkinPart rightEdge = g_skin.GetImagePart("MainWindow/Frames/Right/normal", nullptr);
  const SkinPart bottomEdge = g_skin.GetImagePart("MainWindow/Frames/Bottom/normal", nullptr);
  // The edges are as thick as their own images. Top and bottom take the full width with the
  // corners, and the sides are fitted between them, so no two edges overlap.
  const int t = top.bgHeight, l = left.bgWidth, r = rightEdge.bgWidth, b = bottomEdge.bgHeight;
  DrawSkinPart(RECT{ox, oy, right, oy + t}, top, dc);
  DrawSkinPart(RECT{ox, oy + t, ox + l, bottom - b}, left, dc);
  DrawSkinPart(RECT{right - r, oy + t, right, bottom - b}, rightEdge, dc);
  DrawSkinPart(RECT{ox, bottom - b, right, bottom}, bottomEdge, dc);
  Label(dc, "title", Rect(ox + 13, oy, 200, 40), L"Zantic 游戏模拟器");
  const SkinRect close = g_skin.GetRect("MainWindow/SysBtns/Close/size", nullptr);
  // The skin gives the close button's x relative to the window's right edge, so it is added to
  // right and not to ox.
  Button(dc, "SysBtns/Close", Rect(right + close.x, oy + close.y, close.width, close.height), nullptr, kNormal);
}

// The draw functions are lambdas without captures, as the plain function pointer requires; they
// can reach only their arguments and globals such as g_skin.
struct Page {
  const wchar_t* name;
  void (*draw)(HDC dc, int x, int y);  // (x, y): the page's origin
};

// Each entry becomes one PNG named after it. Names must stay unique: a repeated one would
// overwrite the earlier picture while still being counted as written.
const Page kPages[] = {
    {L"install-1-quick", [](HDC dc, int x, int y) {
       Pane(dc, "Pane1", x, y);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"安 装", kNormal);
       Button(dc, "WordBtn", Rect(x + 427, y + 277, 90, 12), L"自定义安装>", kNormal);
     }},
    {L"install-1-quick-hover", [](HDC dc, int x, int y) {
       Pane(dc, "Pane1", x, y);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"安 装", kLighted);
       Button(dc, "WordBtn", Rect(x + 427, y + 277, 90, 12), L"自定义安装>", kNormal);
     }},
    {L"install-2-custom", [](HDC dc, int x, int y) {
       EditBox(dc, "EditBoxPath", SkinPlace("EditBoxPath", x, y), L"C:\\Program Files\\Orvell\\ZanticGC", false);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"安 装", kNormal);
       CheckBox(dc, Rect(x + 366, y + 115, 45, 12), L"同意", true);
       Button(dc, "WordBtn2", Rect(x + 405, y + 115, 80, 12), L"用户许可协议", kNormal);
       Button(dc, "ButtonBrowser", SkinPlace("ButtonBrowser", x, y), L"浏览", kNormal);
       CheckBox(dc, Rect(x + 54, y + 115, 120, 12), L"创建桌面图标", true);
       Button(dc, "ReturnBtn", Rect(x + 10, y + 275, 50, 16), L"返回", kNormal);
       CheckBox(dc, Rect(x + 210, y + 115, 120, 12), L"添加到快速启动栏", false);
     }},
    {L"install-3-progress", [](HDC dc, int x, int y) {
       Pane(dc, "Pane2", x, y);
       // Spans the whole window width on the last three rows of the page.
       Progress(dc, "Progress", Rect(x, y + 297, 528, 3), 45);
     }},
    {L"install-4-finished", [](HDC dc, int x, int y) {
       Pane(dc, "Pane6", x, y);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"立即体验", kNormal);
     }},
    {L"install-5-failed", [](HDC dc, int x, int y) {
       Pane(dc, "Pane7", x, y);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"重试", kNormal);
     }},
    {L"uninstall-1-reasons", [](HDC dc, int x, int y) {
       Pane(dc, "Pane4", x, y);
       Pane(dc, "LinePane", x, y);
       Label(dc, "Label2", Rect(x + 20, y + 2, 200, 20), L"请选择卸载原因：");
       // Both buttons share one skin entry and differ only in text and state; the first is shown
       // as if the mouse were over it.
       Button(dc, "ButtonOK", Rect(x + 347, y + 258, 74, 28), L"卸载", kLighted);
       Button(dc, "ButtonOK", Rect(x + 434, y + 258, 74, 28), L"取消", kNormal);
       CheckBox(dc, Rect(x + 21, y + 267, 115, 12), L"卸载模拟器", false);
       // The last argument disables the box, so it is drawn with the grayed image and text style.
       CheckBox(dc, Rect(x + 142, y + 267, 155, 12), L"同时删除游戏数据", false, false);
       const wchar_t* reasons[] = {L"下载模拟器失败", L"启动游戏太慢", L"游戏闪退", L"运行多开游戏不流畅会卡",
                                   L"安装失败"};
       // Rows are 30 pixels apart starting at y + 40. Only the second reason, at y + 70, is
       // ticked.
       for (int i = 0; i < 5; ++i) CheckBox(dc, Rect(x + 40, y + 40 + 30 * i, 250, 12), reasons[i], i == 1);
       // Drawn as an empty box: the text is the placeholder, so it keeps the skin's colour instead
       // of being turned black.
       EditBox(dc, "EditBoxPath1", SkinPlace("EditBoxPath1", x, y), L"其他原因，请输入", true);
     }},
    {L"uninstall-2-progress", [](HDC dc, int x, int y) {
       Pane(dc, "Pane5", x, y);
       Progress(dc, "UninstallProgress", Rect(x + 55, y + 203, 420, 2), 60);
       Label(dc, "Label1", Rect(x, y + 212, 528, 20), L"正在删除文件…");
     }},
    {L"uninstall-3-done", [](HDC dc, int x, int y) {
       Pane(dc, "Pane3", x, y);
       Button(dc, "PublishBtn", SkinPlace("PublishBtn", x, y), L"卸载完成", kNormal);
     }},
};

// A windowless root over a canvas: the real controls are laid out in it
// and painted as a host paints its children.
class PreviewRoot : public UIObject {
 public:
  // There is no window to supply a size, so the area is stored directly as the object's rectangle;
  // PaintAll then uses it as the region to paint.
  explicit PreviewRoot(const RECT& area) { rect_ = area; }
  void PaintAll(HDC dc) { PaintChildren(this, dc, rect_); }
};

// The values index kLookNames. The order differs from State, where grayed is 1 and not 3, so the
// two must not be converted into each other by number.
enum class Look { kNormal, kLighted, kPressed, kGrayed, kChecked };
const wchar_t* const kLookNames[] = {L"normal", L"lighted", L"pressed", L"grayed", L"checked"};

// Puts a control into a visual state through the events that make it.
void Show(UIObject* control, Look look) {
  // A point one pixel inside the control's current bounds, for handlers that look at the mouse
  // position. The control must therefore have its bounds before it is put into a state.
  POINT inside{control->GetRect().left + 1, control->GetRect().top + 1};
  if (look == Look::kGrayed) control->SetEnabled(false);
  if (look == Look::kLighted) control->OnMouseEnter(0, &inside);
  if (look == Look::kPressed) control->OnPress(0, &inside);
  if (look == Look::kChecked) {
    // Has an effect only on toggle boxes; another kind of control is left as it was.
    if (auto* box = dynamic_cast<UIToggleBox*>(control)) box->SetCheck(true);
  }
}

// Input for one picture: kind and path go to CreateControl, width and height set the bounds, and
// file is the picture's name without folder or extension. text is null for controls that show
// none.
struct Control {
  const wchar_t* file;
  int kind;
  const char* path;
  int width, height;
  const wchar_t* text;
};

// Every control of the shipped skin; the system button and the edit boxes
// are made as the frame and the installer make them.
const Control kControls[] = {
    {L"control-PublishBtn", kKindButton, "MainWindow/PublishBtn", 200, 48, L"安 装"},
    // The install buttons of an update ("/update").
    {L"control-PublishBtn-update", kKindButton, "MainWindow/PublishBtn", 200, 48, L"立即升级"},
    {L"control-ButtonBrowser", kKindButton, "MainWindow/ButtonBrowser", 80, 32, L"浏览"},
    {L"control-ButtonOK", kKindButton, "MainWindow/ButtonOK", 74, 28, L"卸载"},
    {L"control-ReturnBtn", kKindButton, "MainWindow/ReturnBtn", 50, 16, L"返回"},
    {L"control-WordBtn", kKindButton, "MainWindow/WordBtn", 90, 12, L"自定义安装>"},
    {L"control-WordBtn2", kKindButton, "MainWindow/WordBtn2", 80, 12, L"用户许可协议"},
    {L"control-SysBtns-Close", kKindButton, "MainWindow/SysBtns/Close", 34, 28, nullptr},
    {L"control-CheckBox", kKindCheckBox, "MainWindow/CheckBox", 130, 12, L"创建桌面图标"},
    {L"control-Progress", kKindProgress, "MainWindow/Progress", 200, 3, nullptr},
    {L"control-UninstallProgress", kKindProgress, "MainWindow/UninstallProgress", 200, 2, nullptr},
    {L"control-Label1", kKindLabel, "MainWindow/Label1", 200, 20, L"正在删除文件…"},
    {L"control-Label2", kKindLabel, "MainWindow/Label2", 200, 20, L"请选择卸载原因："},
    {L"control-title", kKindLabel, "MainWindow/title", 200, 40, L"Zantic 游戏模拟器"},
};

// Both lists need four entries, because RenderControl walks them with a fixed count of 4. The
// first must stay kNormal, since it is the one look used for labels and progress bars.
constexpr Look kButtonLooks[] = {Look::kNormal, Look::kLighted, Look::kPressed, Look::kGrayed};
// A check box shows its ticked state in the column where a button shows the pressed one.
constexpr Look kBoxLooks[] = {Look::kNormal, Look::kLighted, Look::kChecked, Look::kGrayed};

// One picture per control: its visual states side by side, each labelled.
bool RenderControl(const Control& c, const std::wstring& folder) {
  // Each cell is the control plus a 24 pixel gap, with one more gap at the end. For a width of 200
  // the cell is 224 and the canvas 920; the fourth control starts at 696 and ends at 896.
  const int cell = c.width + 24, count = 4;
  Canvas canvas(count * cell + 24, c.height + 48, RGB(255, 255, 255));
  PreviewRoot root(RECT{0, 0, count * cell + 24, c.height + 48});
  const Look* looks = c.kind == kKindCheckBox ? kBoxLooks : kButtonLooks;
  // Labels and progress bars get one picture cell, though the canvas keeps its four-cell width.
  const int shown = (c.kind == kKindButton || c.kind == kKindCheckBox) ? count : 1;
  for (int i = 0; i < shown; ++i) {
    // The new control is given root as its parent, which is how PaintAll finds it later.
    UIObject* control = CreateControl(c.kind, &g_skin, &root, c.path, nullptr);
    control->SetBounds(24 + i * cell, 28, c.width, c.height);
    // Each cast yields null for a control that is not of that class, so one loop body serves every
    // kind.
    if (auto* button = dynamic_cast<UIButton*>(control)) button->SetText(c.text);
    if (auto* box = dynamic_cast<UIToggleBox*>(control)) box->SetText(c.text);
    if (auto* label = dynamic_cast<UILabel*>(control)) label->SetText(c.text);
    if (auto* progress = dynamic_cast<UIProgress*>(control)) {
      progress->ResetRange();
      progress->SetProgress(45);
    }
    // Comes after SetBounds, because Show takes its mouse point from the control's rectangle.
    Show(control, looks[i]);
    TextStyle caption;
    caption.align = 0;
    caption.color = RGB(150, 150, 150);
    // The caption sits in rows 4 to 24, above the control that starts at row 28. A control with a
    // single look gets an empty caption.
    DrawSkinText(RECT{24 + i * cell, 4, 24 + i * cell + cell, 24}, shown > 1 ? kLookNames[static_cast<int>(looks[i])] : L"",
                 nullptr, canvas.dc(), caption);
  }
  // Paints once after the loop, when every control already has its bounds, text and state.
  root.PaintAll(canvas.dc());
  return canvas.Save(folder + L"\\" + c.file + L".png");
}

// The two edit boxes: the path editor with a text, with a selection and
// with its caret, and the reason box empty (placeholder) and with a text.
bool RenderEditBoxes(const std::wstring& folder) {
  tree_testing::EnsureWindowClass();
  UIObject host;
  // Made empty and then sized, so that the host takes its client area.
  if (!host.Create(nullptr, L"preview", CHWindow::kClassName, WS_POPUP, 0, 0, 0, 0, 0, nullptr)) return false;
  // Gives the host its real size, equal to the canvas below, at a place far off the usual screen
  // area. The window is never shown.
  MoveWindow(host.GetHwnd(), -2000, -2000, 420, 200, FALSE);
  const wchar_t* const path = L"C:\\Program Files\\Orvell\\ZanticGC";
  CXEdit* edits[3];
  for (int i = 0; i < 3; ++i) {
    edits[i] = new CXEdit;
    edits[i]->ApplySkin(&g_skin, "MainWindow/EditBoxPath", nullptr);
    // The three editors start at 10, 50 and 90 and are 32 high, so the last ends at 122, above the
    // reason boxes at 130.
    edits[i]->SetBounds(16, 10 + i * 40, 334, 32);
    UIObject::AddChild(edits[i], &host);
    edits[i]->SetText(path);
  }
  edits[1]->OnDoubleClick(0, nullptr);  // all selected
  edits[2]->OnFocusGained(nullptr);     // caret at the end
  // Two reason boxes side by side, at x 16 and 216. The first gets no text and so shows its
  // placeholder.
  for (int i = 0; i < 2; ++i) {
    auto* box = new CXEditCtrl;
    box->ApplySkin(&g_skin, "MainWindow/EditBoxPath1", nullptr);
    box->SetBounds(16 + i * 200, 130, 180, 26);
    UIObject::AddChild(box, &host);
    if (i == 1) box->SetText(L"启动太慢");
  }
  Canvas canvas(420, 200, RGB(255, 255, 255));
  // The controls are painted into the host's own DC and the result is copied to the canvas
  // afterwards. It is filled white first, since no window message has painted a background here.
  HDC dc = host.GetPaintDC();
  RECT all{0, 0, 420, 200};
  // A stock brush belongs to the system and needs no DeleteObject.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (UIObject* child : host.GetChildren()) {
    child->Paint(dc, &child->GetRect(), &child->GetRect());
  }
  BitBlt(canvas.dc(), 0, 0, 420, 200, dc, 0, 0, SRCCOPY);
  return canvas.Save(folder + L"\\control-EditBoxes.png");
}

// A real 528 × 348 frame window with its title and close button, and its
// four layered shadow windows, composed from their own surfaces.
bool RenderFramedWindow(const std::wstring& folder) {
  tree_testing::EnsureWindowClass();
  // Set before the frame and its shadows are created, and cleared again once the shadows are
  // deleted.
  SetDefaultSkin(&g_skin);
  // Serves both as the frame's position on the screen and as its offset in the canvas. Canvas and
  // screen coordinates are therefore the same, and the shadows' window rectangles can be used
  // below without conversion.
  constexpr int x = 60, y = 60;
  UIFrameWindow frame;
  if (!frame.Create(nullptr, L"Zantic", CHWindow::kClassName, WS_POPUP, 0, x, y, kWindowWidth, kWindowHeight, nullptr))
    return false;
  frame.SetBackgroundBrush(CreateSolidBrush(RGB(255, 255, 255)));
  frame.ApplySkin(&g_skin, "MainWindow", nullptr);
  // The cast is unchecked and relies on kKindLabel producing a UILabel.
  auto* title = static_cast<UILabel*>(CreateControl(kKindLabel, &g_skin, &frame, "MainWindow/title", nullptr));
  title->SetBounds(13, 0, 200, 40);
  title->SetText(L"Zantic 游戏模拟器");
  CLShadwWnd* shadows[4];
  // Sides are numbered from 1 but stored from 0, so side 1 is shadows[0]. All four must exist
  // before PlaceShadows gets the array.
  for (int side = 1; side <= 4; ++side) {
    shadows[side - 1] = new CLShadwWnd(side);
    CreateShadow(frame.GetHwnd(), shadows[side - 1]);
  }
  // Filled in by hand with the frame's place and size, in the form a window position message would
  // carry, so that the shadows can be placed without moving the frame.
  WINDOWPOS position{frame.GetHwnd(), nullptr, x, y, kWindowWidth, kWindowHeight, 0};
  PlaceShadows(frame.GetHwnd(), &position, shadows);
  // Shows the frame without taking the focus from the window in use.
  ShowWindow(frame.GetHwnd(), SW_SHOWNOACTIVATE);
  // No message loop runs here. UpdateWindow has the pending paint handled at once, so the back
  // buffer is filled before it is copied below.
  UpdateWindow(frame.GetHwnd());

  Canvas canvas(kWindowWidth + 2 * x, kWindowHeight + 2 * y, kDesktop);
  BitBlt(canvas.dc(), x, y, kWindowWidth, kWindowHeight, frame.GetBackBuffer().dc(), 0, 0, SRCCOPY);
  // Uses the alpha stored in each pixel, with the constant alpha at 255 so that it adds no further
  // fading. AlphaBlend expects such a source to have its colours premultiplied.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (CLShadwWnd* shadow : shadows) {
    RECT placed{};
    // The place comes from the real window, so the picture shows where PlaceShadows put it, not
    // where this code would expect it.
    GetWindowRect(shadow->GetHwnd(), &placed);
    const BackBuffer& surface = shadow->GetBackBuffer();
    AlphaBlend(canvas.dc(), placed.left, placed.top, surface.width(), surface.height(), surface.dc(), 0, 0,
               surface.width(), surface.height(), blend);
  }
  const bool saved = canvas.Save(folder + L"\\frame-shadows.png");
  // The shadows are deleted while the frame still exists; the frame itself goes when the function
  // returns.
  for (CLShadwWnd* shadow : shadows) delete shadow;
  SetDefaultSkin(nullptr);
  return saved;
}

}  // namespace

// Returns 2 for wrong arguments, 1 when the skin cannot be loaded or a picture is missing, and 0
// when every picture was written.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: skin_preview <output folder>\n");
    return 2;
  }
  const std::wstring folder = argv[1];
  const std::wstring program = testing_support::ProductBinFolder() + L"\\Corvane.exe";
  // Maps the program as data only: none of its code runs and its imports are not loaded, but its
  // resources can be read.
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module || !g_skin.LoadFromResource(module, L"UIR", 129)) {
    fwprintf(stderr, L"skin_preview: no skin package in %ls\n", program.c_str());
    return 1;
  }
  int written = 0;
  for (const Page& page : kPages) {
    Canvas canvas(kWindowWidth + 2 * 60, kWindowHeight + 2 * 60, kDesktop);
    Window(canvas.dc(), 60, 60);
    // The page is drawn over the finished window and starts 48 pixels below its top edge, clear of
    // the 40 pixel high title.
    page.draw(canvas.dc(), 60, 60 + 48);
    // Save's result counts as 1 or 0, so a picture that fails does not stop the ones after it and
    // shows up in the total at the end.
    written += canvas.Save(folder + L"\\" + page.name + L".png");
  }
  for (const Control& c : kControls) written += RenderControl(c, folder);
  written += RenderEditBoxes(folder);
  written += RenderFramedWindow(folder);
  // The list and bar controls, which the installer's skin does not use.
  written += std::max(0, DrawListControls(folder));
  wprintf(L"skin_preview: %d pictures in %ls\n", written, folder.c_str());
  // The 2 stands for the edit box picture and the framed window. With 9 pages and 14 controls that
  // makes 25, plus the list controls' own count. A new picture outside the two tables must be
  // added here, or a complete run is reported as failed.
  return written == static_cast<int>(std::size(kPages) + std::size(kControls) + 2) + ListControlPictureCount() ? 0 : 1;
}
