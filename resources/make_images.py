#!/usr/bin/env python3
"""Draws the program's bitmaps, cursors and icon into images/ (committed; run again after a
change). Everything is drawn here from simple shapes: no picture comes from elsewhere."""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")

KEY = (255, 0, 255)  # the transparent colour of masked strips (their top-left pixel)
WHITE, SILVER, GREY, BLACK = (255, 255, 255), (192, 192, 192), (128, 128, 128), (0, 0, 0)
BLUE, DARK_BLUE, LIGHT_BLUE = (40, 110, 200), (20, 60, 130), (205, 225, 250)
GREEN = (30, 130, 50)


class Image:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [[tuple(fill) if len(fill) == 4 else fill + (255,)] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c if len(c) == 4 else c + (255,)

    def fill(self, x0, y0, x1, y1, c):  # inclusive corners
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c), self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c), self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            x = round(x0 + (x1 - x0) * i / steps)
            y = round(y0 + (y1 - y0) * i / steps)
            for d in range(width):
                self.set(x, y + d, c)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def polygon(self, points, c):
        for y in range(self.h):
            for x in range(self.w):
                if inside(points, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def paste(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                self.set(ox + x, oy + y, other.px[y][x])


def inside(points, x, y):
    result = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            result = not result
    return result


def write_bmp(name, img):
    """24-bit bottom-up BMP."""
    row = (img.w * 3 + 3) & ~3
    data = b"".join(
        bytes(v for px in img.px[y] for v in (px[2], px[1], px[0])).ljust(row, b"\0")
        for y in reversed(range(img.h)))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def dib32(img):
    """An icon or cursor image: 32-bit colour with alpha, then the 1-bit AND mask."""
    xor = b"".join(bytes(v for px in img.px[y] for v in (px[2], px[1], px[0], px[3]))
                   for y in reversed(range(img.h)))
    mask_row = ((img.w + 31) // 32) * 4
    mask = b""
    for y in reversed(range(img.h)):
        bits = 0
        for x in range(img.w):
            if img.px[y][x][3] == 0:
                bits |= 1 << (mask_row * 8 - 1 - x)
        mask += bits.to_bytes(mask_row, "big")
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 32, 0, len(xor) + len(mask),
                       0, 0, 0, 0)
    return info + xor + mask


def write_icon(name, images, hotspot=None):
    """ICO (type 1) or, with a hot spot, CUR (type 2)."""
    kind = 2 if hotspot else 1
    out = struct.pack("<HHH", 0, kind, len(images))
    blobs = [dib32(img) for img in images]
    offset = 6 + 16 * len(images)
    for img, blob in zip(images, blobs):
        a, b = hotspot if hotspot else (1, 32)
        out += struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, a, b, len(blob), offset)
        offset += len(blob)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out + b"".join(blobs))


# The program's icon: a white arrow down onto a tray, on a blue disc.
def app_icon(size):
    s = size / 32
    img = Image(size, size)
    img.disc(16 * s, 16 * s, 15.5 * s, DARK_BLUE)
    img.disc(16 * s, 16 * s, 14 * s, BLUE)
    img.polygon([(13 * s, 6 * s), (19 * s, 6 * s), (19 * s, 14 * s), (24 * s, 14 * s),
                 (16 * s, 22 * s), (8 * s, 14 * s), (13 * s, 14 * s)], WHITE)
    img.fill(round(8 * s), round(24 * s), round(24 * s) - 1, round(26 * s) - 1, WHITE)
    return img


# Check images: 25 tiles of 16 x 16. 0 empty; 1-8 radio buttons (unchecked, then checked;
# each normal, hot, pressed, disabled); 9-20 check boxes (unchecked, checked, mixed; same
# four looks); 21-24 push buttons (the same four looks).
LOOKS = ["normal", "hot", "pressed", "disabled"]


def check_strip(style, masked=True):
    dark = style.endswith("dark")
    tick = style.startswith("tick")
    flat = style == "flat"
    xp = style == "xp"
    strip = Image(16 * 25, 16, KEY if masked else WHITE)
    for index in range(25):
        tile = Image(16, 16, KEY if masked else WHITE)
        if index:
            draw_check_tile(tile, index, dark, tick, flat, xp)
        strip.paste(tile, index * 16, 0)
    return strip


def draw_check_tile(t, index, dark, tick, flat, xp):
    look = LOOKS[(index - 1) % 4]
    face = {"normal": WHITE, "hot": LIGHT_BLUE, "pressed": SILVER, "disabled": SILVER}[look]
    ink = GREY if look == "disabled" else (DARK_BLUE if xp else BLACK)
    edge = GREY if flat or look == "disabled" else (BLUE if xp else (BLACK if dark else GREY))
    if index <= 8:
        t.disc(8, 8, 6.5, edge)
        t.disc(8, 8, 5.5, face)
        if index > 4:
            t.disc(8, 8, 2.5, ink)
        return
    if index <= 20:
        state = (index - 9) // 4  # 0 unchecked, 1 checked, 2 mixed
        t.fill(2, 2, 14, 14, face)
        t.frame(1, 1, 14, 14, edge)
        if dark and not flat:
            t.frame(2, 2, 13, 13, GREY)
        if state == 1:
            if tick:
                t.line(4, 7, 6, 10, GREEN if look != "disabled" else GREY, 2)
                t.line(6, 10, 11, 4, GREEN if look != "disabled" else GREY, 2)
            else:
                t.line(4, 4, 11, 11, ink, 2)
                t.line(4, 11, 11, 4, ink, 2)
        elif state == 2:
            t.fill(5, 5, 10, 10, GREY if look == "disabled" else (BLUE if xp else GREY))
        return
    t.fill(1, 2, 14, 13, SILVER if look != "hot" else LIGHT_BLUE)
    light, shadow = (GREY, WHITE) if look == "pressed" else (WHITE, GREY)
    t.line(1, 2, 14, 2, light), t.line(1, 2, 1, 13, light)
    t.line(1, 13, 14, 13, shadow), t.line(14, 2, 14, 13, shadow)


