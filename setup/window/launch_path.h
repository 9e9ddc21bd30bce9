#pragma once
// How the finish page starts the installed product from its launch path
// (the installation folder, "\" and the package's "lastrun").

#include <string>

struct LaunchCommand {
  std::wstring program;     // opened by the shell
  std::wstring parameters;  // empty: none
};

// A launch path whose last "/" follows a blank carries switches: the text
// before that blank is the program, in double quotation marks, and the text
// from the blank on is its parameters ("C:\P\ZanticGC.exe /from=setup").
// Any other path is opened whole; forward slashes in it are folder
// separators.
LaunchCommand SplitLaunchPath(const std::wstring& launchPath);
