#!/usr/bin/env python3
"""What a headless start-and-quit of the installer costs beside cmptool list
of an archive of the same CD: both run alternately, many times, each as a
whole process; the table gives wall and CPU milliseconds (median, mean and
spread, fastest) and the installer's median over cmptool's.

  bench/start/start_cost.py INSTALLER CMPTOOL CD_FOLDER [--runs N]

The installer starts on the CD folder as D: with a scratch hard disk as C:,
draws its first screen, takes Esc and ends. Target: at most 3 times
cmptool's time, in wall time and in CPU time (exit status 3 when missed).
"""
import argparse
import os
import statistics
import sys
import tempfile
import time


def run_once(argv, env):
    """Wall and CPU (user + system) milliseconds of one whole process."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, env, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
        _, status, usage = os.wait4(pid, 0)
        wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(argv)}")
    return wall * 1000, (usage.ru_utime + usage.ru_stime) * 1000


def summary(values):
    return statistics.median(values), statistics.mean(values), statistics.pstdev(values), min(values)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installer")
    parser.add_argument("cmptool")
    parser.add_argument("cd")
    parser.add_argument("--runs", type=int, default=200)
    args = parser.parse_args()
    archive = os.path.join(args.cd, "KESTR_E1.CMP")
    with tempfile.TemporaryDirectory(prefix="kt-start-") as disk:
        quiet = {k: v for k, v in os.environ.items() if not k.startswith("KT_")}
        install_env = dict(quiet, KT_BACKEND="headless", KT_SCRIPT="key Esc", KT_COUNTRY="1",
                           KT_DRIVES=f"C={disk};D=cd:{os.path.abspath(args.cd)}")
        commands = {
            "installer start and quit": ([os.path.abspath(args.installer)], install_env),
            "cmptool list": ([os.path.abspath(args.cmptool), "list", archive], quiet),
        }
        for argv, env in commands.values():  # warm the caches
            run_once(argv, env)
        results = {name: ([], []) for name in commands}
        for _ in range(args.runs):  # alternately, so that a busy moment hits both alike
            for name, (argv, env) in commands.items():
                wall, cpu = run_once(argv, env)
                results[name][0].append(wall)
                results[name][1].append(cpu)
    print(f"{args.runs} runs each, milliseconds: median  mean  +-sd  fastest")
    medians = {}
    for name, (walls, cpus) in results.items():
        w, c = summary(walls), summary(cpus)
        medians[name] = (w[0], c[0])
        print(f"  {name:26} wall {w[0]:6.2f} {w[1]:6.2f} {w[2]:5.2f} {w[3]:6.2f}   "
              f"CPU {c[0]:6.2f} {c[1]:6.2f} {c[2]:5.2f} {c[3]:6.2f}")
    (iw, ic), (cw, cc) = medians["installer start and quit"], medians["cmptool list"]
    print(f"  installer / cmptool: {iw / cw:.2f}x wall, {ic / cc:.2f}x CPU (target: at most 3x)")
    return 0 if iw / cw <= 3 and ic / cc <= 3 else 3


if __name__ == "__main__":
    sys.exit(main())
