#include "setup/app/command_line.h"
#include "sys/number_text.h"

#include <cwchar>

namespace {
const wchar_t kRelocatedSwitch[] = L"/relocated";
}  // namespace

std::vector<std::wstring> RelocationArguments(uintptr_t firstInstance, const std::wstring& installedUninstaller) {
  return {kRelocatedSwitch, DecimalText(firstInstance), installedUninstaller};
}

CommandLineOptions ParseCommandLine(const std::vector<std::wstring>& elements) {
  CommandLineOptions options;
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
      const std::wstring& handle = elements[i + 1];
      wchar_t* end = nullptr;
      const unsigned long long value = wcstoull(handle.c_str(), &end, 10);
      if (!handle.empty() && end && *end == 0 && value <= UINTPTR_MAX) {
        options.firstInstance = static_cast<uintptr_t>(value);
        options.relocatedFrom = elements[i + 2];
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
