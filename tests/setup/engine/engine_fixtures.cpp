#include "tests/setup/engine/engine_fixtures.h"

#include <zip.h>
#include <zlib.h>
#include <iowin32.h>
#include <shlwapi.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <utility>

#include "setup/package/payload_format.h"
#include "setup/engine/post_install.h"
#include "sys/files/known_folders.h"
#include "sys/files/pending_renames.h"
#include "sys/system/reg_key.h"
#include "sys/files/shell_file_ops.h"
#include "sys/system/shell_links.h"
#include "tests/common/test_support.h"

namespace engine_testing {

namespace {

// A raw deflate stream (no header) of `bytes`, ended properly.
std::string Deflated(const std::string& bytes) {
  z_stream stream = {};
  if (deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return status == Z_STREAM_END ? out : std::string();
}

// Writes a damaged entry's data as they are (raw), under the records of the
// whole content.
void WriteDamagedEntry(zipFile zip, const ZipItem& item, zip_fileinfo& info) {
  const std::string& whole = item.content;
  const std::string half = whole.substr(0, whole.size() / 2);
  const bool stored = item.damage == EntryDamage::kStoredCutShort;
  const std::string data = stored ? half : Deflated(item.damage == EntryDamage::kDeflateEndsEarly ? half : whole);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(whole.data()), static_cast<uInt>(whole.size()));
  if (item.damage == EntryDamage::kWrongCrc) crc ^= 1;
  zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED, 6,
                          1, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 0);
  if (!data.empty()) zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
  zipCloseFileInZipRaw64(zip, whole.size(), crc);
}

}  // namespace

std::string MakeZip(const std::vector<ZipItem>& items) {
  testing_support::TempFolder temp;
  const std::wstring path = temp.Join(L"archive.zip");
  zlib_filefunc64_def io;
  fill_win32_filefunc64W(&io);
  zipFile zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &io);
  if (!zip) return {};
  for (const ZipItem& item : items) {
    zip_fileinfo info = {};
    if (item.damage != EntryDamage::kNone) {
      WriteDamagedEntry(zip, item, info);
      continue;
    }
    zipOpenNewFileInZip4_64(zip, item.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                            -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 0);
    if (!item.content.empty()) zipWriteInFileInZip(zip, item.content.data(), static_cast<unsigned>(item.content.size()));
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::string bytes;
  testing_support::ReadFileBytes(path, bytes);
  return bytes;
}

// Overwrites one 16-bit field of the entry, counted from 0, in both its local header and its
// central directory record, so that a reader sees the same value in either place. If the second
// record isn't found, the first is already changed when false comes back.
bool PatchEntry(std::string& zip, int entry, size_t localOffset, size_t centralOffset, uint16_t value) {
  auto patch = [&zip, value, entry](const char* signature, size_t offset) {
    size_t at = std::string::npos;
    for (int i = 0; i <= entry; ++i) {
      // The first search starts at 0 and each later one just behind the signature found before, so
      // entry 1 is the second hit.
      at = zip.find(std::string(signature, 4), at == std::string::npos ? 0 : at + 4);
      if (at == std::string::npos) return false;
    }
    // ZIP fields are little-endian: 0x0801 is stored as 01 08.
    zip[at + offset] = static_cast<char>(value & 0xFF);
    zip[at + offset + 1] = static_cast<char>(value >> 8);
    return true;
  };
  return patch("PK\x03\x04", localOffset) && patch("PK\x01\x02", centralOffset);
}
// The central record has an additional two-byte version field near its start, so the same field
// lies two bytes further on: 8 becomes 10 here, and 6 becomes 8 for the flags.
bool SetMethod(std::string& zip, int entry, uint16_t method) { return PatchEntry(zip, entry, 8, 10, method); }
// Replaces the whole flag word, so the UTF-8 bit set by MakeZip is lost unless the new value
// contains it.
bool SetFlags(std::string& zip, int entry, uint16_t flags) { return PatchEntry(zip, entry, 6, 8, flags); }

