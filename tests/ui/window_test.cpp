/*
 * Exercises the binding between CHWindow objects and real window handles: creation, attaching to a
 * foreign window, detaching, destruction, and the routing of messages, notifications and modal
 * dialogs. The fixture registers the window class through one shared TestApp before a test creates
 * anything. RecordingWindow notes a message and then usually calls the base handler, so tests can
 * check the order of messages without changing the behaviour. Most checks use sent messages, which
 * are complete when the call returns; the message loop and modal dialog tests post messages and
 * let a loop deliver them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/test_app.h"
#include "ui/core/window.h"

// The statics register the class once per process, since a second registration fails. The check on
// `atom` repeats on each call, so a failed registration shows up in every test that depends on it.
TestApp& TheTestApp() {
  static TestApp app;
  static ATOM atom = app.InitApplication(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOWNORMAL);
  EXPECT_NE(atom, 0);
  return app;
}

namespace {

// Records the messages that reach its handlers.
class RecordingWindow : public CHWindow {
 public:
  // Messages are in order of arrival. The handlers add their entry before calling the base, so a
  // message sent from inside the base handler is listed after the one that caused it.
  std::vector<UINT> handled;
  LRESULT OnNcCreate(WPARAM w, LPARAM l) override {
    handled.push_back(WM_NCCREATE);
    return CHWindow::OnNcCreate(w, l);
  }
  LRESULT OnCreate(WPARAM w, LPARAM l) override {
    handled.push_back(WM_CREATE);
    return CHWindow::OnCreate(w, l);
  }
  LRESULT OnGetMinMaxInfo(WPARAM w, LPARAM l) override {
    handled.push_back(WM_GETMINMAXINFO);
    return CHWindow::OnGetMinMaxInfo(w, l);
  }
  LRESULT OnChar(WPARAM w, LPARAM l) override {
    handled.push_back(WM_CHAR);
    return CHWindow::OnChar(w, l);
  }
  LRESULT OnKeyDown(WPARAM w, LPARAM l) override {
    handled.push_back(WM_KEYDOWN);
    return CHWindow::OnKeyDown(w, l);
  }
  LRESULT OnNcDestroy(WPARAM w, LPARAM l) override {
    handled.push_back(WM_NCDESTROY);
    return CHWindow::OnNcDestroy(w, l);
  }
  LRESULT OnNotify(WPARAM w, LPARAM l) override {
    handled.push_back(WM_NOTIFY);
    return CHWindow::OnNotify(w, l);
  }
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l, bool* h) override {
    // A private message answered here without the base. Setting the flag marks it as handled, so
    // 42 becomes the result of SendMessageW.
    if (message == WM_APP + 1) {
      handled.push_back(message);
      *h = true;
      return 42;
    }
    return CHWindow::OnMessage(message, w, l, h);
  }
  void OnAttached() override { ++attached; }
  void OnDetached() override { ++detached; }
  void OnResized() override { ++resized; }
  // A nonzero result ends the notification at this object; 0 lets the parent's OnNotify have it.
  LRESULT ReflectNotify(NMHDR*) override { return reflectResult; }
  bool PreTranslateMessage(MSG* message) override {
    // Stores a copy, as the message loop reuses its MSG for the next message.
    offered.push_back(*message);
    return consumeKeys && message->message == WM_KEYDOWN;
  }

  int attached = 0, detached = 0, resized = 0;
  LRESULT reflectResult = 0;
  bool consumeKeys = false;
  std::vector<MSG> offered;
};

class WindowTest : public ::testing::Test {
 protected:
  // Creating a window by class name needs the class registered, so this runs before each test
  // body.
  void SetUp() override { TheTestApp(); }
  static bool CreatePopup(CHWindow& window, int width = 200, int height = 100) {
    return window.Create(nullptr, L"test", CHWindow::kClassName, WS_OVERLAPPEDWINDOW, 0, 10, 10, width, height,
                         nullptr);
  }
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

TEST_F(WindowTest, RegisteringTheClassTwiceFails) {
  TestApp& app = TheTestApp();
  // The failed second call returns 0 and leaves the running application object in place.
  EXPECT_EQ(app.InitApplication(GetModuleHandleW(nullptr), nullptr, GetCommandLineW(), SW_SHOW), 0);
  EXPECT_EQ(GetApp(), &app);
}

TEST_F(WindowTest, MessagesBeforeNcCreateGoToTheSystemDefault) {
  RecordingWindow window;
  ASSERT_TRUE(CreatePopup(window));
  ASSERT_GE(window.handled.size(), 2u);
  // Windows sends WM_GETMINMAXINFO to an overlapped window before WM_NCCREATE. The object isn't
  // bound at that moment, so its first recorded message is WM_NCCREATE.
  EXPECT_EQ(window.handled[0], static_cast<UINT>(WM_NCCREATE));
  EXPECT_EQ(window.handled[1], static_cast<UINT>(WM_CREATE));
  EXPECT_EQ(CHWindow::FromHandle(window.GetHwnd()), &window);
  EXPECT_EQ(window.attached, 0) << "class windows are bound at creation, not attached";

  // Once bound, WM_GETMINMAXINFO reaches the handler.
  window.handled.clear();
  // The list was cleared, so a match can only come from this size change.
  SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_NE(std::find(window.handled.begin(), window.handled.end(), static_cast<UINT>(WM_GETMINMAXINFO)),
            window.handled.end());
  EXPECT_EQ(SendMessageW(window.GetHwnd(), WM_APP + 1, 0, 0), 42);
}

TEST_F(WindowTest, DestroyingTheWindowUnbindsTheObject) {
  RecordingWindow window;
  ASSERT_TRUE(CreatePopup(window));
  HWND hwnd = window.GetHwnd();
  DestroyWindow(hwnd);
  // WM_NCDESTROY is the last message a window gets, which makes it the point where the object lets
  // go of the handle. The object itself lives on with a null handle.
  EXPECT_EQ(window.handled.back(), static_cast<UINT>(WM_NCDESTROY));
  EXPECT_EQ(window.GetHwnd(), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, DestructorDestroysTheWindow) {
  // Declared outside the block so that the handle can be tested after the object is gone.
  HWND hwnd;
  {
    RecordingWindow window;
    ASSERT_TRUE(CreatePopup(window));
    hwnd = window.GetHwnd();
  }
  EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WindowTest, SubclassedEditKeepsItsOwnBehaviour) {
  HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  // Read before attaching, as Attach replaces the window procedure.
  const LONG_PTR editProc = GetWindowLongPtrW(edit, GWLP_WNDPROC);

  RecordingWindow window;
  ASSERT_TRUE(window.Attach(edit));
  EXPECT_EQ(window.attached, 1);
  EXPECT_EQ(reinterpret_cast<LONG_PTR>(window.GetPreviousProc()), editProc);
  RecordingWindow other;
  // The refused object keeps a null handle, and the first binding stays intact.
  EXPECT_FALSE(other.Attach(edit)) << "a window is bound to one object";
  EXPECT_FALSE(other.Attach(reinterpret_cast<HWND>(static_cast<LONG_PTR>(0x1234567)))) << "not a window";
  EXPECT_EQ(other.GetHwnd(), nullptr);

  // Unhandled messages reach the edit procedure; handled ones too, through
  // the base handler.
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
  // Puts the caret behind "ab", so the character is appended there.
  SendMessageW(edit, EM_SETSEL, 2, 2);
  SendMessageW(edit, WM_CHAR, L'c', 0);
  wchar_t text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_STREQ(text, L"abc");
  // One entry shows that the object saw the character, and the text shows that the edit control's
  // procedure got it as well.
  EXPECT_EQ(std::count(window.handled.begin(), window.handled.end(), static_cast<UINT>(WM_CHAR)), 1);

  // The window is destroyed from outside the object, which must still unbind and call OnDetached
  // once.
  DestroyWindow(edit);
  EXPECT_EQ(window.GetHwnd(), nullptr);
  EXPECT_EQ(window.detached, 1) << "the edit procedure was put back";
}

TEST_F(WindowTest, DetachPutsThePreviousProcedureBack) {
  HWND edit = CreateWindowExW(0, L"Edit", L"", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr, nullptr, nullptr);
  const LONG_PTR editProc = GetWindowLongPtrW(edit, GWLP_WNDPROC);
  RecordingWindow window;
  ASSERT_TRUE(window.Attach(edit));
  EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), editProc);
  EXPECT_EQ(window.Detach(), edit);
  EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), editProc);
  EXPECT_EQ(CHWindow::FromHandle(edit), nullptr);
  EXPECT_EQ(window.GetHwnd(), nullptr);
  // Detaching an unbound object does nothing and returns null.
  EXPECT_EQ(window.Detach(), nullptr);
  // Detach hands the window back alive, so the test has to destroy it.
  DestroyWindow(edit);
}

TEST_F(WindowTest, CreateWithAnotherClassSubclassesIt) {
  RecordingWindow window;
  ASSERT_TRUE(window.Create(nullptr, L"x", L"Edit", WS_POPUP, 0, 0, 0, 50, 20, nullptr));
  // A foreign class is created first and then subclassed, so the attach hook runs. Windows of
  // CHWindow's own class are bound during creation and leave this counter at 0.
  EXPECT_EQ(window.attached, 1);
  EXPECT_EQ(CHWindow::FromHandle(window.GetHwnd()), &window);
  RecordingWindow broken;
  EXPECT_FALSE(broken.Create(nullptr, L"x", L"NoSuchClass", WS_POPUP, 0, 0, 0, 50, 20, nullptr));
}

TEST_F(WindowTest, NotifyIsReflectedToTheSenderFirst) {
  RecordingWindow parent, child;
  ASSERT_TRUE(CreatePopup(parent));
  ASSERT_TRUE(child.Create(parent.GetHwnd(), L"", CHWindow::kClassName, WS_CHILD, 0, 0, 0, 10, 10, nullptr));
  // The members are the sending window, its id 7 and notification code 1. The first one is how the
  // parent finds the object to reflect to.
  NMHDR header{child.GetHwnd(), 7, 1};

  child.reflectResult = 5;
  // The child's 5 becomes the result of the message, and the parent's own handler isn't called.
  EXPECT_EQ(SendMessageW(parent.GetHwnd(), WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)), 5);
  EXPECT_EQ(std::count(parent.handled.begin(), parent.handled.end(), static_cast<UINT>(WM_NOTIFY)), 0);

  child.reflectResult = 0;
  SendMessageW(parent.GetHwnd(), WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(std::count(parent.handled.begin(), parent.handled.end(), static_cast<UINT>(WM_NOTIFY)), 1);
}

TEST_F(WindowTest, ResizeHookFollowsSizeChangesOnly) {
  RecordingWindow window;
  ASSERT_TRUE(CreatePopup(window));
  // Creation may already have counted, so the test starts from 0.
  window.resized = 0;
  SetWindowPos(window.GetHwnd(), nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(window.resized, 0);
  SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 222, 111, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(window.resized, 1);
  // The width does change here, from 222 to 230, but a change made with SWP_NOCOPYBITS doesn't
  // call the hook.
  SetWindowPos(window.GetHwnd(), nullptr, 0, 0, 230, 111, SWP_NOMOVE | SWP_NOZORDER | SWP_NOCOPYBITS);
  EXPECT_EQ(window.resized, 1);
}

TEST_F(WindowTest, MessageLoopOffersMessagesToBoundAncestors) {
  TestApp& app = TheTestApp();
  RecordingWindow parent;
  ASSERT_TRUE(CreatePopup(parent));
  // An unbound child of a bound window.
  HWND edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD, 0, 0, 50, 20, parent.GetHwnd(), nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  parent.consumeKeys = true;
  PostMessageW(edit, WM_KEYDOWN, 'A', 0);
  PostMessageW(edit, WM_CHAR, 'A', 0);
  // WM_QUIT is delivered after the messages already posted, so Run handles both of them before it
  // returns 3.
  PostQuitMessage(3);
  // The application object is shared by all tests, so the difference is checked and not the total.
  const int exitsBefore = app.exitCalls;
  EXPECT_EQ(app.Run(), 3);
  EXPECT_EQ(app.exitCalls, exitsBefore + 1);

  ASSERT_GE(parent.offered.size(), 2u);
  // The recorded handle is the edit's: the parent is offered messages that are addressed to its
  // child.
  EXPECT_EQ(parent.offered[0].hwnd, edit);
  EXPECT_EQ(parent.offered[0].message, static_cast<UINT>(WM_KEYDOWN));
  wchar_t text[8] = {};
  GetWindowTextW(edit, text, 8);
  // A single "A" also shows that the consumed key-down wasn't translated into a second character.
  EXPECT_STREQ(text, L"A") << "the consumed key-down did not reach the edit, the char did";

  // Not consumed: the bound child's own handler gets it.
  RecordingWindow child;
  ASSERT_TRUE(child.Create(parent.GetHwnd(), L"", CHWindow::kClassName, WS_CHILD, 0, 0, 0, 10, 10, nullptr));
  parent.consumeKeys = false;
  PostMessageW(child.GetHwnd(), WM_KEYDOWN, 'B', 0);
  PostQuitMessage(0);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(std::count(child.handled.begin(), child.handled.end(), static_cast<UINT>(WM_KEYDOWN)), 1);
  EXPECT_FALSE(child.offered.empty());
}

// A modal dialog whose owner is unbound while it runs ends with IDCANCEL.
struct ModalContext {
  RecordingWindow* owner;
};

INT_PTR CALLBACK ModalProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* context = reinterpret_cast<ModalContext*>(lParam);
    context->owner->SetLastModal(dialog);
    // Posted, not sent, so that the owner unbinds only when the dialog's own message loop is
    // running.
    PostMessageW(context->owner->GetHwnd(), WM_APP + 2, 0, 0);
    return TRUE;
  }
  return FALSE;
}

class DetachingWindow : public RecordingWindow {
 public:
  LRESULT OnMessage(UINT message, WPARAM w, LPARAM l, bool* h) override {
    if (message == WM_APP + 2) {
      // Unbinds the object from inside its own message handler. The message is marked as handled
      // and doesn't go on to the base.
      detachedHandle = Detach();
      *h = true;
      return 0;
    }
    return RecordingWindow::OnMessage(message, w, l, h);
  }
  HWND detachedHandle = nullptr;
};

TEST_F(WindowTest, UnbindingEndsTheLastModalDialog) {
  DetachingWindow owner;
  ASSERT_TRUE(CreatePopup(owner));
  HWND ownerHandle = owner.GetHwnd();
  // The three words after the template are zero: no menu, the standard dialog class and no title.
  // The item count is zero too, so no controls follow.
  struct {
    DLGTEMPLATE tmpl;
    WORD menu, cls, title;
  } dialog{};
  dialog.tmpl.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
  dialog.tmpl.cx = 80;
  dialog.tmpl.cy = 40;
  ModalContext context{&owner};
  // Blocks until the dialog ends. Nothing in ModalProc ends it, so the return depends on Detach
  // closing the dialog registered with SetLastModal.
  INT_PTR result = DialogBoxIndirectParamW(nullptr, &dialog.tmpl, ownerHandle, &ModalProc,
                                           reinterpret_cast<LPARAM>(&context));
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(owner.detachedHandle, ownerHandle);
  EXPECT_EQ(GetPropW(ownerHandle, CHWindow::kLastModalProperty), nullptr);
  // The owner object no longer holds the window after Detach, so its destructor won't destroy it.
  DestroyWindow(ownerHandle);
}

TEST_F(WindowTest, CenterMoveAndExtendedStyle) {
  RecordingWindow window;
  // Odd sizes bring the rounding into play: on a desktop 1920 wide, (1920 - 201) / 2 gives 859.
  ASSERT_TRUE(window.Create(nullptr, L"", CHWindow::kClassName, WS_POPUP, 0, 0, 0, 201, 101, nullptr));
  window.CenterWindow();
  RECT desktop, own;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(window.GetHwnd(), &own);
  EXPECT_EQ(own.left, desktop.left + (desktop.right - desktop.left - 201) / 2);
  EXPECT_EQ(own.top, desktop.top + (desktop.bottom - desktop.top - 101) / 2);
  EXPECT_EQ(own.right - own.left, 201);

  RecordingWindow child;
  ASSERT_TRUE(child.Create(window.GetHwnd(), L"", CHWindow::kClassName, WS_CHILD, 0, 0, 0, 51, 21, nullptr));
  child.CenterWindow();
  RECT client, inParent;
  GetClientRect(window.GetHwnd(), &client);
  GetWindowRect(child.GetHwnd(), &inParent);
  // Treats the rectangle as two points and converts them from screen to client coordinates,
  // because a child is centred in its parent's client area. Here that is (201 - 51) / 2 = 75 and
  // (101 - 21) / 2 = 40.
  MapWindowPoints(nullptr, window.GetHwnd(), reinterpret_cast<POINT*>(&inParent), 2);
  EXPECT_EQ(inParent.left, (client.right - 51) / 2);
  EXPECT_EQ(inParent.top, (client.bottom - 21) / 2);

  window.MoveTo(20, 30, 120, 60);
  GetWindowRect(window.GetHwnd(), &own);
  EXPECT_EQ(own.left, 20);
  EXPECT_EQ(own.top, 30);
  EXPECT_EQ(own.right - own.left, 120);

  // The first argument holds the bits to remove and the second the bits to add. The result tells
  // whether the style changed, so adding the same bit again returns false.
  EXPECT_TRUE(window.ModifyExStyle(0, WS_EX_TOOLWINDOW));
  EXPECT_TRUE(GetWindowLongW(window.GetHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(window.ModifyExStyle(0, WS_EX_TOOLWINDOW)) << "nothing to change";
  EXPECT_TRUE(window.ModifyExStyle(WS_EX_TOOLWINDOW, 0));
  EXPECT_FALSE(GetWindowLongW(window.GetHwnd(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
}

}  // namespace
