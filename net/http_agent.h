#pragma once
// A small HTTP/1.1 client on Windows Sockets: one request per connection,
// Content-Length and chunked bodies, redirects, and plain HTTP proxies (a
// fixed one or one chosen per request by the user's automatic proxy
// configuration). Texts on the wire are 8-bit; the UTF-16 operations convert
// with the system code page.

#include <winsock2.h>
#include <windows.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "net/http_head.h"
#include "net/socket_owner.h"

// Reference counting of the objects handed across module boundaries.
class ILite {
 public:
  virtual ~ILite() = default;
  virtual long AddRef();
  // At 0 or below the object deletes itself and 0 is returned.
  virtual long Release();

 private:
  volatile LONG references_ = 0;
};

// Progress of a body transfer: percent -1 reports a transfer that ended
// short. Returning 0 stops the transfer.
using ProgressCallback = int (*)(std::int32_t percent, std::int32_t bytesPerSecond, const char* piece,
                                 std::uint32_t pieceLength, std::int64_t received, std::int64_t total,
                                 void* userValue);

// Extra request headers: UTF-16 name -> value; they replace standard headers
// of the same name.
using WideHeaderMap = std::map<std::wstring, std::wstring>;

class IHttpAgent : public ILite {
 public:
  virtual bool SendRawRequest(const wchar_t* host, std::uint16_t port, const char* request) = 0;
  virtual bool SendRawRequest(const char* host, std::uint16_t port, const char* request) = 0;
  virtual bool OpenRequest(const wchar_t* host, std::uint16_t port, const wchar_t* method, const wchar_t* path,
                           const wchar_t* version) = 0;
  virtual bool OpenRequest(const char* host, std::uint16_t port, const char* method, const char* path,
                           const char* version) = 0;
  virtual bool AddRequestHeader(const wchar_t* name, const wchar_t* value) = 0;
  virtual bool AddRequestHeader(const char* name, const char* value) = 0;
  virtual bool AddRequestHeaderFormat(const wchar_t* name, const wchar_t* format, ...) = 0;
  virtual bool AddRequestHeaderFormat(const char* name, const char* format, ...) = 0;
  virtual bool SendRequestHead() = 0;
  virtual bool SendData(const char* bytes, int length) = 0;
  virtual bool ReceiveResponseHead() = 0;
  virtual bool ReceiveNextResponseHead() = 0;
  virtual bool DownloadToFile(const wchar_t* filePath, ProgressCallback callback, void* userValue) = 0;
  virtual bool ReceiveBodyWithProgress(ProgressCallback callback, void* userValue) = 0;
  virtual bool ReceiveBody(std::string& out) = 0;
  virtual bool ReceiveBodyExact(std::string& out) = 0;
  virtual int ReceiveRaw(char* buffer, int size) = 0;
  virtual bool ReceiveSome(std::string& out) = 0;
  virtual int GetStatusCode() = 0;
  virtual std::int64_t GetContentLength() = 0;
  virtual void GetResponseHeader(const wchar_t* name, std::wstring& value) = 0;
  virtual std::string GetResponseHeader(const char* name) = 0;
  virtual bool GetResponseHeaders(HttpHeaderMap& headers) = 0;
  virtual bool GetRawResponseHead(std::string& head) = 0;
  virtual void Close() = 0;
  virtual bool SetTimeout(int seconds) = 0;
  virtual bool SetChunkSize(std::uint32_t bytes) = 0;
  virtual bool SetProxy(const char* host, std::uint16_t port, const char* user, const char* password,
                        const char* domain, bool pac) = 0;
  virtual bool SendRequest() = 0;
  virtual bool GetToFile(const wchar_t* host, std::uint16_t port, const wchar_t* path, const wchar_t* filePath,
                         ProgressCallback callback, void* userValue, const WideHeaderMap* extraHeaders) = 0;
  virtual bool Get(const wchar_t* host, std::uint16_t port, const wchar_t* path, std::string& out,
                   const WideHeaderMap* extraHeaders) = 0;
  virtual bool Post(const wchar_t* host, std::uint16_t port, const wchar_t* path, const std::string& body,
                    std::string& out, const WideHeaderMap* extraHeaders) = 0;
};

class CHttpAgent : public IHttpAgent {
 public:
  // Redirects followed one after another before a request gives up.
  static constexpr int kMaxRedirects = 5;
  static constexpr std::uint32_t kMaxChunkSize = 0x200000;
  // What a server may make the client hold: a longer response head fails the
  // request, and so does a body kept in memory (Get, Post, ReceiveBody) that
  // states or grows to more bytes. Reports need a few kilobytes.
  static constexpr std::size_t kMaxResponseHeadBytes = 32 * 1024;
  static constexpr std::size_t kMaxBodyBytes = 256 * 1024;
  // Longest time one request may take from its start (OpenRequest or
  // SendRawRequest; for Get, Post and GetToFile the first request, so the
  // redirects share it) through connecting, sending and receiving. Each
  // single wait is further bounded by the timeout.
  static constexpr int kDefaultExchangeSeconds = 10;

  // Starts Winsock and takes the current user's proxy settings.
  CHttpAgent();
  ~CHttpAgent() override;
  CHttpAgent(const CHttpAgent&) = delete;
  CHttpAgent& operator=(const CHttpAgent&) = delete;

