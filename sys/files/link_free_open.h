#pragma once
// Opening a full path that another user may have prepared, never through a
// link anywhere on it.
//
// An elevated program that opens a path named by someone else must not be
// led by a junction or symbolic link on the way into a folder that only
// administrators may write. The path is opened from its drive or share root
// one name at a time, each relative to the handle of the folder before it;
// every entry is opened as itself (not followed) and refused when it is a
// link, or when the system reports it under another path than its folder's
// and its own name (which a followed link shows).

#include <windows.h>

#include <string>

#include "sys/base/unique_handle.h"
#include "sys/files/relative_open.h"

// Opens (or creates, as `how` says) the entry at `fullPath` ("C:\a\b.log",
// "\\server\share\b.log", either also after "\\?\"). An invalid handle when
// the path has another form or a name with a stream (ERROR_INVALID_NAME),
// when a folder on it or the entry is a link (ERROR_CANT_ACCESS_FILE), or
// when an open fails (its error); the error is the thread's last error.
UniqueFile OpenWithoutLinks(const std::wstring& fullPath, const RelativeOpen& how);
