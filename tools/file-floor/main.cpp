// file-floor <source folder> <target folder>: makes the source's folders and
// files again below the target, each file with as many bytes as the
// source's (zeros), on one thread: CreateDirectoryW, then for each file
// CreateFileW, WriteFile in pieces and CloseHandle. scripts/bench.sh --sweep
// times it as the floor of unpacking a product under Wine: what creating
// and writing its files costs with no archive, no inflating and no record.
#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr DWORD kPiece = 128 * 1024;

bool Copy(const std::wstring& source, const std::wstring& target, const std::vector<char>& zeros) {
  if (!CreateDirectoryW(target.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((source + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return true;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = Copy(source + L"\\" + name, target + L"\\" + name, zeros) && ok;
      continue;
    }
    HANDLE file = CreateFileW((target + L"\\" + name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      ok = false;
      continue;
    }
    unsigned long long left = (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    while (left > 0) {
      const DWORD count = left < kPiece ? static_cast<DWORD>(left) : kPiece;
      DWORD written = 0;
      if (!WriteFile(file, zeros.data(), count, &written, nullptr) || written != count) {
        ok = false;
        break;
      }
      left -= count;
    }
    CloseHandle(file);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const std::vector<char> zeros(kPiece, '\0');
  return Copy(argv[1], argv[2], zeros) ? 0 : 1;
}
