// Runs the real corvane-pack.exe and checks what it writes and refuses.
#include <gtest/gtest.h>

#include <string>

#include "launcher/build_version.h"
#include "setup/package/package_reader.h"
#include "sys/json/json_text.h"
#include "setup/package/payload_format.h"
#include "tests/common/test_support.h"
#include "tests/setup/package/package_files.h"

namespace {

using namespace testing_support;

// Packs with the real product stub instead of a hand-made one, so the built programs have to be
// present in the product folder. googletest constructs a new fixture for each test, so folder_ and
// the files in it are not shared between tests.
class PackTool : public ::testing::Test {
 protected:
  void SetUp() override {
    stub_ = ProductBinFolder() + L"\\Corvane.exe";
    ASSERT_TRUE(WriteFileBytes(folder_.Join(L"config.json"),
                               u8"{ \"theme\": \"kestrel\", \"mode\": 1,\n  \"lastrun\": \"ZanticGC.exe\" }"));
    // CreateDirectoryW makes one level at a time, so the parent comes first. The results are not
    // checked here, but the file writes below fail the test if a folder is missing.
    CreateDirectoryW(folder_.Join(L"product").c_str(), nullptr);
    CreateDirectoryW(folder_.Join(L"product\\数据").c_str(), nullptr);
    // Filler that is no program, so this ZanticGC.exe has no version resource; the "registers
    // DisplayVersion: none" check depends on that.
    ASSERT_TRUE(WriteFileBytes(folder_.Join(L"product\\ZanticGC.exe"), std::string(5000, 'x')));
    ASSERT_TRUE(WriteFileBytes(folder_.Join(L"product\\数据\\游戏.dat"), "game data"));
  }

  // The arguments are appended as they are, so callers quote the paths in them.
  ProcessResult Pack(const std::wstring& arguments) {
    return RunProcess(Quote(ProductBinFolder() + L"\\corvane-pack.exe") + L" " + arguments);
  }

  // Quotes stub, config and output, but not source: that is a whole option, either "--uninstaller"
  // alone or "--folder" or "--archive" with a path the caller has already quoted.
  std::wstring PackArgs(const std::wstring& stub, const std::wstring& config, const std::wstring& source,
                        const std::wstring& out) {
    return L"pack --stub " + Quote(stub) + L" --config " + Quote(config) + L" " + source + L" --out " + Quote(out);
  }

  TempFolder folder_;
  std::wstring stub_;
};

TEST_F(PackTool, HelpAndUsageErrors) {
  ProcessResult help = Pack(L"--help");
  EXPECT_EQ(help.exitCode, 0u);
  EXPECT_NE(help.output.find("corvane-pack pack --stub"), std::string::npos);
  EXPECT_EQ(Pack(L"").exitCode, 2u);
  EXPECT_EQ(Pack(L"unpack x").exitCode, 2u);
  EXPECT_EQ(Pack(L"pack --stub a.exe --config c.json").exitCode, 2u) << "no source and no --out";
  EXPECT_EQ(Pack(L"pack --stub a --config c --archive z --uninstaller --out o").exitCode, 2u) << "two sources";
}

TEST_F(PackTool, PacksAFolderIntoAnInstallerThatTheProgramReads) {
  const std::wstring out = folder_.Join(L"setup.exe");
  ProcessResult packed = Pack(PackArgs(stub_, folder_.Join(L"config.json"),
                                       L"--folder " + Quote(folder_.Join(L"product")), out));
  ASSERT_EQ(packed.exitCode, 0u) << packed.output;

  PackageSettings settings;
  Json::Value config;
  ASSERT_TRUE(ReadPackage(out, settings, config));
  EXPECT_EQ(settings.mode, PackageMode::kInstaller);
  EXPECT_EQ(settings.theme, L"kestrel");
  InstallerArchive installer;
  ASSERT_EQ(LoadInstallerArchive(out, installer), 0);
  // Stored compact, keys sorted, with a final line feed.
  EXPECT_EQ(installer.config, "{\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"theme\":\"kestrel\"}\n");
  std::string stub, archive, image;
  ASSERT_TRUE(ReadFileBytes(stub_, stub));
  ASSERT_TRUE(ReadArchiveBytes(installer, archive));
  ASSERT_TRUE(ReadFileBytes(out, image));
  EXPECT_EQ(installer.layout.payloadOffset, stub.size());
  EXPECT_EQ(installer.stub.substr(0x100, 0x1000), stub.substr(0x100, 0x1000));

  ProcessResult shown = Pack(L"inspect " + Quote(out));
  ASSERT_EQ(shown.exitCode, 0u) << shown.output;
  EXPECT_NE(shown.output.find("payload offset P: " + std::to_string(stub.size())), std::string::npos);
  EXPECT_NE(shown.output.find("entries: 3 (1 folders)"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find(u8"数据/游戏.dat  9 bytes"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("ZanticGC.exe  5000 bytes"), std::string::npos) << shown.output;
  EXPECT_NE(shown.output.find("registers DisplayVersion: none (no ZanticGC.exe with a version resource at the top)"),
            std::string::npos)
      << shown.output;

  // The same archive given as a file gives the same installer.
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"product.zip"), archive));
  const std::wstring again = folder_.Join(L"again.exe");
  ASSERT_EQ(Pack(PackArgs(stub_, folder_.Join(L"config.json"), L"--archive " + Quote(folder_.Join(L"product.zip")),
                          again))
                .exitCode,
            0u);
  std::string againImage;
  ASSERT_TRUE(ReadFileBytes(again, againImage));
  EXPECT_EQ(againImage, image);
}

