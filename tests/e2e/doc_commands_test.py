#!/usr/bin/env python3
"""Every command block of README.md and docs/*.md runs as written.

A block is what a user copies: an indented code block, or a fenced one
marked sh, bash or shell. Each runs on its own, as on a fresh machine: in
a new scratch folder that holds the checkout's files and `build` (the
build folder under test), with a new empty HOME, no display and only the
system's PATH, under `bash -e`. It must end with status 0. A block that
cannot run here is listed below, by a line of it, with the reason; a line
listed that no block holds, or more than one, fails the test. A block
whose program is not installed is skipped, saying so.
(readme_scripts_test.cpp checks what the README's KT_SCRIPT lines install
on every build.)

Usage: doc_commands_test.py SOURCE_DIR BUILD_DIR
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

# By a line of the block: why it does not run here.
NOT_HERE = {
    "bash tools/setup.sh demo && bash tools/run_demo.sh build":
        "installs Debian packages with apt-get (root); the demo target runs run_demo.sh",
    "bash tools/setup.sh && bash tools/test.sh":
        "installs Debian packages and runs every test",
    "cmake --install build --prefix DIR":
        "tests/package/install_test.sh installs into a scratch prefix",
    "(cd build && cpack -G DEB) && apt-get install ./build/kestrane-cd_*.deb":
        "installs a package (root); tests/package/install_test.sh makes and unpacks it",
    "cmake --build build --target uninstall":
        "tests/package/install_test.sh installs and uninstalls",
    "build/install/flow/install --drive C=$HOME/dos-c --cd build/demo_cd":
        "opens the installer's window for a user",
    'KT_SCRIPT="on 0 { key Enter }; on 1 { key Esc; type \\GAMES\\KEST; key Enter }; '
    'on 2 { key 3; key Enter }; on 4 { key Enter }"':
        "a script for the block before it; readme_scripts_test.cpp runs it on every build",
    "exit=0":
        "the report's lines, not a command",
    "build/tools/cmptool/cmptool pack FOLDER KESTR_E3.CMP":
        "the forms of the commands: FOLDER is the user's",
    "python3 bench/peers/peers.py [--build build] [--runs 11] [--cpus 6,7] [--quick] [--row game:40:5000]":
        "a benchmark of minutes, its options in brackets",
    "build/tools/cmptool/cmptool uninstall report.txt":
        "the install's report from the unattended install above; tests/tools' installed_game_test uninstalls on "
        "every build",
    "build/tools/cmptool/cmptool verify build/demo_cd ~/dos-c/GAMES/KEST":
        "the game the unattended install above put there; tests/tools' installed_game_test verifies every build",
    "cmake --build build --target bench_start":
        "benchmarks, timed against their targets",
    'KT_DRIVES="C=$HOME/dos-c;D=cd:$PWD/build-win/cd/kestrane_intl.iso" build/install/flow/install':
        "the CD image of the Windows build, in the installer's window",
    "sudo mount -o loop,ro build-win/cd/kestrane_intl.iso /mnt/cdrom":
        "mounts an image (root, a loop device)",
    "cd /mnt/cdrom && wine 'D:\\AUTORUN.EXE'":
        "the mounted CD, and a display for the autorun; the Windows build's cd_wine_e2e runs it on a CD",
    "cmptool pack english-minimum KESTR_E1.CMP":
        "the publisher's own game folders",
    "KT_CD_README=my_readme.txt KT_CD_UPDATES=my_updates.txt \\":
        "the Windows build's programs and the publisher's archives; cd.images makes the demo CDs so",
    "cmptool check-cd cd/intl intl":
        "the CD folder the block before makes",
    "cmake -S windows -B build-win -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release":
        "the Windows build, made by tools/setup.sh",
    "CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKT_BUILD_FUZZ=ON -DKT_WITH_SDL=OFF -DKT_BUILD_BENCH=OFF":
        "the fuzz build, made by tools/setup.sh",
    "src=$PWD; t=fuzz_unpack_pc; mkdir -p /tmp/$t && cd /tmp/$t && mkdir -p corpus artifacts tmp && \\":
        "a ten-minute fuzz run",
    "kt_installer_build(fr install_fr Kestrane \"the French build\" \"Kestrane Setup (Francais)\" F=French)":
        "a line of CMakeLists.txt, not a command",
    'KT_DRIVES="C=/tmp/disk;D=cd:/srv/kestrane-cd;E=/mnt/games"':
        "values of KT_DRIVES, not a run",
    "kt: the script has ended and the program waited 600 s for input on \"Screen 1: directory\"; giving up (exit code 3)":
        "the program's message, not a command",
    "kt: the script has no steps left for \"Screen 2: install size\"; giving up (exit code 3)":
        "the program's message, not a command",
    "cmake --build build --target golden_update":
        "writes the golden pictures in the checkout",
}

# By a line of the block: the program it needs, where a machine may lack it.
NEEDS = {
    "wineboot -i": "wine",
}

SHELL_FENCES = {"sh", "bash", "shell"}


def blocks(path):
    """The document's command blocks, as (line number, text)."""
    lines = open(path, encoding="utf-8").read().split("\n")
    found = []
    i = 0
    while i < len(lines):
        line = lines[i]
        fence = re.match(r"^\s*```(\w*)", line)
        if fence:
            start = i + 1
            i += 1
            while i < len(lines) and not lines[i].lstrip().startswith("```"):
                i += 1
            if fence.group(1) in SHELL_FENCES:
                found.append((start + 1, dedent(lines[start:i])))
        elif line.startswith("    ") and line.strip() and (i == 0 or not lines[i - 1].strip()):
            start = i
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                i += 1
            found.append((start + 1, dedent(lines[start:i])))
            continue
        i += 1
    return found