bool WriteInstaller(const std::wstring& path, const std::wstring& stubProgram, const std::string& configText,
                    const std::string& archive) {
  std::string stub;
  if (!testing_support::ReadFileBytes(stubProgram, stub)) return false;
  std::string image = payload::BuildInstallerImage(stub, configText, archive);
  return !image.empty() && testing_support::WriteFileBytes(path, image);
}

std::wstring EngineDemoProgram() { return testing_support::ProductBinFolder() + L"\\engine-demo.exe"; }
std::wstring TestHelperProgram() { return testing_support::TestProgramFolder() + L"\\corvane_test_helper.exe"; }
std::wstring CorvaneProgram() { return testing_support::ProductBinFolder() + L"\\Corvane.exe"; }
// Returns as soon as nothing is left, otherwise the names seen at the last look once the time is
// up. The clock is checked after the search, so even 0 ms gives one look.
std::vector<std::wstring> RelocationLeftovers(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((GetTempFolder() + L"ZanticGC*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring path = GetTempFolder() + found.cFileName;
        // A file counts as left over in any case, a folder only while it still has something in
        // it.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !PathIsDirectoryEmptyW(path.c_str()))
          names.push_back(found.cFileName);
      } while (FindNextFileW(search, &found));
      FindClose(search);
    }
    if (names.empty() || GetTickCount64() > end) return names;
    Sleep(50);
  }
}

// The change applies to the whole process and is inherited by programs started while the object
// lives. Both variables are set because Windows looks at TMP before TEMP.
TemporaryFolderOverride::TemporaryFolderOverride(const std::wstring& folder) {
  GetEnvironmentVariableW(L"TMP", savedTmp_, MAX_PATH);
  GetEnvironmentVariableW(L"TEMP", savedTemp_, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", folder.c_str());
  SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

TemporaryFolderOverride::~TemporaryFolderOverride() {
  SetEnvironmentVariableW(L"TMP", savedTmp_);
  SetEnvironmentVariableW(L"TEMP", savedTemp_);
}

// Any failure to read the attributes counts as gone. The path is looked at before the clock, so a
// path that is already absent succeeds even with 0 ms.
bool GoneWithin(const std::wstring& path, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  while (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() > end) return false;
    Sleep(50);
  }
  return true;
}

namespace {

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingValue[] = L"PendingFileRenameOperations";

// The waiting operations, read as the installer reads them.
std::vector<PendingRename> PendingOperations() {
  std::vector<PendingRename> operations;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &key) != ERROR_SUCCESS) return operations;
  // Room for 65536 characters. A longer value makes the query fail, and the list then comes back
  // empty.
  std::vector<wchar_t> buffer(65536);
  DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key, kPendingValue, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
      ERROR_SUCCESS) {
    // The registry reports the size in bytes, the parser takes it in characters.
    operations = ParsePendingRenames(buffer.data(), bytes / sizeof(wchar_t));
  }
  RegCloseKey(key);
  return operations;
}

}  // namespace

std::wstring PendingRemovals() {
  std::wstring list;
  for (const auto& operation : PendingOperations()) {
    if (operation.to.empty()) list += operation.from + L"|";
  }
  return list;
}

// Does what a restart would do for this folder and everything recorded below it, in the recorded
// order. Afterwards the whole value is deleted, including operations that belong to other folders.
void RemoveAsAtNextStart(const std::wstring& folder) {
  const std::wstring prefix = L"\\??\\" + folder;
  for (const auto& operation : PendingOperations()) {
    const std::wstring& path = operation.from;
    if (!operation.to.empty() || path.compare(0, prefix.size(), prefix) != 0) continue;
    // The prefix must end at a path boundary: for "C:\Product", the entry "C:\Product2" matches
    // the text but has "2" where a backslash is needed.
    if (path.size() > prefix.size() && path[prefix.size()] != L'\\') continue;
    const std::wstring plain = path.substr(4);
    if (!DeleteFileW(plain.c_str())) RemoveDirectoryW(plain.c_str());
  }
  ForgetPendingRemovals();
}

