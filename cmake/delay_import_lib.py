#!/usr/bin/env python3
"""Writes a delay-load import library for one DLL from the toolchain's import
library of that DLL.

Layout of what is made, per DLL:
- "<dll>-0head.o": the start of the DLL's address table and name table;
- "<dll>-1fNNNNN.o", one per function: its address-table slot "__imp_<f>",
  which starts out pointing at the function's stub, its name-table entry and
  its name;
- "<dll>-2tail.o": the end of both tables and the DLL's name;
- "<dll>-sNNNNN.o", one per function: the function's thunk "<f>" (jump
  through the slot) followed by its stub (hand the slot to the helper, which
  loads the DLL, binds the slot and returns where to jump);
- "<dll>-loader.o": the descriptor that the helper reads and the code that
  calls the helper with it.

The linker lays out the tables in the order of the members' names, so the
slots and names of one DLL stay together and in step. The thunks and stubs
live in members of their own, without table sections: GNU ld for x86 drops
the code of an import-library member (a member with table sections) when no
caller names the thunk, expecting callers that call through "__imp_<f>" not
to need it. For a delay-loaded function that code is where the slot points
until the first call, so it must stay.

The x86-64 stub keeps the four argument registers and the four vector
argument registers across the helper: a function with a float argument gets
it unchanged on its first call.

    delay_import_lib.py --arch i686|x86_64 --dll NAME --import-lib libNAME.a
        --nm NM --as AS --ar AR --out libNAME.a
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile


def imported_functions(nm, import_lib, arch):
    """(symbol, export name) of every function the import library imports:
    symbol is the name callers link against ("_Name@8" on x86, "Name" on
    x86-64); the export name is undecorated, as the DLL exports it."""
    out = subprocess.run([nm, import_lib], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"^[0-9a-fA-F]*\s+I __imp_(\S+)$", line)
        if not m:
            continue
        symbol = m.group(1)
        if arch == "i686":
            plain = symbol[1:]  # the x86 prefix, exactly one underscore ("__TrackMouseEvent@4")
            export = re.sub(r"@\d+$", "", plain)
        else:
            export = symbol
        found[symbol] = export
    return sorted(found.items())


def quoted(symbol):
    return '"' + symbol + '"'


class Writer:
    def __init__(self, arch, dll, tag):
        self.arch, self.dll, self.tag = arch, dll, tag
        self.pointer = ".long" if arch == "i686" else ".quad"
        self.prefix = "_" if arch == "i686" else ""  # C symbols on x86 carry an underscore

    def sym(self, name):
        return quoted(self.prefix + "__corvane_delay_" + self.tag + "_" + name)

    def head(self):
        # A zero entry in front, as the linker's own import tables have, then the
        # labels where this DLL's tables begin.
        return "\n".join([
            '\t.section .idata$5,"dw"', f"\t{self.pointer} 0", f"\t.globl {self.sym('iat')}", f"{self.sym('iat')}:",
            '\t.section .idata$4,"dw"', f"\t{self.pointer} 0", f"\t.globl {self.sym('int')}", f"{self.sym('int')}:",
            ""])

    def tail(self):
        return "\n".join([
            '\t.section .idata$4,"dw"', f"\t{self.pointer} 0",
            '\t.section .idata$5,"dw"', f"\t{self.pointer} 0",
            '\t.section .idata$7,"dw"', f"\t.globl {self.sym('dllname')}", f"{self.sym('dllname')}:",
            f'\t.asciz "{self.dll}"', ""])

    def slot(self, index, symbol, export):
        stub = self.sym(f"stub{index}")
        name = self.sym(f"name{index}")
        entry = [f"\t.rva {name}"] + (["\t.long 0"] if self.arch == "x86_64" else [])
        return "\n".join([
            '\t.section .idata$5,"dw"', f"\t.globl {quoted('__imp_' + symbol)}", f"{quoted('__imp_' + symbol)}:",
            f"\t{self.pointer} {stub}",
            '\t.section .idata$4,"dw"', *entry,
            '\t.section .idata$6,"dw"', "\t.balign 2", f"{name}:", f"\t.short {index}", f'\t.asciz "{export}"',
            ""])

    def thunk(self, index, symbol):
        slot = quoted("__imp_" + symbol)
        stub = self.sym(f"stub{index}")
        if self.arch == "i686":
            body = [f"\tjmp *{slot}", f"\t.globl {stub}", f"{stub}:", f"\tmovl ${slot}, %eax",
                    f"\tjmp {self.sym('load')}"]
        else:
            body = [f"\tjmp *{slot}(%rip)", f"\t.globl {stub}", f"{stub}:", f"\tleaq {slot}(%rip), %rax",
                    f"\tjmp {self.sym('load')}"]
        return "\n".join(["\t.text", f"\t.globl {quoted(symbol)}", f"{quoted(symbol)}:", *body, ""])

    def loader(self):
        descriptor = self.sym("descriptor")
        module = self.sym("module")
        data = [
            "\t.data", "\t.balign 8", f"{module}:", f"\t{self.pointer} 0",
            # attributes (RVAs), DLL name, module handle, address table, name
            # table, bound and unload tables, time stamp
            "\t.section .rdata,\"dr\"", "\t.balign 4", f"{descriptor}:",
            "\t.long 1", f"\t.rva {self.sym('dllname')}", f"\t.rva {module}", f"\t.rva {self.sym('iat')}",
            f"\t.rva {self.sym('int')}", "\t.long 0", "\t.long 0", "\t.long 0",
        ]
        if self.arch == "i686":
            # eax: the slot. ecx and edx may carry a fastcall or thiscall
            # caller's arguments; the helper is stdcall and returns in eax.
            code = ["\t.text", f"\t.globl {self.sym('load')}", f"{self.sym('load')}:", "\tpushl %ecx", "\tpushl %edx", "\tpushl %eax",
                    f"\tpushl ${descriptor}", "\tcall ___delayLoadHelper2@8", "\tpopl %edx", "\tpopl %ecx",
                    "\tjmp *%eax"]
        else:
            # rax: the slot. Entered with rsp 8 past a 16-byte boundary;
            # 0x88 bytes keep the helper's call aligned: 32 bytes of home
            # space, xmm0-3 at 0x20, rcx, rdx, r8, r9 at 0x60.
            code = ["\t.text", f"\t.globl {self.sym('load')}", f"\t.def {self.sym('load')}; .scl 2; .type 32; .endef",
                    f"\t.seh_proc {self.sym('load')}", f"{self.sym('load')}:",
                    "\tsubq $0x88, %rsp", "\t.seh_stackalloc 0x88", "\t.seh_endprologue",
                    "\tmovq %rcx, 0x60(%rsp)", "\tmovq %rdx, 0x68(%rsp)", "\tmovq %r8, 0x70(%rsp)",
                    "\tmovq %r9, 0x78(%rsp)", "\tmovdqa %xmm0, 0x20(%rsp)", "\tmovdqa %xmm1, 0x30(%rsp)",
                    "\tmovdqa %xmm2, 0x40(%rsp)", "\tmovdqa %xmm3, 0x50(%rsp)",
                    "\tmovq %rax, %rdx", f"\tleaq {descriptor}(%rip), %rcx", "\tcall __delayLoadHelper2",
                    "\tmovdqa 0x20(%rsp), %xmm0", "\tmovdqa 0x30(%rsp), %xmm1", "\tmovdqa 0x40(%rsp), %xmm2",
                    "\tmovdqa 0x50(%rsp), %xmm3", "\tmovq 0x60(%rsp), %rcx", "\tmovq 0x68(%rsp), %rdx",
                    "\tmovq 0x70(%rsp), %r8", "\tmovq 0x78(%rsp), %r9", "\taddq $0x88, %rsp", "\tjmp *%rax",
                    "\t.seh_endproc"]
        return "\n".join(data + code + [""])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    for option in ("--arch", "--dll", "--import-lib", "--nm", "--as", "--ar", "--out"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    if args.arch not in ("i686", "x86_64"):
        sys.exit(f"delay_import_lib: unknown architecture {args.arch}")
    functions = imported_functions(args.nm, args.import_lib, args.arch)
    if not functions:
        sys.exit(f"delay_import_lib: {args.import_lib} imports nothing")
    dll = args.dll.lower()
    writer = Writer(args.arch, dll + ".dll", re.sub(r"\W", "_", dll))

    sources = {f"{dll}-0head": writer.head(), f"{dll}-2tail": writer.tail(), f"{dll}-loader": writer.loader()}
    for index, (symbol, export) in enumerate(functions):
        sources[f"{dll}-1f{index:05d}"] = writer.slot(index, symbol, export)
        sources[f"{dll}-s{index:05d}"] = writer.thunk(index, symbol)

    work = tempfile.mkdtemp(prefix="delay-" + dll + "-", dir=os.path.dirname(os.path.abspath(args.out)))
    try:
        def assemble(name):
            source = os.path.join(work, name + ".s")
            with open(source, "w") as f:
                f.write(sources[name])
            obj = os.path.join(work, name + ".o")
            subprocess.run([args.__dict__["as"], "-o", obj, source], check=True)
            return obj

        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            objects = list(pool.map(assemble, sorted(sources)))
        partial = args.out + ".tmp"
        if os.path.exists(partial):
            os.remove(partial)
        # In chunks: thousands of member names do not fit one command line.
        for start in range(0, len(objects), 400):
            subprocess.run([args.ar, "qcS", partial] + objects[start:start + 400], check=True)
        subprocess.run([args.ar, "s", partial], check=True)
        os.replace(partial, args.out)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
