# SPDX-License-Identifier: GPL-3.0-or-later
"""The folder table of docs/ARCHITECTURE.md ("Folders and what they may
include") as the checks of tools/ read it, and the files of the tree.

A row's Folder column names its folders in backticks; in its "May include"
column every backticked name with a "/" is a folder (ending in "/", and
everything under it) or a header of ours, and "the ODBC headers" says that the
row's files may include those. A name of ours that is not in the tree stops
the check: the table must say what is there.
"""
import re
import subprocess
import sys
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE_FILE = "docs/ARCHITECTURE.md"
TABLE_HEADING = "## Folders and what they may include"
NAME = re.compile(r"`([^`]+)`")


def tree_files():
    """The files of the tree: those git tracks and new ones it does not ignore."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--cached", "--others", "--exclude-standard"],
                            check=True, capture_output=True, text=True).stdout.split("\n")
    return {name for name in listed if name and (ROOT / name).is_file()}


def cells(line):
    return [cell.strip() for cell in line.strip().strip("|").split("|")]


@dataclass
class Row:
    folders: list
    allowed: list
    odbc: bool


def read_table(files):
    """The rows of the table; exits when it is not found or names what is not in files."""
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
        allowed = row[allowed_column]
        rows.append(Row(NAME.findall(row[folder_column]), [name for name in NAME.findall(allowed) if "/" in name],
                        "the ODBC headers" in allowed))
    if not rows:
        sys.exit(f"{TABLE_FILE}: no rows under {TABLE_HEADING!r}")

    unknown = []
    for row in rows:
        for name in row.folders + row.allowed:
            present = any(f.startswith(name) for f in files) if name.endswith("/") else name in files
            if not present:
                unknown.append(name)
    if unknown:
        sys.exit(f"{TABLE_FILE}: the folder table names what is not in the tree: {', '.join(unknown)}")
    return rows


def row_of(name, rows):
    """The row of the longest folder holding name, and that folder; None when no row holds it."""
    best = None
    for row in rows:
        for folder in row.folders:
            if name.startswith(folder) and (best is None or len(folder) > len(best[1])):
                best = (row, folder)
    return best


def report(broken, heading):
    """Prints the broken lines under heading; the exit status of a check."""
    if not broken:
        return 0
    print(heading, file=sys.stderr)
    for line in broken:
        print("  " + line, file=sys.stderr)
    return 1
