/*
 * Tests a registry key wrapper against the real registry. The fixture makes a fresh key for each
 * test and keeps a raw handle to it, while the test opens the same key by its path through RegKey.
 * So a test can store values of any type and length with the plain API and read them through the
 * wrapper, or write through the wrapper and look at the stored bytes. Sizes passed to the plain
 * API are bytes, those of the wrapper's string reads are characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "sys/system/reg_key.h"

namespace {

// A private key below HKCU for each test, removed with everything below it.
class RegKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id separates test programs that run at the same time, the counter separates the
    // tests within one process.
    path_ = L"Software\\CorvaneTests\\" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter_);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &raw_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    // The handle is closed first, because a deleted key lingers until the last handle to it is
    // closed.
    RegCloseKey(raw_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    ASSERT_EQ(RegSetValueExW(raw_, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
  }
  bool KeyExists(const std::wstring& relative) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(raw_, relative.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::wstring path_;
  HKEY raw_ = nullptr;
  static inline int counter_ = 0;
};

struct ReadStringCase {
  const char* what;
  DWORD type;
  std::wstring stored;  // bytes as given, may lack the terminating NUL
  // Byte count handed to the registry, with the NUL where one is stored: "hello" is 5 characters
  // and a NUL, 6 * 2 = 12 bytes.
  DWORD storedBytes;
  // Room offered to the read in characters, at most the 100 that the test's buffer has.
  DWORD bufferCount;
  LONG result;
  // Expected count after the call, in characters with the NUL: 12 stored bytes give 6, no stored
  // bytes give 0, and so does a failure.
  DWORD count;
  const wchar_t* text;  // expected buffer content when result is 0
};

TEST_F(RegKeyTest, ReadStringChecksTypeTerminationAndSize) {
  const DWORD dwordValue = 5;
  const ReadStringCase cases[] = {
      {"plain text", REG_SZ, L"hello", 12, 100, ERROR_SUCCESS, 6, L"hello"},
      {"exact fit", REG_SZ, L"hello", 12, 6, ERROR_SUCCESS, 6, L"hello"},
      {"unexpanded", REG_EXPAND_SZ, L"%TEMP%\\x", 18, 100, ERROR_SUCCESS, 9, L"%TEMP%\\x"},
      {"empty string", REG_SZ, L"", 2, 100, ERROR_SUCCESS, 1, L""},
      {"zero bytes", REG_SZ, L"", 0, 100, ERROR_SUCCESS, 0, L""},
      {"odd byte count", REG_SZ, L"abc", 5, 100, ERROR_INVALID_DATA, 0, nullptr},
      {"buffer too small", REG_SZ, L"hello", 12, 3, ERROR_MORE_DATA, 0, nullptr},
      {"binary", REG_BINARY, L"ab", 6, 100, ERROR_INVALID_DATA, 0, nullptr},
      // Text stored without its NUL is refused, whatever room the buffer
      // leaves for a NUL that the query may add after the stored bytes; a
      // buffer too small for the stored bytes keeps the query's own error.
      // (The character after the counted ones is not NUL: the registry
      // counts a NUL that follows the given bytes in, and would store the
      // text terminated.)
      {"no NUL, exact fit", REG_SZ, L"abc#", 6, 3, ERROR_INVALID_DATA, 0, nullptr},
      {"no NUL, room for one", REG_SZ, L"abc#", 6, 4, ERROR_INVALID_DATA, 0, nullptr},
      {"no NUL, large buffer", REG_SZ, L"abc#", 6, 100, ERROR_INVALID_DATA, 0, nullptr},
      {"no NUL, buffer too small", REG_SZ, L"abc#", 6, 2, ERROR_MORE_DATA, 0, nullptr},
      {"no NUL, expandable", REG_EXPAND_SZ, L"%A%#", 6, 100, ERROR_INVALID_DATA, 0, nullptr},
  };
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kReadAccess), ERROR_SUCCESS);
  for (const auto& c : cases) {
    SetRaw(L"v", c.type, c.stored.c_str(), c.storedBytes);
    wchar_t buffer[100];
    // The filler makes the terminator visible: with zero stored bytes there is no NUL to copy, yet
    // the buffer has to read as an empty string.
    wmemset(buffer, L'#', 100);
    // Goes in as the room and comes out as the characters read, so it has to be set again for each
    // case.
    DWORD count = c.bufferCount;
    EXPECT_EQ(key.ReadString(L"v", buffer, count), c.result) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    if (c.text) {
      EXPECT_STREQ(buffer, c.text) << c.what;
    }
  }

  // The bytes 05 00 00 00 would pass as one character and a NUL, so the refusal has to come from
  // the type and not from the length or the ending.
  SetRaw(L"number", REG_DWORD, &dwordValue, sizeof dwordValue);
  wchar_t buffer[100] = {};
  DWORD count = 100;
  EXPECT_EQ(key.ReadString(L"number", buffer, count), ERROR_INVALID_DATA);
  EXPECT_EQ(count, 0u);
  count = 100;
  EXPECT_EQ(key.ReadString(L"missing", buffer, count), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(count, 0u);

  // Without a buffer: the length that is needed, NUL included.
  SetRaw(L"v", REG_SZ, L"hello", 12);
  count = 0;
  EXPECT_EQ(key.ReadString(L"v", nullptr, count), ERROR_SUCCESS);
  EXPECT_EQ(count, 6u);
}

TEST_F(RegKeyTest, WriteStringStoresTerminatedTextAndRefusesNull) {
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kWriteAccess), ERROR_SUCCESS);
  struct {
    const wchar_t* text;
    // Stored size with the NUL: the path has 23 characters, (23 + 1) * 2 = 48 bytes.
    DWORD bytes;
  } const cases[] = {{L"", 2}, {L"C:\\Program Files\\Orvell", 48}, {L"\x6e38\x620f", 6}};
  for (const auto& c : cases) {
    ASSERT_EQ(key.WriteString(L"v", c.text), ERROR_SUCCESS);
    DWORD type = 0;
    wchar_t stored[64] = {};
    DWORD bytes = sizeof stored;
    ASSERT_EQ(RegQueryValueExW(raw_, L"v", nullptr, &type, reinterpret_cast<BYTE*>(stored), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_STREQ(stored, c.text);
  }

  // Null has to leave the registry as it was: an existing value keeps its text, and a name without
  // a value does not get one.
  EXPECT_EQ(key.WriteString(L"v", nullptr), ERROR_INVALID_DATA);
  wchar_t buffer[64];
  DWORD count = 64;
  // This reads through the key opened for writing, so kWriteAccess has to include the right to
  // query values.
  ASSERT_EQ(key.ReadString(L"v", buffer, count), ERROR_SUCCESS);
  EXPECT_STREQ(buffer, L"\x6e38\x620f");  // the earlier value stays
  EXPECT_EQ(key.WriteString(L"never", nullptr), ERROR_INVALID_DATA);
  EXPECT_EQ(RegQueryValueExW(raw_, L"never", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);

  // A key opened for reading only cannot be written.
  RegKey reader;
  ASSERT_EQ(reader.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kReadAccess), ERROR_SUCCESS);
  EXPECT_EQ(reader.WriteString(L"v", L"x"), ERROR_ACCESS_DENIED);
}

// Each refused value is right in one respect: "short" has the type but only 2 bytes, while "text"
// and "binary" have 4 bytes but another type. Checking only the size or only the type would let
// one of them through.
TEST_F(RegKeyTest, ReadDwordAcceptsOnlyFourByteDwords) {
  const DWORD number = 0x01020304;
  const WORD shortNumber = 7;
  SetRaw(L"number", REG_DWORD, &number, sizeof number);
  SetRaw(L"short", REG_DWORD, &shortNumber, sizeof shortNumber);
  SetRaw(L"text", REG_SZ, L"1", 4);
  SetRaw(L"binary", REG_BINARY, &number, sizeof number);
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kReadAccess), ERROR_SUCCESS);
  DWORD value = 99;
  EXPECT_EQ(key.ReadDword(L"number", value), ERROR_SUCCESS);
  EXPECT_EQ(value, number);
  for (const wchar_t* name : {L"short", L"text", L"binary"}) {
    // No stored value reads as 99, so a refused read that still wrote its output would show.
    value = 99;
    EXPECT_EQ(key.ReadDword(name, value), ERROR_INVALID_DATA);
    EXPECT_EQ(value, 99u);
  }
  EXPECT_EQ(key.ReadDword(L"missing", value), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeyTest, FailedOpenOrCreateKeepsTheHeldKey) {
  RegKey key;
  // The WOW64 bit in the access mask chooses the registry view. view_flags() gives back that bit
  // alone, without the access rights it was combined with.
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kWriteAccess | KEY_WOW64_32KEY), ERROR_SUCCESS);
  EXPECT_EQ(key.view_flags(), static_cast<REGSAM>(KEY_WOW64_32KEY));
  HKEY held = key.handle();

  // Two ways to fail, a path that does not exist and a null parent key. Neither may close the held
  // key or change its flags, so the wrapper can take over a new handle only after the call has
  // succeeded.
  EXPECT_EQ(key.Open(HKEY_CURRENT_USER, (path_ + L"\\missing").c_str(), RegKey::kReadAccess), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(key.Create(nullptr, L"x"), ERROR_SUCCESS);
  EXPECT_EQ(key.handle(), held);
  EXPECT_EQ(key.view_flags(), static_cast<REGSAM>(KEY_WOW64_32KEY));
  EXPECT_EQ(key.WriteString(L"still", L"open"), ERROR_SUCCESS);  // the old key is still usable

  // A successful open replaces the key; Create resets the view flags.
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kReadAccess | KEY_WOW64_64KEY), ERROR_SUCCESS);
  EXPECT_EQ(key.view_flags(), static_cast<REGSAM>(KEY_WOW64_64KEY));
  wchar_t buffer[16];
  DWORD count = 16;
  // Written through the 32-bit view and read through the 64-bit one: both views share this part of
  // HKCU.
  EXPECT_EQ(key.ReadString(L"still", buffer, count), ERROR_SUCCESS);
  // Both levels are missing, so Create has to make "made" on the way to "deep".
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, (path_ + L"\\made\\deep").c_str()), ERROR_SUCCESS);
  EXPECT_EQ(key.view_flags(), 0u);
  EXPECT_TRUE(KeyExists(L"made\\deep"));
  EXPECT_EQ(key.WriteString(L"written", L"yes"), ERROR_SUCCESS);  // created with write access

  EXPECT_EQ(key.Close(), ERROR_SUCCESS);
  EXPECT_EQ(key.handle(), nullptr);
  EXPECT_EQ(key.Close(), ERROR_SUCCESS);  // nothing open
}

TEST_F(RegKeyTest, DeleteChildRemovesOnlyKeysWithoutSubkeys) {
  // Creating "parent\child" makes the missing "parent" as well, which gives one key without
  // subkeys and one with a subkey.
  for (const wchar_t* sub : {L"leaf", L"parent\\child"}) {
    HKEY made = nullptr;
    ASSERT_EQ(RegCreateKeyExW(raw_, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, nullptr), ERROR_SUCCESS);
    RegCloseKey(made);
  }
  // A null name sets the default value of the test's key.
  SetRaw(nullptr, REG_SZ, L"x", 4);
  RegKey key;
  ASSERT_EQ(key.Open(HKEY_CURRENT_USER, path_.c_str(), RegKey::kWriteAccess), ERROR_SUCCESS);

  EXPECT_NE(key.DeleteChild(L"parent"), ERROR_SUCCESS);
  EXPECT_TRUE(KeyExists(L"parent"));
  EXPECT_TRUE(KeyExists(L"parent\\child"));

  EXPECT_EQ(key.DeleteChild(L"leaf"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(L"leaf"));
  EXPECT_EQ(key.DeleteChild(L"leaf"), ERROR_FILE_NOT_FOUND);

  // In the view the key was opened in, as the uninstaller deletes its registration.
  RegKey viewed;
  ASSERT_EQ(viewed.Open(HKEY_CURRENT_USER, (path_ + L"\\parent").c_str(), RegKey::kWriteAccess | KEY_WOW64_32KEY),
            ERROR_SUCCESS);
  EXPECT_EQ(viewed.DeleteChild(L"child"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(L"parent\\child"));
  // With its child gone the parent has no subkeys left, so the call that was refused above now
  // succeeds.
  EXPECT_EQ(key.DeleteChild(L"parent"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(L"parent"));
}

}  // namespace
