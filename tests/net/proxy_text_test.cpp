/*
 * Checks the parsing and writing of proxy text with tables of strings, without servers. The user's
 * settings become a JSON record, a script's answer becomes a host and a port, and a record is read
 * back into its fields. The record text is the link between the first step and the last, so its
 * form is compared exactly.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/proxy_text.h"

namespace {

// Keys in alphabetical order and a line break at the end are part of the expected text.
std::string FixedRecord(const std::string& host, int port) {
  return "{\"host\":\"" + host + "\",\"pac\":false,\"port\":" + std::to_string(port) + ",\"type\":0}\n";
}

// The http entry wins wherever it stands in the list, and entries without a usable host and port
// are passed over. Digits are read up to the first other character, so "8080x" gives 8080, while
// 70000 is above 65535 and gives no record. Either automatic flag overrides the manual list.
TEST(ProxyText, RecordsForTheUsersSettings) {
  const std::string automatic = "{\"type\":0, \"host\":\"\", \"port\":0, \"pac\":true}";
  const struct {
    const char* name;
    bool autoDetect;
    bool script;
    const char* servers;
    std::string record;
  } cases[] = {
      {"one entry, capitals", false, false, "Proxy.Corp.Test:8080", FixedRecord("proxy.corp.test", 8080)},
      {"per scheme, http first", false, false, "http=web.test:3128;https=secure.test:3129",
       FixedRecord("web.test", 3128)},
      {"per scheme, http second", false, false, "https=secure.test:3129;http=web.test:3128",
       FixedRecord("web.test", 3128)},
      {"ftp only", false, false, "ftp=files.test:2121", ""},
      {"socks only", false, false, "socks=socks.test:1080", ""},
      {"entry without port, then a good one", false, false, "noport.test;web.test:81", FixedRecord("web.test", 81)},
      {"empty entry, then a good one", false, false, ";web.test:81", FixedRecord("web.test", 81)},
      {"port followed by junk", false, false, "web.test:8080x", FixedRecord("web.test", 8080)},
      {"no host", false, false, ":8080", ""},
      {"port not a number", false, false, "web.test:http", ""},
      {"port too big", false, false, "web.test:70000", ""},
      {"nothing set", false, false, "", ""},
      {"detection beats a manual proxy", true, false, "web.test:8080", automatic},
      {"script beats a manual proxy", false, true, "web.test:8080", automatic},
      {"detection alone", true, false, "", automatic},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProxyRecordFromUserSettings(c.autoDetect, c.script, c.servers), c.record) << c.name;
  }
}

// Unlike the user's list, an answer is refused when it has only an https entry. Of several plain
// entries the first one counts.
TEST(ProxyText, ScriptAnswers) {
  const struct {
    const char* answer;
    bool ok;
    const char* host;
    std::uint16_t port;
  } cases[] = {
      {"127.0.0.1:3128", true, "127.0.0.1", 3128},
      {"Proxy.Test:80;backup.test:81", true, "proxy.test", 80},
      {"http=web.test:8080;https=secure.test:8443", true, "web.test", 8080},
      {"https=secure.test:8443", false, "", 0},
      {"web.test", false, "", 0},
      {"", false, "", 0},
  };
  for (const auto& c : cases) {
    // These starting values show that a refused answer leaves both outputs untouched.
    std::string host = "unchanged";
    std::uint16_t port = 7;
    ASSERT_EQ(ParsePacProxyAnswer(c.answer, host, port), c.ok) << c.answer;
    EXPECT_EQ(host, c.ok ? c.host : "unchanged") << c.answer;
    EXPECT_EQ(port, c.ok ? c.port : 7) << c.answer;
  }
}

TEST(ProxyText, ClientReadsRecordsOfTheHttpKinds) {
  ProxyRecord record;
  ASSERT_TRUE(ReadProxyRecord(FixedRecord("web.test", 8080), record));
  EXPECT_EQ(record.host, "web.test");
  EXPECT_EQ(record.port, 8080);
  EXPECT_FALSE(record.pac);
  EXPECT_EQ(record.user, "");

  // The same object is filled again, so the empty host also proves that "web.test" from the first
  // read was replaced.
  ASSERT_TRUE(ReadProxyRecord(kAutomaticProxyRecord, record));
  EXPECT_TRUE(record.pac);
  EXPECT_EQ(record.host, "");

  ASSERT_TRUE(ReadProxyRecord(
      "{\"type\":1,\"host\":\"h\",\"port\":65617,\"user\":\"u\",\"password\":\"p\",\"domain\":\"d\"}", record));
  // 65617 - 65536 = 81. A port this large is cut down here, whereas the user's settings refuse one
  // above 65535.
  EXPECT_EQ(record.port, 81);  // the low 16 bits
  EXPECT_EQ(record.user, "u");
  EXPECT_EQ(record.password, "p");
  EXPECT_EQ(record.domain, "d");

  // The type must be present, be a number and be one of the accepted kinds: 0 and 1 pass above,
  // while 2 and the string "0" fail.
  for (const char* refused : {"", "not json", "[]", "{\"host\":\"h\",\"port\":1}", "{\"type\":2,\"host\":\"h\"}",
                              "{\"type\":\"0\",\"host\":\"h\"}"}) {
    EXPECT_FALSE(ReadProxyRecord(refused, record)) << refused;
  }
}

}  // namespace
