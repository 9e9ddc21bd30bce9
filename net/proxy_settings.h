#pragma once
// The current user's proxy settings for web browsing, through WinHTTP.

#include <cstdint>
#include <string>

// The proxy record (see proxy_text.h) for the user's settings; left empty
// when they cannot be read or name no HTTP proxy.
void ReadUserProxySettings(std::string& record);

// When the user's settings ask for automatic configuration, asks WinHTTP
// (detection or the configured script) which proxy serves `url` (system code
// page). True with `host` and `port` set when a proxy applies; false for a
// direct connection, leaving both unchanged.
bool ResolvePacProxy(const char* url, std::string& host, std::uint16_t& port);

// Reads the user's settings (loading WinHTTP) and, when they ask for
// detection and name no script, finds where the network's proxy script is,
// so that the reports that follow wait for neither: the discovery is made
// once a run (a run lasts seconds, and the answer does not change in them).
// Blocks while it asks.
void WarmUpProxySettings();
