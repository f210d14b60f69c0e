"""Reads a CSV as a spreadsheet would, with Python's csv module: checks the byte order mark,
that every row has the header's width and that no cell could start a formula; prints the rows
as JSON. Exit status 1 with the reason on standard error otherwise."""
import csv
import json
import sys

FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")

with open(sys.argv[1], "rb") as f:
    raw = f.read()
if not raw.startswith(b"\xef\xbb\xbf"):
    sys.exit("no UTF-8 byte order mark")
rows = list(csv.reader(raw[3:].decode("utf-8").splitlines(keepends=True), strict=True))
width = len(rows[0])
for number, row in enumerate(rows, 1):
    if len(row) != width:
        sys.exit(f"row {number} has {len(row)} cells, the header {width}")
    for cell in row:
        if cell.startswith(FORMULA_STARTS):
            sys.exit(f"row {number}: a formula cell {cell!r}")
json.dump(rows, sys.stdout, ensure_ascii=False)
