#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws Nimbrel's pictures: a small psychrometric chart (humidity ratio across, temperature up,
the saturation curve and relative-humidity curves, a state point), in three sizes.

  ui/resources/about.bmp    160 × 160, 8 bits per pixel, 246-colour palette (About box)
  ui/resources/about_button.bmp  60 × 32, 4 bits per pixel, 16 colours (About button)
  ui/resources/nimbrel.ico  32 × 32, 4 bits per pixel, 16 colours (program icon)
  ui/resources/nimbrel.png  the same 32 × 32 icon as PNG, for the desktop's icon theme
  ui/resources/icons/       the desktop's icon theme at 16, 48, 64, 128 and 256 px (PNG) and
                            scalable (SVG); 32 px is nimbrel.png

Pure Python, no imaging library: run it again after changing it and commit its output.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "ui", "resources")

# The 16 colours of the classic 4-bit palette.
VGA16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def saturation_pressure(t):
    """Magnus approximation, Pa: enough for a picture."""
    return 610.94 * math.exp(17.625 * t / (t + 243.04))


def ratio(t, rh, p=101325.0):
    """Humidity ratio in g/kg at dry bulb t (°C) and relative humidity rh (fraction)."""
    pv = rh * saturation_pressure(t)
    return 621.98 * pv / (p - pv)


