#!/usr/bin/env python3
"""Draws the skin's images into skin/images/.

Shapes are rasterised here from signed distance functions (anti-aliased edges,
gradients, Gaussian shadows); the lettering of the page pictures is added with
ImageMagick's `convert` and the WenQuanYi Micro Hei font, and each file is
packed tighter by zopflipng (Debian's package zopfli). Run it again after
changing a design; the PNG files it writes are committed.

    python3 skin/generate_images.py
"""
import math
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")
CJK_FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
LATIN_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Palette: the brand orange of the skin's texts (COLORREF 0x2568FF).
ORANGE = "#FF6825"
ORANGE_LIGHT = "#FF8A4C"
ORANGE_DARK = "#E5561A"
GRAY_TEXT = "#7F7F7F"


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255.0, int(h[2:4], 16) / 255.0, int(h[4:6], 16) / 255.0, alpha)


def mix(c1, c2, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


class Canvas:
    """Straight-alpha RGBA pixels in 0..1, composited with "over"."""

    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def blend(self, x, y, colour, coverage=1.0):
        r, g, b, a = colour
        a *= coverage
        if a <= 0:
            return
        d = self.px[y * self.w + x]
        da = d[3]
        oa = a + da * (1 - a)
        for k, c in enumerate((r, g, b)):
            d[k] = (c * a + d[k] * da * (1 - a)) / oa
        d[3] = oa

    def fill(self, sdf, colour, box=None):
        """Paints where sdf < 0; `colour` is a tuple or a function of (x, y)."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.w, int(math.ceil(x1)) + 1), min(self.h, int(math.ceil(y1)) + 1)
        for y in range(y0, y1):
            for x in range(x0, x1):
                cov = 0.5 - sdf(x + 0.5, y + 0.5)
                if cov <= 0:
                    continue
                c = colour(x, y) if callable(colour) else colour
                self.blend(x, y, c, min(1.0, cov))

    def set(self, x, y, colour):
        self.px[y * self.w + x] = list(colour)

    def save(self, name):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                p = self.px[y * self.w + x]
                raw += bytes(max(0, min(255, int(round(v * 255)))) for v in p)
        write_png(os.path.join(OUT, name), self.w, self.h, bytes(raw))


def write_png(path, width, height, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))  # 8-bit RGBA
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# Signed distance functions (negative inside).
def rrect(x0, y0, x1, y1, r):
    cx, cy, hw, hh = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def d(px, py):
        qx, qy = abs(px - cx) - (hw - r), abs(py - cy) - (hh - r)
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def circle(cx, cy, r):
    return lambda px, py: math.hypot(px - cx, py - cy) - r


def ring(cx, cy, r, width):
    return lambda px, py: abs(math.hypot(px - cx, py - cy) - r) - width / 2


def segment(ax, ay, bx, by, width):
    def d(px, py):
        vx, vy, wx, wy = bx - ax, by - ay, px - ax, py - ay
        t = max(0.0, min(1.0, (wx * vx + wy * vy) / (vx * vx + vy * vy)))
        return math.hypot(wx - t * vx, wy - t * vy) - width / 2
    return d


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda px, py: min(p(px, py) for p in parts)


def union(*sdfs):
    return lambda px, py: min(s(px, py) for s in sdfs)


def subtract(a, b):
    return lambda px, py: max(a(px, py), -b(px, py))


def gaussian_rect(px, py, x0, y0, x1, y1, sigma):
    """A rectangle of coverage 1 blurred with a Gaussian of `sigma`."""
    k = 1 / (sigma * math.sqrt(2))
    fx = (math.erf((px - x0) * k) - math.erf((px - x1) * k)) / 2
    fy = (math.erf((py - y0) * k) - math.erf((py - y1) * k)) / 2
    return fx * fy


def vertical(c_top, c_bottom, y0, y1):
    return lambda x, y: mix(c_top, c_bottom, (y + 0.5 - y0) / max(1, y1 - y0))


def diagonal(c1, c2, w, h):
    return lambda x, y: mix(c1, c2, (x / w) * 0.7 + (y / h) * 0.3)


def annotate(name, texts):
    """Letters on a saved image: (font, size, colour, x, baseline y, text, bold)."""
    path = os.path.join(OUT, name)
    cmd = ["convert", path]
    for font, size, colour, x, y, text, bold in texts:
        cmd += ["-font", font, "-pointsize", str(size), "-fill", colour]
        cmd += ["-stroke", colour if bold else "none", "-strokewidth", "0.6" if bold else "0"]
        cmd += ["-annotate", "+%d+%d" % (x, y), text]
    cmd += ["-strip", "-define", "png:color-type=6", "PNG32:" + path]
    subprocess.run(cmd, check=True)


# ---------------------------------------------------------------- state strips

def button_strip(name, width, strip_w, strip_h, states, radius=4):
    """Four states stacked with 1-pixel gutters: (fill top, fill bottom, border)."""
    c = Canvas(width, 1 + 4 * (strip_h + 1))
    for i, (top, bottom, border) in enumerate(states):
        y0 = 1 + i * (strip_h + 1)
        box = (1, y0, 1 + strip_w, y0 + strip_h)
        c.fill(rrect(*box, radius), rgb(border), box)
        inner = (2, y0 + 1, strip_w, y0 + strip_h - 1)
        c.fill(rrect(*inner, radius - 1), vertical(rgb(top), rgb(bottom), y0, y0 + strip_h), inner)
    c.save(name)


def publish_button():
    button_strip("安装按钮.png", 22, 20, 48, [
        ("#FFF6F1", "#FFEEE5", ORANGE),          # normal: orange outline, orange text
        ("#FF874A", "#FF6825", "#FF6825"),       # lighted: filled, white text
        ("#E8591C", "#DD5214", "#D24C12"),       # pressed
        ("#F7F7F7", "#F2F2F2", "#DDDDDD"),       # grayed
    ])


def small_buttons():
    states = [
        ("#FFFFFF", "#FAFAFA", "#D6D6D6"),
        ("#FF874A", "#FF6825", "#FF6825"),
        ("#E8591C", "#DD5214", "#D24C12"),
        ("#F7F7F7", "#F4F4F4", "#E6E6E6"),
    ]
    button_strip("浏览按钮.png", 12, 10, 32, states)
    button_strip("取消按钮.png", 12, 10, 28, states)


def edit_box():
    c = Canvas(12, 67)
    for i, border in enumerate(["#D9D9D9", ORANGE]):
        y0 = 1 + i * 33
        c.fill(rrect(1, y0, 11, y0 + 32, 4), rgb(border))
        c.fill(rrect(2, y0 + 1, 10, y0 + 31, 3), rgb("#FFFFFF"))
    c.save("输入框.png")


def close_button():
    c = Canvas(36, 117)
    looks = [(None, "#9A9A9A"), ("#FF6825", "#FFFFFF"), ("#D9521A", "#FFFFFF"), (None, "#D0D0D0")]
    for i, (background, cross) in enumerate(looks):
        y0 = 1 + i * 29
        if background:
            c.fill(rrect(1, y0, 35, y0 + 28, 4), rgb(background), (1, y0, 35, y0 + 28))
        cx, cy, s = 18, y0 + 14, 5
        c.fill(union(segment(cx - s, cy - s, cx + s, cy + s, 1.5), segment(cx - s, cy + s, cx + s, cy - s, 1.5)),
               rgb(cross), (cx - s - 2, cy - s - 2, cx + s + 2, cy + s + 2))
    c.save("关闭按钮.png")


def check_box():
    c = Canvas(20, 27)
    # Unchecked (normal, lighted, grayed) at y 1, checked (pressed) at y 14; the
    # box takes the left 12 of the 14 fixed columns, the rest is transparent.
    c.fill(rrect(1, 1, 13, 13, 2.5), rgb("#BFBFBF"))
    c.fill(rrect(2, 2, 12, 12, 1.5), rgb("#FFFFFF"))
    c.fill(rrect(1, 14, 13, 26, 2.5), rgb(ORANGE))
    c.fill(polyline([(3.8, 20.0), (6.0, 22.4), (10.3, 17.4)], 1.6), rgb("#FFFFFF"))
    c.save("单选.png")


def chevron_strip(name, width, strip_h, colours, left):
    c = Canvas(width, 1 + 4 * (strip_h + 1))
    for i, colour in enumerate(colours):
        y0 = 1 + i * (strip_h + 1)
        cy = y0 + strip_h / 2
        if left:
            pts = [(8.5, cy - 4.5), (4.0, cy), (8.5, cy + 4.5)]
        else:
            pts = [(3.5, cy - 4), (7.0, cy), (3.5, cy + 4)]
        c.fill(polyline(pts, 1.6), rgb(colour))
    c.save(name)


def arrows():
    # The back arrow takes the same colours as the text beside it.
    chevron_strip("返回箭头.png", 18, 16, ["#FF6725", "#FF3C00", "#FFB899", "#EBEBEB"], left=True)
    chevron_strip("下页箭头.png", 10, 12, [GRAY_TEXT, ORANGE, ORANGE_DARK, "#D0D0D0"], left=False)


def progress_strip(name, track, fill_colours):
    c = Canvas(12, 9)
    for y in range(1, 4):
        for x in range(1, 11):
            c.set(x, y, rgb(track))
    for k, y in enumerate(range(5, 8)):
        for x in range(1, 11):
            c.set(x, y, rgb(fill_colours[k]))
    c.save(name)


def progress_bars():
    progress_strip("安装进度条.png", "#F0F0F0", ["#FF7A3D", "#FF6825", "#F25C1C"])
    # Also the separator line of the reason page (its track's first row).
    progress_strip("卸载进度条.png", "#E8E8E8", [ORANGE, ORANGE, ORANGE])


# ------------------------------------------------------------ frame and shadow

def frame_and_shades():
    """A 40 x 40 window at (27, 22) with its drop shadow: the frame edges come
    from the window, the four shade pieces from the shadow around it."""
    c = Canvas(94, 94)
    wx0, wy0, wx1, wy1 = 27, 22, 67, 62
    for y in range(94):
        for x in range(94):
            if wx0 <= x < wx1 and wy0 <= y < wy1:
                continue
            px, py = x + 0.5, y + 0.5
            ambient = 0.13 * gaussian_rect(px, py, wx0, wy0 + 2, wx1, wy1 + 2, 9.0)
            key = 0.20 * gaussian_rect(px, py, wx0 + 1, wy0 + 5, wx1 - 1, wy1 + 5, 4.5)
            a = 1 - (1 - ambient) * (1 - key)
            c.set(x, y, (0.10, 0.09, 0.12, a))
    for y in range(wy0, wy1):
        for x in range(wx0, wx1):
            c.set(x, y, rgb("#FFFFFF"))
    # The last row of the band is the hairline under the title and the
    # window's bottom edge; its end pixels stay white so that the 1-pixel side
    # edges do not pick it up.
    for x in range(wx0 + 1, wx1 - 1):
        c.set(x, wy1 - 1, rgb("#EEEEEE"))
    c.save("bg.png")


# -------------------------------------------------------------- page pictures

def controller(c, cx, cy, scale, body, detail):
    """A game pad centred at (cx, cy), about 64 x 40 at scale 1."""
    s = scale
    shape = union(rrect(cx - 26 * s, cy - 14 * s, cx + 26 * s, cy + 10 * s, 12 * s),
                  circle(cx - 19 * s, cy + 8 * s, 11 * s), circle(cx + 19 * s, cy + 8 * s, 11 * s))
    c.fill(shape, body, (cx - 32 * s, cy - 16 * s, cx + 32 * s, cy + 21 * s))
    dx, dy = cx - 18 * s, cy - 1 * s
    c.fill(union(rrect(dx - 7 * s, dy - 2.2 * s, dx + 7 * s, dy + 2.2 * s, 1.2 * s),
                 rrect(dx - 2.2 * s, dy - 7 * s, dx + 2.2 * s, dy + 7 * s, 1.2 * s)), detail,
           (dx - 8 * s, dy - 8 * s, dx + 8 * s, dy + 8 * s))
    bx, by = cx + 17 * s, cy - 1 * s
    for ox, oy in ((0, -5), (5, 0), (0, 5), (-5, 0)):
        c.fill(circle(bx + ox * s, by + oy * s, 2.4 * s), detail,
               (bx + (ox - 3) * s, by + (oy - 3) * s, bx + (ox + 3) * s, by + (oy + 3) * s))


def banner():
    w, h = 470, 120
    c = Canvas(w, h)
    card = rrect(0, 0, w, h, 12)
    c.fill(card, diagonal(rgb("#FF9A5A"), rgb("#FF5A3C"), w, h))
    # Soft light circles, cut to the card.
    for cx, cy, r, a in ((410, -10, 70, 0.14), (455, 105, 45, 0.10), (250, 140, 60, 0.07), (40, -30, 55, 0.08)):
        c.fill(subtract(circle(cx, cy, r), lambda px, py: -card(px, py)), rgb("#FFFFFF", a))
    c.fill(circle(70, 60, 38), rgb("#FFFFFF", 0.18), (30, 20, 110, 100))
    controller(c, 70, 58, 0.95, rgb("#FFFFFF"), rgb("#FF6A36"))
    for x, y, r in ((380, 34, 3), (398, 80, 2), (335, 92, 2.5), (430, 56, 2)):
        c.fill(circle(x, y, r), rgb("#FFFFFF", 0.7), (x - 4, y - 4, x + 4, y + 4))
    c.save("img1.png")
    annotate("img1.png", [
        (LATIN_BOLD, 27, "#FFFFFF", 130, 58, "Zantic", True),
        (CJK_FONT, 25, "#FFFFFF", 232, 58, "游戏模拟器", True),
        (CJK_FONT, 14, "#FFF1E8", 132, 86, "一站畅玩安卓与街机经典游戏", False),
    ])


def progress_picture():
    w, h = 382, 184
    c = Canvas(w, h)
    # A monitor with the game pad on it and a download badge.
    c.fill(rrect(101, 14, 281, 128, 10), rgb("#2C2F3A"))
    c.fill(rrect(109, 22, 273, 118, 5), diagonal(rgb("#FF9A5A"), rgb("#FF5A3C"), w, h), (109, 22, 273, 118))
    c.fill(rrect(175, 128, 207, 142, 2), rgb("#C9CCD3"))
    c.fill(rrect(150, 140, 232, 147, 3.5), rgb("#B5B9C2"))
    controller(c, 191, 70, 1.05, rgb("#FFFFFF"), rgb("#FF6A36"))
    c.fill(circle(276, 118, 20), rgb("#FFFFFF"), (252, 94, 300, 142))
    c.fill(circle(276, 118, 17), rgb(ORANGE), (256, 98, 296, 138))
    c.fill(union(segment(276, 108, 276, 126, 2.6), polyline([(269, 120), (276, 127), (283, 120)], 2.6)),
           rgb("#FFFFFF"), (264, 104, 288, 132))
    for x, y, r, colour in ((78, 40, 5, "#FFD5C2"), (312, 30, 4, "#FFE3D6"), (64, 110, 3, "#FFE3D6"), (330, 80, 3, "#FFD5C2")):
        c.fill(circle(x, y, r), rgb(colour), (x - r - 1, y - r - 1, x + r + 1, y + r + 1))
    c.save("img2.png")
    annotate("img2.png", [(CJK_FONT, 15, "#555555", 128, 175, "正在安装，请稍候…", False)])


def badge(c, cx, cy, r, colour, mark):
    c.fill(circle(cx, cy, r), rgb(colour, 0.15), (cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1))
    c.fill(circle(cx, cy, r - 5), rgb(colour), (cx - r, cy - r, cx + r, cy + r))
    k = (r - 5) / 14.0
    if mark == "check":
        shape = polyline([(cx - 6 * k, cy + 0.5 * k), (cx - 1.5 * k, cy + 5 * k), (cx + 7 * k, cy - 5 * k)], 2.8 * k)
    else:
        s = 5 * k
        shape = union(segment(cx - s, cy - s, cx + s, cy + s, 2.8 * k), segment(cx - s, cy + s, cx + s, cy - s, 2.8 * k))
    c.fill(shape, rgb("#FFFFFF"), (cx - r, cy - r, cx + r, cy + r))


def result_pictures():
    for name, colour, mark, text in (("安装完成.png", "#2DB87A", "check", "安装完成"),
                                     ("安装失败.png", "#F04B4B", "cross", "安装失败")):
        c = Canvas(240, 74)
        badge(c, 56, 37, 24, colour, mark)
        c.save(name)
        annotate(name, [(CJK_FONT, 26, "#333333", 92, 47, text, True)])


def uninstall_done_picture():
    c = Canvas(410, 68)
    badge(c, 34, 34, 24, "#2DB87A", "check")
    c.save("img3.png")
    annotate("img3.png", [
        (CJK_FONT, 22, "#333333", 70, 30, "卸载完成", True),
        (CJK_FONT, 14, GRAY_TEXT, 70, 54, "感谢您使用 Zantic 游戏模拟器，期待再次相见", False),
    ])


def reason_picture():
    w, h = 303, 241
    c = Canvas(w, h)
    # A soft panel along the page's right side that fades out to the left,
    # where the reason list and the edit box reach into the picture (up to
    # x 90); the illustration and its lines keep to the right of that.
    def panel(x, y):
        fade = max(0.0, min(1.0, (x - 40) / 110.0))
        fade = fade * fade * (3 - 2 * fade)
        top, bottom = rgb("#FFF5EF"), rgb("#FFE9DD")
        colour = mix(top, bottom, y / h)
        return (colour[0], colour[1], colour[2], fade)
    c.fill(rrect(0, 0, w + 20, h, 0), panel)
    cx, cy = 196, 92
    c.fill(circle(cx, cy, 62), rgb("#FFFFFF", 0.8), (cx - 64, cy - 64, cx + 64, cy + 64))
    c.fill(circle(cx, cy, 50), rgb("#FFDCCB"), (cx - 52, cy - 52, cx + 52, cy + 52))
    controller(c, cx, cy - 4, 1.15, rgb(ORANGE), rgb("#FFFFFF"))
    for x, y, r in ((118, 40, 4), (280, 52, 4), (272, 150, 6), (124, 140, 3)):
        c.fill(circle(x, y, r), rgb("#FFC9AE"), (x - r - 1, y - r - 1, x + r + 1, y + r + 1))
    c.save("img4.png")
    annotate("img4.png", [
        (CJK_FONT, 17, "#444444", 145, 192, "舍不得您离开", True),
        (CJK_FONT, 12, "#8C8C8C", 109, 214, "告诉我们原因，帮助我们做得更好", False),
    ])


def logo():
    c = Canvas(206, 94)
    c.fill(rrect(4, 17, 64, 77, 16), diagonal(rgb("#FF9A5A"), rgb("#FF5A3C"), 70, 94), (4, 17, 64, 77))
    controller(c, 34, 47, 0.7, rgb("#FFFFFF"), rgb("#FF6A36"))
    c.save("logo.png")
    annotate("logo.png", [
        (LATIN_BOLD, 28, "#333333", 76, 48, "Zantic", True),
        (CJK_FONT, 15, GRAY_TEXT, 78, 72, "游戏模拟器", False),
    ])


def recompress(path):
    """Packs a written picture tighter with zopflipng, its pixels unchanged. The
    result is kept only while it still has 8-bit RGBA pixels: the installer
    blends a picture by its alpha only when its format has one, and zopflipng
    would turn a picture of few colours into a palette."""
    smaller = path + ".zopfli"
    subprocess.run(["zopflipng", "-y", "-m", path, smaller], check=True, stdout=subprocess.DEVNULL)
    with open(smaller, "rb") as f:
        header = f.read(26)
    if header[24:26] == bytes([8, 6]) and os.path.getsize(smaller) < os.path.getsize(path):
        os.replace(smaller, path)
    else:
        os.remove(smaller)


def main():
    os.makedirs(OUT, exist_ok=True)
    for step in (publish_button, small_buttons, edit_box, close_button, check_box, arrows, progress_bars,
                 frame_and_shades, banner, progress_picture, result_pictures, uninstall_done_picture,
                 reason_picture, logo):
        step()
    for name in sorted(os.listdir(OUT)):
        if name.endswith(".png"):
            recompress(os.path.join(OUT, name))
    print("skin images written to", OUT)


if __name__ == "__main__":
    sys.exit(main())
