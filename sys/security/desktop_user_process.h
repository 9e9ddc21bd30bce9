#pragma once
// Starting a program as the user who sits at the desktop, not with this
// program's own rights.
//
// The installer runs with administrator rights; a product it starts for the
// user (after the install, or from the finish page's button) must not
// inherit them. The program is started as a child of the desktop's shell,
// whose token it then gets: the signed-in user's, unelevated. Where there is
// no shell to hand it to (a quiet run in a service's session), it is started
// as this program's child, as before, unless the caller asks otherwise.

#include <string>

#include "sys/base/unique_handle.h"

// What a start does where there is no desktop shell to hand the program to.
enum class WithoutShell {
  kStartAsChild,        // as this program's child, with its rights
  kRefuseWhenElevated,  // nothing, when this program runs elevated (error ERROR_NOT_FOUND)
};

struct DesktopStart {
  std::wstring currentFolder;      // this program's when empty
  WithoutShell withoutShell = WithoutShell::kStartAsChild;
  // A program whose manifest asks for administrator rights still runs at
  // the user's level (the system's "RunAsInvoker" compatibility layer, for
  // that start alone): for this program itself, started to act for the user.
  bool atUserLevel = false;
};

// Starts `commandLine` (a program and its arguments, as CreateProcessW takes
// them) without inherited handles, in this program's environment. Returns
// the process handle, or an empty owner (GetLastError tells why) when it did
// not start.
UniqueHandle StartAsDesktopUser(const std::wstring& commandLine, const DesktopStart& how = {});

// The process id of the desktop's shell; 0 when there is none.
unsigned long DesktopShellProcessId();

// True when this program runs with an elevated token (an administrator's
// full rights under user account control).
bool RunsElevated();