class Canvas:
    def __init__(self, w, h, background):
        self.w, self.h = w, h
        self.px = [[background] * w for _ in range(h)]

    def set(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i / steps
            y = y0 + (y1 - y0) * i / steps
            for dx in range(width):
                for dy in range(width):
                    self.set(x + dx - width // 2, y + dy - width // 2, c)

    def polyline(self, pts, c, width=1):
        for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
            self.line(x0, y0, x1, y1, c, width)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)


def chart_strokes(w, h, margin, detail):
    """The chart motif on a w × h field as strokes in drawing order: (role, points, width), the
    state as ("state", [(x, y)], radius). Shared by the pixel pictures and the SVG icon."""
    t_lo, t_hi, d_hi = -10.0, 40.0, 30.0
    left, right, top, bottom = margin, w - 1 - margin, margin, h - 1 - margin
    strokes = []

    def at(d, t):
        return (left + (right - left) * d / d_hi, bottom - (bottom - top) * (t - t_lo) / (t_hi - t_lo))

    if detail:
        # Isotherms every 10 °C, up to the saturation curve.
        for t in range(-10, 41, 10):
            strokes.append(("grid", [at(0, t), at(min(d_hi, ratio(t, 1.0)), t)], 1))
        # Lines of constant enthalpy, falling to the right.
        for hh in range(0, 121, 20):
            pts = []
            for i in range(0, 61):
                d = d_hi * i / 60
                t = (hh - 2.5 * d) / (1.01 + 1.84 * d / 1000)
                if t_lo <= t <= t_hi and d <= ratio(t, 1.0):
                    pts.append(at(d, t))
            if len(pts) > 1:
                strokes.append(("enthalpy", pts, 1))
    # Relative-humidity curves, the saturation curve strongest.
    for rh in ([0.2, 0.4, 0.6, 0.8] if detail else [0.5]):
        pts = [at(ratio(t, rh), t) for t in [t_lo + i * 0.25 for i in range(201)] if ratio(t, rh) <= d_hi]
        strokes.append(("rh", pts, 1))
    sat = [at(ratio(t, 1.0), t) for t in [t_lo + i * 0.25 for i in range(201)] if ratio(t, 1.0) <= d_hi]
    strokes.append(("saturation", sat, 2 if w >= 60 else 1))
    # Axes.
    strokes.append(("axis", [(left, bottom), (right, bottom)], 1))
    strokes.append(("axis", [(left, top), (left, bottom)], 1))
    # A state: 23 °C at 60 %.
    strokes.append(("state", [at(ratio(23, 0.6), 23)], max(1.5, w / 40)))
    return strokes


def chart(w, h, colours, margin, detail):
    """The chart motif on a w × h canvas; `colours` names palette indices."""
    cv = Canvas(w, h, colours["paper"])
    for role, pts, width in chart_strokes(w, h, margin, detail):
        if role == "state":
            cv.disc(*pts[0], width, colours[role])
        elif len(pts) == 2:
            cv.line(*pts[0], *pts[1], colours[role], width)
        else:
            cv.polyline(pts, colours[role], width)
    return cv


def bmp(canvas, palette, bits):
    """A bottom-up Windows bitmap with a palette, 4 or 8 bits per pixel."""
    w, h = canvas.w, canvas.h
    row_bytes = ((w * bits + 31) // 32) * 4
    rows = []
    for y in range(h - 1, -1, -1):
        row = canvas.px[y]
        if bits == 8:
            data = bytes(row)
        else:
            data = bytes((row[x] << 4) | (row[x + 1] if x + 1 < w else 0) for x in range(0, w, 2))
        rows.append(data + b"\0" * (row_bytes - len(data)))
    pixels = b"".join(rows)
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(pixels), 3780, 3780,
                       len(palette), 0)
    offset = 14 + len(info) + len(pal)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + pal + pixels


def ico(canvas, palette):
    """A one-image icon: the 4-bit bitmap at double height with an all-opaque AND mask."""
    w, h = canvas.w, canvas.h
    image = bmp(canvas, palette, 4)[14:]
    info = bytearray(image[:40])
    struct.pack_into("<i", info, 8, h * 2)
    mask_row = ((w + 31) // 32) * 4
    body = bytes(info) + image[40:] + b"\0" * (mask_row * h)
    entry = struct.pack("<BBBBHHII", w, h, 16, 0, 1, 4, len(body), 6 + 16)
    return struct.pack("<HHH", 0, 1, 1) + entry + body


def png(canvas, palette):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for i in row for c in palette[i]) for row in canvas.px)
    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def svg(size, colours):
    """The detailed chart as a scalable picture on a size × size field; `colours` are RGB."""
    def hexc(rgb):
        return "#%02x%02x%02x" % rgb

    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
           f'viewBox="0 0 {size} {size}">',
           '<defs><linearGradient id="paper" x1="0" y1="0" x2="1" y2="1">'
           f'<stop offset="0" stop-color="{hexc(colours["paper_from"])}"/>'
           f'<stop offset="1" stop-color="{hexc(colours["paper_to"])}"/></linearGradient></defs>',
           f'<rect width="{size}" height="{size}" fill="url(#paper)"/>']
    for role, pts, width in chart_strokes(size, size, size // 16, True):
        if role == "state":
            (x, y), = pts
            out.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{width:.1f}" fill="{hexc(colours[role])}"/>')
        else:
            d = " ".join(f"{x:.1f},{y:.1f}" for x, y in pts)
            out.append(f'<polyline points="{d}" fill="none" stroke="{hexc(colours[role])}" '
                       f'stroke-width="{width * size / 128:.2f}" stroke-linejoin="round"/>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    os.makedirs(OUT, exist_ok=True)
    # 16-colour pictures use the classic palette.
    small = {"paper": 15, "grid": 7, "enthalpy": 7, "rh": 6, "saturation": 4, "axis": 0, "state": 9}
    icon = chart(32, 32, small, 2, False)
    button = chart(60, 32, small, 2, True)
    # The About picture: 246 colours, a pale-to-blue paper gradient behind the chart.
    palette = [(0, 0, 0), (255, 255, 255), (200, 200, 200), (160, 120, 40), (40, 140, 140),
               (0, 60, 170), (210, 30, 30), (90, 90, 90)]
    while len(palette) < 246:
        k = len(palette) - 8
        palette.append((245 - k // 3, 248 - k // 6, 255))
    big = chart(160, 160, {"paper": 8, "grid": 2, "enthalpy": 3, "rh": 4, "saturation": 5,
                           "axis": 7, "state": 6}, 10, True)
    for y in range(160):
        for x in range(160):
            if big.px[y][x] == 8:
                big.px[y][x] = 8 + min(237, (x + y) * 237 // 318)
    with open(os.path.join(OUT, "about.bmp"), "wb") as f:
        f.write(bmp(big, palette, 8))
    with open(os.path.join(OUT, "about_button.bmp"), "wb") as f:
        f.write(bmp(button, VGA16, 4))
    with open(os.path.join(OUT, "nimbrel.ico"), "wb") as f:
        f.write(ico(icon, VGA16))
    with open(os.path.join(OUT, "nimbrel.png"), "wb") as f:
        f.write(png(icon, VGA16))

    # The icon theme's other sizes: the plain 16-colour motif where pixels are few, the About
    # picture's colours and detail from 48 px up.
    icons = os.path.join(OUT, "icons")
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(icons, "nimbrel-16.png"), "wb") as f:
        f.write(png(chart(16, 16, small, 1, False), VGA16))
    roles = {"paper": 8, "grid": 2, "enthalpy": 3, "rh": 4, "saturation": 5, "axis": 7, "state": 6}
    for size in (48, 64, 128, 256):
        picture = chart(size, size, roles, max(2, size // 16), size >= 64)
        for y in range(size):
            for x in range(size):
                if picture.px[y][x] == 8:
                    picture.px[y][x] = 8 + min(237, (x + y) * 237 // (2 * size - 2))
        with open(os.path.join(icons, f"nimbrel-{size}.png"), "wb") as f:
            f.write(png(picture, palette))
    rgb = {role: palette[index] for role, index in roles.items()}
    rgb["paper_from"], rgb["paper_to"] = palette[8], palette[245]
    with open(os.path.join(icons, "nimbrel.svg"), "w", encoding="utf-8") as f:
        f.write(svg(256, rgb))


if __name__ == "__main__":
    main()
