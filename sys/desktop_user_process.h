#pragma once
// Starting a program as the user who sits at the desktop, not with this
// program's own rights.
//
// The installer runs with administrator rights; a product it starts for the
// user (after the install, or from the finish page's button) must not
// inherit them. The program is started as a child of the desktop's shell,
// whose token it then gets: the signed-in user's, unelevated. Where there is
// no shell to hand it to (a quiet run in a service's session), it is started
// as this program's child, as before.

#include <string>

#include "sys/unique_handle.h"

// Starts `commandLine` (a program and its arguments, as CreateProcessW takes
// them) without inherited handles, in this program's environment, in
// `currentFolder` (this program's when empty). Returns the process handle,
// or an empty owner (GetLastError tells why) when it did not start.
UniqueHandle StartAsDesktopUser(const std::wstring& commandLine, const std::wstring& currentFolder = L"");

// The process id of the desktop's shell; 0 when there is none.
unsigned long DesktopShellProcessId();
