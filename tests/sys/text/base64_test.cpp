// Base64 without the conversion pool: runs natively and under Wine.
#include <gtest/gtest.h>

#include <string>

#include "sys/text/base64.h"

namespace {

TEST(Base64Text, RefusesTextWhosePaddingDropsSetBits) {
  // Found by fuzzing: "QR==" decoded to "A" like "QQ==", so an encoded path
  // had two spellings.
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"QQ==", true}, {"QR==", false}, {"Zg==", true}, {"Zh==", false}, {"Zm8=", true},
               {"Zm9=", false}, {"Zm9v", true}, {"QzpcUA==", true}, {"QzpcUB==", false}};
  for (const Case& c : cases) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, bytes), c.ok) << c.text;
    if (c.ok) EXPECT_EQ(EncodeBase64(bytes), c.text);
  }
}

}  // namespace
