// The folder picker is a real dialog on the desktop: its program runs under
// the machine-state lock so that no other test takes the foreground meanwhile.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "setup/window/folder_picker.h"
#include "sys/base/unique_handle.h"

namespace {

// Presses Cancel in the picker once it shows up on `thread`.
DWORD WINAPI CancelPicker(void* threadId) {
  for (int tries = 0; tries < 600; ++tries) {  // up to a minute
    HWND found = nullptr;
    EnumThreadWindows(
        static_cast<DWORD>(reinterpret_cast<uintptr_t>(threadId)),
        [](HWND window, LPARAM out) WINAPI -> BOOL {
          wchar_t className[16] = {};
          GetClassNameW(window, className, 16);
          if (IsWindowVisible(window) && wcscmp(className, L"#32770") == 0) {
            *reinterpret_cast<HWND*>(out) = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found) {
      PostMessageW(found, WM_COMMAND, IDCANCEL, 0);
      return 1;
    }
    Sleep(100);  // polling for a window of another thread
  }
  return 0;
}

TEST(FolderPicker, CancelLeavesAnEmptyPath) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  UniqueHandle canceller(CreateThread(nullptr, 0, CancelPicker,
                                      reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0, nullptr));
  std::wstring path = L"C:\\Program Files\\Orvell";
  EXPECT_FALSE(BrowseForFolder(nullptr, path));
  EXPECT_EQ(path, L"");
  WaitForSingleObject(canceller.get(), INFINITE);
  DWORD pressed = 0;
  GetExitCodeThread(canceller.get(), &pressed);
  EXPECT_EQ(pressed, 1u) << "the picker never showed";
  OleUninitialize();
}

}  // namespace