void ForgetPendingRemovals() { RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kSessionManager, kPendingValue); }

// The flag is set but not reset here, so a single call made while the lock has no entries still
// shows at the end of a run.
void RecordingHost::SetProgressPosition(int percent) {
  if (ProgressLock().EntryCount() == 0) positionSetWithoutLock = true;
  progress.push_back("position " + std::to_string(percent));
}

namespace {

// Starts the test helper `program` as `verb` <this process> <event> [extra]
// and waits until it says it is ready.
UniqueHandle StartReadyHelper(const std::wstring& program, const wchar_t* verb, const std::wstring& extra) {
  static int counter = 0;
  // The process id keeps test programs that run side by side apart, the counter separates several
  // helpers of one program.
  const std::wstring event = L"corvane-engine-ready-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                             std::to_wstring(++counter);
  // Created before the helper starts, so that the name already exists when the helper looks for
  // it. Manual reset keeps it signaled once set.
  UniqueHandle ready(CreateEventW(nullptr, TRUE, FALSE, event.c_str()));
  std::wstring line = testing_support::Quote(program) + L" " + verb + L" " + std::to_wstring(GetCurrentProcessId()) +
                      L" " + event;
  if (!extra.empty()) line += L" " + testing_support::Quote(extra);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // CreateProcessW may write to the command line, which is why it gets the string's own buffer and
  // not a constant.
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return {};
  CloseHandle(info.hThread);
  UniqueHandle process(info.hProcess);
  // The process is waited for as well, so a helper that ends early doesn't cost the full minute.
  // The event comes first because the lowest signaled index is reported: a helper that got ready
  // and then ended still counts as ready.
  HANDLE both[] = {ready.get(), process.get()};
  if (WaitForMultipleObjects(2, both, FALSE, 60000) != WAIT_OBJECT_0) return {};
  return process;
}

}  // namespace

UniqueHandle StartWaitingProgram(const std::wstring& program, const std::wstring& dllToLoad) {
  return StartReadyHelper(program, L"wait", dllToLoad);
}

bool EndsWithCodeZero(HANDLE process) {
  if (WaitForSingleObject(process, 60000) != WAIT_OBJECT_0) return false;
  DWORD code = 99;
  return GetExitCodeProcess(process, &code) && code == 0;
}

UniqueHandle StartShellStandIn() { return StartReadyHelper(TestHelperProgram(), L"shell", L""); }

void RemoveInstallationTraces(const std::wstring& shortcutName) {
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
  RegDeleteKeyW(HKEY_CURRENT_USER, kProductKey);
  DeleteDesktopShortcut(shortcutName);
  DeleteQuickLaunchShortcut(shortcutName);
  DeleteFolderTree(StartMenuFolder());
}

bool PathExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Sorted because the order of a search depends on the file system; the comparison is by character
// code, so capitals come before small letters. A missing folder and an empty one both give an
// empty list.
std::vector<std::wstring> FolderListing(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L"..")) names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

// Only Wine's kernel32 exports this function, so on Windows the result is empty, which callers
// treat as failure. The returned text belongs to the process heap and is freed here.
std::wstring UnixPath(const std::wstring& path) {
  using Convert = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!convert) return {};
  char* unix = convert(path.c_str());
  if (!unix) return {};
  std::wstring result;
  // Each byte becomes one character without decoding. The step through unsigned char keeps bytes
  // from 0x80 upwards from turning into negative values.
  for (const char* c = unix; *c; ++c) result += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// The script receives the path of its result as $1. It has to write to "$1.part" and rename that
