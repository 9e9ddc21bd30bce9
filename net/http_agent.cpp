#include "net/http_agent.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "net/bounded_call.h"
#include "net/chunked_body.h"
#include "net/proxy_settings.h"
#include "net/proxy_text.h"
#include "sys/text/conversion.h"

namespace {

const int kHeadPieceSize = 4096;

bool Missing(const char* text) { return !text || !*text; }
bool Missing(const wchar_t* text) { return !text || !*text; }

// These overloads hide the differences between the narrow and wide library calls, so
// FormatArguments needs one body for both.
int MeasureFormatted(const char* format, va_list arguments) { return std::vsnprintf(nullptr, 0, format, arguments); }
int MeasureFormatted(const wchar_t* format, va_list arguments) { return _vscwprintf(format, arguments); }
void WriteFormatted(char* out, size_t size, const char* format, va_list arguments) {
  std::vsnprintf(out, size, format, arguments);
}
void WriteFormatted(wchar_t* out, size_t size, const wchar_t* format, va_list arguments) {
  _vsnwprintf(out, size, format, arguments);
}

// printf-style formatting of the arguments of a variadic operation.
template <typename Char>
bool FormatArguments(const Char* format, va_list arguments, std::basic_string<Char>& text) {
  // Measuring uses up a va_list, so it works on a copy and leaves the original for the writing
  // pass.
  va_list measure;
  va_copy(measure, arguments);
  int length = MeasureFormatted(format, measure);
  va_end(measure);
  if (length < 0) return false;
  // One element more for the terminator: "%ld" with 1234 measures 4, the buffer gets 5 and the
  // text takes the first 4.
  std::vector<Char> buffer(static_cast<size_t>(length) + 1);
  WriteFormatted(buffer.data(), buffer.size(), format, arguments);
  buffer.back() = Char();
  text.assign(buffer.data(), static_cast<size_t>(length));
  return true;
}

// Milliseconds since an arbitrary start, for transfer speeds.
ULONGLONG NowMs() { return GetTickCount64(); }

// Closes the file on every way out of ReceivePieces, early returns included.
struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};

}  // namespace

// ---- ILite

long ILite::AddRef() { return InterlockedIncrement(&references_); }

// The object deletes itself with the last reference, so it must have been created with new, and a
// caller that gets 0 must not touch it again.
long ILite::Release() {
  long count = InterlockedDecrement(&references_);
  if (count <= 0) {
    delete this;
    return 0;
  }
  return count;
}

// ---- construction

CHttpAgent::CHttpAgent() { ApplyUserProxySettings(); }

CHttpAgent::~CHttpAgent() = default;

void CHttpAgent::ApplyUserProxySettings() {
  std::string text;
  ReadUserProxySettings(text);
  ProxyRecord record;
  // Without a readable record the proxy settings stay untouched.
  if (!ReadProxyRecord(text, record)) return;
  SetProxy(record.host.c_str(), record.port, record.user.c_str(), record.password.c_str(), record.domain.c_str(),
           record.pac);
}

// ---- settings

bool CHttpAgent::SetTimeout(int seconds) {
  // Zero or a negative value turns each wait in WaitFor into a poll that returns at once.
  timeoutSeconds_ = seconds;
  return true;
}

bool CHttpAgent::SetExchangeTimeLimit(int seconds) {
  // The new limit counts from the next deadline that is computed; a request already open keeps its
  // own.
  if (seconds < 1) return false;
  exchangeSeconds_ = seconds;
  return true;
}

bool CHttpAgent::SetChunkSize(std::uint32_t bytes) {
  // A size of 0 would make every body read look like a closed connection.
  if (bytes == 0 || bytes > kMaxChunkSize) return false;
  chunkSize_ = bytes;
  return true;
}

