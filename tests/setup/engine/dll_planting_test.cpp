// The programs that run elevated never load a DLL planted beside them under
// the name of a system DLL that is not a KnownDLL. Each planted DLL leaves a
// marker file when anything loads it (its DllMain runs under Wine as under
// Windows); a program without the restriction that loads such a name shows
// that the markers work.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "setup/package/payload_format.h"
#include "tests/common/test_support.h"
#include "tests/net/loopback_servers.h"
#include "tests/setup/engine/engine_fixtures.h"

using namespace engine_testing;
using testing_support::Quote;
using testing_support::TempFolder;
using testing_support::Utf8;

namespace {

const wchar_t* const kPlantedNames[] = {L"version.dll",  L"winhttp.dll", L"iphlpapi.dll", L"gdiplus.dll",
                                        L"msimg32.dll",  L"msvfw32.dll", L"comctl32.dll"};

class PlantedDlls : public testing::Test {
 protected:
  TempFolder temp;
  std::wstring folder = temp.Join(L"Downloads");

  // Wine prefers its own builtin copy of a system DLL to a DLL found by name
  // in the program's folder. The programs started here are told (by Wine's
  // per-program settings in the prefix's registry) to prefer a native DLL
  // wherever the search finds one, as Windows does, so that a planted DLL is
  // loaded whenever the search reaches the program's folder.
  static constexpr const wchar_t* kPrograms[] = {L"unrestricted.exe", L"planted-engine-demo.exe",
                                                 L"planted-setup.exe", L"system-library-probe.exe"};
  static std::wstring OverridesKey(const wchar_t* program) {
    return std::wstring(L"Software\\Wine\\AppDefaults\\") + program + L"\\DllOverrides";
  }
  void SetUp() override {
    for (const wchar_t* program : kPrograms) {
      HKEY key = nullptr;
      ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, OverridesKey(program).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                &key, nullptr),
                ERROR_SUCCESS);
      for (const wchar_t* name : kPlantedNames) {
        // Wine's own user32 imports version.dll, so every program loads it
        // at start, before any code of its own runs (Windows' user32 does
        // not); preferring a native one would only show that. It stays
        // planted, under Wine's default order.
        if (std::wstring(name) == L"version.dll") continue;
        const std::wstring stem = std::wstring(name).substr(0, wcslen(name) - 4);
        const wchar_t order[] = L"native,builtin";
        RegSetValueExW(key, stem.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order), sizeof order);
      }
      RegCloseKey(key);
    }
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring planted = testing_support::TestProgramFolder() + L"\\corvane_planted_dll.dll";
    for (const wchar_t* name : kPlantedNames) {
      ASSERT_TRUE(CopyFileW(planted.c_str(), (folder + L"\\" + name).c_str(), FALSE)) << Utf8(name);
    }
  }
  void TearDown() override {
    for (const wchar_t* program : kPrograms) {
      RegDeleteKeyW(HKEY_CURRENT_USER, OverridesKey(program).c_str());
      RegDeleteKeyW(HKEY_CURRENT_USER, (std::wstring(L"Software\\Wine\\AppDefaults\\") + program).c_str());
    }
  }
  std::vector<std::string> LoadedMarkers() const {
    std::vector<std::string> loaded;
    for (const wchar_t* name : kPlantedNames) {
      if (PathExists(folder + L"\\" + name + L".loaded")) loaded.push_back(Utf8(name));
    }
    return loaded;
  }
  std::wstring CopyHere(const std::wstring& program, const wchar_t* name) {
    const std::wstring copy = folder + L"\\" + name;
    EXPECT_TRUE(CopyFileW(program.c_str(), copy.c_str(), FALSE));
    return copy;
  }
};

}  // namespace

TEST_F(PlantedDlls, AProgramWithoutTheRestrictionLoadsThem) {
  const std::wstring helper = CopyHere(TestHelperProgram(), L"unrestricted.exe");
  UniqueHandle process = StartWaitingProgram(helper, L"winhttp.dll");
  ASSERT_TRUE(process);
  TerminateProcess(process.get(), 0);
  WaitForSingleObject(process.get(), 60000);
  EXPECT_EQ(LoadedMarkers(), std::vector<std::string>{"winhttp.dll"});
}

