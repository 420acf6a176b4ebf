#!/usr/bin/env python3
"""An attacker outside Wine, for the race test: the Unix side of race_folders.

    race_folders.py INSTALL_FOLDER OUTSIDE_FOLDER STOP_FILE DELAY_MS

While an install runs it moves the install folder and the folders below it
away, one at a time, puts a symbolic link to the outside folder (or a plain
folder) in its place for a millisecond, then puts everything back. Unix ignores
Windows' sharing rules, so every move succeeds, even of a folder the
installer holds open. Starts DELAY_MS after the install folder first
appears; runs until STOP_FILE exists (or two minutes have passed), then
prints "moved=N refused=N folder=N link=N".
"""
import os
import sys
import time


def folders_below(folder):
    found = [folder]
    try:
        with os.scandir(folder) as entries:
            subs = [e.path for e in entries if e.is_dir(follow_symlinks=False)]
    except OSError:
        return found
    for sub in subs:
        found += folders_below(sub)
    return found


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    install, outside, stop, delay = sys.argv[1:]
    parent = os.path.dirname(install)
    moved = refused = folders = links = 0
    turn = 0
    end = time.monotonic() + 120

    def stopped():
        return os.path.exists(stop) or time.monotonic() >= end

    while not stopped() and not os.path.exists(install):
        time.sleep(0.001)
    time.sleep(int(delay) / 1000)
    while not stopped():
        targets = folders_below(install) if os.path.isdir(install) and not os.path.islink(install) else []
        if not targets:
            time.sleep(0.001)
            continue
        target = targets[turn % len(targets)]
        as_link = turn // len(targets) % 2 == 0
        turn += 1
        stash = os.path.join(parent, "RACE%d" % turn)
        try:
            os.rename(target, stash)
        except OSError:
            refused += 1
            continue
        moved += 1
        try:
            if as_link:
                os.symlink(outside, target)
                links += 1
            else:
                os.mkdir(target)
                folders += 1
        except OSError:
            pass
        time.sleep(0.001)
        # Back as it was, where nothing was made in the stand-in meanwhile.
        try:
            if os.path.islink(target):
                os.unlink(target)
            elif os.path.isdir(target):
                os.rmdir(target)
            os.rename(stash, target)
        except OSError:
            pass
        time.sleep(0.001)
    print("moved=%d refused=%d folder=%d link=%d" % (moved, refused, folders, links))


if __name__ == "__main__":
    main()
