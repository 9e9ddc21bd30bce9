#pragma once
// The installer's command line: its switches, and the parameters that hand
// it on to a new instance. Pure rules; the Win32 splitting of the raw line is
// in start_up.h.

#include <cstdint>
#include <string>
#include <vector>

#include "sys/files/file_state.h"
#include "sys/text/argument_quoting.h"  // QuoteArgument: one argument as RelaunchParameters writes it

// What the switches ask for. Each element is compared exactly
// (case-sensitive); everything unknown is ignored.
struct CommandLineOptions {
  bool quiet = false;           // "/q"
  bool update = false;          // "/update"
  bool help = false;            // "/?" or "/help"
  std::wstring folderArgument;  // the element after the last "/D" that has one
  std::wstring logFile;         // the element after the last "/log" that has one
  // Given only to the uninstaller's temporary copy by the instance that made
  // it: "/relocated <handle> <path>", the handle (inherited) of that first
  // instance's process and the path of the installed uninstaller.
  uintptr_t firstInstance = 0;
  std::wstring relocatedFrom;
  // Given only to the elevated instance by the unelevated one that asked for
  // it: "/origin <volume serial> <file index>", the file that instance ran
  // from and held. The first "/origin" counts.
  bool hasOrigin = false;
  FileIdentity origin;
  // Where the user's own elements start: after the program path and the
  // internal arguments in front of them.
  size_t firstUserElement = 1;
};

// The internal arguments come first, before the user's own, so that none of
// the user's can take them as its value (a "/D" given last, for example).
// The elements that tell the temporary copy where it comes from.
std::vector<std::wstring> RelocationArguments(uintptr_t firstInstance, const std::wstring& installedUninstaller);
// The parameters that tell the elevated instance which file it must be
// (" /origin <volume serial> <file index>").
std::wstring OriginParameters(const FileIdentity& origin);

// Looks at every element, the program path included.
CommandLineOptions ParseCommandLine(const std::vector<std::wstring>& elements);

// The parameter string that hands `arguments` (the elements after the
// program path) to a new instance: each one preceded by one space and quoted
// so that CommandLineToArgvW gives back exactly the same element, spaces,
// quotation marks and backslashes included.
std::wstring RelaunchParameters(const std::vector<std::wstring>& arguments);


// The arguments with the element after every "/log" replaced by `logFile`
// (unchanged when `logFile` is empty).
std::vector<std::wstring> WithLogFile(std::vector<std::wstring> arguments, const std::wstring& logFile);
