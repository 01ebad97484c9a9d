#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks every tracked C++ file against .clang-format without changing it:
# lists the files clang-format would change and exits 1 when there is one.
# Then checks that every include of a header of ours is one the folder table
# of docs/ARCHITECTURE.md allows (tools/check-includes.py), that the ODBC
# headers stay in the folders that talk to the driver manager
# (tools/check-odbc-includes.py), and that every source file opens with its
# SPDX licence line (tools/check-spdx.py).
# CLANG_FORMAT names another clang-format than the one on PATH.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
    echo "$clang_format not found (Debian: clang-format)" >&2
    exit 2
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ ${#files[@]} = 0 ]; then
    echo "no C++ files tracked" >&2
    exit 2
fi
# --dry-run -Werror reports each change as an error and fails the file.
failed=()
for f in "${files[@]}"; do
    if ! "$clang_format" --style=file --dry-run -Werror "$f" 2>/dev/null; then
        failed+=("$f")
    fi
done
if [ ${#failed[@]} != 0 ]; then
    printf 'not formatted: %s\n' "${failed[@]}" >&2
    echo "${#failed[@]} of ${#files[@]} files differ from .clang-format; see: $clang_format --dry-run FILE" >&2
    exit 1
fi
echo "${#files[@]} files formatted"
python3 tools/check-includes.py
python3 tools/check-odbc-includes.py
python3 tools/check-spdx.py
