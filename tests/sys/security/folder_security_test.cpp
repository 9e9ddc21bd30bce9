// Which security descriptors make a folder the installer's own: the rule an
// elevated start applies before it trusts a hidden folder, on descriptors
// built from their text forms (Wine keeps no owners or lists on files, so
// the Windows rule is shown here rather than on folders).
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>

#include "sys/base/unique_handle.h"
#include "sys/security/folder_security.h"

namespace {

UniqueHlocal Descriptor(const std::wstring& text) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1, &descriptor,
                                                                   nullptr))
      << std::string(text.begin(), text.end());
  return UniqueHlocal(descriptor);
}

// A descriptor with `owner` and no access list at all, which lets everyone
// do everything.
struct WithoutList {
  explicit WithoutList(PSID owner) {
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&descriptor, owner, FALSE);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
  }
  SECURITY_DESCRIPTOR descriptor;
};

const wchar_t kUser[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";

TEST(FolderSecurity, OnlyAnAdministratorsOwnProtectedListMakesTheInstallersOwnFolder) {
  const std::wstring user = kUser;
  const struct {
    std::wstring text;
    bool own;
  } kCases[] = {
      {kInstallerOwnSddl, true},
      {L"O:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", true},
      {L"O:" + user + L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},  // an unelevated program's
      {L"O:BUD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},
      {L"O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},  // not protected: the parent's entries apply
      {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false},
      {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;;FA;;;" + user + L")", false},
      {L"O:BAD:P(A;OICI;FA;;;BA)", false},
      {L"O:BAD:P(A;OICI;FA;;;BA)(D;OICI;FA;;;SY)", false},
      {L"O:BAD:P(A;;FA;;;BA)(A;;FA;;;SY)", false},
      {L"O:BAD:P(A;OICI;FR;;;BA)(A;OICI;FA;;;SY)", false},
      {L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;BA)", false},
      {L"D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)", false},  // no owner read
  };
  for (const auto& c : kCases) {
    const UniqueHlocal descriptor = Descriptor(c.text);
    EXPECT_EQ(IsAdministratorsOnlyDescriptor(descriptor.get()), c.own) << std::string(c.text.begin(), c.text.end());
  }
  PSID administrators = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(L"BA", &administrators));
  UniqueHlocal administratorsOwner(administrators);
  WithoutList open(administrators);
  EXPECT_FALSE(IsAdministratorsOnlyDescriptor(&open.descriptor));
}

TEST(FolderSecurity, WhereNoOwnersAreKeptTheOwnerAndSystemAlone) {
  PSID account = nullptr;
  ASSERT_TRUE(ConvertStringSidToSidW(kUser, &account));
  UniqueHlocal accountOwner(account);
  const std::wstring user = kUser;
  const struct {
    std::wstring text;
    bool own;
  } kCases[] = {
      {L"O:" + user + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + L")", true},
      {L"O:" + user + L"D:(A;OICI;FA;;;" + user + L")", true},
      {L"O:" + user + L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + user + L")(A;OICI;0x1200a9;;;WD)", false},
      {L"O:BUD:(A;OICI;FA;;;SY)", false},
  };
  for (const auto& c : kCases) {
    const UniqueHlocal descriptor = Descriptor(c.text);
    EXPECT_EQ(IsOwnerOnlyDescriptor(descriptor.get(), account), c.own) << std::string(c.text.begin(), c.text.end());
  }
  WithoutList open(account);
  EXPECT_FALSE(IsOwnerOnlyDescriptor(&open.descriptor, account));
}

}  // namespace
