#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps every include of a header of ours to what the folder table allows.

The table is the one of docs/ARCHITECTURE.md under "Folders and what they may
include": a row's Folder column names its folders in backticks, and in its
"May include" column every backticked name with a "/" is a folder (ending in
"/", and everything under it) or a header that the row's files may include;
the other names there (the ODBC headers, Qt, file patterns) are not headers
of ours and are left to the compiler and tools/check-odbc-includes.py. A file
may always include the files beside it in its own directory.

Every C++ file of the folders the table covers is read, each
#include "..." that names a file of the tree is checked against the row of
the file's folder (the longest one that holds it), and the check fails on an
include the row does not allow, on a file that no row holds, and on a name in
the table that is not in the tree. Run from anywhere; exits 1 on a failure.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE_FILE = "docs/ARCHITECTURE.md"
TABLE_HEADING = "## Folders and what they may include"
# The folders of C++ code; each of their files must be held by a row.
COVERED = ("systools/", "workbench/", "settings/", "app/", "tests/", "bench/", "fuzz/")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
NAME = re.compile(r"`([^`]+)`")


def tree_files():
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True, text=True).stdout.split("\n")
    return {name for name in listed if name and (ROOT / name).is_file()}


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


def read_table(files):
    """The rows as (folders, allowed names); exits when the table is not found."""
    lines = (ROOT / TABLE_FILE).read_text(encoding="utf-8").splitlines()
    try:
        start = lines.index(TABLE_HEADING)
    except ValueError:
        sys.exit(f"{TABLE_FILE}: no heading {TABLE_HEADING!r}")
    rows = []
    folder_column = allowed_column = None
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if not line.startswith("|"):
            if rows:
                break
            continue
        row = cells(line)
        if folder_column is None:
            if "Folder" not in row or "May include" not in row:
                sys.exit(f"{TABLE_FILE}: the table under {TABLE_HEADING!r} has no Folder and May include columns")
            folder_column, allowed_column = row.index("Folder"), row.index("May include")
            continue
        if set(line) <= set("|-: "):
            continue
        folders = NAME.findall(row[folder_column])
        allowed = [name for name in NAME.findall(row[allowed_column]) if "/" in name]
        rows.append((folders, allowed))
    if not rows:
        sys.exit(f"{TABLE_FILE}: no rows under {TABLE_HEADING!r}")

    unknown = []
    for folders, allowed in rows:
        for name in folders + allowed:
            present = any(f.startswith(name) for f in files) if name.endswith("/") else name in files
            if not present:
                unknown.append(name)
    if unknown:
        sys.exit(f"{TABLE_FILE}: the folder table names what is not in the tree: {', '.join(unknown)}")
    return rows


def row_of(name, rows):
    best = None
    for folders, allowed in rows:
        for folder in folders:
            if name.startswith(folder) and (best is None or len(folder) > len(best[0])):
                best = (folder, allowed)
    return best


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
        row = row_of(name, rows)
        if row is None:
            broken.append(f"{name}: no row of the folder table holds it")
            continue
        folder, allowed = row
        here = name.rsplit("/", 1)[0]
        text = (ROOT / name).read_text(encoding="utf-8", errors="replace")
        for target in INCLUDE.findall(text):
            if target not in files:
                continue  # generated (moc) or beside the file under a short name: not one of our folders' headers
            checked += 1
            if target.rsplit("/", 1)[0] == here or allows(allowed, target):
                continue
            broken.append(f"{name}: includes {target}, which {folder} may not"
                          f" (it may include {', '.join(allowed) or 'nothing else of ours'})")
    if broken:
        print(f"Includes that the folder table of {TABLE_FILE} does not allow:", file=sys.stderr)
        for line in broken:
            print("  " + line, file=sys.stderr)
        return 1
    print(f"{checked} includes of our headers, each allowed by the folder table ({len(rows)} rows)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
