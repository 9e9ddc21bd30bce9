#pragma once
// Interface of the game-center module Hubframe.dll, which the launcher loads
// at run time.

// The game-center object: it owns the product's main window. Deleting it
// destroys the window.
class IHubframe {
 public:
  virtual ~IHubframe() = default;
};

// The module's one export, "CreateHubframe": platform 30 is the desktop
// client, `build` the private build number, `fileVersion` the launcher's file
// version text. Null when the main window cannot be created.
extern "C" {
typedef IHubframe* (*CreateHubframeFunction)(int platform, int build, const wchar_t* fileVersion);
}
inline constexpr char kCreateHubframeExport[] = "CreateHubframe";
