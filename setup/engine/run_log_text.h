#pragma once
// The lines of the run's log, formatted without the platform: a time stamp,
// the process, and the text as UTF-8, one line per call.

#include <string>
#include <string_view>

#include "setup/engine/run_log.h"

// A local time as the log shows it.
struct LogTime {
  unsigned year = 0, month = 0, day = 0;
  unsigned hour = 0, minute = 0, second = 0, milliseconds = 0;
};

// "2024-05-01 09:05:03.042 [1234] text\r\n" (the process id in brackets),
// the text as UTF-8. Control characters in the text (line breaks included)
// are written as "\xNN", so that whatever a path or an entry name holds,
// one call is one line.
std::string FormatLogLine(const LogTime& time, unsigned long processId, std::wstring_view text);

// "step: result".
std::wstring StepText(std::wstring_view step, std::wstring_view result);

// "error 5 (Access is denied.)": the code and the system's text for it
// (left out when empty; white space at its end dropped).
std::wstring ErrorText(unsigned long error, std::wstring_view systemText);

// "could not delete "C:\x.dll": error 5 (Access is denied.)": the action,
// the path in quotation marks and the error as ErrorText writes it.
std::wstring FileFailureText(FileAction action, std::wstring_view path, unsigned long error,
                             std::wstring_view systemText);

// A name, path or command-line argument in quotation marks, for the texts
// of steps: every character outside printable text (controls, the
// quotation mark, invisible and direction-changing characters, a surrogate
// without its other half) written as "\xNN" (up to 0xFF) or "\uNNNN", so
// that whatever it holds, it stays one quoted text on its line.
std::wstring Quoted(std::wstring_view text);
