#pragma once
// Reports to the statistics service: install and uninstall events and the
// uninstall feedback, as HTTP GET requests with all data in the query. They
// block the calling thread until the request has finished or timed out.
//
// The host is a build setting; the environment variable CORVANE_STATS_HOST
// ("host" or "host:port") overrides it, and set but empty turns reports off.

#include <windows.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "net/report_text.h"

// The event-log function of the Windows headers has the same name as ours
// and is not used anywhere in this program.
#undef ReportEvent

// Operation codes of event reports.
const long kReportFreshInstall = 1;
const long kReportUninstall = 2;
const long kReportInstallOver = 3;

// Starts, on a thread of its own, what the first report of the process would
// otherwise do first and what takes long the first time: the machine's
// identifier and the user's proxy settings, with the libraries behind them,
// and where detection finds the proxy script when the settings ask for it.
// Nothing is sent. A report waits for it only as it would wait for that work
// itself, within its own time limits; calls after the first, and calls while
// reports are off, do nothing.
void WarmUpReports();

// Sends an event. Nobody acts on the outcome; the log of the run tells it.
ReportOutcome ReportEvent(long operation, long version, long channel, long lValue, const wchar_t* md5, long error);

// Sends the reasons the user ticked and the comments; nothing at all when
// both lists are empty.
ReportOutcome SendFeedback(const std::vector<int>& reasons, const std::vector<std::wstring>& comments);

// GET of the path with query on the statistics host; true for a 200 answer
// that is empty or decodes to a JSON value (then in `answer`).
bool SendReport(const wchar_t* pathWithQuery, Json::Value& answer);
