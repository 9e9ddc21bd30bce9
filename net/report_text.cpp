#include "net/report_text.h"

#include <json/value.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "sys/json/json_text.h"
#include "sys/text/base64.h"

namespace {

// The four numbers share one conversion, so the compiler cannot notice swapped arguments: their
// order must stay op, v, l, c.
const char kEventQuery[] = "/clt_v2_set?machid=%s&plat=30&op=%ld&v=%ld&l=%ld&c=%ld&md5=%s";
const char kErrorSuffix[] = "&e=%ld";
const char kFeedbackQuery[] = "/clt_v2_fb?machid=%s&plat=30&fb=%s";

// Formats twice: the first pass only measures, the second writes. The extra character is room for
// snprintf's final NUL and is cut off again. The arguments go through C varargs, so strings must
// be passed as c_str(). An error or an empty result gives an empty string.
template <typename... Args>
std::string Format(const char* format, Args... args) {
  int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(&text[0], text.size(), format, args...);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

}  // namespace

std::string FormatEventQuery(const std::string& machineId, long operation, long version, long lValue, long channel,
                             const std::string& md5, long error) {
  std::string query = Format(kEventQuery, machineId.c_str(), operation, version, lValue, channel, md5.c_str());
  if (error != 0) query += Format(kErrorSuffix, error);
  return query;
}

std::string FormatFeedbackQuery(const std::string& machineId, const std::vector<int>& reasons,
                                const std::vector<std::string>& commentsUtf8) {
  if (reasons.empty() && commentsUtf8.empty()) return std::string();
  Json::Value object(Json::objectValue);
  // The key comes into being with the first append, which is why an empty list leaves no trace in
  // the object.
  for (int reason : reasons) object["check"].append(reason);
  for (const std::string& comment : commentsUtf8) object["feedback"].append(comment);
  std::string encoded = EncodeBase64(WriteCompactJson(object));
  return Format(kFeedbackQuery, machineId.c_str(), encoded.c_str());
}

namespace {

// zlib's inflate state, ended on every way out.
class Inflater {
 public:
  // inflateInit reads the allocator and input fields, so stream_ has to be zeroed before this
  // runs; its initializer does that.
  Inflater() { ready_ = inflateInit(&stream_) == Z_OK; }
  ~Inflater() {
    if (ready_) inflateEnd(&stream_);
  }
  // A copy would end the same zlib state twice.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool ready() const { return ready_; }
  z_stream& stream() { return stream_; }

 private:
  z_stream stream_ = {};
  bool ready_ = false;
};

}  // namespace

// The output grows with what the stream really holds, up to the stated
// length: a stated length of 64 MiB in front of a few bytes costs no more
// than those bytes. The results are those of zlib's one-call uncompress into
// a buffer of the stated length: the whole stream must end within it.
bool DecodeReportAnswer(const std::string& answer, std::string& inflated) {
  // Cleared first and filled only by the swap at the end, so a failure leaves it empty rather than
  // half written.
  inflated.clear();
  if (answer.size() < 4) return false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(answer.data());
  // The bytes 00 00 10 00 state a length of 4096.
  std::uint32_t length = (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
                         (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
  if (length < 1 || length > kMaxAnswerLength) return false;
  // avail_in is a 32-bit count, and a larger size would be cut short by the cast below.
  if (answer.size() - 4 > 0xFFFFFFFFu) return false;
  Inflater inflater;
  if (!inflater.ready()) return false;
  z_stream& stream = inflater.stream();
  stream.next_in = const_cast<Bytef*>(bytes + 4);
  stream.avail_in = static_cast<uInt>(answer.size() - 4);
  std::string buffer;
  int status = Z_OK;
  while (status == Z_OK) {
    // avail_out starts at 0, so the first pass already allocates. For a stated length of 10000 the
    // buffer grows to 4096, 8192 and then 10000.
    if (stream.avail_out == 0) {
      const std::size_t used = buffer.size();
      if (used == length) {
        // Full: the stream may only end here, without a byte more.
        Bytef spare = 0;
        // If inflate writes the spare byte, avail_out drops to 0: the stream holds more than was
        // stated and is refused.
        stream.next_out = &spare;
        stream.avail_out = 1;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_STREAM_END || stream.avail_out != 1) return false;
        break;
      }
      const std::size_t grow = std::min<std::size_t>(length - used, std::max<std::size_t>(used, 4096));
      buffer.resize(used + grow);
      // Resizing may move the buffer, so the output pointer is taken anew after it.
      stream.next_out = reinterpret_cast<Bytef*>(&buffer[used]);
      stream.avail_out = static_cast<uInt>(grow);
    }
    // A stream that is cut off ends the loop too: with no input left, inflate reports Z_BUF_ERROR
    // instead of Z_OK.
    status = inflate(&stream, Z_NO_FLUSH);
  }
  if (status != Z_STREAM_END) return false;
  // The stream may end early, so the unused end of the last growth step is dropped.
  buffer.resize(static_cast<std::size_t>(stream.total_out));
  inflated.swap(buffer);
  return true;
}

bool ParseStatsHost(const std::string& setting, std::string& host, std::uint16_t& port) {
  std::size_t colon = setting.rfind(':');
  unsigned long value = 80;
  std::string name = setting;
  if (colon != std::string::npos) {
    std::string digits = setting.substr(colon + 1);
    // At most five digits keeps stoul from throwing; 99999 still gets through here and fails the
    // range check below. "host:" is refused for its empty port.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    value = std::stoul(digits);
    name = setting.substr(0, colon);
  }
  if (name.empty() || value == 0 || value > 65535) return false;
  host = name;
  port = static_cast<std::uint16_t>(value);
  return true;
}

std::string ReportOutcomeText(const ReportOutcome& outcome) {
  switch (outcome.kind) {
    case ReportOutcome::kOff:
      return "not sent: reports are off";
    case ReportOutcome::kNothingToSend:
      return "nothing to send";
    case ReportOutcome::kSent:
      return "sent";
    case ReportOutcome::kRefused:
      // The status picks the wording: 302 gives "refused: redirected too often (HTTP 302)", 503
      // gives "refused (HTTP 503)".
      return (outcome.httpStatus >= 300 && outcome.httpStatus <= 399 ? "refused: redirected too often (HTTP "
                                                                      : "refused (HTTP ") +
             std::to_string(outcome.httpStatus) + ")";
    case ReportOutcome::kTimedOut:
      return "timed out";
    case ReportOutcome::kNotReached:
      return "not sent: no connection to the service";
    case ReportOutcome::kAnswerUnreadable:
      return "failed: the service's answer could not be read";
  }
  return "unknown";
}
