#pragma once
// Opening a name relative to an open folder handle, never following a link.
//
// An elevated program that walks a path another user can change must not
// look a name up again after it has checked it: between the check and the
// use, a folder on the way could be swapped for a junction. Opening each
// component relative to the handle of the folder that was checked, with the
// reparse point itself opened rather than followed, leaves no such gap.

#include <windows.h>

#include <string>

#include "sys/base/unique_handle.h"

// Native create dispositions and options (ntioapi.h), spelled out where the
// headers lack them.
constexpr ULONG kNtFileOpen = 0x00000001;            // FILE_OPEN: only an existing entry
constexpr ULONG kNtFileCreate = 0x00000002;          // FILE_CREATE: only a new entry
constexpr ULONG kNtFileOpenIf = 0x00000003;          // FILE_OPEN_IF
constexpr ULONG kNtDirectoryFile = 0x00000001;       // FILE_DIRECTORY_FILE
constexpr ULONG kNtNonDirectoryFile = 0x00000040;    // FILE_NON_DIRECTORY_FILE
constexpr ULONG kNtSynchronousIo = 0x00000020;       // FILE_SYNCHRONOUS_IO_NONALERT
constexpr ULONG kNtDeleteOnClose = 0x00001000;       // FILE_DELETE_ON_CLOSE
constexpr ULONG kNtOpenForBackup = 0x00004000;       // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kNtOpenReparsePoint = 0x00200000;    // FILE_OPEN_REPARSE_POINT

struct RelativeOpen {
  ACCESS_MASK access = SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  ULONG disposition = kNtFileOpen;
  ULONG options = 0;                                // added to synchronous I/O and the reparse point itself
  ULONG attributes = FILE_ATTRIBUTE_NORMAL;         // of a new entry
  PSECURITY_DESCRIPTOR security = nullptr;          // of a new entry; null: inherited
};

// Opens (or, as `how` says, creates) the entry `name` of the open folder
// `parent` (with a null parent, `name` is a native path such as `\??\C:\Folder`),
// the entry itself even when it is a link. An invalid handle on failure,
// with the Win32 error code as the thread's last error.
UniqueFile OpenRelative(HANDLE parent, const std::wstring& name, const RelativeOpen& how);

// True when the open entry is a reparse point (junction, symbolic link,
// mount point), as its own attributes show.
bool IsReparsePointHandle(HANDLE entry);
