/*
 * Carries out an installation: runs the uninstall of an earlier registered product, reads the
 * package into memory, locates the archive in it, extracts that through a temporary file and hands
 * the manifest to RunPostInstallSteps. Each stage needs the result of the one before, and the
 * first failing stage after the removal ends the run with its error code. Telling the failure is
 * left to ReportInstallFailure and SignalInstallFailure, which RunInstallWorker does not call
 * itself.
 */
#include "setup/install_worker.h"

#include <winsock2.h>
#include <windows.h>
#include <objbase.h>

#include "net/report.h"
#include "setup/archive_extractor.h"
#include "setup/install_errors.h"
#include "setup/install_paths.h"
#include "setup/package_reader.h"
#include "setup/post_install.h"
#include "setup/uninstall_sequence.h"
#include "sys/file_contents.h"
#include "sys/known_folders.h"
#include "sys/reg_key.h"

namespace {

// Counted in characters, not bytes, and including the terminating null.
constexpr DWORD kUninstallStringSize = 520;

// Empty when no GUID can be made; the caller treats that like a failed write.
std::wstring NewTemporaryArchivePath() {
  GUID guid = {};
  if (FAILED(CoCreateGuid(&guid))) return {};
  return TemporaryArchiveName(GetTempFolder(), guid.Data1, guid.Data2, guid.Data3);
}

// Writes the archive to a fresh temporary file and extracts it; the
// temporary file is gone afterwards whatever happened.
int ExtractThroughTemporaryFile(const std::string& image, const payload::ArchiveLocation& location,
                                const std::wstring& folder, InstallManifest& manifest, IEngineHost& host) {
  const std::wstring zipPath = NewTemporaryArchivePath();
  // `location.archive` points into `image`, so the difference of the two pointers is the archive's
  // offset. It holds only while `image` is neither changed nor moved.
  const size_t offset = static_cast<size_t>(location.archive.data() - image.data());
  if (zipPath.empty() || !WriteFileRange(zipPath, image, offset, location.archive.size())) {
    // A write that failed part-way may have left a file behind.
    if (!zipPath.empty()) DeleteFileW(zipPath.c_str());
    return kTempFileFailed;
  }
  SetProgressMilestone(host, 60, 70);
  const bool extracted = ExtractArchive(zipPath, folder, manifest);
  DeleteFileW(zipPath.c_str());
  return extracted ? kInstallOk : kExtractFailed;
}

}  // namespace

// Empty when the key or the value cannot be read, which RunInstallWorker takes as no earlier
// installation.
std::wstring RegisteredUninstaller() {
  RegKey key;
  if (key.Open(HKEY_LOCAL_MACHINE, kUninstallKey, RegKey::kReadAccess) != ERROR_SUCCESS) return {};
  wchar_t buffer[kUninstallStringSize] = {};
  DWORD count = kUninstallStringSize;
  if (key.ReadString(L"UninstallString", buffer, count) != ERROR_SUCCESS) return {};
  // Registry strings need not be stored with a terminating null, so the last character is forced
  // to one.
  buffer[kUninstallStringSize - 1] = 0;
  return buffer;
}

int RunInstallWorker(IEngineHost& host, const InstallJob& job, InstallOutcome& outcome) {
  host.SetProgressTarget(50);

  const std::wstring earlier = RegisteredUninstaller();
  // An entry whose uninstaller file is gone is passed over, and the installation goes on as a
  // first one.
  if (!earlier.empty() && GetFileAttributesW(earlier.c_str()) != INVALID_FILE_ATTRIBUTES) {
    // Set before the removal starts; ReportInstallFailure later reads the same field.
    host.Report().operation = 3;
    // Has to come before the extraction: run later, it could delete files just written to the same
    // folder.
    RunUninstall(host, earlier);
  }
  SetProgressMilestone(host, 50, 55);

  const uint32_t payloadOffset = ReadPayloadOffsetFromFile(job.installerPath);
  // Offset 0 stands for failure, so a payload can never start at the beginning of the file.
  if (payloadOffset == 0) return kBadPackage;
  // Has to live until the end of the function, since `location` refers to its bytes and the
  // post-install steps read it again.
  std::string image;
  if (!ReadPackageFile(job.installerPath, image)) return kPackageReadFailed;
  SetProgressMilestone(host, 55, 60);
  payload::ArchiveLocation location;
  if (int code = payload::LocateArchive(image, payloadOffset, location)) return code;

  InstallManifest manifest;
  if (int code = ExtractThroughTemporaryFile(image, location, job.installFolder, manifest, host)) return code;
  SetProgressMilestone(host, 70, 85);

  return RunPostInstallSteps(host, job, image, payloadOffset, manifest, outcome);
}

void ReportInstallFailure(IEngineHost& host, int code) {
  const ReportFields& report = host.Report();
  ReportEvent(report.operation, report.version, report.channel, report.lValue, L"", code);
}

void SignalInstallFailure(IEngineHost& host) {
  host.PostOperationFailed();
  SetProgressPosition(host, 0);
}
