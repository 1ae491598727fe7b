#!/usr/bin/env python3
"""Reads a report or its screenshot back for the report tests; prints JSON.

  report_check.py xml REPORT.html  parses the file as XML and gives, per
      controller section, its table cells by key, the title, the header
      fields and the sign-off rows by key, the SVG classes, the
      violation marks per chart, the listed violations, and every drawing
      coordinate that is not a finite number; also every network reference.
  report_check.py png SHOT.png     the size and the count of pixels near each
      chart colour (stdlib PNG decoder: 8-bit RGB / RGBA, not interlaced).
"""
import json
import math
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

COORDS = ("x", "y", "x1", "y1", "x2", "y2", "cx", "cy", "r", "width", "height")
NETWORK = re.compile(r"https?:|//|\bsrc\s*=|\bhref\s*=|@import|url\s*\(|<script|<link|<iframe|<img|<object|<embed", re.I)


def finite(text):
    try:
        return math.isfinite(float(text))
    except ValueError:
        return False


def check_xml(path):
    raw = open(path, "rb").read()
    try:
        root = ET.fromstring(raw)
    except ET.ParseError as e:
        return {"error": str(e)}
    text = raw.decode("utf-8")
    out = {
        "lang": root.get("lang"),
        "network": NETWORK.findall(text),
        "sections": [],
    }
    out["title"] = "".join(t.text or "" for t in root.iter("title"))
    out["h1"] = [h.text or "" for h in root.iter("h1")]
    # The header fields and the sign-off block: the text of each keyed row.
    for kind in ("header", "signoff"):
        out[kind] = {tr.get("data-key"): tr.find("td").text or "" for table in root.iter("table")
                     if kind in (table.get("class") or "").split() for tr in table.iter("tr") if tr.get("data-key")}
    files = [td for td in root.iter("td") if td.get("class") == "files"]
    out["files"] = [d.text for d in files[0].iter("div")] if files else []
    for sec in root.iter("section"):
        s = {"id": int(sec.get("data-id")), "cells": {}, "svgs": [], "marks": {}, "listed": 0, "bad": [],
             "bars": sum(1 for r in sec.iter("rect") if r.get("class") == "bar")}
        for tr in sec.iter("tr"):
            if tr.get("data-key"):
                tds = tr.findall("td")
                s["cells"][tr.get("data-key")] = tds[0].text or ""
            for td in tr.findall("td"):
                if td.get("data-key"):
                    s["cells"][td.get("data-key")] = td.text or ""
        for svg in sec.iter("svg"):
            cls = svg.get("class")
            s["svgs"].append(cls)
            # A mark is "Mx yh0" in the one path of class vm.
            marks = [m for p in svg.iter("path") if p.get("class") == "vm" for m in p.get("d").split("M")[1:]]
            s["marks"][cls] = len(marks)
            for m in marks:
                xy = m[:-2].split(" ") if m.endswith("h0") else []
                if len(xy) != 2 or not all(finite(v) for v in xy):
                    s["bad"].append(f"mark {m}")
            for el in svg.iter():
                for a in COORDS:
                    if a in el.attrib and not finite(el.get(a)):
                        s["bad"].append(f"{el.tag} {a}={el.get(a)}")
                if "points" in el.attrib:
                    for pair in el.get("points").split():
                        if not all(finite(v) for v in pair.split(",")) or pair.count(",") != 1:
                            s["bad"].append(f"{el.tag} points {pair}")
        for table in sec.iter("table"):
            if table.get("class") == "violations":
                s["listed"] = len(table.findall("tr")) - 1
        out["sections"].append(s)
    return out


def png_pixels(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        f = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = prev[x]
            c = prev[x - channels] if x >= channels else 0
            if f == 1:
                line[x] = (line[x] + a) & 255
            elif f == 2:
                line[x] = (line[x] + b) & 255
            elif f == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def check_png(path):
    colours = {"series": (0x1F, 0x5F, 0xA8), "bar": (0xA9, 0xC9, 0xEA), "mark": (0xD0, 0x02, 0x1B),
               "normal": (0xC2, 0x18, 0x5B), "heading": (0x1F, 0x3A, 0x5F), "meanbias": (0xE0, 0x70, 0x00)}
    width, height, channels, rows = png_pixels(path)
    counts = {k: 0 for k in colours}
    white = 0
    for row in rows:
        for x in range(0, len(row), channels):
            r, g, b = row[x], row[x + 1], row[x + 2]
            if r > 250 and g > 250 and b > 250:
                white += 1
                continue
            for k, (cr, cg, cb) in colours.items():
                if abs(r - cr) <= 10 and abs(g - cg) <= 10 and abs(b - cb) <= 10:
                    counts[k] += 1
    return {"width": width, "height": height, "white": white, "pixels": width * height, "colours": counts}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    result = check_xml(path) if mode == "xml" else check_png(path)
    print(json.dumps(result))
    return 1 if "error" in result else 0


if __name__ == "__main__":
    sys.exit(main())