bool CHttpAgent::SetProxy(const char* host, std::uint16_t port, const char* user, const char* password,
                          const char* domain, bool pac) {
  // Set even for an empty host: with `pac` the host is filled in for each request by
  // AskScriptForProxy, and UsesProxyForRequest asks for both the flag and a host.
  proxyOn_ = true;
  proxyHost_ = host ? host : "";
  proxyPort_ = port;
  proxyUser_ = user ? user : "";
  proxyPassword_ = password ? password : "";
  proxyDomain_ = domain ? domain : "";
  pacOn_ = pac;
  return true;
}

bool CHttpAgent::UsesProxyForRequest() const { return proxyOn_ && !proxyHost_.empty(); }

// ---- connection

void CHttpAgent::Close() { socket_.reset(); }

// Drops the socket and all texts of the previous request, so one agent can serve many in turn.
// Settings such as the proxy, the timeouts and the chunk size survive.
void CHttpAgent::ResetRequest() {
  Close();
  connected_ = false;
  // Inside Exchange the deadline already running is taken over; a request opened directly gets a
  // fresh one.
  deadline_ = exchangeDeadline_ != 0 ? exchangeDeadline_ : ExchangeDeadline();
  requestLine_.clear();
  statusLine_.clear();
  bufferedBody_.clear();
  responseHead_.clear();
  requestHeaders_.clear();
  responseHeaders_.clear();
}

ULONGLONG CHttpAgent::ExchangeDeadline() const {
  // Widened before the multiplication: 3,000,000 seconds are 3,000,000,000 ms, too many for an
  // int.
  return NowMs() + static_cast<ULONGLONG>(exchangeSeconds_) * 1000;
}

bool CHttpAgent::TimeLimitReached() const { return RemainingMs() == 0; }

ULONGLONG CHttpAgent::RemainingMs() const {
  const ULONGLONG now = NowMs();
  // The values are unsigned, so subtracting after the deadline would wrap to a huge remainder
  // instead of giving 0.
  return now < deadline_ ? deadline_ - now : 0;
}

// The proxy script (downloaded, or found by detection) has no time limit
// of its own that reaches the caller: it gets half of what is left of the
// request, and without an answer in that time the request goes direct.
void CHttpAgent::AskScriptForProxy(const std::string& url) {
  // Cleared first, so that without an answer no host from an earlier request remains and
  // UsesProxyForRequest says no.
  proxyHost_.clear();
  struct Choice {
    bool found = false;
    std::string host;
    std::uint16_t port = 0;
  };
  // The work captures a copy of the URL and not `this`, since it may still be running after the
  // agent is gone.
  const auto choice = CallWithin<Choice>(std::chrono::milliseconds(RemainingMs() / 2), [url] {
    Choice c;
    c.found = ResolvePacProxy(url.c_str(), c.host, c.port);
    return c;
  });
  if (choice && choice->found) {
    proxyHost_ = choice->host;
    proxyPort_ = choice->port;
  }
}

namespace {

// The first IPv4 address of a host name, looked up within `limitMs`: the
// system's lookup has no time limit that the caller can set.
bool LookUpHost(const std::string& host, ULONGLONG limitMs, in_addr& address) {
  // Two layers of optional: the outer one is empty when the lookup was not started or ran out of
  // time, the inner one when it ended without an IPv4 address.
  const auto found = CallWithin<std::optional<in_addr>>(std::chrono::milliseconds(limitMs),
                                                         [host]() -> std::optional<in_addr> {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return std::nullopt;
    std::optional<in_addr> first;
    for (const addrinfo* at = list; at && !first; at = at->ai_next) {
      if (at->ai_family == AF_INET && at->ai_addr && at->ai_addrlen >= sizeof(sockaddr_in))
        first = reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr;
    }
    freeaddrinfo(list);
    return first;
  });
  if (!found || !*found) return false;
  address = **found;
  return true;
}

}  // namespace