TEST_F(PackTool, InspectShowsTheVersionThatAnInstallRegisters) {
  // The shipped launcher, under a name of other letter case, as Windows
  // finds it in the installation folder.
  std::string launcher;
  ASSERT_TRUE(ReadFileBytes(ProductBinFolder() + L"\\ZanticGC.exe", launcher));
  // The filler has to go first. File names on Windows ignore letter case, so writing
  // "zanticgc.EXE" over it would keep the old spelling and the test would no longer check the
  // other one.
  ASSERT_TRUE(DeleteFileW(folder_.Join(L"product\\ZanticGC.exe").c_str()));
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"product\\zanticgc.EXE"), launcher));
  const std::wstring out = folder_.Join(L"setup.exe");
  ASSERT_EQ(Pack(PackArgs(stub_, folder_.Join(L"config.json"), L"--folder " + Quote(folder_.Join(L"product")), out))
                .exitCode,
            0u);
  ProcessResult shown = Pack(L"inspect " + Quote(out));
  ASSERT_EQ(shown.exitCode, 0u) << shown.output;
  // The line feed at the end makes the match exact: without it, a shown version that merely begins
  // with the expected text would pass too.
  EXPECT_NE(shown.output.find(std::string("registers DisplayVersion: ") + ZANTIC_FILE_VERSION_TEXT + "\n"),
            std::string::npos)
      << shown.output;
  shown = Pack(L"inspect --json " + Quote(out));
  ASSERT_EQ(shown.exitCode, 0u) << shown.output;
  Json::Value report;
  ASSERT_TRUE(ParseJson(shown.output, report)) << shown.output;
  EXPECT_EQ(report["displayVersion"].asString(), ZANTIC_FILE_VERSION_TEXT);

  // Only the launcher at the top counts.
  ASSERT_TRUE(DeleteFileW(folder_.Join(L"product\\zanticgc.EXE").c_str()));
  // The same launcher bytes as before, now one level down, so the position is the one thing that
  // can make the version disappear from the report.
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"product\\数据\\ZanticGC.exe"), launcher));
  // Writes to the same path as the first run, so an existing output file has to be replaced.
  ASSERT_EQ(Pack(PackArgs(stub_, folder_.Join(L"config.json"), L"--folder " + Quote(folder_.Join(L"product")), out))
                .exitCode,
            0u);
  shown = Pack(L"inspect --json " + Quote(out));
  ASSERT_TRUE(ParseJson(shown.output, report)) << shown.output;
  EXPECT_TRUE(report["displayVersion"].isNull()) << shown.output;
}

TEST_F(PackTool, UninstallerStyleFileHasNoArchive) {
  // "mode" comes before "channel" here and after it in the expected text, which shows that the
  // keys are sorted for this kind of file too.
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"u.json"), "{\"mode\":0,\"channel\":9}"));
  const std::wstring out = folder_.Join(L"unins000.exe");
  ProcessResult packed = Pack(PackArgs(stub_, folder_.Join(L"u.json"), L"--uninstaller", out));
  ASSERT_EQ(packed.exitCode, 0u) << packed.output;
  std::string image, stub;
  ASSERT_TRUE(ReadFileBytes(out, image));
  ASSERT_TRUE(ReadFileBytes(stub_, stub));
  const std::string text = "{\"channel\":9,\"mode\":0}\n";
  // Checks that nothing else is added: apart from the stub and the 23 bytes of text the file holds
  // four bytes, so it is 27 bytes longer than the stub.
  EXPECT_EQ(image.size(), stub.size() + 4 + text.size());
  // With value_or, a configuration that is not found shows up as a failed comparison with the
  // empty string.
  EXPECT_EQ(payload::LocateConfig(image).value_or(""), text);
  ProcessResult shown = Pack(L"inspect " + Quote(out));
  EXPECT_EQ(shown.exitCode, 0u);
  EXPECT_NE(shown.output.find("archive: none"), std::string::npos) << shown.output;
}

