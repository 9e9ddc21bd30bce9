#pragma once
// Helpers for tests that work with real files and real processes under Wine.

#include <windows.h>

#include <string>

namespace testing_support {

// A fresh folder below the temporary folder, deleted with its contents when
// the object goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::wstring& path() const { return path_; }
  // path() + "\" + name
  std::wstring Join(const std::wstring& name) const;

 private:
  std::wstring path_;
};

// Deletes a folder tree with plain Win32 calls (no shell), for clean-up.
void RemoveTree(const std::wstring& path);

bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
bool ReadFileBytes(const std::wstring& path, std::string& bytes);

// Folder of the product programs (the "bin" folder beside the test programs).
std::wstring ProductBinFolder();
// Folder of the running test program.
std::wstring TestProgramFolder();

struct ProcessResult {
  bool started = false;
  bool finished = false;   // false: still running after the time-out (then ended)
  DWORD exitCode = 0;
  std::string output;      // standard output and error together
};

// Starts a program with a command line (the program path is quoted by the
// caller as needed), collects its output and waits at most `timeoutMs`.
ProcessResult RunProcess(const std::wstring& commandLine, DWORD timeoutMs = 60000);

std::wstring Quote(const std::wstring& text);
std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

}  // namespace testing_support
