// corvane-pack: the release engineers' tool for making installers. It runs on
// Windows and on the build machine from the same sources.
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/corvane-pack/commands.h"
#include "tools/corvane-pack/console_output.h"

namespace {

// Printed to standard output when asked for, and to standard error with exit code 2 when the
// command is missing or unknown.
const wchar_t kUsage[] =
    L"corvane-pack: makes Corvane installers and shows what a package holds.\n"
    L"\n"
    L"Usage:\n"
    L"  corvane-pack pack --stub <Corvane.exe> --config <config.json>\n"
    L"                    (--archive <product.zip> | --folder <product folder> | --uninstaller)\n"
    L"                    --out <file>\n"
    L"      Writes the stub, the configuration and the product archive as one\n"
    L"      installer. --folder zips the folder first (names relative to it).\n"
    L"      --uninstaller writes the configuration only, as an uninstaller copy has it.\n"
    L"      The configuration must be a JSON object with \"mode\"; it is stored as\n"
    L"      compact JSON with sorted keys and a final line feed.\n"
    L"      Entries made from a folder are in byte order of their names and carry\n"
    L"      the time SOURCE_DATE_EPOCH (UTC) when it is set, else 1980-01-01 00:00:00,\n"
    L"      so the same input gives the same installer.\n"
    L"  corvane-pack inspect [--json] <file>\n"
    L"      Prints the payload offset P, the configuration length N and text, the\n"
    L"      archive length M and the archive's entries; --json prints them as one\n"
    L"      JSON object for scripts (with entry sizes and CRCs, the stub's version\n"
    L"      and a signature appended after packing).\n"
    L"  corvane-pack --help\n"
    L"\n"
    L"Exit codes: 0 done, 1 refused input (the reason is printed), 2 wrong usage.\n";

}  // namespace

namespace {
// Picks the command and returns the process exit code. `args` excludes the program name and is
// taken by value, because the command word is removed before the rest goes to RunPack or
// RunInspect.
int Run(std::vector<std::wstring> args) {
  if (args.empty()) {
    PrintError(kUsage);
    return 2;
  }
  const std::wstring command = args[0];
  args.erase(args.begin());
  if (command == L"--help" || command == L"-h" || command == L"help") {
    PrintOut(kUsage);
    return 0;
  }
  // The commands hold whole files in memory: a package that does not fit
  // (a few hundred MB in the 32-bit tool, whose strings end at 1 GiB) is
  // refused with a reason, not ended on.
  try {
    // Both commands return from inside the try block, so only an unknown command reaches the
    // message at the end.
    if (command == L"pack") return RunPack(args);
    // bad_alloc means that memory ran out, length_error that a string would pass its maximum size.
    // Both become exit code 1, as for other refused input; uncaught, they would end the process
    // without a message.
    if (command == L"inspect") return RunInspect(args);
  } catch (const std::bad_alloc&) {
    PrintError(L"corvane-pack: not enough memory for this package; the build machine's corvane-pack takes larger ones\n");
    return 1;
  } catch (const std::length_error&) {
    PrintError(L"corvane-pack: this package is too large for this build of the tool; the build machine's corvane-pack takes larger ones\n");
    return 1;
  }
  PrintError(L"corvane-pack: unknown command \"" + command + L"\"\n\n" + kUsage);
  return 2;
}
}  // namespace

#ifdef _WIN32
// Windows delivers the arguments as UTF-16 already, so they are only copied, without the program
// name in argv[0].
int wmain(int argc, wchar_t** argv) { return Run(std::vector<std::wstring>(argv + 1, argv + argc)); }
#else
int main(int argc, char** argv) {
  std::vector<std::wstring> args;
  for (int i = 1; i < argc; ++i) {
    std::wstring arg;
    // Strict conversion refuses a malformed argument here, since a replaced character could name a
    // different file. The number in the message counts from 1, the first argument after the
    // program name.
    if (!Utf8ToUtf16Strict(argv[i], arg)) {
      PrintError(L"corvane-pack: argument " + std::to_wstring(i) + L" is not UTF-8 text\n");
      return 2;
    }
    args.push_back(arg);
  }
  return Run(args);
}
#endif
