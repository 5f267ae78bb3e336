#!/usr/bin/env python3
"""Writes all_types.bin: a table image holding one column of every type the schema uses.

Written from the format itself, not by the program, so that the program's reader and writer
are checked against bytes they did not produce. Run from this folder.
"""
import struct

MS_PER_DAY = 86_400_000
DAY_1899_12_30 = 693_594  # 0001-01-01 is day 1
DAY_2024_01_01 = 738_886

columns = [  # name, code, size
    ("Name", 1, 20), ("Count", 3, 4), ("Flag", 5, 2), ("Amount", 6, 8), ("Day", 9, 4),
    ("Stamp", 11, 8), ("Key", 12, 4), ("Picture", 13, 0), ("Notes", 14, 0),
]
NULL = None
rows = [
    ["Caf\xe9 \x80", 42, True, 2.5, 1, DAY_1899_12_30 * MS_PER_DAY, 10, b"\x00\x01\xff",
     "line1\r\nline2"],
    [NULL, NULL, NULL, NULL, NULL, NULL, 20, b"", ""],
    ["x", -7, False, -0.125, DAY_1899_12_30, DAY_2024_01_01 * MS_PER_DAY + 12 * 3_600_000, 30, b"",
     "\xe9"],
]
fixed = {3: "<i", 5: "<H", 6: "<d", 9: "<i", 11: "<d", 12: "<i"}

out = bytearray(b"Ver") + struct.pack("<d", 1.91) + struct.pack("<i", len(columns))
for name, code, size in columns:
    raw = name.encode("cp1252")
    out += struct.pack("<ihh", size, code, len(raw) + 1) + raw + b"\0"
for row in rows:
    for (name, code, size), value in zip(columns, row):
        if code == 1:
            if value is None:
                out += b"\0"
            else:
                raw = value.encode("latin-1")
                out += b"\1" + struct.pack("<i", len(raw)) + raw
        elif code in (13, 14):
            raw = value if isinstance(value, bytes) else value.encode("latin-1")
            out += struct.pack("<i", len(raw)) + raw
        else:
            out += (b"\0" if value is None else b"\1") + struct.pack(fixed[code], value or 0)

with open("all_types.bin", "wb") as f:
    f.write(out)
