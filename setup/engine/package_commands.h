#pragma once
// Starting the commands a package lists ("instoptions", "instrun",
// "uninstrun"), each relative to the installation folder.

#include <json/value.h>

#include <string>
#include <vector>

#include "setup/engine/run_log.h"
#include "sys/base/unique_handle.h"

// Starts one command (PackageCommandLine) without inherited handles, in the
// caller's environment and current folder. Returns the process handle, or an
// empty owner when the command did not start.
UniqueHandle StartPackageCommand(const std::wstring& folder, const std::wstring& element);

// As StartPackageCommand, but as the user at the desktop, without the
// installer's administrator rights: for the programs of the product itself.
UniqueHandle StartPackageCommandAsUser(const std::wstring& folder, const std::wstring& element);

// Starts every command of `config`[key] when that is an array, as the user
// at the desktop, without waiting for any of them.
void StartPackageCommands(const std::wstring& folder, const Json::Value& config, const char* key);
// Starts every command of the list as the user at the desktop, without
// waiting for any of them; tells `log` which started.
void StartPackageCommands(const std::wstring& folder, const std::vector<std::wstring>& commands,
                          IRunLog& log = NoRunLog());
