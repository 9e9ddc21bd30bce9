#pragma once
// What is at a path, asked without changing it.

#include <cstdint>
#include <string>

// Which file an open handle is: its volume's serial number and its file
// index. A name can be given to another file; this cannot while the file
// exists.
struct FileIdentity {
  uint32_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};
// False when the handle's file information cannot be read. (The handle is
// a Win32 HANDLE, kept as void* so that this header stays free of Windows.)
bool IdentityOf(void* file, FileIdentity& identity);

// Marks an open file or folder (opened with DELETE access) to be deleted
// when its last handle closes: the deletion goes through the handle that
// was checked, never by its name again. False when the system refuses (a
// folder that is not empty, a file that runs); the error is the thread's.
bool MarkForDeletion(void* entry);

// True when a file or a folder is at `path`; false for an empty path.
bool FileOrFolderExists(const std::wstring& path);

// True when the existing file at `path` opens for writing, shared for reading
// and writing (it is closed again at once, unchanged). A program file that a
// process runs or has loaded does not, nor does a read-only file or one that
// another program holds open without sharing it.
bool OpensForWriting(const std::wstring& path);
