#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every tracked source file (C++, CMake, shell, Python, SQL, NSIS and
# the suppression lists) names its licence in its opening comment: the SPDX
# line in its first two lines (the second after a "#!" line). Prints the
# files without it and exits 1 when there is one.
import subprocess
import sys

SPDX = "SPDX-License-Identifier: GPL-3.0-or-later"
SUFFIXES = (".cpp", ".h", ".cmake", ".sh", ".py", ".sql", ".supp", ".nsi")
NAMES = {"CMakeLists.txt", "run", "test", "Vostrel.rc.in"}


def is_source(path):
    if path.startswith("fuzz/corpus/"):
        return False
    return path.endswith(SUFFIXES) or path.rsplit("/", 1)[-1] in NAMES


def main():
    files = subprocess.check_output(["git", "ls-files", "-z"], text=True).split("\0")
    missing = []
    checked = 0
    for path in filter(None, files):
        if not is_source(path):
            continue
        checked += 1
        with open(path, encoding="utf-8", errors="replace") as f:
            head = [f.readline(), f.readline()]
        if not any(SPDX in line for line in head):
            missing.append(path)
    for path in missing:
        print(f"no SPDX line: {path}", file=sys.stderr)
    if missing:
        print(f"{len(missing)} of {checked} source files lack '{SPDX}' in their opening comment", file=sys.stderr)
        return 1
    print(f"{checked} source files carry the SPDX line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
