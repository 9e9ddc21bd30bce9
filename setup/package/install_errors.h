#pragma once
// Installation error codes returned by the install worker, and their texts.

enum InstallError : int {
  kInstallOk = 0,
  kBadPackage = 1,          // file not openable, no DOS header, P = 0 or beyond the file
  kPackageReadFailed = 2,   // the file cannot be read whole
  kBadConfig = 3,           // N does not fit in the file
  kConfigReadFailed = 4,    // reserved
  kBadArchive = 5,          // M does not fit in the file
  kTempFileFailed = 6,      // reserved (the archive is read in place, never copied)
  kArchiveReadFailed = 7,   // reserved
  kExtractFailed = 8,       // the archive does not open, an entry fails, or unins000.exe or the
                            // registration cannot be written
  kChecksumFailed = 9,      // reserved
  kDownloadFailed = 10,     // reserved
};

constexpr int kFirstInstallError = 1;
constexpr int kLastInstallError = 10;

// The message shown for a code; null for 0 and for unknown codes.
const wchar_t* InstallErrorMessage(int code);

// Shown when the program's own package cannot be read at start.
extern const wchar_t kPackageCheckFailedMessage[];