TEST_F(PlantedDlls, TheEnginesNeverLoadThem) {
  // An install and the removal before an update run the code that uses the
  // delay-loaded libraries of the engines: proxy settings (winhttp), the
  // machine id (iphlpapi), the version of the launcher (version).
  net_testing::WinsockUser winsock;
  net_testing::RecordingHttpServer server{
      net_testing::ScriptedAnswer{{"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}}};
  SetEnvironmentVariableW(L"CORVANE_STATS_HOST", (L"127.0.0.1:" + std::to_wstring(server.port())).c_str());
  const std::wstring demo = CopyHere(EngineDemoProgram(), L"planted-engine-demo.exe");
  std::string launcher;
  ASSERT_TRUE(testing_support::ReadFileBytes(testing_support::ProductBinFolder() + L"\\ZanticGC.exe", launcher));
  const std::wstring installer = folder + L"\\setup.exe";
  ASSERT_TRUE(WriteInstaller(installer, demo, "{\"channel\":30001,\"mode\":1}\n", MakeZip({{"ZanticGC.exe", launcher}})));
  const std::wstring target = temp.Join(L"Product");

  auto install = testing_support::RunProcess(Quote(demo) + L" install " + Quote(installer) + L" " + Quote(target));
  auto update = testing_support::RunProcess(Quote(demo) + L" update " + Quote(target + L"\\unins000.exe"));
  SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L"");
  RegDeleteKeyW(HKEY_CURRENT_USER, L"SOFTWARE\\Orvell\\ZanticGC");
  ASSERT_TRUE(install.finished && update.finished);
  EXPECT_EQ(install.exitCode, 0u) << install.output;
  EXPECT_EQ(update.exitCode, 0u) << update.output;
  EXPECT_EQ(server.requests().size(), 1u);  // the report went out: machine id and proxy settings were read
  EXPECT_FALSE(PathExists(target + L"\\ZanticGC.exe"));
  EXPECT_EQ(LoadedMarkers(), std::vector<std::string>{});
}

TEST_F(PlantedDlls, TheInstallerProgramNeverLoadsThem) {
  std::string stub;
  ASSERT_TRUE(testing_support::ReadFileBytes(testing_support::ProductBinFolder() + L"\\Corvane.exe", stub));
  const std::string image = payload::BuildInstallerImage(stub, "{\"mode\":1,\"quiet\":true}\n", MakeZip({}));
  const std::wstring installer = folder + L"\\planted-setup.exe";
  ASSERT_TRUE(testing_support::WriteFileBytes(installer, image));
  auto run = testing_support::RunProcess(Quote(installer));
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0u) << run.output;
  EXPECT_EQ(LoadedMarkers(), std::vector<std::string>{});
}

// The one helper through which the elevated programs load a system DLL by
// name names the system folder, so that it does not depend on the search
// order: the probe does not restrict the search (as on Vista or 7 without
// SetDefaultDllDirectories), and a load by name from the same program, the
// control, loads the planted copy.
TEST_F(PlantedDlls, TheSystemLibraryHelperLoadsFromTheSystemFolderWhereALoadByNameDoesNot) {
  const std::wstring probe =
      CopyHere(testing_support::TestProgramFolder() + L"\\corvane_system_library_probe.exe", L"system-library-probe.exe");
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::string systemFolder = Utf8(system);

  std::wstring line = Quote(probe);
  std::vector<std::string> expected;
  for (const wchar_t* name : kPlantedNames) {
    if (std::wstring(name) == L"comctl32.dll") continue;  // bound side by side, never by this helper
    line += L" " + std::wstring(name);
    expected.push_back(systemFolder + "\\" + Utf8(name));
  }
  auto helped = testing_support::RunProcess(line);
  ASSERT_TRUE(helped.finished);
  EXPECT_EQ(helped.exitCode, 0u) << helped.output;
  std::vector<std::string> loaded;
  for (size_t at = 0, end; (end = helped.output.find('\n', at)) != std::string::npos; at = end + 1)
    loaded.push_back(helped.output.substr(at, end - at - (end > at && helped.output[end - 1] == '\r')));
  ASSERT_EQ(loaded.size(), expected.size()) << helped.output;
  for (size_t i = 0; i < loaded.size(); ++i) EXPECT_EQ(_stricmp(loaded[i].c_str(), expected[i].c_str()), 0) << loaded[i];
  EXPECT_EQ(LoadedMarkers(), std::vector<std::string>{});

  // Names that are not bare file names are refused.
  for (const wchar_t* name : {L"..\\msimg32.dll", L"C:msimg32.dll", L""}) {
    auto refused = testing_support::RunProcess(Quote(probe) + L" " + Quote(name));
    EXPECT_EQ(refused.exitCode, 1u) << Utf8(name) << refused.output;
  }

  auto bare = testing_support::RunProcess(Quote(probe) + L" --bare msimg32.dll");
  ASSERT_TRUE(bare.finished);
  EXPECT_EQ(_stricmp(bare.output.substr(0, bare.output.find_first_of("\r\n")).c_str(),
                     (Utf8(folder) + "\\msimg32.dll").c_str()),
            0)
      << bare.output;
  EXPECT_EQ(LoadedMarkers(), std::vector<std::string>{"msimg32.dll"});
}
