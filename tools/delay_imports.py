#!/usr/bin/env python3
"""Checks the delay-loaded imports of Windows programs without running them.

A delay-load address table slot must start out pointing at its thunk, the
stub that loads the DLL, binds the slot and jumps on. Callers whose header
declares the function as imported call through the slot directly, so a slot
that holds anything else (0, when the linker dropped the thunk) is a jump to
nowhere on the first call. Each function must also be exported by the DLL.

    delay_imports.py [--delayed "comctl32 version ..."] [--wine-dlls ARCH=DIR] FOLDER_OR_IMAGE...

The exports are looked up in Wine's DLLs of the image's width, by default
in the folders of Debian's Wine packages.
"""
import argparse
import os
import struct
import sys

MACHINES = {0x14C: "i386", 0x8664: "x86_64"}
WINE_DLLS = {"i386": "/usr/lib/i386-linux-gnu/wine/i386-windows",
             "x86_64": "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows"}
DESCRIPTOR = struct.Struct("<8I")  # attributes, name, module handle, IAT, INT, bound IAT, unload IAT, time stamp


class Image:
    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:2] != b"MZ":
            raise ValueError("not a PE image")
        pe = struct.unpack_from("<I", d, 0x3C)[0]
        if d[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", d, pe + 4)
        self.arch = MACHINES.get(machine)
        if self.arch is None:
            raise ValueError("unknown machine 0x%x" % machine)
        opt = pe + 24
        self.pe32plus = struct.unpack_from("<H", d, opt)[0] == 0x20B
        self.pointer = 8 if self.pe32plus else 4
        self.base = struct.unpack_from("<Q", d, opt + 24)[0] if self.pe32plus else struct.unpack_from("<I", d, opt + 28)[0]
        directories = opt + (112 if self.pe32plus else 96)
        self.directories = [struct.unpack_from("<II", d, directories + 8 * i) for i in range(16)]
        self.sections = []
        for i in range(sections):
            s = opt + optional_size + 40 * i
            name = d[s:s + 8].rstrip(b"\0").decode("ascii", "replace")
            vsize, rva, rsize, raw = struct.unpack_from("<IIII", d, s + 8)
            characteristics = struct.unpack_from("<I", d, s + 36)[0]
            self.sections.append((name, rva, max(vsize, rsize), raw, rsize, characteristics))

    def section_of(self, rva):
        for section in self.sections:
            if section[1] <= rva < section[1] + section[2]:
                return section
        return None

    def executable(self, rva):
        section = self.section_of(rva)
        return section is not None and bool(section[5] & 0x20000000)

    def read(self, rva, size):
        section = self.section_of(rva)
        if section is None:
            return None
        _, start, _, raw, rsize, _ = section
        offset = rva - start
        if offset + size > rsize:  # beyond the file's bytes: zero-filled
            chunk = self.data[raw + offset:raw + min(rsize, offset + size)] if offset < rsize else b""
            return chunk + b"\0" * (size - len(chunk))
        return self.data[raw + offset:raw + offset + size]

    def u32(self, rva):
        b = self.read(rva, 4)
        return None if b is None else struct.unpack("<I", b)[0]

    def pointer_at(self, rva):
        b = self.read(rva, self.pointer)
        return None if b is None else struct.unpack("<Q" if self.pe32plus else "<I", b)[0]

    def text(self, rva, limit=512):
        b = self.read(rva, limit)
        if b is None or b"\0" not in b:
            return None
        return b[:b.index(b"\0")].decode("ascii", "replace")

    def imports(self):
        """Names of the DLLs imported at load time, lower case."""
        rva, size = self.directories[1]
        names = []
        while rva and size:
            entry = self.read(rva, 20)
            if entry is None or entry == b"\0" * 20:
                break
            name = self.text(struct.unpack_from("<I", entry, 12)[0])
            if name:
                names.append(name.lower())
            rva += 20
        return names

    def exports(self):
        rva, size = self.directories[0]
        if not rva:
            return set()
        count = self.u32(rva + 24)  # number of names
        names = self.u32(rva + 32)  # their table
        return {self.text(self.u32(names + 4 * i)) for i in range(count)}

    def delay_descriptors(self):
        """(rva, descriptor) of every delay-load descriptor, found by its shape: the
        linker leaves the directory entry empty."""
        found = {}
        rva, size = self.directories[13]
        if rva:
            while True:
                raw = self.read(rva, DESCRIPTOR.size)
                if raw is None or raw == b"\0" * DESCRIPTOR.size:
                    break
                found[rva] = DESCRIPTOR.unpack(raw)
                rva += DESCRIPTOR.size
        for name, start, _, raw, rsize, characteristics in self.sections:
            for offset in range(0, rsize - DESCRIPTOR.size + 1, 4):
                fields = DESCRIPTOR.unpack_from(self.data, raw + offset)
                attributes, dll, module, iat, names, bound, unload, stamp = fields
                if attributes != 1 or bound or unload or stamp or not (dll and module and iat and names):
                    continue
                dll_name = self.text(dll, 64)
                if dll_name and dll_name.lower().endswith(".dll") and self.section_of(module) and self.section_of(iat):
                    found[start + offset] = fields
        return sorted(found.items())

    def thunk_names_slot(self, thunk_rva, slot_rva, descriptor_rva):
        """Whether the code at thunk_rva hands the slot's address to the helper
        ("mov eax, slot" on i386, "lea rax, [rip+slot]" on x86-64), then jumps
        to code that hands it the descriptor whose tables hold that slot
        ("push descriptor", "lea rcx, [rip+descriptor]")."""
        code = self.read(thunk_rva, 12)
        if code is None:
            return False
        if self.arch == "i386":
            if code[0] != 0xB8 or struct.unpack_from("<I", code, 1)[0] != self.base + slot_rva or code[5] != 0xE9:
                return False
            loader = thunk_rva + 10 + struct.unpack_from("<i", code, 6)[0]
        else:
            if code[:3] != b"\x48\x8D\x05" or thunk_rva + 7 + struct.unpack_from("<i", code, 3)[0] != slot_rva:
                return False
            if code[7] != 0xE9:
                return False
            loader = thunk_rva + 12 + struct.unpack_from("<i", code, 8)[0]
        body = self.read(loader, 96) if self.executable(loader) else None
        if body is None:
            return False
        if self.arch == "i386":
            at = body.find(b"\x68" + struct.pack("<I", self.base + descriptor_rva))
            return at >= 0
        at = body.find(b"\x48\x8D\x0D")
        return at >= 0 and loader + at + 7 + struct.unpack_from("<i", body, at + 3)[0] == descriptor_rva


def check(image, delayed, wine_dirs, export_cache):
    problems, bound = [], 0
    program = os.path.basename(image.path)
    descriptors = image.delay_descriptors()
    for descriptor_rva, (_, dll_rva, _, iat, names, _, _, _) in descriptors:
        dll = image.text(dll_rva)
        exports = None
        folder = wine_dirs.get(image.arch)
        if folder:
            key = (image.arch, dll.lower())
            if key not in export_cache:
                path = os.path.join(folder, dll.lower())
                export_cache[key] = Image(path).exports() if os.path.isfile(path) else None
            exports = export_cache[key]
            if exports is None:
                problems.append(f"{program}: delay-loads {dll}, which {folder} does not have")
        index = 0
        while True:
            entry = image.pointer_at(names + index * image.pointer)
            if not entry:
                break
            slot_rva = iat + index * image.pointer
            if entry >> (image.pointer * 8 - 1):
                function = "#%d" % (entry & 0xFFFF)
            else:
                function = image.text(entry + 2) or "?"
            slot = image.pointer_at(slot_rva)
            thunk = slot - image.base if slot else 0
            if not slot:
                problems.append(f"{program}: {dll} {function}: its delay-load slot holds 0; the first call jumps to "
                                f"address 0 (the linker dropped the thunk)")
            elif not image.executable(thunk) or not image.thunk_names_slot(thunk, slot_rva, descriptor_rva):
                problems.append(f"{program}: {dll} {function}: its delay-load slot holds 0x{slot:x}, which is not "
                                f"a stub that binds that slot through {dll}'s descriptor")
            if exports is not None and not function.startswith("#") and function not in exports:
                problems.append(f"{program}: {dll} does not export {function}")
            bound += 1
            index += 1
    if image.path.lower().endswith(".exe") and b"requireAdministrator" in image.data:
        for dll in image.imports():
            if dll[:-4] in delayed:
                problems.append(f"{program}: runs elevated but imports {dll} at load time; it must be delay-loaded")
    return descriptors, bound, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--delayed", default="", help="names of the DLLs that must be delay-loaded (no .dll)")
    parser.add_argument("--wine-dlls", action="append", default=[], metavar="ARCH=DIR",
                        help="folder of the DLLs whose exports the imports must find (default: Debian's Wine)")
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    delayed = set(args.delayed.lower().split())
    wine_dirs = dict(WINE_DLLS, **dict(item.split("=", 1) for item in args.wine_dlls))
    files = []
    for path in args.paths:
        if os.path.isdir(path):
            files += [os.path.join(path, f) for f in sorted(os.listdir(path)) if f.lower().endswith((".exe", ".dll"))]
        else:
            files.append(path)
    problems, export_cache, checked = [], {}, 0
    for path in files:
        try:
            image = Image(path)
        except (OSError, ValueError, struct.error) as error:
            problems.append(f"{path}: {error}")
            continue
        descriptors, bound, found = check(image, delayed, wine_dirs, export_cache)
        problems += found
        if descriptors:
            checked += 1
            print(f"check-delay-imports: {image.arch} {os.path.basename(path)}: {len(descriptors)} delay-loaded DLLs, "
                  f"{bound} functions")
    for p in problems:
        print("check-delay-imports: " + p, file=sys.stderr)
    if problems:
        return 1
    if not checked:
        print("check-delay-imports: no program with delay-loaded imports found in " + " ".join(args.paths),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
