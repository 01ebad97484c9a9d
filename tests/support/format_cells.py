#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads a file an export wrote with a reader that is not ours and prints its
# table: the first line the column names, then a line for each row, each cell
# a tag and the hexadecimal of its UTF-8 text, separated by a space:
#   N         null (JSON), an empty cell (Excel)
#   S:<hex>   a string (JSON, Excel), a cell's text (Markdown, HTML: <br> read as LF)
#   D:<hex>   a JSON number, its text as written
#   F:<hex>   an Excel number, printed with %.15g
#   T:<hex>   an Excel date, as YYYY-MM-DD HH:MM:SS (or HH:MM:SS for a time)
#   B:<hex>   a JSON string of a column named on the command line, Base64-decoded
# The readers: Python's json (json, jsonl), openpyxl (xlsx),
# Python-Markdown's tables extension and then html.parser (md), html.parser (html).
# For xlsx the sheets follow one another, each starting with a line
# "sheet <name hex> <frozen cell>" and its title row; "xlsx:N" starts at
# the Nth sheet (from 0).
# Usage: format_cells.py FORMAT FILE [BINARY_COLUMN...]
import base64
import datetime
import html.parser
import json
import re
import sys


class Number(str):
    """A JSON number's text as it was written."""


def hexed(text):
    return text.encode("utf-8").hex()


def json_cell(key, value, binary):
    if value is None:
        return "N"
    if isinstance(value, Number):
        return "D:" + hexed(value)
    if isinstance(value, str):
        if key in binary:
            return "B:" + base64.b64decode(value, validate=True).hex()
        return "S:" + hexed(value)
    raise SystemExit("unexpected JSON value %r" % (value,))


def print_json_objects(objects, binary):
    keys = None
    for obj in objects:
        if not isinstance(obj, dict):
            raise SystemExit("not an object: %r" % (obj,))
        if keys is None:
            keys = list(obj.keys())
            print(" ".join("S:" + hexed(k) for k in keys))
        if list(obj.keys()) != keys:
            raise SystemExit("keys differ: %r" % (list(obj.keys()),))
        print(" ".join(json_cell(k, obj[k], binary) for k in keys))


class Tables(html.parser.HTMLParser):
    """The text of every th and td, row by row; <br> is a line feed."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.rows, self.cell = [], None

    def handle_starttag(self, tag, attrs):
        if tag == "tr":
            self.rows.append([])
        elif tag in ("td", "th"):
            self.cell = ""
        elif tag == "br" and self.cell is not None:
            self.cell += "\n"

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell += data


def print_html(text):
    parser = Tables()
    parser.feed(text)
    parser.close()
    for row in parser.rows:
        print(" ".join("S:" + hexed(cell) for cell in row))


# A control character in a cell's text is written _xHHHH_ (the Office Open
# XML escape, which Excel reads back); openpyxl leaves it as it stands.
XML_ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def xlsx_cell(value):
    if value is None:
        return "N"
    if isinstance(value, str):
        return "S:" + hexed(XML_ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), value))
    if isinstance(value, bool):
        raise SystemExit("unexpected boolean")
    if isinstance(value, (int, float)):
        return "F:" + hexed("%.15g" % value)
    if isinstance(value, datetime.datetime):
        return "T:" + hexed(value.strftime("%Y-%m-%d %H:%M:%S"))
    if isinstance(value, datetime.time):
        return "T:" + hexed(value.strftime("%H:%M:%S"))
    raise SystemExit("unexpected cell %r" % (value,))


def main():
    fmt, path, binary = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    if fmt.startswith("xlsx"):
        import openpyxl

        # "xlsx:N": the sheets from the Nth on (counted from 0) only.
        first = int(fmt.partition(":")[2] or 0)
        book = openpyxl.load_workbook(path)
        for sheet in book.worksheets[first:]:
            print("sheet " + hexed(sheet.title) + " " + str(sheet.freeze_panes))
            for row in sheet.iter_rows(values_only=True):
                print(" ".join(xlsx_cell(v) for v in row))
            bold = [c.font.b for c in sheet[1]]
            if not all(bold):
                raise SystemExit("the title row is not bold")
        return
    with open(path, encoding="utf-8", newline="") as f:
        text = f.read()
    if fmt == "json":
        print_json_objects(json.loads(text, parse_float=Number, parse_int=Number), binary)
    elif fmt == "jsonl":
        lines = text.split("\n")
        if lines[-1] != "":
            raise SystemExit("the last line has no line end")
        print_json_objects([json.loads(line, parse_float=Number, parse_int=Number) for line in lines[:-1]], binary)
    elif fmt == "md":
        import markdown

        print_html(markdown.markdown(text, extensions=["tables"]))
    elif fmt == "html":
        print_html(text)
    else:
        raise SystemExit("unknown format " + fmt)


main()
