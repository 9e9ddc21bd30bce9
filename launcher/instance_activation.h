#pragma once
// Brings the running instance's main window forward when the launcher is
// started a second time.

#include <string>

// Finds the top-level "CHWindow" titled `displayName` and restores, raises or
// shows it; leaves it alone while another program runs full-screen.
void ActivateRunningInstance(const std::wstring& displayName);
