#!/usr/bin/env bash
# Lists the imports and exports of every 32-bit deliverable in build/bin
# (build/abi-report.txt) and checks them against what their callers expect:
# - every DLL a program or library imports is a system DLL that Windows
#   Vista has, or one of ours beside it (no compiler runtime DLLs);
# - every function imported from one of our DLLs is exported by it under the
#   same decorated name (stdcall "@N" included), as the loader needs;
# - the export the launcher looks up at run time in Hubframe.dll is there;
# - our DLLs export the same functions in the 32-bit and the 64-bit build
#   (decorations aside), so nothing is missing only in 32-bit.
set -euo pipefail
source "$(dirname "$0")/env.sh"
exec python3 - "$CORVANE_BUILD_DIR/bin" "$CORVANE_BUILD_DIR/x86_64/bin" "$corvane_root" \
  "$CORVANE_BUILD_DIR/abi-report.txt" <<'PY'
import os, re, subprocess, sys
bin32, bin64, root, report_path = sys.argv[1:]
SYSTEM = {"kernel32", "user32", "gdi32", "advapi32", "shell32", "shlwapi", "ole32", "oleaut32", "comctl32",
          "comdlg32", "msimg32", "msvfw32", "gdiplus", "ws2_32", "winhttp", "iphlpapi", "version", "msvcrt",
          "uxtheme", "psapi", "crypt32", "wintrust", "secur32", "userenv", "rpcrt4", "ntdll", "dbghelp",
          "imm32", "winmm", "setupapi", "mpr", "netapi32", "wininet", "urlmon", "dwmapi"}

def parse(path):
    text = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                          check=True).stdout
    imports, exports, dll, in_exports = {}, set(), None, False
    for line in text.splitlines():
        m = re.match(r"\s*DLL Name: (\S+)", line)
        if m:
            dll = m.group(1).lower()
            imports.setdefault(dll, set())
            in_exports = False
            continue
        if line.startswith("[Ordinal/Name Pointer] Table"):
            in_exports, dll = True, None
            continue
        if in_exports:
            m = re.match(r"\s*\[\s*\d+\]\s+(?:\+base\[\s*\d+\]\s+[0-9a-f]+\s+)?(\S+)\s*$", line)
            if m:
                exports.add(m.group(1))
            elif line.strip() == "" and exports:
                in_exports = False
            continue
        if dll:
            m = re.match(r"\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
            if m:
                imports[dll].add(m.group(1))
            elif line.strip() == "":
                dll = None
    return imports, exports

def images(folder):
    if not os.path.isdir(folder):
        return {}
    return {f.lower(): parse(os.path.join(folder, f)) for f in sorted(os.listdir(folder))
            if f.lower().endswith((".exe", ".dll"))}

ours = images(bin32)
if not ours:
    sys.exit("check-abi: no 32-bit deliverables in " + bin32)
problems, report = [], []
for name, (imports, exports) in ours.items():
    report.append(f"== {name}")
    for dll in sorted(imports):
        report.append(f"  imports {dll}: {' '.join(sorted(imports[dll]))}")
        if dll in ours:
            missing = imports[dll] - ours[dll][1]
            for fn in sorted(missing):
                problems.append(f"{name} imports {fn} from {dll}, which does not export it "
                                f"(exports: {', '.join(sorted(ours[dll][1]))})")
        elif dll[:-4] not in SYSTEM:
            problems.append(f"{name} needs {dll}, which is neither a system DLL nor built here")
    if exports:
        report.append(f"  exports: {' '.join(sorted(exports))}")

# The launcher finds the game-center module's entry at run time by name.
src = "".join(open(os.path.join(d, f), encoding="utf-8").read()
              for d in (os.path.join(root, "launcher"), os.path.join(root, "product", "hubframe"))
              for f in sorted(os.listdir(d)) if f.endswith((".h", ".cpp")))
m = re.search(r'kCreateHubframeExport(?:\[\])?\s*=\s*"([^"]+)"', src)
if "hubframe.dll" in ours:
    if not m:
        problems.append("the launcher's run-time export name (kCreateHubframeExport) was not found in its source")
    elif m.group(1) not in ours["hubframe.dll"][1]:
        problems.append(f"Hubframe.dll does not export {m.group(1)}, which the launcher looks up")
    else:
        report.append(f"== run time: ZanticGC.exe looks up {m.group(1)} in Hubframe.dll: exported")

def undecorated(names):
    # stdcall "@N" dropped; C++ names compared by their qualified function
    # name, since parameter types such as size_t mangle by width.
    plain = [re.sub(r"@\d+$", "", n.lstrip("_") if "@" in n and not n.startswith("_Z") else n) for n in names]
    shown = subprocess.run(["x86_64-w64-mingw32-c++filt"], input="\n".join(plain), capture_output=True,
                           text=True, check=True).stdout.splitlines()
    return {re.sub(r"\(.*$", "", d) for d in shown}
for name, (_, exports64) in images(bin64).items():
    if name.endswith(".dll") and name in ours and exports64:
        only64 = undecorated(exports64) - undecorated(ours[name][1])
        only32 = undecorated(ours[name][1]) - undecorated(exports64)
        if only64 or only32:
            problems.append(f"{name}: exports differ between 64-bit ({sorted(only64)}) and 32-bit ({sorted(only32)})")

open(report_path, "w").write("\n".join(report) + "\n")
for p in problems:
    print("check-abi: " + p, file=sys.stderr)
if problems:
    sys.exit(1)
print(f"check-abi: imports and exports of {len(ours)} 32-bit deliverables match their callers ({report_path})")
PY
