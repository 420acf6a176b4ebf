#!/usr/bin/env python3
"""The installer's headless Large install and cmptool unpack against peer
extractors on the same game-like payload, in tmpfs, medians of several
whole-process runs, with each one's peak memory.

  bench/peers/peers.py [--build DIR] [--against DIR] [--runs N] [--quick | --row MIB:FILES ...]

Needs the build's installer, cmptool and make_payload, the peers igzip
(Debian's isal), bsdtar (libarchive-tools), tar and gzip, and GNU time. Prints one table
per payload: seconds, MB/s of unpacked bytes, the ratio to the fastest peer
and peak resident memory. After the 80 MiB payload of 400 files come the
scaling rows: 10, 40 and 160 MiB, and 40 MiB in 10 and in 5000 files.
The 10 MiB and the 5000-file rows carry a target: the installer at most 0.8x
the fastest peer (exit status 3 when one is missed).
--against times another build's installer and cmptool in the same runs, for
figures before and after a change that the machine's load cannot tilt.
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
# The rows where start-up and the cost of each file weigh most: the installer
# must stay well ahead of the fastest peer there.
TARGETS = {(10, 400): 0.8, (40, 5000): 0.8}
ROOT = os.path.dirname(os.path.dirname(HERE))


def run(command, cwd=None, env=None):
    """Wall seconds and peak resident KiB of one command. GNU time starts it
    from a small process: a peak counts from the process that forked it."""
    peak_file = os.path.join(tempfile.gettempdir(), f"kt-peers-peak-{os.getpid()}")
    start = time.perf_counter()
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file, "sh", "-c", command], cwd=cwd, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if proc.returncode != 0:
        sys.exit(f"failed ({proc.returncode}): {command}\n{proc.stderr.decode(errors='replace')}")
    with open(peak_file) as f:
        kib = int(f.read().split()[-1])
    os.remove(peak_file)
    return seconds, kib


def tree_bytes(folder):
    total = files = 0
    for base, _, names in os.walk(folder):
        for n in names:
            total += os.path.getsize(os.path.join(base, n))
            files += 1
    return total, files


def bench(tools, work, mib, files, runs):
    src = os.path.join(work, "src")
    cd = os.path.join(work, "cd")
    out = os.path.join(work, "out")
    for d in (src, cd):
        shutil.rmtree(d, ignore_errors=True)
    os.makedirs(cd)
    run(f"'{tools['payload']}' '{src}' {mib} {files}")
    archive = os.path.join(cd, "KESTR_E3.CMP")
    pack_s, _ = run(f"'{tools['cmptool']}' pack '{src}' '{archive}'")
    # The Large install reads KESTR_E3.CMP; the same bytes under the other
    # sizes' names let an installer that takes no digit there run too.
    for other in ("KESTR_E1.CMP", "KESTR_E2.CMP"):
        os.link(archive, os.path.join(cd, other))
    tarball = os.path.join(work, "payload.tar.gz")
    run(f"tar -C '{src}' -cf - . | gzip -6 > '{tarball}'")
    unpacked, count = tree_bytes(src)
    env = dict(os.environ, KT_BACKEND="headless", KT_COUNTRY="1", KT_MOUSE="none",
               KT_DRIVES=f"C={out};D=cd:{cd}", KT_REPORT=os.path.join(work, "report"),
               KT_SCRIPT="key Enter; key Enter; key 3; key Enter; key Enter")
    commands = {
        "installer (headless, Large)": (f"'{tools['install']}'", env, "KESTRANE"),
        "cmptool unpack": (f"'{tools['cmptool']}' unpack '{archive}' '{out}'", None, ""),
        "igzip -dc | tar x": (f"igzip -dc '{tarball}' | tar -x -C '{out}'", None, ""),
        "bsdtar -xf": (f"bsdtar -xf '{tarball}' -C '{out}'", None, ""),
        "tar -xzf": (f"tar -xzf '{tarball}' -C '{out}'", None, ""),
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
            seconds, kib = run(command, cwd=work, env=cmd_env)
            got, got_files = tree_bytes(os.path.join(out, sub))
            for added in ("INSTALL.DAT", "INSTALL.BAK"):  # the installer's own
                if sub and os.path.exists(os.path.join(out, sub, added)):
                    got_files -= 1
            if got_files != count:
                sys.exit(f"{name} wrote {got_files} files, not {count}")
            results.setdefault(name, []).append((seconds, kib))
    packed = os.path.getsize(archive)
    print(f"\n{mib} MiB in {count} files ({unpacked} bytes); archive {packed} bytes "
          f"({100.0 * packed / unpacked:.1f}%), packed in {pack_s:.2f} s "
          f"({unpacked / pack_s / 1e6:.1f} MB/s); tar.gz {os.path.getsize(tarball)} bytes; "
          f"medians of {runs}")
    medians = {n: statistics.median(s for s, _ in r) for n, r in results.items()}
    fastest_peer = min(v for n, v in medians.items() if not n.startswith(("installer", "cmptool")))
    print(f"  {'':30} {'seconds':>8} {'MB/s':>8} {'x peer':>7} {'peak MiB':>9}")
    for name, r in results.items():
        m = medians[name]
        peak = max(k for _, k in r) / 1024
        print(f"  {name:30} {m:8.3f} {unpacked / m / 1e6:8.1f} {m / fastest_peer:7.2f} {peak:9.1f}")
    shutil.rmtree(out, ignore_errors=True)
    target = TARGETS.get((mib, files))
    if target is None:
        return True
    ratio = medians["installer (headless, Large)"] / fastest_peer
    print(f"  installer / fastest peer: {ratio:.2f}x (target: at most {target}x): {'met' if ratio <= target else 'MISSED'}")
    return ratio <= target


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--install", help="the installer program (default: the build's)")
    parser.add_argument("--against", help="another build whose installer and cmptool run alongside")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--quick", action="store_true", help="only the 80 MiB payload")
    parser.add_argument("--row", action="append", metavar="MIB:FILES", help="only these payloads")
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
    for peer in ("igzip", "bsdtar", "tar", "gzip"):
        if shutil.which(peer) is None:
            sys.exit(f"missing {peer}: install Debian's isal and libarchive-tools")
    shm = "/dev/shm" if os.path.isdir("/dev/shm") else None
    work = tempfile.mkdtemp(prefix="kt-peers-", dir=shm)
    try:
        rows = [(80, 400)] if args.quick else [(80, 400), (10, 400), (40, 400), (160, 400), (40, 10), (40, 5000)]
        if args.row:
            rows = [tuple(int(n) for n in r.split(":")) for r in args.row]
        met = [bench(tools, work, mib, files, args.runs) for mib, files in rows]
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0 if all(met) else 3


if __name__ == "__main__":
    sys.exit(main())
