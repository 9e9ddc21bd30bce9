#pragma once
// The installer's command line and the installation folder it leads to.
// Pure rules; the Win32 splitting of the raw line is in start_up.h.

#include <string>
#include <vector>

// What the switches ask for. Each element is compared exactly
// (case-sensitive); everything unknown is ignored.
struct CommandLineOptions {
  bool quiet = false;           // "/q"
  bool update = false;          // "/update"
  std::wstring folderArgument;  // the element after the last "/D" that has one
};

// Looks at every element, the program path included.
CommandLineOptions ParseCommandLine(const std::vector<std::wstring>& elements);

// The product's folder below a base folder: "<base>\Orvell\ZanticGC".
std::wstring InstallFolderBelow(const std::wstring& base);

// The installation folder for a folder chosen in the folder picker: white
// space trimmed, then "Orvell\ZanticGC" appended after a final backslash
// (a drive root such as "D:\") or "\Orvell\ZanticGC" otherwise.
std::wstring InstallFolderForChosenFolder(const std::wstring& chosen);

// The rule of the install start: the folder is not empty and has a drive or
// share root ("abc" has none). Whether it can be created is checked apart.
bool HasUsableRoot(const std::wstring& folder);

// The parameter string that hands `arguments` (the elements after the
// program path) to a new instance: each one preceded by one space and quoted
// so that CommandLineToArgvW gives back exactly the same element, spaces,
// quotation marks and backslashes included.
std::wstring RelaunchParameters(const std::vector<std::wstring>& arguments);

// One argument as RelaunchParameters writes it (without the space).
std::wstring QuoteArgument(const std::wstring& argument);