bool CHttpAgent::Connect() {
  if (!socket_) return false;
  const std::string& host = UsesProxyForRequest() ? proxyHost_ : targetHost_;
  std::uint16_t port = UsesProxyForRequest() ? proxyPort_ : targetPort_;
  if (host.empty()) {
    Close();
    return false;
  }
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (ResolvesByName(host)) {
    if (!LookUpHost(host, RemainingMs(), address.sin_addr)) {
      Close();
      return false;
    }
  } else {
    address.sin_addr.s_addr = inet_addr(host.c_str());
    if (address.sin_addr.s_addr == INADDR_NONE) {
      Close();
      return false;
    }
  }
  // Connecting without blocking lets the wait end with the request's time
  // instead of the system's own connect time-out.
  u_long nonBlocking = 1;
  if (ioctlsocket(socket_.get(), FIONBIO, &nonBlocking) != 0) {
    Close();
    return false;
  }
  if (connect(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(Wait::kConnected))) {
    Close();
    return false;
  }
  connected_ = true;
  return true;
}

bool CHttpAgent::WaitFor(Wait what) {
  if (!socket_) return false;
  // Each wait ends with the timeout or with the request's time, whichever
  // comes first.
  ULONGLONG now = NowMs();
  if (now >= deadline_) return false;
  ULONGLONG wait = deadline_ - now;
  if (timeoutSeconds_ <= 0) {
    wait = 0;
  } else if (wait > static_cast<ULONGLONG>(timeoutSeconds_) * 1000) {
    wait = static_cast<ULONGLONG>(timeoutSeconds_) * 1000;
  }
  timeval limit = {static_cast<long>(wait / 1000), static_cast<long>(wait % 1000) * 1000};
  fd_set readSet, writeSet, failSet;
  FD_ZERO(&readSet);
  FD_ZERO(&writeSet);
  FD_ZERO(&failSet);
  FD_SET(socket_.get(), what == Wait::kReadable ? &readSet : &writeSet);
  if (what == Wait::kConnected) FD_SET(socket_.get(), &failSet);
  if (select(0, &readSet, &writeSet, &failSet, &limit) <= 0) return false;
  if (what != Wait::kConnected) return true;
  int error = 0;
  int size = sizeof error;
  return FD_ISSET(socket_.get(), &writeSet) &&
         getsockopt(socket_.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
}

bool CHttpAgent::SendAll(const char* bytes, int length) {
  if (!bytes || length < 0) return false;
  // A non-blocking send takes what fits into the socket's buffer; the rest
  // goes out once the peer has read some.
  int sent = 0;
  do {
    if (!WaitFor(Wait::kWritable)) return false;
    int count = send(socket_.get(), bytes + sent, length - sent, 0);
    if (count == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) continue;
      return false;
    }
    sent += count;
  } while (sent < length);
  return true;
}

int CHttpAgent::ReceiveOnce(char* buffer, int size) {
  if (!WaitFor(Wait::kReadable)) return -1;
  int count = recv(socket_.get(), buffer, size, 0);
  return count < 0 ? -1 : count;
}

// ---- requests

bool CHttpAgent::OpenRequest(const wchar_t* host, std::uint16_t port, const wchar_t* method, const wchar_t* path,
                             const wchar_t* version) {
  // The wide forms convert to the system's ANSI code page and hand over to the narrow ones, which
  // hold the actual rules.
  ConversionPool pool;
  return OpenRequest(ToNarrow(host, pool, CP_ACP), port, ToNarrow(method, pool, CP_ACP),
                     ToNarrow(path, pool, CP_ACP), ToNarrow(version, pool, CP_ACP));
}

bool CHttpAgent::OpenRequest(const char* host, std::uint16_t port, const char* method, const char* path,
                             const char* version) {
  ResetRequest();
  if (Missing(host) || Missing(method) || Missing(path) || Missing(version)) return false;
  targetPort_ = port;
  targetHost_ = host;
  if (pacOn_) AskScriptForProxy("http://" + targetHost_ + path);
  if (UsesProxyForRequest()) {
    requestLine_ = std::string(method) + " http://" + targetHost_ + ":" + std::to_string(port) + path + " " + version;
  } else {
    requestLine_ = std::string(method) + " " + path + " " + version;
  }
  socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  return socket_.valid();
}

