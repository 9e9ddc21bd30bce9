/*
 * Runs small TCP servers inside the test process, so that client code meets real sockets. A
 * constructor binds the port, the derived class starts the thread, and that thread takes a
 * connection through accept, read, record, serve and close before it accepts the next. Waits for a
 * readable socket are cut into short polls, so the stop flag is seen soon and the join in Stop can
 * finish. The test thread and the server thread share the recorded requests and the scripted
 * answers under mutexes, and the flag and the counters as atomics.
 */
#include "tests/net/loopback_servers.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace net_testing {

namespace {

const int kPollMs = 20;

// False covers both a timeout and a select error. A connection closed by the peer counts as
// readable, so the recv that follows returns 0. A wait of 20 ms becomes 0 s and 20000
// microseconds.
bool WaitReadable(SOCKET socket, int milliseconds) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(socket, &set);
  timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
  return select(0, &set, nullptr, nullptr, &limit) > 0;
}

// The search text begins with the line break, so a header whose name merely ends in
// "content-length" does not match; the head must keep its line breaks. That text is 17 characters
// long, and strtoul skips the space after it: "Content-Length: 12" gives 12. Without the header
// the result is 0.
std::size_t ContentLengthOf(const std::string& head) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return static_cast<std::size_t>(std::strtoul(lower.c_str() + at + 17, nullptr, 10));
}

SOCKET ConnectToLoopback(std::uint16_t port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (s != INVALID_SOCKET && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

}  // namespace

// Count and text come from one copy of the list, so a request recorded meanwhile cannot make them
// disagree. Two requests give "<2 requests>".
std::string OnlyRequest(const LoopbackListener& listener) {
  std::vector<std::string> requests = listener.requests();
  if (requests.size() == 1) return requests[0];
  return "<" + std::to_string(requests.size()) + " requests>";
}

WinsockUser::WinsockUser() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
}

WinsockUser::~WinsockUser() { WSACleanup(); }

