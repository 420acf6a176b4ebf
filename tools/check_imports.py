#!/usr/bin/env python3
"""Checks a Windows program's import table against an allow-list.

    check_imports.py OBJDUMP PROGRAM.exe ALLOW_LIST

OBJDUMP is the cross toolchain's objdump; its `-p` listing names each DLL
and the functions taken from it. The allow-list has one "DLL function" a
line (# starts a comment); DLL names compare without case. Every import
not on the list is printed and the status is 1.
"""
import subprocess
import sys


def read_allowed(path):
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split()
            if len(parts) != 2:
                sys.exit(f"{path}:{number}: expected 'DLL function', got {line!r}")
            allowed.add((parts[0].lower(), parts[1]))
    return allowed


def read_imports(objdump, program):
    """(dll, function) pairs of the import table; ordinals as '#N'."""
    listing = subprocess.run([objdump, "-p", program], capture_output=True, text=True)
    if listing.returncode != 0:
        sys.exit(f"{program}: {objdump} -p failed: {listing.stderr.strip()}")
    imports, dll, in_table = [], None, False
    for line in listing.stdout.splitlines():
        text = line.strip()
        if text.startswith("DLL Name:"):
            dll, in_table = text.split(":", 1)[1].strip().lower(), False
        elif dll and text.startswith("vma:") and "Member-Name" in text:
            in_table = True
        elif in_table and not text:
            dll, in_table = None, False
        elif in_table:
            fields = text.split()
            # "<vma> <hint> <name>" by name, "<vma> <ordinal>" by ordinal.
            imports.append((dll, fields[2] if len(fields) >= 3 else "#" + fields[1]))
    if not imports:
        sys.exit(f"{program}: no imports found in the {objdump} -p listing")
    return imports


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    objdump, program, allow_list = sys.argv[1:]
    allowed = read_allowed(allow_list)
    imports = read_imports(objdump, program)
    refused = sorted(set(i for i in imports if i not in allowed))
    for dll, function in refused:
        print(f"{program}: imports {function} from {dll}, which is not in {allow_list}")
    dlls = sorted(set(dll for dll, _ in imports))
    print(f"{program}: {len(imports)} imports from {', '.join(dlls)}; {len(refused)} not allowed")
    return 1 if refused else 0


if __name__ == "__main__":
    sys.exit(main())