bool CHttpAgent::AddRequestHeader(const wchar_t* name, const wchar_t* value) {
  ConversionPool pool;
  return AddRequestHeader(ToNarrow(name, pool, CP_ACP), ToNarrow(value, pool, CP_ACP));
}

bool CHttpAgent::AddRequestHeader(const char* name, const char* value) {
  // Setting a name again replaces its value; null texts count as empty ones.
  requestHeaders_[name ? name : ""] = value ? value : "";
  return true;
}

bool CHttpAgent::AddRequestHeaderFormat(const wchar_t* name, const wchar_t* format, ...) {
  if (Missing(name) || Missing(format)) return false;
  va_list arguments;
  va_start(arguments, format);
  std::wstring value;
  bool formatted = FormatArguments(format, arguments, value);
  va_end(arguments);
  return formatted && AddRequestHeader(name, value.c_str());
}

bool CHttpAgent::AddRequestHeaderFormat(const char* name, const char* format, ...) {
  if (Missing(name) || Missing(format)) return false;
  va_list arguments;
  va_start(arguments, format);
  std::string value;
  bool formatted = FormatArguments(format, arguments, value);
  va_end(arguments);
  return formatted && AddRequestHeader(name, value.c_str());
}

bool CHttpAgent::SendRequestHead() {
  if (!Connect()) return false;
  // The proxy's user and password go into the head only when the request really goes through the
  // proxy.
  std::string proxyLines = UsesProxyForRequest() ? ProxyHeaderLines(proxyUser_, proxyPassword_) : std::string();
  std::string head = BuildRequestHead(requestLine_, requestHeaders_, proxyLines);
  return SendAll(head.data(), static_cast<int>(head.size()));
}

bool CHttpAgent::SendData(const char* bytes, int length) { return SendAll(bytes, length); }

// For requests without a body. With one, SendData has to come between the two steps, as in
// Exchange.
bool CHttpAgent::SendRequest() { return SendRequestHead() && ReceiveResponseHead(); }

bool CHttpAgent::SendRawRequest(const wchar_t* host, std::uint16_t port, const char* request) {
  ConversionPool pool;
  return SendRawRequest(ToNarrow(host, pool, CP_ACP), port, request);
}

