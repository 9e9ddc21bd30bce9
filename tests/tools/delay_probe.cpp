// First calls into delay-loaded DLLs, the way the installer makes them:
// through functions that their headers declare as imported (called through
// the address-table slot, not the thunk), and a function with a float
// argument (passed in a vector register on x86-64, which the binding must
// leave alone). Exit code 0 when every call did what it should; otherwise
// the number of the first call that failed.
#include <windows.h>
#include <commctrl.h>
#include <gdiplus.h>

namespace {

int Run() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  if (!InitCommonControlsEx(&controls)) return 1;

  HDC screen = GetDC(nullptr);
  HDC source = CreateCompatibleDC(screen);
  HDC target = CreateCompatibleDC(screen);
  HBITMAP sourceBits = CreateCompatibleBitmap(screen, 4, 4);
  HBITMAP targetBits = CreateCompatibleBitmap(screen, 4, 4);
  ReleaseDC(nullptr, screen);
  SelectObject(source, sourceBits);
  SelectObject(target, targetBits);
  const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, 0};
  const BOOL blended = AlphaBlend(target, 0, 0, 4, 4, source, 0, 0, 4, 4, blend);
  DeleteDC(source);
  DeleteDC(target);
  DeleteObject(sourceBits);
  DeleteObject(targetBits);
  if (!blended) return 2;

  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 3;
  Gdiplus::GpPen* pen = nullptr;
  Gdiplus::REAL width = 0;
  const bool created = Gdiplus::DllExports::GdipCreatePen1(0xFF102030, 2.5f, Gdiplus::UnitPixel, &pen) == Gdiplus::Ok;
  if (created) Gdiplus::DllExports::GdipGetPenWidth(pen, &width);
  if (pen) Gdiplus::DllExports::GdipDeletePen(pen);
  Gdiplus::GdiplusShutdown(token);
  if (!created) return 4;
  if (width != 2.5f) return 5;
  return 0;
}

}  // namespace

int main() { return Run(); }
