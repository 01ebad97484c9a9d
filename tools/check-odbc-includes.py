#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps the ODBC headers inside the folders that talk to the driver manager.

Those are the folders whose row of the folder table (docs/ARCHITECTURE.md,
read by tools/folder_table.py) says "the ODBC headers" under "May include":
the engine, the data sources and the catalogue's reads. Every other part of
the program (the window, the settings, the system tools, the other folders
of the core) reaches a database through the engine's own types. A file there
that includes an ODBC header, or one of ours that brings one in (directly or
through other headers), is listed and the check fails. Run from anywhere;
exits 1 when a file breaks the rule.
"""
import re
import sys

from folder_table import ROOT, read_table, report, tree_files

ODBC_HEADERS = {"sql.h", "sqlext.h", "sqlucode.h", "sqltypes.h", "odbcinst.h", "odbcinstext.h"}
CHECKED = ("workbench/", "settings/", "systools/", "app/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    files = tree_files()
    allowed = tuple(folder for row in read_table(files) if row.odbc for folder in row.folders)
    includes = {}
    for name in sorted(files):
        if name.endswith((".h", ".cpp")):
            text = (ROOT / name).read_text(encoding="utf-8", errors="replace")
            includes[name] = [(kind, target) for kind, target in INCLUDE.findall(text)]

    # The headers of ours that bring an ODBC header in, to a fixed point.
    carrying = set()
    changed = True
    while changed:
        changed = False
        for name, targets in includes.items():
            if name in carrying or not name.endswith(".h"):
                continue
            if any(t in ODBC_HEADERS if k == "<" else t in carrying for k, t in targets):
                carrying.add(name)
                changed = True

    broken = []
    for name, targets in includes.items():
        if not name.startswith(CHECKED) or name.startswith(allowed):
            continue
        for kind, target in targets:
            if (kind == "<" and target in ODBC_HEADERS) or (kind == '"' and target in carrying):
                broken.append(f"{name}: includes {target}")
    if report(broken, f"ODBC headers outside {', '.join(allowed)}:"):
        return 1
    print(f"ODBC headers only in {', '.join(allowed)} ({len(carrying)} of our headers carry them)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
