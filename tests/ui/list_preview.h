#pragma once
// Pictures of the list and bar controls drawn from the list test skin, for
// skin_preview: each control made for real in a window and in its states.

#include <string>

// Writes lists-*.png into `folder`; returns how many pictures were written,
// or -1 when a window could not be made.
int DrawListControls(const std::wstring& folder);
// How many pictures DrawListControls writes.
int ListControlPictureCount();
