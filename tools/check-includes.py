#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps every include of a header of ours to what the folder table allows.

The table is the one of docs/ARCHITECTURE.md under "Folders and what they may
include", read by tools/folder_table.py: a row's files may include the
folders and headers its "May include" column names, and always the files
beside them in their own directory. The other names there (the ODBC headers,
Qt, file patterns) are not headers of ours and are left to the compiler and
tools/check-odbc-includes.py.

Every C++ file of the folders the table covers is read, each
#include "..." that names a file of the tree is checked against the row of
the file's folder (the longest one that holds it), and the check fails on an
include the row does not allow, on a file that no row holds, and on a name in
the table that is not in the tree. Run from anywhere; exits 1 on a failure.
"""
import re
import sys

from folder_table import ROOT, TABLE_FILE, read_table, report, row_of, tree_files

# The folders of C++ code; each of their files must be held by a row.
COVERED = ("systools/", "workbench/", "settings/", "app/", "tests/", "bench/", "fuzz/")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def allows(allowed, target):
    return any(target.startswith(a) if a.endswith("/") else target == a for a in allowed)


def main():
    files = tree_files()
    rows = read_table(files)
    broken = []
    checked = 0
    for name in sorted(files):
        if not name.startswith(COVERED) or not name.endswith((".h", ".cpp")):
            continue
        found = row_of(name, rows)
        if found is None:
            broken.append(f"{name}: no row of the folder table holds it")
            continue
        row, folder = found
        here = name.rsplit("/", 1)[0]
        text = (ROOT / name).read_text(encoding="utf-8", errors="replace")
        for target in INCLUDE.findall(text):
            if target not in files:
                continue  # generated (moc) or beside the file under a short name: not one of our folders' headers
            checked += 1
            if target.rsplit("/", 1)[0] == here or allows(row.allowed, target):
                continue
            broken.append(f"{name}: includes {target}, which {folder} may not"
                          f" (it may include {', '.join(row.allowed) or 'nothing else of ours'})")
    if report(broken, f"Includes that the folder table of {TABLE_FILE} does not allow:"):
        return 1
    print(f"{checked} includes of our headers, each allowed by the folder table ({len(rows)} rows)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