// to "$1" when it is complete. The answer comes back without its final line breaks; an empty
// string also means that the script could not be started or gave no answer in time.
std::string RunUnixScript(const std::string& script, DWORD timeoutMs) {
  testing_support::TempFolder temp;
  const std::wstring scriptPath = temp.Join(L"script.sh"), resultPath = temp.Join(L"result.txt");
  if (!testing_support::WriteFileBytes(scriptPath, script)) return {};
  const std::wstring unixScript = UnixPath(scriptPath), unixResult = UnixPath(resultPath);
  if (unixScript.empty() || unixResult.empty()) return {};
  std::wstring line = L"sh \"" + unixScript + L"\" \"" + unixResult + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // Z: is the drive that Wine maps to the Unix root by default.
  if (!CreateProcessW(L"Z:\\bin\\sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return {};
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // The script writes its result beside and renames it, so a partly written
  // file is never read.
  std::string result;
  // Only the pauses are counted, so slow reads add to the limit, and with a limit of 0 the result
  // is not read at all.
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (testing_support::ReadFileBytes(resultPath, result)) {
      while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
      return result;
    }
    Sleep(50);
  }
  return {};
}

// The script answers "refused" when chown fails, for instance for lack of rights, so a test can
// tell that its precondition could not be set up. No answer counts as failure too.
bool GiveToAnotherUser(const std::wstring& path) {
  const std::wstring unix = UnixPath(path);
  if (unix.empty()) return false;
  const std::string script = "if chown 4321:4321 '" + testing_support::Utf8(unix) +
                             "' 2>/dev/null; then r=given; else r=refused; fi\n"
                             "echo $r > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
  return RunUnixScript(script) == "given";
}

// find doesn't follow links here, so the links themselves go and their targets stay.
bool RemoveLinksBelow(const std::wstring& folder) {
  const std::wstring unix = UnixPath(folder);
  if (unix.empty()) return false;
  const std::string script = "find '" + testing_support::Utf8(unix) +
                             "' -type l -delete; echo done > \"$1.part\" && mv \"$1.part\" \"$1\"\n";
  return RunUnixScript(script) == "done";
}

// ln takes the existing target first and the new link second, the reverse of this function's
// parameters.
bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  const std::wstring from = UnixPath(target), to = UnixPath(link);
  if (from.empty() || to.empty()) return false;
  std::wstring line = L"ln -s \"" + from + L"\" \"" + to + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return false;
  }
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // Wine does not wait for a Unix program; the link is there when it shows.
  for (int i = 0; i < 300; ++i) {
    // The attributes are those of the link itself, so the reparse flag tells a link from an
    // ordinary folder. 300 looks at 50 ms apart allow about 15 seconds.
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
    Sleep(50);
  }
  return false;
}

std::vector<std::wstring> TemporaryZipFiles() {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((GetTempFolder() + L"*.zip").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(found.cFileName);
  while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

// Programs started later inherit the variable, so the object must exist before the engine under
// test is started and must outlive it.
StatsService::StatsService() {
  SetEnvironmentVariableW(L"CORVANE_STATS_HOST", (L"127.0.0.1:" + std::to_wstring(server.port())).c_str());
}

StatsService::~StatsService() { SetEnvironmentVariableW(L"CORVANE_STATS_HOST", L""); }

std::vector<std::string> StatsService::Paths() const {
  std::vector<std::string> paths;
  for (const std::string& request : server.requests()) {
    size_t space = request.find(' ');
    // Takes what lies between the first two blanks of the request line. For "GET /a?b HTTP/1.1"
    // the blanks are at 3 and 8, so 4 characters from position 4 give "/a?b".
    paths.push_back(request.substr(space + 1, request.find(' ', space + 1) - space - 1));
  }
  return paths;
}

const char kProductNameUtf8[] = "Zantic \xE6\xB8\xB8\xE6\x88\x8F\xE6\xA8\xA1\xE6\x8B\x9F\xE5\x99\xA8";

std::string ConfigWithDesktopShortcut(int channel) {
  return "{\"channel\":" + std::to_string(channel) +
         ",\"lastrun\":\"ZanticGC.exe\",\"mode\":1,\"shortcut\":{\"desktop\":[{\"file\":\"ZanticGC.exe\",\"name\":\"" +
         kProductNameUtf8 + "\"}]},\"theme\":\"default\"}\n";
}

// The marker keeps a value that can't be read apart from one that is present but empty. The read
// is tried only if the key could be opened.
std::wstring UninstallEntryString(const wchar_t* name) {
  RegKey key;
  wchar_t buffer[1024] = {};
  DWORD count = 1024;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kReadAccess) || key.ReadString(name, buffer, count))
    return L"<missing>";
  return buffer;
}

