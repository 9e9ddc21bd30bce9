#include "setup/engine/package_commands.h"

#include <windows.h>

#include <vector>

#include "setup/package/install_paths.h"
#include "setup/package/package_config.h"
#include "setup/engine/run_log_text.h"
#include "sys/security/desktop_user_process.h"
#include "sys/text/number_text.h"

UniqueHandle StartPackageCommand(const std::wstring& folder, const std::wstring& element) {
  const std::wstring line = PackageCommandLine(folder, element);
  // CreateProcessW may write into its command line, so it gets a writable copy.
  std::vector<wchar_t> buffer(line.begin(), line.end());
  buffer.push_back(0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return {};
  // The thread handle would leak if left open; the process handle goes to the caller.
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

UniqueHandle StartPackageCommandAsUser(const std::wstring& folder, const std::wstring& element) {
  return StartAsDesktopUser(PackageCommandLine(folder, element));
}

void StartPackageCommands(const std::wstring& folder, const Json::Value& config, const char* key) {
  std::vector<std::wstring> commands;
  // Without a log argument, the outcomes go to NoRunLog().
  if (ConfigCommands(config, key, commands)) StartPackageCommands(folder, commands);
}

void StartPackageCommands(const std::wstring& folder, const std::vector<std::wstring>& commands, IRunLog& log) {
  for (const std::wstring& command : commands) {
    // The temporary handle closes at once, which does not end the program; a failed start does not
    // stop the list.
    const bool started = static_cast<bool>(StartPackageCommandAsUser(folder, command));
    log.Step(L"package command " + Quoted(command),
             started ? L"started" : L"did not start (error " + DecimalText(GetLastError()) + L")");
  }
}
