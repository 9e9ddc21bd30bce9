#include "setup/app/command_line.h"
#include "sys/text/number_text.h"

#include <cwchar>

namespace {
const wchar_t kRelocatedSwitch[] = L"/relocated";
const wchar_t kOriginSwitch[] = L"/origin";

// A whole decimal number no greater than `limit`.
bool ReadNumber(const std::wstring& text, unsigned long long limit, unsigned long long& value) {
  wchar_t* end = nullptr;
  value = wcstoull(text.c_str(), &end, 10);
  return !text.empty() && end && *end == 0 && value <= limit;
}
}  // namespace

std::vector<std::wstring> RelocationArguments(uintptr_t firstInstance, const std::wstring& installedUninstaller) {
  return {kRelocatedSwitch, DecimalText(firstInstance), installedUninstaller};
}

std::wstring OriginParameters(const FileIdentity& origin) {
  std::wstring text = L" /origin ";
  text += DecimalText(origin.volume);
  text += L' ';
  text += DecimalText(origin.index);
  return text;
}

CommandLineOptions ParseCommandLine(const std::vector<std::wstring>& elements) {
  CommandLineOptions options;
  if (elements.empty()) options.firstUserElement = 0;
  for (size_t i = 0; i < elements.size(); ++i) {
    const std::wstring& element = elements[i];
    if (element == L"/q") {
      options.quiet = true;
    } else if (element == L"/update") {
      options.update = true;
    } else if (element == L"/?" || element == L"/help") {
      options.help = true;
    } else if (element == L"/D" && i + 1 < elements.size()) {
      options.folderArgument = elements[++i];
    } else if (element == L"/log" && i + 1 < elements.size()) {
      options.logFile = elements[++i];
    } else if (element == kRelocatedSwitch && i + 2 < elements.size()) {
      if (i == options.firstUserElement) options.firstUserElement = i + 3;
      unsigned long long value = 0;
      if (ReadNumber(elements[i + 1], UINTPTR_MAX, value)) {
        options.firstInstance = static_cast<uintptr_t>(value);
        options.relocatedFrom = elements[i + 2];
      }
      i += 2;
    } else if (element == kOriginSwitch && i + 2 < elements.size()) {
      if (i == options.firstUserElement) options.firstUserElement = i + 3;
      unsigned long long volume = 0, index = 0;
      if (!options.hasOrigin && ReadNumber(elements[i + 1], UINT32_MAX, volume) &&
          ReadNumber(elements[i + 2], UINT64_MAX, index)) {
        options.hasOrigin = true;
        options.origin = FileIdentity{static_cast<uint32_t>(volume), index};
      }
      i += 2;
    }
  }
  return options;
}

std::vector<std::wstring> WithLogFile(std::vector<std::wstring> arguments, const std::wstring& logFile) {
  if (logFile.empty()) return arguments;
  for (size_t i = 0; i + 1 < arguments.size(); ++i) {
    if (arguments[i] == L"/D") {
      // In "/D /log x" the "/log" is the folder, as ParseCommandLine reads it, and x stays
      // unchanged.
      ++i;  // a folder argument, whatever it reads
    } else if (arguments[i] == L"/log") {
      arguments[++i] = logFile;
    }
  }
  return arguments;
}

std::wstring RelaunchParameters(const std::vector<std::wstring>& arguments) {
  std::wstring parameters;
  for (const std::wstring& argument : arguments) parameters += L" " + QuoteArgument(argument);
  return parameters;
}
