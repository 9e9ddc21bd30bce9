#pragma once
// Pure rules about the paths and command lines of an installation.

#include <cstdint>
#include <string>
#include <vector>

// True when an archive entry name (already trimmed, '/' or '\' as separators)
// stays inside the installation folder: no root or drive prefix, no ':' at
// all, and no component that Windows would read as the parent folder ("..",
// and forms such as "..." or ".. " that it trims to it).
bool IsEntryNameInsideFolder(const std::wstring& name);

// True when a component of an entry name ('/' or '\' as separators) is one
// that Windows opens as a device: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to
// LPT9 (also with the superscript digits 1 to 3), CONIN$ and CONOUT$, in any
// case, also with an extension or trailing dots and blanks ("nul.txt",
// "COM1 .log").
bool NamesReservedDevice(const std::wstring& name);

// The folder part of a path: everything before its last backslash (forward
// slashes are not separators here). Empty when there is no backslash. This is
// the folder that an installation records for a file.
std::wstring ContainingFolder(const std::wstring& path);

// The folder that really holds a file: everything before its last separator
// ('/' or '\'), written with backslashes. Empty when there is no separator.
std::wstring RealContainingFolder(const std::wstring& path);

// The command line of a package command relative to the installation folder,
// with the program part quoted so that a folder with spaces always starts
// the program inside it: "\"<folder>\<program>\"<arguments>". The program part
// of the element is a leading quoted text, else the text up to the end of the
// first ".exe" that is followed by a blank or the end, else the text up to the
// first blank.
std::wstring PackageCommandLine(const std::wstring& folder, const std::wstring& element);

// The launcher's file name in the installation folder: the program the
// product's version is read from.
extern const wchar_t kLauncherFileName[];  // "ZanticGC.exe"

// "/" turned into "\".
std::wstring WithBackslashes(std::wstring path);

// A program path as a registry value that Windows reads as a command line:
// in quotation marks, so that a folder with blanks is never taken for a
// shorter path ("D:\Games.exe" for "D:\Games Folder\...").
std::wstring QuotedProgramPath(const std::wstring& path);
// The program path of such a value, with or without the quotation marks
// (earlier versions wrote it bare): the text between a leading quotation
// mark and the next one, else the whole value.
std::wstring ProgramPathOfValue(const std::wstring& value);

// Orders folders so that each comes before every folder that holds it (more
// separators first, '/' or '\\'); folders of the same depth keep their order.
// Removing them in this order finds each one empty by its turn.
void SortDeepestFirst(std::vector<std::wstring>& folders);