def dedent(lines):
    while lines and not lines[-1].strip():
        lines = lines[:-1]
    indent = min(len(l) - len(l.lstrip()) for l in lines if l.strip())
    return "\n".join(l[indent:] for l in lines)


def run(block, source, build):
    """Runs the block in a fresh scratch folder; (status, output)."""
    scratch = tempfile.mkdtemp(prefix="kt_doc_")
    try:
        home = os.path.join(scratch, "home")
        here = os.path.join(scratch, "checkout")
        tmp = os.path.join(scratch, "tmp")
        for folder in (home, here, tmp):
            os.mkdir(folder)
        for name in os.listdir(source):
            if not name.startswith("build") and name != ".git":
                os.symlink(os.path.join(source, name), os.path.join(here, name))
        os.symlink(build, os.path.join(here, "build"))
        env = {"PATH": "/usr/bin:/bin", "HOME": home, "TMPDIR": tmp, "LANG": "C.UTF-8"}
        try:
            done = subprocess.run(["bash", "-e", "-o", "pipefail", "-c", block], cwd=here, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=120)
        except subprocess.TimeoutExpired:
            return -1, "did not end in 120 s"
        return done.returncode, done.stdout.decode("utf-8", "replace")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    source, build = (os.path.abspath(a) for a in sys.argv[1:3])
    documents = [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md")))
    failures = []
    found = {line: [] for line in list(NOT_HERE) + list(NEEDS)}
    ran = 0
    for document in documents:
        name = os.path.relpath(document, source)
        for number, block in blocks(document):
            place = f"{name}:{number}"
            lines = {line.strip() for line in block.split("\n")}
            for line in lines & found.keys():
                found[line].append(place)
            listed = lines & NOT_HERE.keys()
            if listed:
                print(f"skip {place}: {NOT_HERE[listed.pop()]}")
                continue
            needed = [NEEDS[line] for line in lines & NEEDS.keys() if not shutil.which(NEEDS[line])]
            if needed:
                print(f"skip {place}: {needed[0]} is not installed")
                continue
            status, output = run(block, source, build)
            ran += 1
            if status != 0:
                failures.append(f"{name}:{number} ended with status {status}:\n{block}\n--- its output:\n{output}")
            else:
                print(f"ok   {name}:{number}")
    for line, places in sorted(found.items()):
        if len(places) != 1:
            failures.append(f"the line listed here is in {len(places)} blocks ({' '.join(places)}), not one: {line}")
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    if not ran:
        failures.append("no block ran")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