TEST_F(PackTool, InspectShowsTheRecordedPathsOfAnUninstaller) {
  // "C:\\P" and "C:\\P\\数据/游戏.dat" as the installer records them.
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"u.json"),
                             "{\"files\":[\"QzpcUFzmlbDmja4v5ri45oiPLmRhdA==\"],\"folders\":[\"QzpcUA==\",3],"
                             "\"mode\":0,\"setup\":{\"root\":\"QzpcUA==\"}}"));
  const std::wstring out = folder_.Join(L"unins000.exe");
  ASSERT_EQ(Pack(PackArgs(stub_, folder_.Join(L"u.json"), L"--uninstaller", out)).exitCode, 0u);
  ProcessResult shown = Pack(L"inspect " + Quote(out));
  EXPECT_EQ(shown.exitCode, 0u);
  EXPECT_NE(shown.output.find(u8"installation folder: C:\\P\n"
                              u8"files (1):\n  C:\\P\\数据/游戏.dat\n"
                              u8"folders (2):\n  C:\\P\n  (not an encoded path)\n"),
            std::string::npos)
      << shown.output;
}

TEST_F(PackTool, RefusesBadInputWithAReason) {
  // An installer made first, to serve as a stub that already has a payload.
  const std::wstring made = folder_.Join(L"made.exe");
  // Must succeed, as the case "stub with a payload" below takes this file as its stub.
  ASSERT_EQ(Pack(PackArgs(stub_, folder_.Join(L"config.json"), L"--uninstaller", made)).exitCode, 0u);
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"text.exe"), "just some text, not a program at all........................"));
  // Passes the MZ check and points e_lfanew at 0x80, where there are just zero bytes, so the
  // missing PE signature is the reason for the refusal.
  std::string mzOnly(0x200, '\0');
  mzOnly[0] = 'M';
  mzOnly[1] = 'Z';
  mzOnly[0x3C] = static_cast<char>(0x80);
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"mz.exe"), mzOnly));
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"notjson.json"), "mode: 1"));
  // Well-formed JSON, unlike the file before it, but the top level has to be an object, so the
  // same reason is expected.
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"array.json"), "[1,2]"));
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"nomode.json"), "{\"channel\":1}"));
  ASSERT_TRUE(WriteFileBytes(folder_.Join(L"bad.zip"), "PK but not really a zip file"));

  // Each case spoils one input and keeps the others good, so the reason in the output can be
  // traced to that input.
  struct Case {
    const char* what;
    std::wstring stub, config, source;
    const char* reason;
  } cases[] = {
      {"stub is text", folder_.Join(L"text.exe"), folder_.Join(L"config.json"), L"--uninstaller", "no MZ header"},
      {"stub without PE", folder_.Join(L"mz.exe"), folder_.Join(L"config.json"), L"--uninstaller",
       "no PE signature"},
      {"stub with a payload", made, folder_.Join(L"config.json"), L"--uninstaller", "already carries a payload"},
      {"missing stub", folder_.Join(L"none.exe"), folder_.Join(L"config.json"), L"--uninstaller", "cannot read"},
      {"config not JSON", stub_, folder_.Join(L"notjson.json"), L"--uninstaller", "not a JSON object"},
      {"config an array", stub_, folder_.Join(L"array.json"), L"--uninstaller", "not a JSON object"},
      {"config without mode", stub_, folder_.Join(L"nomode.json"), L"--uninstaller", "no integer \"mode\""},
      {"archive not a ZIP", stub_, folder_.Join(L"config.json"), L"--archive " + Quote(folder_.Join(L"bad.zip")),
       "not a ZIP file"},
      {"folder missing", stub_, folder_.Join(L"config.json"), L"--folder " + Quote(folder_.Join(L"nowhere")),
       "not a folder"},
  };
  for (const Case& c : cases) {
    const std::wstring out = folder_.Join(L"out.exe");
    // Removes what an earlier case may have left, so that a file found after the run was written
    // by this case.
    DeleteFileW(out.c_str());
    ProcessResult result = Pack(PackArgs(c.stub, c.config, c.source, out));
    EXPECT_EQ(result.exitCode, 1u) << c.what;
    EXPECT_NE(result.output.find(c.reason), std::string::npos) << c.what << ": " << result.output;
    // GetFileAttributesW gives this value when the file does not exist.
    EXPECT_EQ(GetFileAttributesW(out.c_str()), INVALID_FILE_ATTRIBUTES) << c.what << ": nothing written";
  }
  // The product stub as built has no payload, so inspect refuses it with code 1, the code for bad
  // input, not 2 as for a wrong command line.
  ProcessResult noPayload = Pack(L"inspect " + Quote(stub_));
  EXPECT_EQ(noPayload.exitCode, 1u);
  EXPECT_NE(noPayload.output.find("carries no payload"), std::string::npos);
}

}  // namespace
