#!/usr/bin/env python3
"""Draws the pictures of the Help menu and the about box into images/ (committed; run again
after a change): the two donation items (88 x 31 each, side by side) and the about box's
picture of a file arriving in parts (48 x 48). Drawn from simple shapes and a small block
letter font with the helpers of make_images.py."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_images import BLACK, BLUE, DARK_BLUE, GREY, LIGHT_BLUE, SILVER, WHITE, Image, write_bmp

GOLD, DARK_GOLD = (245, 190, 40), (160, 110, 10)
RED, DARK_RED = (215, 45, 60), (140, 20, 35)
BROWN, DARK_BROWN = (150, 95, 50), (90, 55, 25)
LIGHT_GREEN, DARK_GREEN = (90, 190, 90), (20, 90, 30)
ORANGE = (240, 140, 30)

# 5 x 7 block letters, one string of five columns per row.
FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
}


def text(img, x, y, word, c):
    """The word in block letters, each 5 wide with one column between, from (x, y)."""
    for i, letter in enumerate(word):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    img.set(x + i * 6 + col, y + row, c)


def text_width(word):
    return len(word) * 6 - 1


def button(face, edge):
    """A rounded button face with a lighter top half, as a web page's donation button."""
    img = Image(88, 31, WHITE)
    img.fill(1, 1, 86, 29, edge)
    img.fill(2, 2, 85, 28, face)
    img.fill(3, 3, 84, 14, tuple(min(255, v + 40) for v in face))
    for x, y in ((1, 1), (86, 1), (1, 29), (86, 29)):
        img.set(x, y, WHITE)
    return img


def donate():
    img = button(GOLD, DARK_GOLD)
    # A coin with a heart on it, then the word.
    img.disc(15.5, 15.5, 10, DARK_GOLD)
    img.disc(15.5, 15.5, 8.5, (255, 220, 90))
    img.disc(13, 13.5, 3, RED)
    img.disc(18, 13.5, 3, RED)
    img.polygon([(10.2, 14.5), (20.8, 14.5), (15.5, 20.5)], RED)
    text(img, 30 + (54 - text_width("DONATE")) // 2, 12, "DONATE", DARK_BLUE)
    return img


def coffee():
    img = button(LIGHT_BLUE, BLUE)
    # A steaming cup, then the word.
    img.fill(7, 12, 19, 23, DARK_BROWN)
    img.fill(8, 12, 18, 22, WHITE)
    img.fill(9, 13, 17, 15, BROWN)
    img.fill(20, 14, 23, 15, DARK_BROWN)
    img.fill(22, 15, 23, 19, DARK_BROWN)
    img.fill(20, 19, 23, 20, DARK_BROWN)
    img.fill(5, 24, 21, 25, DARK_BROWN)
    for x in (10, 13, 16):
        img.line(x, 5, x + 1, 10, GREY)
    text(img, 27 + (58 - text_width("COFFEE")) // 2, 12, "COFFEE", DARK_BROWN)
    return img


def donation_strip():
    strip = Image(88 * 2, 31, WHITE)
    strip.paste(donate(), 0, 0)
    strip.paste(coffee(), 88, 0)
    return strip


def about_picture():
    """A page receiving a file in four coloured parts, with the download arrow above."""
    img = Image(48, 48, (240, 240, 240))
    # The page with its folded corner.
    img.polygon([(10, 8), (32, 8), (40, 16), (40, 45), (10, 45)], GREY)
    img.polygon([(11, 9), (31.5, 9), (39, 16.5), (39, 44), (11, 44)], WHITE)
    img.polygon([(31, 8), (31, 17), (40, 17)], SILVER)
    # The parts as they arrive, each its own colour, side by side in one bar.
    parts = [(14, 18, DARK_GREEN), (19, 24, BLUE), (25, 30, ORANGE), (31, 35, RED)]
    for top in (30, 36):
        img.fill(13, top, 36, top + 4, BLACK)
        img.fill(14, top + 1, 35, top + 3, WHITE)
    for left, right, c in parts:
        img.fill(left, 31, right, 33, c)
    for left, right, c in parts[:2]:
        img.fill(left, 37, right, 39, LIGHT_GREEN)
    # The arrow into the page.
    img.fill(22, 1, 27, 14, DARK_GREEN)
    img.polygon([(16, 14), (33.5, 14), (24.75, 24)], DARK_GREEN)
    img.fill(23, 2, 26, 14, LIGHT_GREEN)
    img.polygon([(19, 15), (30.5, 15), (24.75, 21.5)], LIGHT_GREEN)
    return img


def main():
    write_bmp("help_donate.bmp", donation_strip())
    write_bmp("about_picture.bmp", about_picture())


if __name__ == "__main__":
    main()
