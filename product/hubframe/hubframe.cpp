// Entry points of Hubframe.dll.
#include <windows.h>

#include "product/hubframe/game_center.h"
#include "product/trace/call_trace.h"

extern "C" __declspec(dllexport) IHubframe* CreateHubframe(int platform, int build, const wchar_t* fileVersion) {
  std::wstring version = fileVersion ? fileVersion : L"";
  product_trace::Trace(L"CreateHubframe",
                       {product_trace::Number(platform), product_trace::Number(build), version});
  return CGameCenter::Create(platform, build, version);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  // Lets tests see which processes load the module at all.
  if (reason == DLL_PROCESS_ATTACH) product_trace::Trace(L"Hubframe.dll attached");
  return TRUE;
}
