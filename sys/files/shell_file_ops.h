#pragma once
// Folder creation and silent shell copy, move and delete. The shell runs
// without progress window, questions or error dialogs, and deletes
// permanently (no recycle bin). Each returns true on success.

#include <string>

// Creates the folder with every missing parent; an existing folder is fine.
bool CreateFolderTree(const std::wstring& path);
bool CopyPath(const std::wstring& source, const std::wstring& destination);
bool MovePath(const std::wstring& source, const std::wstring& destination);
// False without asking the shell when nothing exists at `path`.
bool DeleteFileQuietly(const std::wstring& path);
// Deletes a folder with everything below it. Drive and share roots, however
// written, and paths with wildcards are refused without touching anything.
bool DeleteFolderTree(const std::wstring& path);

// The guard of DeleteFolderTree: true for an empty path, a drive or share
// root however written (white space around it, "C:\\", "C:\.", "C:/",
// "\\server\share\", "\\127.0.0.1\C$\", "\\.\C:\", "\\?\UNC\server\share"),
// any other device path, and paths with wildcard characters.
bool IsUnsafeToDeleteAsTree(const std::wstring& path);
