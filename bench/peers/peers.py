#!/usr/bin/env python3
"""The installer's headless Large install and cmptool unpack against peer
extractors on the same payload, in tmpfs, medians of interleaved
whole-process runs, every command pinned to the same CPUs.

  bench/peers/peers.py [--build DIR] [--against DIR] [--runs N] [--cpus LIST]
                       [--quick | --row PAYLOAD:MIB:FILES ...]

Needs the build's installer, cmptool and make_payload, the peers igzip
(Debian's isal), pigz, bsdtar (libarchive-tools), tar and gzip, GNU time and
taskset. Prints one table per payload: wall seconds, CPU seconds (user and
system, all of a command's processes), MB/s of unpacked bytes, the ratio to
the fastest peer and peak resident memory; then each of the row's targets,
met or MISSED (exit status 3 when one is missed).

The payloads (make_payload): "game", the kinds of file a game ships, in
rows of 10 MiB in 400 files, 40 MiB in 5000, 80 MiB in 400, 160 MiB in 1000
and 30 MiB in 30000 small files (about as many as the
archive directory's 640 KiB hold); "mixed", the earlier payload with a
quarter of random bytes, in 80 MiB and 400 files.
--cpus pins every command to these CPUs (default: the last two this process
may use); one CPU shows what a machine without a second core gets.
--against times another build's installer and cmptool in the same runs, for
figures before and after a change that the machine's load cannot tilt; on
one CPU the installer may then be at most 3 % slower than that build's.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
INSTALLER = "installer (headless, Large)"
CMPTOOL = "cmptool unpack"
COPY = "cp -r of the tree"
ROWS = [("game", 10, 400), ("game", 40, 5000), ("game", 80, 400), ("game", 160, 1000), ("game", 30, 30000),
        ("mixed", 80, 400)]
# Each row's targets: (who, against what, at most this ratio). "peer" is the
# fastest peer extractor.
FOUR = [(INSTALLER, "peer", 0.7), (CMPTOOL, "peer", 0.7)]
TARGETS = {
    ("game", 10, 400): FOUR,
    ("game", 40, 5000): FOUR,
    ("game", 80, 400): FOUR + [(INSTALLER, COPY, 1.8)],
    ("game", 160, 1000): FOUR,
    ("game", 30, 30000): [(INSTALLER, "peer", 1.0)],
}
AGAINST_ONE_CPU = 1.03


def run(command, cpus, cwd=None, env=None):
    """Wall seconds, CPU seconds and peak resident KiB of one command, pinned
    to `cpus`. GNU time starts it from a small process: a peak counts from
    the process that forked it. The CPU time is the kernel's account of all
    the processes below, in microseconds."""
    peak_file = os.path.join(tempfile.gettempdir(), f"kt-peers-peak-{os.getpid()}")
    start = time.perf_counter()
    proc = subprocess.Popen(["taskset", "-c", cpus, "/usr/bin/time", "-f", "%M", "-o", peak_file, "sh", "-c",
                             command], cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    errors = proc.stderr.read()
    _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {command}\n{errors.decode(errors='replace')}")
    with open(peak_file) as f:
        kib = int(f.read().split()[-1])
    os.remove(peak_file)
    return seconds, usage.ru_utime + usage.ru_stime, kib


def tree_bytes(folder):
    total = files = 0
    for base, _, names in os.walk(folder):
        for n in names:
            total += os.path.getsize(os.path.join(base, n))
            files += 1
    return total, files


def bench(tools, work, row, runs, cpus):
    payload, mib, files = row
    src = os.path.join(work, "src")
    cd = os.path.join(work, "cd")
    out = os.path.join(work, "out")
    for d in (src, cd):
        shutil.rmtree(d, ignore_errors=True)
    os.makedirs(cd)
    run(f"'{tools['payload']}' '{src}' {mib} {files} {payload}", cpus)
    archive = os.path.join(cd, "KESTR_E3.CMP")
    pack_s, _, _ = run(f"'{tools['cmptool']}' pack '{src}' '{archive}'", cpus)
    # The Large install reads KESTR_E3.CMP; the same bytes under the other
    # sizes' names let an installer that takes no digit there run too.
    for other in ("KESTR_E1.CMP", "KESTR_E2.CMP"):
        os.link(archive, os.path.join(cd, other))
    tarball = os.path.join(work, "payload.tar.gz")
    run(f"tar -C '{src}' -cf - . | gzip -6 > '{tarball}'", cpus)
    unpacked, count = tree_bytes(src)
    env = dict(os.environ, KT_BACKEND="headless", KT_COUNTRY="1", KT_MOUSE="none",
               KT_DRIVES=f"C={out};D=cd:{cd}", KT_REPORT=os.path.join(work, "report"),
               KT_SCRIPT="key Enter; key Enter; key 3; key Enter; key Enter")
    commands = {
        INSTALLER: (f"'{tools['install']}'", env, "KESTRANE"),
        CMPTOOL: (f"'{tools['cmptool']}' unpack '{archive}' '{out}'", None, ""),
        "igzip -dc | tar x": (f"igzip -dc '{tarball}' | tar -x -C '{out}'", None, ""),
        "pigz -dc | tar x": (f"pigz -dc '{tarball}' | tar -x -C '{out}'", None, ""),
        "bsdtar -xf": (f"bsdtar -xf '{tarball}' -C '{out}'", None, ""),
        "tar -xzf": (f"tar -xzf '{tarball}' -C '{out}'", None, ""),
        COPY: (f"cp -r '{src}/.' '{out}'", None, ""),
    }
    if "against" in tools:
        label = os.path.basename(tools["against"])
        commands[f"installer ({label})"] = (f"'{tools['against']}/install/flow/install'", env, "KESTRANE")
        commands[f"cmptool unpack ({label})"] = (
            f"'{tools['against']}/tools/cmptool/cmptool' unpack '{archive}' '{out}'", None, "")
    results = {}
    for _ in range(runs):  # interleaved, so that a busy moment hits all alike
        for name, (command, cmd_env, sub) in commands.items():
            shutil.rmtree(out, ignore_errors=True)
            os.makedirs(out)
            measured = run(command, cpus, cwd=work, env=cmd_env)
            got, got_files = tree_bytes(os.path.join(out, sub))
            for added in ("INSTALL.DAT", "INSTALL.BAK"):  # the installer's own
                if sub and os.path.exists(os.path.join(out, sub, added)):
                    got_files -= 1
            if got_files != count:
                sys.exit(f"{name} wrote {got_files} files, not {count}")
            results.setdefault(name, []).append(measured)
    packed = os.path.getsize(archive)
    print(f"\n{payload} payload, {mib} MiB in {count} files ({unpacked} bytes); archive {packed} bytes "
          f"({100.0 * packed / unpacked:.1f}%), packed in {pack_s:.2f} s "
          f"({unpacked / pack_s / 1e6:.1f} MB/s); tar.gz {os.path.getsize(tarball)} bytes; "
          f"medians of {runs} on CPU {cpus}")
    medians = {n: statistics.median(s for s, _, _ in r) for n, r in results.items()}
    peers = [n for n in medians if not n.startswith(("installer", "cmptool")) and n != COPY]
    fastest_peer = min(peers, key=lambda n: medians[n])
    print(f"  {'':30} {'wall s':>8} {'CPU s':>8} {'MB/s':>8} {'x peer':>7} {'peak MiB':>9}")
    for name, r in results.items():
        m = medians[name]
        cpu = statistics.median(c for _, c, _ in r)
        peak = max(k for _, _, k in r) / 1024
        print(f"  {name:30} {m:8.3f} {cpu:8.3f} {unpacked / m / 1e6:8.1f} {m / medians[fastest_peer]:7.2f} {peak:9.1f}")
    shutil.rmtree(out, ignore_errors=True)
    # The row's targets are for two CPUs; on one, the installer is held only
    # to the other build's time.
    one_cpu = cpu_count(cpus) == 1
    checks = [] if one_cpu else list(TARGETS.get(row, []))
    if "against" in tools and one_cpu:
        checks.append((INSTALLER, f"installer ({os.path.basename(tools['against'])})", AGAINST_ONE_CPU))
    met = True
    for who, base, limit in checks:
        base_name = fastest_peer if base == "peer" else base
        ratio = medians[who] / medians[base_name]
        ok = ratio <= limit
        met = met and ok
        print(f"  {who} / {base_name}: {ratio:.2f}x (target: at most {limit}x): {'met' if ok else 'MISSED'}")
    return met


def cpu_count(cpus):
    """How many CPUs a taskset -c list such as 2,5-7 names."""
    count = 0
    for part in cpus.split(","):
        first, _, last = part.partition("-")
        count += int(last or first) - int(first) + 1
    return count


def default_cpus():
    usable = sorted(os.sched_getaffinity(0))
    return ",".join(str(c) for c in usable[-2:])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--install", help="the installer program (default: the build's)")
    parser.add_argument("--against", help="another build whose installer and cmptool run alongside")
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--cpus", default=default_cpus(), help="CPUs to pin every command to, as taskset -c takes")
    parser.add_argument("--quick", action="store_true", help="only the game payload's 80 MiB row")
    parser.add_argument("--row", action="append", metavar="PAYLOAD:MIB:FILES", help="only these rows")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    tools = {
        "install": os.path.abspath(args.install) if args.install else os.path.join(args.build, "install/flow/install"),
        "cmptool": os.path.join(args.build, "tools/cmptool/cmptool"),
        "payload": os.path.join(args.build, "bench/peers/make_payload"),
    }
    if args.against:
        tools["against"] = os.path.abspath(args.against)
        for program in ("install/flow/install", "tools/cmptool/cmptool"):
            if not os.access(os.path.join(tools["against"], program), os.X_OK):
                sys.exit(f"missing {program} in {tools['against']}")
    for name, path in tools.items():
        if name != "against" and not os.access(path, os.X_OK):
            sys.exit(f"missing {path}: build the project first")
    for peer in ("igzip", "pigz", "bsdtar", "tar", "gzip", "taskset"):
        if shutil.which(peer) is None:
            sys.exit(f"missing {peer}: install Debian's isal, pigz, libarchive-tools and util-linux")
    rows = [("game", 80, 400)] if args.quick else ROWS
    if args.row:
        rows = []
        for r in args.row:
            payload, mib, files = r.split(":")
            if payload not in ("game", "mixed"):
                sys.exit(f"no payload {payload}: game or mixed")
            rows.append((payload, int(mib), int(files)))
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="kt-peers-", dir=shm)
    try:
        met = [bench(tools, work, row, args.runs, args.cpus) for row in rows]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if all(met) else 3


if __name__ == "__main__":
    sys.exit(main())
