#pragma once
// What is at a path, asked without changing it.

#include <string>

// True when a file or a folder is at `path`; false for an empty path.
bool FileOrFolderExists(const std::wstring& path);

// True when the existing file at `path` opens for writing, shared for reading
// and writing (it is closed again at once, unchanged). A program file that a
// process runs or has loaded does not, nor does a read-only file or one that
// another program holds open without sharing it.
bool OpensForWriting(const std::wstring& path);
