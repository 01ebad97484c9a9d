#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Keeps the ODBC headers inside workbench/engine/, workbench/datasources/ and
workbench/catalogue/.

Every other part of the program (the window, the settings, the system tools,
the other folders of the core) reaches a database through the engine's own
types. A file there that includes an ODBC header, or one of ours that brings
one in (directly or through other headers), is listed and the check fails.
Run from anywhere; exits 1 when a file breaks the rule.
"""
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ODBC_HEADERS = {"sql.h", "sqlext.h", "sqlucode.h", "sqltypes.h", "odbcinst.h", "odbcinstext.h"}
ALLOWED = ("workbench/engine/", "workbench/datasources/", "workbench/catalogue/")
CHECKED = ("workbench/", "settings/", "systools/", "app/")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def main():
    files = subprocess.run(["git", "-C", str(ROOT), "ls-files", "--", "*.h", "*.cpp"],
                           check=True, capture_output=True, text=True).stdout.split()
    includes = {}
    for name in files:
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
    for name, targets in sorted(includes.items()):
        if not name.startswith(CHECKED) or name.startswith(ALLOWED):
            continue
        for kind, target in targets:
            if (kind == "<" and target in ODBC_HEADERS) or (kind == '"' and target in carrying):
                broken.append(f"{name}: includes {target}")
    if broken:
        print("ODBC headers outside " + ", ".join(ALLOWED) + ":", file=sys.stderr)
        for line in broken:
            print("  " + line, file=sys.stderr)
        return 1
    print(f"ODBC headers only in {', '.join(ALLOWED)} ({len(carrying)} of our headers carry them)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
