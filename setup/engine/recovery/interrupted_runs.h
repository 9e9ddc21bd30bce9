#pragma once
// What the next start does with a run that was ended half-way (killed, a
// power cut): before anything else touches the installation, the hidden
// folders such runs left beside it are settled from their records. An
// install or update that had not finished is taken back: what it made is
// deleted, what it took aside is put back, the registration is as it was
// before. One that had finished is finished: its kept copies go and its
// registration is written again (it may not have reached the disk). A
// user's uninstall is finished: the product goes as its configuration
// records it.

#include <json/value.h>

#include <string>

#include "setup/engine/run_log.h"

// Settles the hidden folders that ended runs left beside `installFolder`
// and removes them. Returns how many runs were settled. Folders of runs
// that still go, folders that are not the installer's own, and links are
// left alone; so is a folder whose record asks for anything the installer
// would not have written for `installFolder` (run_record_rules.h), with
// the reason told to `log`. `config` (a package's or an uninstaller's
// configuration) names the shortcuts a record may name.
int SettleInterruptedRuns(const std::wstring& installFolder, const Json::Value& config, IRunLog& log = NoRunLog());
int SettleInterruptedRuns(const std::wstring& installFolder, IRunLog& log = NoRunLog());