LoopbackListener::LoopbackListener() {
  WSADATA data;
  // Winsock counts its startups, so listeners can overlap with each other and with a WinsockUser;
  // the destructor gives back this one.
  WSAStartup(MAKEWORD(2, 2), &data);
  listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below. If a step fails,
  // port_ stays 0.
  address.sin_port = 0;
  int size = sizeof address;
  if (listener_ != INVALID_SOCKET && bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(listener_, 16) == 0 && getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

LoopbackListener::~LoopbackListener() {
  // Derived destructors have already stopped the thread; a second call finds nothing to join. The
  // thread must have ended before its listening socket is closed.
  Stop();
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
  WSACleanup();
}

// Run calls the virtual Serve, so the derived object must be complete before the thread starts and
// stay whole until Stop returns.
void LoopbackListener::Start() { thread_ = std::thread([this] { Run(); }); }

void LoopbackListener::Stop() {
  // The flag must be set before the join, or Run would keep looping and the join would not return.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> LoopbackListener::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void LoopbackListener::HoldUntilStopped() {
  while (!stop_) Sleep(kPollMs);
}

// send may take only part of the bytes, so the loop goes on from where it stopped. False means
// that an unknown part may already be on its way.
bool LoopbackListener::SendBytes(SOCKET socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    int count = send(socket, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

bool LoopbackListener::SendWhileRunning(SOCKET socket, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (stop_) return false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket, &set);
    timeval limit = {0, kPollMs * 1000};
    // A timeout leads back to the check of the stop flag, so a client that reads nothing cannot
    // keep the thread here.
    if (select(0, nullptr, &set, nullptr, &limit) <= 0) continue;
    // Steps that a writable socket takes without blocking for long.
    int step = static_cast<int>(std::min<std::size_t>(bytes.size() - sent, 64 * 1024));
    int count = send(socket, bytes.data() + sent, step, 0);
    if (count <= 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

std::string LoopbackListener::ReadRequest(SOCKET socket) {
  std::string bytes;
  std::size_t wanted = 0;
  std::vector<char> piece(64 * 1024);
  // A generous limit: a client that says nothing for this long is gone.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    std::size_t headEnd = bytes.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      // A finished head makes this at least 4, so 0 can mean "not known yet". With the blank line
      // found at 40 and a Content-Length of 5, the request is complete at 40 + 4 + 5 = 49 bytes.
      // The slice keeps the line break that ends the last header.
      if (wanted == 0) wanted = headEnd + 4 + ContentLengthOf(bytes.substr(0, headEnd + 2));
      if (bytes.size() >= wanted) break;
    }
    if (!WaitReadable(socket, kPollMs)) continue;
    int count = recv(socket, piece.data(), static_cast<int>(piece.size()), 0);
    // When the peer closes or the read fails, what has come so far is returned, even if it is
    // incomplete.
    if (count <= 0) break;
    bytes.append(piece.data(), static_cast<std::size_t>(count));
  }
  return bytes;
}

void LoopbackListener::Run() {
  while (!stop_) {
    if (!WaitReadable(listener_, kPollMs)) continue;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    ++connections_;
    // Without this, the system could hold back small pieces and join them, and the separate sends
    // of a scripted answer would blur.
    BOOL noDelay = TRUE;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    std::string request = ReadRequest(client);
    {
      // Recording comes before Serve, so a client that has its answer can rely on the request
      // being in the list. The lock ends before Serve, which may run for long while a test calls
      // requests().
      std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    Serve(client, request);
    shutdown(client, SD_SEND);
    closesocket(client);
  }
}

RecordingHttpServer::RecordingHttpServer(ScriptedAnswer fallback) : fallback_(std::move(fallback)) { Start(); }

RecordingHttpServer::~RecordingHttpServer() { Stop(); }

void RecordingHttpServer::Queue(ScriptedAnswer answer) {
  std::lock_guard<std::mutex> lock(answersMutex_);
  answers_.push_back(std::move(answer));
}

// Queued answers are used up in order, one per connection, while the fallback is copied and stays
// for later ones. The lock covers only this choice, so Queue does not wait for a slow answer.
void RecordingHttpServer::Serve(SOCKET client, const std::string&) {
  ScriptedAnswer answer;
  {
    std::lock_guard<std::mutex> lock(answersMutex_);
    if (answers_.empty()) {
      answer = fallback_;
    } else {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
  }
  for (const std::string& piece : answer.pieces) {
    if (answer.pauseMs > 0) Sleep(answer.pauseMs);
    if (!SendWhileRunning(client, piece)) return;
    // Counted after the whole piece went out; a piece that broke off midway adds nothing.
    bytesSent_ += piece.size();
  }
  while (!answer.repeat.empty() && !stopping()) {
    if (answer.pauseMs > 0) Sleep(answer.pauseMs);
    if (!SendWhileRunning(client, answer.repeat)) return;
    bytesSent_ += answer.repeat.size();
  }
  // While it holds, this thread accepts no other client.
  if (answer.hold) HoldUntilStopped();
}

TestHttpProxy::TestHttpProxy() { Start(); }

TestHttpProxy::~TestHttpProxy() { Stop(); }

void TestHttpProxy::Serve(SOCKET client, const std::string& request) {
  const std::string kBadGateway = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
  // "METHOD http://host:port/path VERSION"
  std::size_t lineEnd = request.find("\r\n");
  std::size_t urlStart = request.find(" http://");
  if (lineEnd == std::string::npos || urlStart == std::string::npos || urlStart > lineEnd) {
    SendBytes(client, kBadGateway);
    return;
  }
  std::size_t authorityStart = urlStart + 8;
  std::size_t pathStart = request.find('/', authorityStart);
  std::string authority = request.substr(authorityStart, pathStart - authorityStart);
  std::size_t colon = authority.find(':');
  std::string host = authority.substr(0, colon);
  unsigned long port = colon == std::string::npos ? 80 : std::strtoul(authority.c_str() + colon + 1, nullptr, 10);
  // The range is checked before the cast to 16 bits below, which would turn 65617 into port 81.
  if ((host != "127.0.0.1" && host != "localhost") || port == 0 || port > 65535) {
    SendBytes(client, kBadGateway);
    return;
  }

  // Keeps "GET " with its space and goes on at the path, so the example above becomes "GET /a
  // HTTP/1.1".
  std::string forwarded = request.substr(0, urlStart + 1) + request.substr(pathStart, lineEnd + 2 - pathStart);
  std::size_t start = lineEnd + 2;
  while (start < request.size()) {
    std::size_t end = request.find("\r\n", start);
    if (end == std::string::npos) end = request.size() - 2;
    std::string line = request.substr(start, end + 2 - start);
    if (line.compare(0, 6, "Proxy-") != 0) forwarded += line;
    // An empty line has its break right at its start. What follows is appended unparsed, so body
    // text that looks like a "Proxy-" line survives.
    if (end == start) {  // blank line: the body follows
      forwarded += request.substr(end + 2);
      break;
    }
    start = end + 2;
  }

  SOCKET upstream = ConnectToLoopback(static_cast<std::uint16_t>(port));
  if (upstream == INVALID_SOCKET || !SendBytes(upstream, forwarded)) {
    if (upstream != INVALID_SOCKET) closesocket(upstream);
    SendBytes(client, kBadGateway);
    return;
  }
  char piece[4096];
  // The answer is not parsed; its end is the moment the upstream server closes the connection.
  while (!stopping()) {
    if (!WaitReadable(upstream, kPollMs)) continue;
    int count = recv(upstream, piece, sizeof piece, 0);
    // The count is tested first, because a negative one turned into a size would be huge.
    if (count <= 0 || !SendBytes(client, std::string(piece, static_cast<std::size_t>(count)))) break;
  }
  closesocket(upstream);
}

}  // namespace net_testing
