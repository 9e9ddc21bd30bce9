#pragma once
// Deleting a folder that other users can write, with administrator rights.
//
// A path-based recursive delete looks up every name again after it has
// listed it, so a user who swaps a sub-folder for a junction in between
// turns the deletion onto whatever the junction leads to. This removal works
// on open handles instead: each entry is opened relative to the folder
// handle it was listed from, without following a reparse point, and deleted
// through its own handle. A link met on the way is deleted as the link; what
// it leads to is never touched.

#include <windows.h>

#include <string>

// The access a folder handle needs for DeleteOpenTreeWithoutFollowingLinks.
constexpr ACCESS_MASK kTreeRemovalAccess =
    DELETE | SYNCHRONIZE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES;

// Deletes `folder` with everything below it. A link at `folder` itself goes
// as the link alone. True when nothing of it is left; false (with what could
// not be deleted still there) otherwise.
bool DeleteTreeWithoutFollowingLinks(const std::wstring& folder);

// The same for a folder already opened (with kTreeRemovalAccess) and checked
// by the caller: what it holds goes, and the folder itself when the handle
// closes. True when all of it was deleted.
bool DeleteOpenTreeWithoutFollowingLinks(HANDLE folder);

// What became of a folder that was to go only if it held nothing.
enum class EmptyFolderRemoval {
  kRemoved,
  kMissing,   // nothing at the path
  kNotEmpty,  // it holds something: it stays
  kRefused,   // a link on its path or at it, a file, a folder another account owns, or one that does not open
};

// Removes the folder at `fullPath` ("C:\a\b", "\\server\share\b") only when it is
// empty: opened from its drive or share root one name at a time, never
// through a link (sys/files/link_free_open.h), checked to be a plain folder with a
// trusted owner (HasTrustedOwner), and deleted through that handle, which
// the system refuses for a folder that holds anything.
EmptyFolderRemoval RemoveFolderIfEmpty(const std::wstring& fullPath);
