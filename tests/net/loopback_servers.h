#pragma once
// Real servers on 127.0.0.1 for the network tests, each on a port the system
// chooses: an HTTP server that records the requests it gets and answers with
// scripted bytes, and a plain HTTP proxy that forwards to loopback servers.

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace net_testing {

// Accepts connections on 127.0.0.1 one after another on its own thread.
class LoopbackListener {
 public:
  LoopbackListener();
  virtual ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return port_; }
  int connectionCount() const { return connections_; }
  // The request bytes received, one entry per connection (head and a body of
  // "Content-Length" bytes).
  std::vector<std::string> requests() const;

 protected:
  // Called on the server thread with the request already read and recorded.
  virtual void Serve(SOCKET client, const std::string& request) = 0;
  // Starts the thread; derived classes call it at the end of their
  // constructor and Stop() at the start of their destructor.
  void Start();
  void Stop();
  bool stopping() const { return stop_; }
  // Waits until the listener stops.
  void HoldUntilStopped();

  static bool SendBytes(SOCKET socket, const std::string& bytes);
  // As SendBytes, but gives up when the server stops while the client reads
  // nothing.
  bool SendWhileRunning(SOCKET socket, const std::string& bytes);
  // Reads one request head and its body; empty when the peer sends none.
  std::string ReadRequest(SOCKET socket);

 private:
  void Run();

  SOCKET listener_ = INVALID_SOCKET;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// One scripted answer: its pieces are written with separate sends, then the
// connection is closed, or held open without a word until the server stops.
// A hostile server pauses before every piece (trickles) or sends `repeat`
// again and again after the pieces until the client goes away.
struct ScriptedAnswer {
  std::vector<std::string> pieces;
  bool hold = false;
  int pauseMs = 0;
  std::string repeat = std::string();
};

class RecordingHttpServer : public LoopbackListener {
 public:
  // Without queued answers every request gets `fallback`.
  explicit RecordingHttpServer(ScriptedAnswer fallback = {{"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"}});
  ~RecordingHttpServer() override;

  void Queue(ScriptedAnswer answer);
  void Queue(const std::string& wholeAnswer) { Queue(ScriptedAnswer{{wholeAnswer}}); }
  // Answer bytes that the clients took (or the system buffered for them).
  std::uint64_t bytesSent() const { return bytesSent_; }

 protected:
  void Serve(SOCKET client, const std::string& request) override;

 private:
  std::mutex answersMutex_;
  std::deque<ScriptedAnswer> answers_;
  ScriptedAnswer fallback_;
  std::atomic<std::uint64_t> bytesSent_{0};
};

// Takes requests in the absolute form ("GET http://127.0.0.1:port/path"),
// passes them on to the loopback server named there in the origin form
// without the "Proxy-" lines, and relays the answer. Any other host gets 502.
class TestHttpProxy : public LoopbackListener {
 public:
  TestHttpProxy();
  ~TestHttpProxy() override;

 protected:
  void Serve(SOCKET client, const std::string& request) override;
};

// The one request a listener got; otherwise a note saying how many came, so
// that a comparison shows what went wrong.
std::string OnlyRequest(const LoopbackListener& listener);

// Makes Winsock usable in the test process for as long as it lives.
class WinsockUser {
 public:
  WinsockUser();
  ~WinsockUser();
};

}  // namespace net_testing
