#pragma once
// Owners for Windows Sockets: the library started for the owner's lifetime
// (cleaned up only when it started), and a socket closed with its owner.

#include <winsock2.h>
#include <windows.h>

#include "sys/base/unique_handle.h"

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 0), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  WinsockSession(const WinsockSession&) = delete;
  WinsockSession& operator=(const WinsockSession&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

using UniqueSocket = UniqueAny<SOCKET, &closesocket, -1>;