// 0xDEADBEEF stands for an entry that can't be read, so a test should not expect it as a real
// value.
DWORD UninstallEntryDword(const wchar_t* name) {
  RegKey key;
  DWORD value = 0xDEADBEEF;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kReadAccess) || key.ReadDword(name, value))
    return 0xDEADBEEF;
  return value;
}

bool KeyExists(HKEY root, const wchar_t* path) {
  RegKey key;
  return key.Open(root, path, RegKey::kReadAccess) == ERROR_SUCCESS;
}

// Gives one entry per line of the file. A line that breaks the format is kept with its raw text
// and is not marked as well formed, so tests can find and print it.
std::vector<RunLogLine> ReadRunLog(const std::wstring& path) {
  std::vector<RunLogLine> lines;
  std::string bytes;
  if (!testing_support::ReadFileBytes(path, bytes)) return lines;
  size_t at = 0;
  while (at < bytes.size()) {
    const size_t end = bytes.find('\n', at);
    const std::string raw = bytes.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? bytes.size() : end + 1;
    RunLogLine line;
    line.text = raw;
    // A complete line ends in CR LF; a last line that was cut off before its line feed therefore
    // isn't well formed.
    const bool ended = end != std::string::npos && !raw.empty() && raw.back() == '\r';
    // In this pattern "d" stands for any digit, and the other characters must match exactly.
    const std::string stamp = "dddd-dd-dd dd:dd:dd.ddd [";
    bool stamped = ended && raw.size() > stamp.size();
    for (size_t i = 0; stamped && i < stamp.size(); ++i)
      stamped = stamp[i] == 'd' ? std::isdigit(static_cast<unsigned char>(raw[i])) != 0 : raw[i] == stamp[i];
    const size_t close = stamped ? raw.find("] ", stamp.size()) : std::string::npos;
    // The bracket must lie beyond the end of the stamp, so at least one character is there for the
    // process id; the next check admits only digits.
    if (close != std::string::npos && close > stamp.size()) {
      const std::string digits = raw.substr(stamp.size(), close - stamp.size());
      if (digits.find_first_not_of("0123456789") == std::string::npos) {
        line.processId = std::stoul(digits);
        // Leaves out the "] " in front and the carriage return at the end. With the bracket at 27
        // and "ok" as message, the raw line has 32 characters: 32 - 27 - 3 = 2, taken from
        // position 29.
        line.text = raw.substr(close + 2, raw.size() - close - 3);
        line.wellFormed = true;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

// Returns the number of lines if none matches. Passing an earlier result plus one as the start
// checks that lines appear in a given order.
size_t FindRunLogLine(const std::vector<RunLogLine>& lines, const std::string& prefix, size_t from) {
  for (size_t i = from; i < lines.size(); ++i) {
    if (lines[i].text.compare(0, prefix.size(), prefix) == 0) return i;
  }
  return lines.size();
}

std::string RunLogText(const std::vector<RunLogLine>& lines) {
  std::string text;
  for (const RunLogLine& line : lines) text += "[" + std::to_string(line.processId) + "] " + line.text + "\n";
  return text;
}

}  // namespace engine_testing
