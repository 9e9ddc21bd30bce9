// corvane-pack: the release engineers' tool for making installers.
#include <windows.h>

#include <string>
#include <vector>

#include "tools/corvane-pack/commands.h"
#include "tools/corvane-pack/console_output.h"

namespace {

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
    L"  corvane-pack inspect <file>\n"
    L"      Prints the payload offset P, the configuration length N and text, the\n"
    L"      archive length M and the archive's entries.\n"
    L"  corvane-pack --help\n"
    L"\n"
    L"Exit codes: 0 done, 1 refused input (the reason is printed), 2 wrong usage.\n";

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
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
  if (command == L"pack") return RunPack(args);
  if (command == L"inspect") return RunInspect(args);
  PrintError(L"corvane-pack: unknown command \"" + command + L"\"\n\n" + kUsage);
  return 2;
}
