#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a CSV file with Python's own csv module, a reader that is not ours,
# and prints every row on one line: each cell as the hexadecimal of its UTF-8
# bytes ("." for an empty cell), cells separated by a space. A leading UTF-8
# byte-order mark is taken off; the file must decode as UTF-8.
# Usage: csv_cells.py FILE DELIMITER  (DELIMITER "tab" for a tab)
import csv
import sys

# Values of a megabyte and more are part of the test.
csv.field_size_limit(1 << 30)
path, delimiter = sys.argv[1], sys.argv[2]
if delimiter == "tab":
    delimiter = "\t"
with open(path, encoding="utf-8-sig", newline="") as f:
    for row in csv.reader(f, delimiter=delimiter, strict=True):
        print(" ".join(cell.encode("utf-8").hex() or "." for cell in row))