bool CHttpAgent::SendRawRequest(const char* host, std::uint16_t port, const char* request) {
  ResetRequest();
  if (Missing(host) || Missing(request)) return false;
  targetPort_ = port;
  targetHost_ = host;
  if (pacOn_) AskScriptForProxy(RawRequestUrl(request, targetHost_));
  std::string text = request;
  if (UsesProxyForRequest()) {
    std::string rewritten;
    if (!RewriteRequestForProxy(text, targetHost_, port, ProxyHeaderLines(proxyUser_, proxyPassword_), rewritten)) {
      return false;
    }
    text.swap(rewritten);
  }
  socket_.reset(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (!Connect()) return false;
  return SendAll(text.data(), static_cast<int>(text.size()));
}

// ---- response head

bool CHttpAgent::ReadHead(std::string collected) {
  std::vector<char> piece(kHeadPieceSize);
  std::size_t searched = 0;
  std::size_t headEnd;
  while ((headEnd = FindHeadEnd(collected, searched)) == 0) {
    if (collected.size() >= kMaxResponseHeadBytes) return false;
    searched = collected.size();
    int count = ReceiveOnce(piece.data(), kHeadPieceSize);
    if (count <= 0) return false;
    collected.append(piece.data(), static_cast<size_t>(count));
  }
  if (headEnd > kMaxResponseHeadBytes) return false;
  responseHead_ = collected.substr(0, headEnd);
  bufferedBody_ = collected.substr(headEnd);
  if (ParseResponseHead(responseHead_, statusLine_, responseHeaders_)) return true;
  // Bytes that are no HTTP head, or a head that frames its body two ways,
  // are not kept as one.
  responseHead_.clear();
  return false;
}

bool CHttpAgent::ReceiveResponseHead() {
  // A second read would replace the head and the body bytes buffered with it, so it is refused
  // until a new request is opened.
  if (!responseHead_.empty()) return false;
  return ReadHead(std::string());
}

bool CHttpAgent::ReceiveNextResponseHead() {
  std::string collected;
  // What was left over is the beginning of the next head. The previous body must have been read by
  // then, or its bytes would be taken for that head.
  collected.swap(bufferedBody_);
  return ReadHead(std::move(collected));
}

int CHttpAgent::GetStatusCode() { return StatusCodeOf(statusLine_); }

std::int64_t CHttpAgent::GetContentLength() {
  auto found = responseHeaders_.find("content-length");
  // A missing header and a stated length of 0 both give 0; callers that must tell them apart use
  // the body framing.
  return found == responseHeaders_.end() ? 0 : ParseDecimal64(found->second);
}

void CHttpAgent::GetResponseHeader(const wchar_t* name, std::wstring& value) {
  value.clear();
  if (Missing(name)) return;
  ConversionPool pool;
  std::string narrow = GetResponseHeader(ToNarrow(name, pool, CP_ACP));
  value = ToWide(narrow.c_str(), pool, CP_ACP);
}

std::string CHttpAgent::GetResponseHeader(const char* name) {
  if (Missing(name)) return std::string();
  // The parsed headers are looked up under lower-case names, so the caller may use any case.
  auto found = responseHeaders_.find(ToLowerAscii(name));
  return found == responseHeaders_.end() ? std::string() : found->second;
}

bool CHttpAgent::GetResponseHeaders(HttpHeaderMap& headers) {
  headers = responseHeaders_;
  return true;
}

bool CHttpAgent::GetRawResponseHead(std::string& head) {
  head = responseHead_;
  return !head.empty();
}

// ---- body

int CHttpAgent::ReceiveRaw(char* buffer, int size) {
  // Hands out the bytes as they arrived, with chunk-size lines still in them.
  if (!buffer || size <= 0) return -1;
  if (!bufferedBody_.empty()) {
    // Buffered bytes are returned alone, even when fewer than asked for: with 20 buffered and room
    // for 4096 the result is 20, and the next call reads the socket.
    int count = static_cast<int>(std::min<std::size_t>(bufferedBody_.size(), static_cast<std::size_t>(size)));
    memcpy(buffer, bufferedBody_.data(), static_cast<size_t>(count));
    bufferedBody_.erase(0, static_cast<size_t>(count));
    return count;
  }
  return ReceiveOnce(buffer, size);
}

// The source of pieces for all whole-body readers. False does not say whether the peer closed, the
// time ran out or the read failed, since each ends a body early.
bool CHttpAgent::ReceiveSome(std::string& out) {
  out.clear();
  if (!bufferedBody_.empty()) {
    out.swap(bufferedBody_);
    return true;
  }
  std::vector<char> piece(chunkSize_);
  int count = ReceiveOnce(piece.data(), static_cast<int>(chunkSize_));
  if (count > 0) out.assign(piece.data(), static_cast<size_t>(count));
  return !out.empty();
}

CHttpAgent::BodyRead CHttpAgent::ReadBody(std::string& out) {
  out.clear();
  std::uint64_t length = 0;
  switch (BodyFramingOf(responseHeaders_, kMaxBodyBytes, length)) {
    case BodyFraming::kLength: {
      std::string piece;
      while (out.size() < length) {
        if (!ReceiveSome(piece)) return BodyRead::kFailed;
        out += piece;
      }
      return BodyRead::kComplete;
    }
    case BodyFraming::kChunked:
      return DecodeChunkedBody([this](std::string& piece) { return ReceiveSome(piece); }, out, kMaxBodyBytes)
                 ? BodyRead::kComplete
                 : BodyRead::kFailed;
    case BodyFraming::kTooLarge:
    case BodyFraming::kInvalid:
      return BodyRead::kFailed;
    case BodyFraming::kNone:
      break;
  }
  return BodyRead::kNone;
}

bool CHttpAgent::ReceiveBody(std::string& out) {
  // An answer that frames no body, or an empty one, gives false here; Get
  // and Post tell those apart from a body that could not be read.
  return ReadBody(out) == BodyRead::kComplete && !out.empty();
}

bool CHttpAgent::ReceiveBodyExact(std::string& out) {
  out.clear();
  std::uint64_t length = 0;
  // Only a body with a stated length has an end that can be met exactly, so other framings are
  // refused.
  if (BodyFramingOf(responseHeaders_, kMaxBodyBytes, length) != BodyFraming::kLength) return false;
  std::string piece;
  while (out.size() < length) {
    if (!ReceiveSome(piece)) return false;
    std::size_t wanted = static_cast<std::size_t>(length - out.size());
    if (piece.size() > wanted) {
      // The surplus goes back to the front of the buffer for ReceiveNextResponseHead. With a
      // length of 100, 90 bytes read and a piece of 25, 10 are taken and 15 returned.
      bufferedBody_ = piece.substr(wanted) + bufferedBody_;
      piece.resize(wanted);
    }
    out += piece;
  }
  return true;
}

bool CHttpAgent::ReceivePieces(const wchar_t* filePath, ProgressCallback callback, void* userValue) {
  // Pieces are counted against a length: a chunked answer (whatever length
  // it states as well) or a malformed length cannot be taken that way.
  std::uint64_t length = 0;
  if (BodyFramingOf(responseHeaders_, INT64_MAX, length) != BodyFraming::kLength) return false;
  const auto total = static_cast<std::int64_t>(length);
  if (callback && callback(0, 0, nullptr, 0, 0, total, userValue) == 0) return false;

  std::unique_ptr<FILE, FileCloser> file;
  if (filePath) {
    file.reset(_wfopen(filePath, L"wb"));
    if (!file) return false;
  }
  std::int64_t received = 0;
  std::int32_t speed = 0;
  ULONGLONG previous = NowMs();
  std::string piece;
  while (received < total && ReceiveSome(piece)) {
    if (file && std::fwrite(piece.data(), 1, piece.size(), file.get()) != piece.size()) return false;
    received += static_cast<std::int64_t>(piece.size());
    if (!callback) continue;
    ULONGLONG now = NowMs();
    if (now > previous) speed = static_cast<std::int32_t>(piece.size() * 1000 / (now - previous));
    previous = now;
    auto percent = static_cast<std::int32_t>(received * 100 / total);
    if (callback(percent, speed, piece.data(), static_cast<std::uint32_t>(piece.size()), received, total,
                 userValue) == 0) {
      return false;
    }
  }
  file.reset();
  if (received < total) {
    if (callback) callback(-1, 0, nullptr, 0, received, total, userValue);
    return false;
  }
  return true;
}

bool CHttpAgent::DownloadToFile(const wchar_t* filePath, ProgressCallback callback, void* userValue) {
  // ReceivePieces takes a null path as "no file", so it has to be refused here.
  if (!filePath) return false;
  return ReceivePieces(filePath, callback, userValue);
}

bool CHttpAgent::ReceiveBodyWithProgress(ProgressCallback callback, void* userValue) {
  if (!callback) return false;
  return ReceivePieces(nullptr, callback, userValue);
}

// ---- whole requests

bool CHttpAgent::Exchange(const wchar_t* host, std::uint16_t port, const wchar_t* path,
                          const WideHeaderMap* extraHeaders, const Transfer& transfer, int redirectsLeft,
                          ULONGLONG deadline) {
  const bool post = transfer.method == Method::kPost;
  if (transfer.out) transfer.out->clear();
  ConversionPool pool;
  const char* narrowHost = ToNarrow(host, pool, CP_ACP);
  // A redirect does not start the clock again, not even for its proxy lookup.
  const ULONGLONG outerDeadline = exchangeDeadline_;
  exchangeDeadline_ = deadline;
  const bool opened = OpenRequest(narrowHost, port, post ? "POST" : "GET", ToNarrow(path, pool, CP_ACP), "HTTP/1.1");
  exchangeDeadline_ = outerDeadline;
  if (!opened) {
    Close();
    return false;
  }
  deadline_ = deadline;
  AddRequestHeader("Accept", "*/*");
  AddRequestHeader("User-Agent", "CHttpAgent");
  AddRequestHeader("Host", narrowHost);
  if (post) AddRequestHeaderFormat("Content-Length", "%ld", static_cast<long>(transfer.postBody->size()));
  if (extraHeaders) {
    for (const auto& header : *extraHeaders) AddRequestHeader(header.first.c_str(), header.second.c_str());
  }

  bool sent = post ? SendRequestHead() &&
                         SendData(transfer.postBody->data(), static_cast<int>(transfer.postBody->size())) &&
                         ReceiveResponseHead()
                   : SendRequest();
  bool result = false;
  if (sent) {
    int status = GetStatusCode();
    if (status == 200) {
      // A body that was announced but not received whole fails the request;
      // an answer without a body is a complete, empty one.
      if (transfer.toFile) {
        result = DownloadToFile(transfer.filePath, transfer.callback, transfer.userValue);
      } else if (transfer.out) {
        result = ReadBody(*transfer.out) != BodyRead::kFailed;
        if (!result) transfer.out->clear();
      } else {
        result = true;
      }
    } else if (status >= 300 && status <= 399) {
      // Only on to the same server: the answer must not send this
      // (elevated) program to another host or to a service of this machine.
      std::string nextPath;
      if (redirectsLeft > 0 && SameServerRedirect(GetResponseHeader("location"), targetHost_, port, nextPath)) {
        std::wstring widePath = ToWide(nextPath.c_str(), pool, CP_ACP);
        result = Exchange(host, port, widePath.c_str(), extraHeaders, transfer, redirectsLeft - 1, deadline);
      }
    }
  }
  Close();
  return result;
}

bool CHttpAgent::Get(const wchar_t* host, std::uint16_t port, const wchar_t* path, std::string& out,
                     const WideHeaderMap* extraHeaders) {
  Transfer transfer;
  transfer.out = &out;
  // The deadline is computed once, here, and covers all redirects together.
  return Exchange(host, port, path, extraHeaders, transfer, kMaxRedirects, ExchangeDeadline());
}

bool CHttpAgent::Post(const wchar_t* host, std::uint16_t port, const wchar_t* path, const std::string& body,
                      std::string& out, const WideHeaderMap* extraHeaders) {
  Transfer transfer;
  transfer.method = Method::kPost;
  // Only the address is kept; the caller's body outlives it because Exchange returns after the
  // whole transfer.
  transfer.postBody = &body;
  transfer.out = &out;
  return Exchange(host, port, path, extraHeaders, transfer, kMaxRedirects, ExchangeDeadline());
}

bool CHttpAgent::GetToFile(const wchar_t* host, std::uint16_t port, const wchar_t* path, const wchar_t* filePath,
                           ProgressCallback callback, void* userValue, const WideHeaderMap* extraHeaders) {
  Transfer transfer;
  // The flag is separate from the path, so a null path fails in DownloadToFile instead of passing
  // as a request that wants no output.
  transfer.toFile = true;
  transfer.filePath = filePath;
  transfer.callback = callback;
  transfer.userValue = userValue;
  return Exchange(host, port, path, extraHeaders, transfer, kMaxRedirects, ExchangeDeadline());
}