  bool SendRawRequest(const wchar_t* host, std::uint16_t port, const char* request) override;
  bool SendRawRequest(const char* host, std::uint16_t port, const char* request) override;
  bool OpenRequest(const wchar_t* host, std::uint16_t port, const wchar_t* method, const wchar_t* path,
                   const wchar_t* version) override;
  bool OpenRequest(const char* host, std::uint16_t port, const char* method, const char* path,
                   const char* version) override;
  bool AddRequestHeader(const wchar_t* name, const wchar_t* value) override;
  bool AddRequestHeader(const char* name, const char* value) override;
  bool AddRequestHeaderFormat(const wchar_t* name, const wchar_t* format, ...) override;
  bool AddRequestHeaderFormat(const char* name, const char* format, ...) override;
  bool SendRequestHead() override;
  bool SendData(const char* bytes, int length) override;
  bool ReceiveResponseHead() override;
  bool ReceiveNextResponseHead() override;
  bool DownloadToFile(const wchar_t* filePath, ProgressCallback callback, void* userValue) override;
  bool ReceiveBodyWithProgress(ProgressCallback callback, void* userValue) override;
  bool ReceiveBody(std::string& out) override;
  bool ReceiveBodyExact(std::string& out) override;
  int ReceiveRaw(char* buffer, int size) override;
  bool ReceiveSome(std::string& out) override;
  int GetStatusCode() override;
  std::int64_t GetContentLength() override;
  void GetResponseHeader(const wchar_t* name, std::wstring& value) override;
  std::string GetResponseHeader(const char* name) override;
  bool GetResponseHeaders(HttpHeaderMap& headers) override;
  bool GetRawResponseHead(std::string& head) override;
  void Close() override;
  bool SetTimeout(int seconds) override;
  bool SetChunkSize(std::uint32_t bytes) override;
  bool SetProxy(const char* host, std::uint16_t port, const char* user, const char* password, const char* domain,
                bool pac) override;
  bool SendRequest() override;
  bool GetToFile(const wchar_t* host, std::uint16_t port, const wchar_t* path, const wchar_t* filePath,
                 ProgressCallback callback, void* userValue, const WideHeaderMap* extraHeaders) override;
  bool Get(const wchar_t* host, std::uint16_t port, const wchar_t* path, std::string& out,
           const WideHeaderMap* extraHeaders) override;
  bool Post(const wchar_t* host, std::uint16_t port, const wchar_t* path, const std::string& body,
            std::string& out, const WideHeaderMap* extraHeaders) override;

  // Sets the limit of one whole request (see kDefaultExchangeSeconds), for
  // example for a long download; false for a limit below one second.
  bool SetExchangeTimeLimit(int seconds);
  // After a failed request: whether it failed for want of time, and whether
  // its last connection attempt reached the server (or proxy) at all.
  bool TimeLimitReached() const;
  bool ConnectionMade() const { return connected_; }

 private:
  enum class Method { kGet, kPost };
  enum class BodyRead { kComplete, kNone, kFailed };
  // What to do with a 200 answer.
  struct Transfer {
    Method method = Method::kGet;
    const std::string* postBody = nullptr;
    std::string* out = nullptr;
    bool toFile = false;
    const wchar_t* filePath = nullptr;
    ProgressCallback callback = nullptr;
    void* userValue = nullptr;
  };

  bool Exchange(const wchar_t* host, std::uint16_t port, const wchar_t* path, const WideHeaderMap* extraHeaders,
                const Transfer& transfer, int redirectsLeft, ULONGLONG deadline);
  void ResetRequest();
  ULONGLONG ExchangeDeadline() const;
  // What is left of the request's time, in milliseconds.
  ULONGLONG RemainingMs() const;
  void AskScriptForProxy(const std::string& url);
  bool UsesProxyForRequest() const;
  bool Connect();
  enum class Wait { kReadable, kWritable, kConnected };
  bool WaitFor(Wait what);
  BodyRead ReadBody(std::string& out);
  bool SendAll(const char* bytes, int length);
  int ReceiveOnce(char* buffer, int size);
  bool ReadHead(std::string collected);
  bool ReceivePieces(const wchar_t* filePath, ProgressCallback callback, void* userValue);
  void ApplyUserProxySettings();

  WinsockSession winsock_;  // before socket_: the socket is closed first
  bool connected_ = false;
  std::uint16_t targetPort_ = 0;
  UniqueSocket socket_;
  int timeoutSeconds_ = 30;
  int exchangeSeconds_ = kDefaultExchangeSeconds;
  ULONGLONG deadline_ = 0;  // GetTickCount64 value at which the request gives up
  // While Get, Post or GetToFile runs: the deadline of the whole exchange,
  // which each redirected request keeps from its start on (its proxy lookup
  // included) instead of starting a clock of its own.
  ULONGLONG exchangeDeadline_ = 0;
  std::uint32_t chunkSize_ = 4096;
  bool proxyOn_ = false;
  bool pacOn_ = false;
  std::uint16_t proxyPort_ = 0;
  std::string proxyHost_;
  std::string proxyUser_, proxyPassword_, proxyDomain_;
  std::string targetHost_;
  std::string bufferedBody_;
  std::string responseHead_;
  std::string requestLine_;
  HttpHeaderMap requestHeaders_;
  std::string statusLine_;
  HttpHeaderMap responseHeaders_;
};
