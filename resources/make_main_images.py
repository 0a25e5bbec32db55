#!/usr/bin/env python3
"""Draws the main window's pictures into images/ (committed; run again after a change): the
toolbar's large (32 x 32) and small (16 x 16) button strips, the two arrow buttons, the
views tree's images and the pictures of the tray progress icons' menus. Drawn from simple shapes with the helpers of make_images.py."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_images import (BLACK, BLUE, DARK_BLUE, GREEN, GREY, KEY, LIGHT_BLUE, SILVER, WHITE,
                         Image, app_icon, write_bmp, write_icon)

RED, DARK_RED = (210, 40, 40), (130, 20, 20)
LIGHT_GREEN, DARK_GREEN = (90, 190, 90), (20, 90, 30)
YELLOW, DARK_YELLOW = (250, 210, 90), (180, 130, 20)
ORANGE = (240, 140, 30)
STEEL, DARK_STEEL = (150, 160, 175), (80, 90, 105)


def thick_line(img, x0, y0, x1, y1, width, c):
    """A line as a filled quadrilateral of the given width."""
    length = math.hypot(x1 - x0, y1 - y0) or 1
    nx, ny = -(y1 - y0) / length * width / 2, (x1 - x0) / length * width / 2
    img.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], c)


def ring(img, cx, cy, r, width, c, inside):
    img.disc(cx, cy, r, c)
    img.disc(cx, cy, r - width, inside)


# Toolbar pictures, drawn on a size x size tile (32 for the large buttons, 16 for the small).
def add(img, s):
    img.disc(16 * s, 16 * s, 14 * s, DARK_GREEN)
    img.disc(16 * s, 16 * s, 12.5 * s, LIGHT_GREEN)
    img.fill(round(14 * s), round(8 * s), round(18 * s) - 1, round(24 * s) - 1, WHITE)
    img.fill(round(8 * s), round(14 * s), round(24 * s) - 1, round(18 * s) - 1, WHITE)


def delete(img, s):
    thick_line(img, 7 * s, 7 * s, 25 * s, 25 * s, 6 * s, DARK_RED)
    thick_line(img, 25 * s, 7 * s, 7 * s, 25 * s, 6 * s, DARK_RED)
    thick_line(img, 7 * s, 7 * s, 25 * s, 25 * s, 4 * s, RED)
    thick_line(img, 25 * s, 7 * s, 7 * s, 25 * s, 4 * s, RED)


def pause(img, s):
    for left in (8, 18):
        img.fill(round(left * s), round(6 * s), round((left + 6) * s) - 1, round(26 * s) - 1,
                 DARK_BLUE)
        img.fill(round(left * s) + 1, round(6 * s) + 1, round((left + 6) * s) - 2,
                 round(26 * s) - 2, BLUE)


def resume(img, s):
    img.polygon([(8 * s, 5 * s), (27 * s, 16 * s), (8 * s, 27 * s)], DARK_GREEN)
    img.polygon([(9.5 * s, 7.5 * s), (24.5 * s, 16 * s), (9.5 * s, 24.5 * s)], LIGHT_GREEN)


def clock(img, s, cx=16, cy=16, r=14):
    ring(img, cx * s, cy * s, r * s, max(1.5 * s, 1), DARK_BLUE, WHITE)
    thick_line(img, cx * s, cy * s, cx * s, (cy - r * 0.7) * s, max(2 * s, 1), BLACK)
    thick_line(img, cx * s, cy * s, (cx + r * 0.5) * s, cy * s, max(2 * s, 1), BLACK)


def scheduler(img, s):
    clock(img, s)


def hang_up(img, s):
    # A telephone: the body below, the handset resting on top.
    img.polygon([(6 * s, 27 * s), (10 * s, 15 * s), (22 * s, 15 * s), (26 * s, 27 * s)],
                DARK_STEEL)
    img.polygon([(7.5 * s, 26 * s), (11 * s, 16.5 * s), (21 * s, 16.5 * s), (24.5 * s, 26 * s)],
                STEEL)
    img.disc(16 * s, 21 * s, 3 * s, WHITE)
    img.fill(round(4 * s), round(7 * s), round(28 * s) - 1, round(11 * s) - 1, BLACK)
    img.fill(round(3 * s), round(9 * s), round(9 * s) - 1, round(14 * s) - 1, BLACK)
    img.fill(round(23 * s), round(9 * s), round(29 * s) - 1, round(14 * s) - 1, BLACK)


def options(img, s):
    teeth = 8
    points = []
    for i in range(teeth * 4):
        angle = 2 * math.pi * i / (teeth * 4)
        r = 14 if (i % 4) in (1, 2) else 10.5
        points.append(((16 + r * math.cos(angle)) * s, (16 + r * math.sin(angle)) * s))
    img.polygon(points, DARK_STEEL)
    img.disc(16 * s, 16 * s, 9 * s, STEEL)
    img.disc(16 * s, 16 * s, 4 * s, KEY)


BUTTONS = [add, delete, pause, resume, scheduler, hang_up, options]
# The menus of the tray progress icons: pause, schedule, abort.
POPUP = [pause, scheduler, delete]


def button_strip(size, pictures=BUTTONS):
    s = size / 32
    strip = Image(size * len(pictures), size, KEY)
    for i, draw in enumerate(pictures):
        tile = Image(size, size, KEY)
        draw(tile, s)
        strip.paste(tile, i * size, 0)
    return strip


def arrows():
    strip = Image(32, 16, KEY)
    strip.polygon([(3, 10), (13, 10), (8, 5)], BLACK)
    strip.polygon([(19, 6), (29, 6), (24, 11)], BLACK)
    return strip


# The views tree: 0 a folder, 1 downloading, 2 paused, 3 scheduled, 4 queued, 5-7 the ages
# of the history (a calendar page with one, two or three rows marked).
def folder(img):
    img.fill(1, 3, 6, 4, DARK_YELLOW)
    img.fill(1, 4, 14, 13, DARK_YELLOW)
    img.fill(2, 5, 13, 12, YELLOW)


def downloading(img):
    img.fill(6, 1, 9, 8, DARK_GREEN)
    img.polygon([(2, 8), (14, 8), (8, 14)], DARK_GREEN)
    img.fill(7, 2, 8, 8, LIGHT_GREEN)
    img.polygon([(4.5, 9), (11.5, 9), (8, 12.5)], LIGHT_GREEN)


def paused(img):
    pause(img, 0.5)


def scheduled(img):
    clock(img, 1, 8, 8, 7)


def queued(img):
    for top, c in ((2, GREY), (6, STEEL), (10, BLUE)):
        img.fill(2, top, 13, top + 3, DARK_STEEL)
        img.fill(3, top + 1, 12, top + 2, c)


def calendar(rows):
    def draw(img):
        img.fill(1, 2, 14, 14, DARK_STEEL)
        img.fill(2, 5, 13, 13, WHITE)
        img.fill(2, 3, 13, 4, RED)
        for r in range(3):
            c = ORANGE if r < rows else SILVER
            for col in range(4):
                img.fill(3 + col * 3, 6 + r * 2 + r, 4 + col * 3, 7 + r * 2 + r, c)
    return draw


VIEWS = [folder, downloading, paused, scheduled, queued, calendar(1), calendar(2), calendar(3)]


def views():
    strip = Image(16 * len(VIEWS), 16, KEY)
    for i, draw in enumerate(VIEWS):
        tile = Image(16, 16, KEY)
        draw(tile)
        strip.paste(tile, i * 16, 0)
    return strip


# The tray icon while the browsers hand over no downloads: the program's icon in light greys.
def tray_disabled():
    img = app_icon(16)
    for row in img.px:
        for x, (r, g, b, a) in enumerate(row):
            grey = 110 + (r * 30 + g * 59 + b * 11) // 200
            row[x] = (grey, grey, grey, a)
    return img


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "images")
    os.makedirs(out, exist_ok=True)
    write_bmp("main_buttons_large.bmp", button_strip(32))
    write_bmp("main_buttons_small.bmp", button_strip(16))
    write_bmp("main_popup.bmp", button_strip(16, POPUP))
    write_bmp("main_arrows.bmp", arrows())
    write_bmp("main_views.bmp", views())
    write_icon("tray_disabled.ico", [tray_disabled()])


if __name__ == "__main__":
    main()
