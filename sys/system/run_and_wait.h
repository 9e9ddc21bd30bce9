#pragma once
#include <string>

// Starts a command line ("program" or "\"program\" arguments") through the
// shell, elevated on Windows Vista and later, and waits without limit for it
// to end. The calling thread does not dispatch messages meanwhile. True when
// the program was started.
bool RunAndWait(const std::wstring& commandLine);

// The program part (quotes kept) and the arguments of a command line, after
// trimming white space at both ends.
void SplitProgramAndArguments(const std::wstring& commandLine, std::wstring& program, std::wstring& arguments);