# Utility tiles: 0/1 drop marks left/right of a column, 2/3 sort arrows (down, up), 4/5 the
# same in the themed look, 6-8 the left, middle and right of a hot underline (top 3 rows).
def utilities():
    strip = Image(16 * 9, 16, KEY)
    tiles = [Image(16, 16, KEY) for _ in range(9)]
    tiles[0].polygon([(2, 3), (8, 8), (2, 13)], BLACK)
    tiles[1].polygon([(14, 3), (8, 8), (14, 13)], BLACK)
    tiles[2].polygon([(4, 6), (12, 6), (8, 10)], GREY)
    tiles[3].polygon([(4, 10), (12, 10), (8, 6)], GREY)
    tiles[4].polygon([(3, 5), (13, 5), (8, 10)], BLUE)
    tiles[5].polygon([(3, 11), (13, 11), (8, 6)], BLUE)
    tiles[6].fill(2, 0, 15, 2, (250, 190, 60))
    tiles[6].fill(0, 1, 1, 2, (250, 190, 60))
    tiles[7].fill(0, 0, 15, 2, (250, 190, 60))
    tiles[8].fill(0, 0, 13, 2, (250, 190, 60))
    tiles[8].fill(14, 1, 15, 2, (250, 190, 60))
    for i, tile in enumerate(tiles):
        strip.paste(tile, i * 16, 0)
    return strip


def xp_button(plus):
    img = Image(9, 9, KEY)
    img.fill(1, 1, 7, 7, (235, 240, 250))
    img.fill(1, 5, 7, 7, (210, 220, 240))
    img.frame(0, 0, 8, 8, (120, 150, 190))
    img.line(2, 4, 6, 4, BLACK)
    if plus:
        img.line(4, 2, 4, 6, BLACK)
    return img


# Cursors, 32 x 32, black with a white outline on a transparent ground.
def outlined(shape):
    img = Image(32, 32)
    for dx, dy in [(-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (1, 1), (-1, 1), (1, -1)]:
        for x, y in shape:
            img.set(x + dx, y + dy, WHITE)
    for x, y in shape:
        img.set(x, y, BLACK)
    return img


def pixels(draw):
    probe = Image(32, 32)
    draw(probe)
    return [(x, y) for y in range(32) for x in range(32) if probe.px[y][x][3]]


def header_split():
    def draw(img):
        img.fill(14, 6, 14, 25, BLACK), img.fill(17, 6, 17, 25, BLACK)
        img.fill(5, 15, 26, 16, BLACK)
        img.polygon([(3, 15.5), (8, 10.5), (8, 20.5)], BLACK)
        img.polygon([(29, 15.5), (24, 10.5), (24, 20.5)], BLACK)
    return outlined(pixels(draw))


ARROWS = {
    "N": (0, -1), "S": (0, 1), "E": (1, 0), "W": (-1, 0),
    "NE": (1, -1), "NW": (-1, -1), "SE": (1, 1), "SW": (-1, 1),
}


def arrow_head(img, cx, cy, dx, dy, distance, size=4.5):
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    tip = (cx + ux * (distance + size), cy + uy * (distance + size))
    base = (cx + ux * distance, cy + uy * distance)
    img.polygon([tip, (base[0] - uy * size, base[1] + ux * size),
                 (base[0] + uy * size, base[1] - ux * size)], BLACK)


def pan_cursor(directions):
    def draw(img):
        img.disc(16, 16, 3, BLACK)
        for d in directions:
            arrow_head(img, 16, 16, *ARROWS[d], distance=6)
    return outlined(pixels(draw))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_icon("brio.ico", [app_icon(16), app_icon(32)])
    for style in ["check_light", "check_dark", "tick_light", "tick_dark", "flat"]:
        write_bmp(style + ".bmp", check_strip(style))
    write_bmp("xp.bmp", check_strip("xp", masked=False))
    write_bmp("utilities.bmp", utilities())
    write_bmp("xp_plus.bmp", xp_button(True))
    write_bmp("xp_minus.bmp", xp_button(False))
    write_icon("header_split.cur", [header_split()], (16, 16))
    pans = {"all": ["N", "S", "E", "W"], "ns": ["N", "S"], "ew": ["E", "W"]}
    pans.update({d.lower(): [d] for d in ARROWS})
    for name, directions in pans.items():
        write_icon("move_" + name + ".cur", [pan_cursor(directions)], (16, 16))


if __name__ == "__main__":
    main()
