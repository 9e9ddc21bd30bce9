/*
 * Builds log texts from plain values, without touching a file. The text functions only join their
 * parts; control characters in a path or name stay in until FormatLogLine, the last step, escapes
 * them and converts the line to UTF-8.
 */
#include "setup/engine/run_log_text.h"

#include "sys/number_text.h"
#include "sys/utf8_text.h"

namespace {

const wchar_t* ActionText(FileAction action) {
  switch (action) {
    case FileAction::kWrite:
      return L"could not write";
    case FileAction::kMove:
      return L"could not move";
    case FileAction::kKeep:
      return L"could not keep a copy of";
    case FileAction::kDelete:
      return L"could not delete";
    case FileAction::kCreateFolder:
      return L"could not create the folder";
  }
  // Reached only by a value outside the enumeration.
  return L"could not handle";
}

}  // namespace

std::string FormatLogLine(const LogTime& time, unsigned long processId, std::wstring_view text) {
  std::string line;
  // The remainders hold each time field to the width it is padded to, so the columns line up; the
  // process id has a minimum of one digit and takes what it needs.
  const auto put = [&line](unsigned long long value, size_t digits, const char* after) {
    line += UnsignedDecimalDigits(value, digits);
    line += after;
  };
  put(time.year % 10000, 4, "-");
  put(time.month % 100, 2, "-");
  put(time.day % 100, 2, " ");
  put(time.hour % 100, 2, ":");
  put(time.minute % 100, 2, ":");
  put(time.second % 100, 2, ".");
  put(time.milliseconds % 1000, 3, " [");
  put(processId, 1, "] ");
  std::wstring clean;
  clean.reserve(text.size());
  for (wchar_t c : text) {
    // A tab (9) becomes \x09. This runs before the closing line break is added, which therefore
    // stays the only one.
    if (c < 0x20 || c == 0x7F) {
      clean += L"\\x" + HexText(static_cast<unsigned>(c), 2);
    } else {
      clean += c;
    }
  }
  line += Utf16ToUtf8(clean);
  line += "\r\n";
  return line;
}

std::wstring StepText(std::wstring_view step, std::wstring_view result) {
  std::wstring text(step);
  text += L": ";
  text += result;
  return text;
}

std::wstring ErrorText(unsigned long error, std::wstring_view systemText) {
  // Only the view shrinks, not the caller's text. One that is all white space ends empty and gets
  // no brackets.
  while (!systemText.empty() && (systemText.back() == L'\r' || systemText.back() == L'\n' ||
                                 systemText.back() == L' ' || systemText.back() == L'\t')) {
    systemText.remove_suffix(1);
  }
  std::wstring text = L"error " + DecimalText(error);
  if (!systemText.empty()) {
    text += L" (";
    text += systemText;
    text += L")";
  }
  return text;
}

std::wstring FileFailureText(FileAction action, std::wstring_view path, unsigned long error,
                             std::wstring_view systemText) {
  // The parentheses make a string first: two plain character pointers cannot be added.
  return ActionText(action) + (L" " + Quoted(path)) + L": " + ErrorText(error, systemText);
}

std::wstring Quoted(std::wstring_view text) {
  std::wstring quoted = L"\"";
  quoted += text;
  quoted += L"\"";
  return quoted;
}
