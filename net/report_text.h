#pragma once
// The texts of the statistics service: the query strings of event and
// feedback reports, the service's answer format, and the host setting. Pure
// code, no Win32.

#include <cstdint>
#include <string>
#include <vector>

// "/clt_v2_set?machid=...&plat=30&op=...&v=...&l=...&c=...&md5=..." with
// "&e=..." appended when the error number is not 0.
std::string FormatEventQuery(const std::string& machineId, long operation, long version, long lValue, long channel,
                             const std::string& md5, long error);

// "/clt_v2_fb?machid=...&plat=30&fb=..." where fb is the Base64 text of the
// compact JSON object {"check":[reasons...],"feedback":[comments...]} (an
// empty list leaves its key out). Empty when both lists are empty: there is
// nothing to send.
std::string FormatFeedbackQuery(const std::string& machineId, const std::vector<int>& reasons,
                                const std::vector<std::string>& commentsUtf8);

// The largest inflated answer the service may announce (64 MiB).
const std::uint32_t kMaxAnswerLength = 0x4000000;

// A non-empty answer body: a 32-bit big-endian length L from 1 to 64 MiB and
// a whole zlib stream that inflates to at most L bytes (what inflating into
// a buffer of L bytes accepts; a shorter text, even an empty one, is left to
// the JSON step, which refuses what is not a whole JSON text). False for
// anything else.
bool DecodeReportAnswer(const std::string& answer, std::string& inflated);

// How a report ended, as the log of the run tells it.
struct ReportOutcome {
  enum Kind {
    kOff,              // reports are off (or the host setting cannot be read)
    kNothingToSend,    // feedback without reasons or comments
    kSent,             // the service answered 200
    kRefused,          // the service answered with another status (a redirect too many included)
    kTimedOut,         // the time of the report ran out
    kNotReached,       // no connection (no such host, nobody listening)
    kAnswerUnreadable, // connected, but no answer that could be read
  };
  Kind kind = kOff;
  int httpStatus = 0;  // the status of a refusal
};

// "sent", "refused (HTTP 503)", "timed out", ...: never the query, which
// carries the machine's identifier.
std::string ReportOutcomeText(const ReportOutcome& outcome);

// The statistics host setting: "host" or "host:port" (the port is 80
// without it). False for an empty host or a port that is not 1 to 65535.
bool ParseStatsHost(const std::string& setting, std::string& host, std::uint16_t& port);
