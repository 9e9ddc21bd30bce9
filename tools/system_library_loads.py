#!/usr/bin/env python3
"""Checks that the elevated programs load system DLLs only by full path.

Where the system lacks SetDefaultDllDirectories (Vista and 7 without their
update), a DLL loaded by name is looked for in the program's own folder
first, and the installer runs from folders that others can write. Its code
(setup/, net/, sys/, ui/) therefore loads a DLL only through the one helper
that names the system folder, LoadSystemLibrary (sys/security/dll_search.cpp): any
other LoadLibrary call in those folders is reported with its file and line.
Comments and the texts of string literals are not code and are skipped.

Usage: system_library_loads.py [source root]   (default: the folder above tools/)
Exits with 1 when there is any.
"""

import os
import re
import sys

FOLDERS = ["setup", "net", "sys", "ui"]
HELPER = "sys/security/dll_search.cpp"
SOURCE_SUFFIXES = (".h", ".cpp", ".c")
LOAD = re.compile(r"\b(LoadLibrary(?:Ex)?[AW]?|LoadPackagedLibrary)\s*\(")
# Comments, and string and character literals (kept as empty quotes), in one
# pass so that a quote inside a comment or a comment marker inside a string
# is read as what it is.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.DOTALL)


def code_only(text):
    def blank(match):
        kept = match.group(0)
        if kept.startswith(("//", "/*")):
            return "\n" * kept.count("\n")
        return kept[0] * 2
    return NOT_CODE.sub(blank, text)


def source_files(root):
    for top in FOLDERS:
        for folder, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def faults(root, files):
    found = []
    for path in files:
        if path == HELPER:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            code = code_only(f.read())
        for match in LOAD.finditer(code):
            line = code.count("\n", 0, match.start()) + 1
            found.append(f"{path}:{line}: {match.group(1)} loads a DLL by itself; "
                         f"load system DLLs through LoadSystemLibrary ({HELPER})")
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files = sorted(source_files(root))
    found = faults(root, files)
    for fault in found:
        print(fault)
    if not found:
        print(f"system library loads: {len(files)} files, no load outside {HELPER}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
