#pragma once
// Pure rules about the paths and command lines of an installation.

#include <cstdint>
#include <string>

// True when an archive entry name (already trimmed, '/' or '\' as separators)
// stays inside the installation folder: no root or drive prefix, no ':' at
// all, and no component that Windows would read as the parent folder ("..",
// and forms such as "..." or ".. " that it trims to it).
bool IsEntryNameInsideFolder(const std::wstring& name);

// The folder part of a path: everything before its last backslash (forward
// slashes are not separators here). Empty when there is no backslash.
std::wstring ContainingFolder(const std::wstring& path);

// "<temp folder>\<16 upper-case hex digits>.zip" from the first 8 bytes of a
// GUID (Data1 low, then Data2, then Data3 high). The temporary folder may end
// in a backslash or not.
std::wstring TemporaryArchiveName(const std::wstring& tempFolder, uint32_t data1, uint16_t data2, uint16_t data3);

// The command line of a package command relative to the installation folder,
// with the program part quoted so that a folder with spaces always starts
// the program inside it: "\"<folder>\<program>\"<arguments>". The program part
// of the element is a leading quoted text, else the text up to the end of the
// first ".exe" that is followed by a blank or the end, else the text up to the
// first blank.
std::wstring PackageCommandLine(const std::wstring& folder, const std::wstring& element);

// "/" turned into "\".
std::wstring WithBackslashes(std::wstring path);
