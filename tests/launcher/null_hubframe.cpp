// A game-center module whose "CreateHubframe" creates nothing, as the real
// module does when it cannot create its window.

class IHubframe;

extern "C" __declspec(dllexport) IHubframe* CreateHubframe(int, int, const wchar_t*) { return nullptr; }
