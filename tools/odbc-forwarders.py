#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the forwarders of workbench/engine/OdbcLibraryPosix.cpp: one for
# every function that unixODBC's headers declare (sql.h, sqlext.h,
# sqlucode.h: the driver manager; odbcinst.h: its installer library), with
# the header's own declaration, so that any ODBC call the program makes
# finds its function. Run it again when the headers change:
#   tools/odbc-forwarders.py workbench/engine/OdbcLibraryPosix.cpp
import re
import subprocess
import sys

MARK = "// Written by tools/odbc-forwarders.py from the headers' declarations: not to be edited by hand.\n"


def declarations(headers):
    source = "".join(f"#include <{h}>\n" for h in headers)
    text = subprocess.run(["cc", "-E", "-P", "-x", "c", "-"], input=source, capture_output=True, text=True,
                          check=True).stdout
    flat = re.sub(r"\s+", " ", text)
    found = {}
    for m in re.finditer(r"(SQLRETURN|BOOL|int|RETCODE|SQLSMALLINT) (SQL\w+|_odbcinst_\w+) ?\(([^;{()]*)\) ?;", flat):
        ret, name, params = m.groups()
        found.setdefault(name, (ret, params.strip()))
    return found


def forwarder(name, ret, params, library):
    args = [] if params in ("", "void") else [p.strip() for p in params.split(",")]
    names = [re.split(r"[\s*]+", a)[-1] for a in args]
    api = "SQL_API " if ret in ("SQLRETURN", "RETCODE") else "INSTAPI "
    return (f"{ret} {api}{name}({', '.join(args) if args else 'void'})\n{{\n"
            f"    VOSTREL_FORWARD({library}, {name})({', '.join(names)});\n}}\n")


def main():
    path = sys.argv[1]
    with open(path) as f:
        text = f.read()
    head = text[:text.index(MARK)] if MARK in text else text
    manager = declarations(["sql.h", "sqlext.h", "sqlucode.h"])
    installer = {n: d for n, d in declarations(["sql.h", "odbcinst.h"]).items() if n not in manager}
    installer.update({"_odbcinst_UserINI": ("int", "char* fileName, int verify"),
                      "_odbcinst_SystemINI": ("int", "char* fileName, int verify")})
    parts = []
    for table, library in ((manager, "DriverManager"), (installer, "Installer")):
        for name in sorted(table):
            parts.append(forwarder(name, *table[name], library))
    with open(path, "w") as f:
        f.write(head + MARK + "\n" + "\n".join(parts))
    subprocess.run(["clang-format", "-i", path], check=True)


if __name__ == "__main__":
    main()
