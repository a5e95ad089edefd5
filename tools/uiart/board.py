"""Board backgrounds (one scene per map and theme), slot tiles, the slot highlight and the merge line.

A background is a 540 x 1170 px scene with PAD px of scenery on each side (wider screens see it).
The 5 x 6 slots stand on the arena in the middle; SLOT_CENTRES gives
their centres in scene pixels (column x, row y; rows 0-2 are the player's, 3-5 the enemy's).
"""
import math
import random

from svg import (Doc, el, g, f, rect, circle, ellipse, path, poly, polyline, mix, light, dark,
                 smooth, pathd, polar, rounded_star, stroke)
from kit import spark

W, H = 540, 1170
# Scenery reaches PAD px past each side of the 540-px scene, so wider screens (tablets) see
# more meadow instead of bars; the board's pixels stay where they were.
PAD, VPAD = 160, 30
X0, FW = -PAD, W + 2 * PAD
COL_X = [70 + 100 * i for i in range(5)]
ROW_Y = [890, 790, 690, 560, 460, 360]
ARENA = (14, 296, W - 28, 658)        # x, y, w, h
MID_Y = (ROW_Y[2] + ROW_Y[3]) / 2


def tint_stroke(c, t=0.45, w=3):
    return dict(stroke=dark(c, t), stroke_width=w, stroke_linejoin="round", stroke_linecap="round")


# ---------------------------------------------------------------- scenery pieces

def ridge(rnd, y, amp, n, jag=False, bottom=H, x0=X0 - 20, x1=W + PAD + 20):
    pts = []
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        yy = y - amp * (0.35 + 0.65 * rnd.random()) if (not jag or i % 2 == 1) else y - amp * 0.15 * rnd.random()
        pts.append((x, yy))
    if jag:
        d = pathd(pts, close=False)
    else:
        d = smooth(pts, close=False)
    return d + f" L{f(x1)} {f(bottom)} L{f(x0)} {f(bottom)} Z"


def cloud(x, y, s, col, op=0.95):
    parts = [ellipse(x, y, 34 * s, 16 * s), ellipse(x - 26 * s, y + 4 * s, 22 * s, 12 * s),
             ellipse(x + 28 * s, y + 3 * s, 24 * s, 13 * s), ellipse(x - 6 * s, y - 10 * s, 20 * s, 14 * s)]
    return g(parts, fill=col, fill_opacity=op)


def round_tree(d, x, y, s, leaf, trunk="#8a5a34"):
    lw = 3 * s
    out = [rect(x - 5 * s, y - 30 * s, 10 * s, 32 * s, 3 * s, fill=trunk, **tint_stroke(trunk, 0.5, lw))]
    blobs = [(0, -58, 30), (-20, -42, 20), (20, -44, 22), (0, -36, 22)]
    out += [circle(x + bx * s, y + by * s, r * s, fill=dark(leaf, 0.12), **tint_stroke(leaf, 0.5, lw * 2))
            for bx, by, r in blobs]
    out += [circle(x + bx * s, y + by * s, r * s, fill=leaf) for bx, by, r in blobs]
    out.append(circle(x - 8 * s, y - 66 * s, 12 * s, fill=light(leaf, 0.25)))
    out.append(circle(x + 14 * s, y - 50 * s, 7 * s, fill=light(leaf, 0.18)))
    return out


def pine(d, x, y, s, col, snow=False, lights=None, rnd=None):
    lw = 3 * s
    out = [rect(x - 4 * s, y - 14 * s, 8 * s, 16 * s, 2 * s, fill="#6e4526", **tint_stroke("#6e4526", 0.5, lw))]
    for i, (w, top, bot) in enumerate(((34, -44, -10), (27, -70, -36), (19, -92, -60))):
        tri = [(x - w * s, y + bot * s), (x, y + top * s), (x + w * s, y + bot * s)]
        out.append(path(pathd(tri), fill=col, **tint_stroke(col, 0.5, lw)))
        out.append(path(pathd([(x, y + top * s), (x + w * s, y + bot * s), (x + w * 0.2 * s, y + bot * s)]),
                        fill=dark(col, 0.15)))
        if snow:
            sn = [(x - w * 0.75 * s, y + (bot - 4) * s), (x, y + (top + 2) * s), (x + w * 0.75 * s, y + (bot - 4) * s),
                  (x + w * 0.4 * s, y + (bot - 10) * s), (x, y + (bot - 4) * s), (x - w * 0.4 * s, y + (bot - 10) * s)]
            out.append(path(smooth(sn, t=0.3), fill="#f6fbff", fill_opacity=0.92))
        if lights and rnd:
            for k in range(3):
                t = (k + 0.5) / 3
                lx = x + (t * 2 - 1) * w * 0.7 * s
                ly = y + (bot - 4 - abs(t - 0.5) * 6) * s
                c = lights[rnd.randrange(len(lights))]
                out.append(circle(lx, ly, 5 * s, fill=c, fill_opacity=0.35))
                out.append(circle(lx, ly, 2.6 * s, fill=c, stroke=dark(c, 0.4), stroke_width=1))
    if lights:
        out.append(path(rounded_star(x, y - 94 * s, 10 * s, 4.5 * s), fill="#ffd23a", **tint_stroke("#ffd23a", 0.5, 2)))
    return out


def fence(x0, x1, y, col="#c98a4e"):
    """Wooden rail fence standing on y."""
    out = []
    for yy in (y - 20, y - 10):
        out.append(rect(x0, yy, x1 - x0, 5, 2, fill=col, **tint_stroke(col, 0.5, 2)))
    n = max(2, int((x1 - x0) / 36))
    for i in range(n + 1):
        x = x0 + (x1 - x0) * i / n
        out.append(path(pathd([(x - 4, y), (x - 4, y - 24), (x, y - 29), (x + 4, y - 24), (x + 4, y)]),
                        fill=light(col, 0.1), **tint_stroke(col, 0.5, 2)))
    return out


def cactus(x, y, s, col="#5fae4a"):
    lw = 3 * s
    arms = [lambda **k: rect(x - 10 * s, y - 70 * s, 20 * s, 72 * s, 10 * s, **k),
            lambda **k: rect(x - 30 * s, y - 50 * s, 12 * s, 26 * s, 6 * s, **k),
            lambda **k: rect(x - 30 * s, y - 32 * s, 24 * s, 10 * s, 5 * s, **k),
            lambda **k: rect(x + 18 * s, y - 60 * s, 12 * s, 28 * s, 6 * s, **k),
            lambda **k: rect(x + 6 * s, y - 40 * s, 24 * s, 10 * s, 5 * s, **k)]
    sc = dark(col, 0.45)
    out = [a(fill=sc, stroke=sc, stroke_width=lw * 2) for a in arms] + [a(fill=col) for a in arms]
    out.append(rect(x - 5 * s, y - 64 * s, 4 * s, 56 * s, 2 * s, fill=light(col, 0.3)))
    out.append(path(f"M{f(x + 3 * s)} {f(y - 60 * s)} V{f(y - 6 * s)}", stroke=dark(col, 0.2), stroke_width=1.5 * s))
    return out


def rock(x, y, s, col, rnd):
    pts = []
    n = 7
    for i in range(n):
        a = math.pi + math.pi * i / (n - 1)
        r = (0.75 + 0.35 * rnd.random())
        pts.append((x + math.cos(a) * 30 * s * r, y + math.sin(a) * 22 * s * r))
    pts.append((x + 28 * s, y + 4 * s))
    pts.append((x - 28 * s, y + 4 * s))
    out = [path(smooth(pts, t=0.6), fill=col, **tint_stroke(col, 0.5, 3 * s))]
    out.append(path(smooth(pts[1:4] + [(x - 4 * s, y - 6 * s)], t=0.6), fill=light(col, 0.22)))
    return out


def bush(x, y, s, col):
    blobs = [(-22, -8, 18), (0, -18, 22), (22, -8, 18), (0, 0, 20)]
    sc = dark(col, 0.4)
    out = [circle(x + bx * s, y + by * s, r * s, fill=sc, stroke=sc, stroke_width=6 * s) for bx, by, r in blobs]
    out += [circle(x + bx * s, y + by * s, r * s, fill=col) for bx, by, r in blobs]
    out.append(circle(x - 6 * s, y - 26 * s, 9 * s, fill=light(col, 0.2)))
    out.append(circle(x + 20 * s, y - 14 * s, 6 * s, fill=light(col, 0.15)))
    return out


def tuft(x, y, s, col):
    d = (f"M{f(x - 8 * s)} {f(y)} Q{f(x - 8 * s)} {f(y - 10 * s)} {f(x - 12 * s)} {f(y - 16 * s)} "
         f"Q{f(x - 3 * s)} {f(y - 10 * s)} {f(x)} {f(y - 20 * s)} Q{f(x + 3 * s)} {f(y - 10 * s)} "
         f"{f(x + 12 * s)} {f(y - 15 * s)} Q{f(x + 8 * s)} {f(y - 8 * s)} {f(x + 8 * s)} {f(y)} Z")
    return path(d, fill=col)


def flower(x, y, s, col):
    out = [circle(x + math.cos(a) * 4 * s, y + math.sin(a) * 4 * s, 3.4 * s, fill=col)
           for a in [i * 2 * math.pi / 5 for i in range(5)]]
    out.append(circle(x, y, 2.6 * s, fill="#ffe066"))
    return out


def speckles(rnd, box, n, cols, rmin, rmax, op=(0.1, 0.25), flat=0.5):
    x, y, w, h = box
    out = []
    for _ in range(n):
        cx, cy = x + rnd.random() * w, y + rnd.random() * h
        r = rmin + (rmax - rmin) * rnd.random()
        out.append(ellipse(cx, cy, r, r * flat, fill=cols[rnd.randrange(len(cols))],
                           fill_opacity=op[0] + (op[1] - op[0]) * rnd.random()))
    return out


# ---------------------------------------------------------------- arena

def arena(d, rnd, ground, edge, mark=None, edge_w=12, inner_marks=None, divider="dash"):
    x, y, w, h = ARENA
    out = []
    # drop shadow under the plateau
    out.append(rect(x - 2, y + 8, w + 4, h + 6, 40, fill="#000000", fill_opacity=0.22))
    out.append(rect(x, y, w, h, 38, fill=edge, **tint_stroke(edge, 0.5, 4)))
    gx, gy, gw, gh = x + edge_w, y + edge_w, w - 2 * edge_w, h - 2 * edge_w
    fill = d.lin([(0, light(ground, 0.06)), (0.5, ground), (1, dark(ground, 0.06))])
    out.append(rect(gx, gy, gw, gh, 28, fill=fill, stroke=dark(edge, 0.35), stroke_width=2.5))
    # inner shadow along the top edge of the ground
    out.append(rect(gx, gy, gw, 22, 22, fill=d.lin([(0, "#000000", 0.16), (1, "#000000", 0)])))
    clip = d.clip(rect(gx, gy, gw, gh, 28))
    tex = []
    if inner_marks:
        tex += inner_marks
    # faint halves: the enemy's side a touch warmer, the player's a touch cooler
    tex.append(rect(gx, gy, gw, MID_Y - gy, fill="#ff5a3c", fill_opacity=0.05))
    tex.append(rect(gx, MID_Y, gw, gy + gh - MID_Y, fill="#3c8cff", fill_opacity=0.05))
    if divider == "dash":
        tex.append(path(f"M{gx + 18} {MID_Y} H{gx + gw - 18}", stroke="#ffffff", stroke_opacity=0.4,
                        stroke_width=4, stroke_dasharray="16 12", stroke_linecap="round"))
    elif divider:
        tex.append(divider)
    out.append(g(tex, clip_path=clip))
    # edge highlight
    out.append(rect(x + 3, y + 3, w - 6, h - 6, 35, fill="none", stroke="#ffffff", stroke_opacity=0.25,
                    stroke_width=2))
    if mark:
        out += mark
    return out


def edge_stones(rnd, col, step=34, size=9):
    """Cobbles along the arena rim."""
    x, y, w, h = ARENA
    out = []
    per = 2 * (w + h)
    n = int(per / step)
    for i in range(n):
        t = i * per / n
        if t < w:
            px, py = x + t, y + 6
        elif t < w + h:
            px, py = x + w - 6, y + (t - w)
        elif t < 2 * w + h:
            px, py = x + w - (t - w - h), y + h - 6
        else:
            px, py = x + 6, y + h - (t - 2 * w - h)
        # keep them off the rounded corners
        if (px < x + 34 or px > x + w - 34) and (py < y + 34 or py > y + h - 34):
            continue
        c = mix(col, "#ffffff", 0.1 * rnd.random())
        out.append(ellipse(px, py, size * (0.8 + 0.3 * rnd.random()), size * 0.7, fill=c,
                           stroke=dark(col, 0.4), stroke_width=1.6))
    return out


# ---------------------------------------------------------------- themes

def base_doc(sky_top, sky_bot, horizon=360):
    d = Doc(W, H)  # drawn in scene pixels; widen() adds the margins
    d.add(rect(X0, 0, FW, H, fill=d.lin([(0, sky_top), (horizon / H, sky_bot), (1, sky_bot)])))
    return d


def ground_band(d, col, y=250):
    return rect(X0, y, FW, H - y, fill=d.lin([(0, light(col, 0.05)), (1, dark(col, 0.2))]))


def meadow():
    rnd = random.Random(101)
    d = base_doc("#5fb8ff", "#c7ecff", 300)
    d.add(circle(440, 80, 34, fill="#fff6b0"), circle(440, 80, 56, fill="#fff6b0", fill_opacity=0.3))
    for (x, y, s) in ((90, 70, 1.1), (300, 120, 0.8), (480, 170, 0.7), (180, 190, 0.6)):
        d.add(cloud(x, y, s, "#ffffff"))
    d.add(path(ridge(rnd, 230, 60, 6), fill="#9ed58a", **tint_stroke("#9ed58a", 0.25, 2)))
    d.add(path(ridge(rnd, 262, 40, 5), fill="#7cc666", **tint_stroke("#7cc666", 0.3, 2.5)))
    d.add(ground_band(d, "#68b956", 280))
    d.add(fence(160, 380, 290))
    for x in (40, 120, 420, 505):
        d.add(round_tree(d, x, 292 - (x % 3) * 4, 0.75 + (x % 5) * 0.05, "#4fae4a"))
    d.add(speckles(rnd, (X0, 280, FW, 890), 60, ["#4f9a40", "#86d06c"], 6, 18))
    ground = "#8fd16e"
    marks = speckles(rnd, (ARENA[0], ARENA[1], ARENA[2], ARENA[3]), 70, ["#74b957", "#a8e08a"], 8, 22, (0.25, 0.5))
    marks += [tuft(ARENA[0] + 20 + rnd.random() * (ARENA[2] - 40), ARENA[1] + 30 + rnd.random() * (ARENA[3] - 60),
                   0.7 + rnd.random() * 0.5, "#6fb450") for _ in range(40)]
    for _ in range(14):
        fx, fy = ARENA[0] + 24 + rnd.random() * (ARENA[2] - 48), ARENA[1] + 30 + rnd.random() * (ARENA[3] - 60)
        marks += flower(fx, fy, 0.8, ["#ffffff", "#ffd1ea", "#fff3a0"][rnd.randrange(3)])
    d.add(arena(d, rnd, ground, "#c9b48a", mark=edge_stones(rnd, "#d9cfb8"), inner_marks=marks))
    # foreground
    for i, x in enumerate((10, 120, 260, 400, 530)):
        d.add(bush(x, 1010 + (i % 2) * 20, 1.2, "#4fae4a"))
    d.add(rect(X0, 1040, FW, 130, fill=d.lin([(0, "#3f8f3a"), (1, "#2d6b2c")])))
    d.add(speckles(rnd, (X0, 1040, FW, 130), 30, ["#58a84c"], 8, 20, (0.4, 0.6)))
    for x in (40, 210, 330, 500):
        d.add(bush(x, 1080 + (x % 7) * 4, 1.0, "#5cbc52"))
    return d


def desert():
    rnd = random.Random(202)
    d = base_doc("#ffb15c", "#ffe6a8", 320)
    d.add(circle(110, 110, 46, fill="#fff3c4"), circle(110, 110, 76, fill="#fff3c4", fill_opacity=0.3))
    # flat-topped mesas
    for (x, w, h, c) in ((300, 150, 110, "#e08a5a"), (440, 110, 80, "#d47a4e"), (20, 120, 70, "#d98452")):
        d.add(path(pathd([(x - w / 2, 260), (x - w / 2 + 22, 260 - h), (x + w / 2 - 22, 260 - h), (x + w / 2, 260)]),
                   fill=c, **tint_stroke(c, 0.35, 2.5)))
        d.add(path(pathd([(x - w / 2 + 22, 260 - h), (x + w / 2 - 22, 260 - h), (x + w / 2 - 26, 260 - h + 12),
                          (x - w / 2 + 24, 260 - h + 12)]), fill=light(c, 0.2)))
    d.add(path(ridge(rnd, 270, 34, 5), fill="#f2c27a", **tint_stroke("#f2c27a", 0.3, 2.5)))
    d.add(ground_band(d, "#eab56c", 286))
    for (x, s) in ((36, 0.9), (500, 1.0), (140, 0.6)):
        d.add(cactus(x, 292, s))
    d.add(speckles(rnd, (X0, 290, FW, 880), 50, ["#d89a58", "#f6cf8c"], 8, 22))
    ground = "#f4d08f"
    marks = []
    for i in range(11):
        yy = ARENA[1] + 40 + i * 58 + rnd.random() * 10
        marks.append(path(smooth([(ARENA[0], yy), (140, yy - 8), (280, yy + 4), (420, yy - 6), (W, yy + 2)],
                                 close=False), fill="none", stroke="#d9aa62", stroke_opacity=0.45, stroke_width=3))
    marks += speckles(rnd, ARENA, 40, ["#e0b06a", "#fff0c2"], 4, 10, (0.3, 0.6))
    d.add(arena(d, rnd, ground, "#c98a52", mark=edge_stones(rnd, "#e8b27a", step=40, size=10), inner_marks=marks))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#dc9a56"), (1, "#b8733c")])))
    d.add(path(ridge(rnd, 1040, 30, 5, bottom=H), fill="#e6a862", **tint_stroke("#e6a862", 0.35, 3)))
    for (x, y, s) in ((60, 1060, 1.2), (300, 1050, 0.9), (480, 1070, 1.3)):
        d.add(rock(x, y, s, "#b78060", rnd))
    d.add(cactus(180, 1110, 0.9, "#58a446"))
    d.add(cactus(420, 1150, 0.7, "#58a446"))
    return d


def snowfield():
    rnd = random.Random(303)
    d = base_doc("#7cc4f5", "#e2f4ff", 300)
    for (x, y, s) in ((120, 90, 0.9), (400, 140, 1.0)):
        d.add(cloud(x, y, s, "#ffffff", 0.9))
    # snowy peaks
    for (x, w, h, c) in ((120, 260, 170, "#9db6da"), (380, 300, 200, "#8aa6d0"), (540, 200, 130, "#a8c0e0")):
        top = (x, 270 - h)
        d.add(path(pathd([(x - w / 2, 270), top, (x + w / 2, 270)]), fill=c, **tint_stroke(c, 0.3, 2.5)))
        cap = [(x - w * 0.14, 270 - h * 0.72), top, (x + w * 0.14, 270 - h * 0.72), (x + w * 0.05, 270 - h * 0.64),
               (x - w * 0.04, 270 - h * 0.74), (x - w * 0.09, 270 - h * 0.64)]
        d.add(path(pathd(cap), fill="#ffffff"))
    d.add(path(ridge(rnd, 272, 30, 5), fill="#eef7ff", **tint_stroke("#dbe9f8", 0.3, 2.5)))
    d.add(ground_band(d, "#e6f1fb", 290))
    for x in (30, 90, 460, 515):
        d.add(pine(d, x, 296, 0.8 + (x % 3) * 0.1, "#3c8f7a", snow=True))
    d.add(speckles(rnd, (X0, 290, FW, 880), 50, ["#c7dcf0", "#ffffff"], 8, 22, (0.4, 0.7)))
    ground = "#f2f8ff"
    marks = speckles(rnd, ARENA, 50, ["#d2e4f4", "#ffffff"], 10, 28, (0.4, 0.8))
    for _ in range(26):
        x, y = ARENA[0] + 20 + rnd.random() * (ARENA[2] - 40), ARENA[1] + 20 + rnd.random() * (ARENA[3] - 40)
        marks.append(spark(x, y, 3 + rnd.random() * 3, "#ffffff", 0.9))
    d.add(arena(d, rnd, ground, "#9ec8ea", mark=edge_stones(rnd, "#c8e6fa", step=36, size=9), inner_marks=marks))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#d6e8f8"), (1, "#b4cde6")])))
    d.add(path(ridge(rnd, 1040, 26, 6, bottom=H), fill="#eaf4ff", **tint_stroke("#cfe1f3", 0.3, 3)))
    for (x, s) in ((30, 1.1), (150, 0.8), (400, 0.9), (520, 1.2)):
        d.add(pine(d, x, 1150, s, "#2f7f6c", snow=True))
    for (x, y, s) in ((270, 1080, 1.0),):
        d.add(rock(x, y, s, "#a9c8e6", rnd))
    return d


def lava():
    rnd = random.Random(404)
    d = base_doc("#3a1530", "#a8402e", 300)
    # volcano with a glowing crater
    d.add(path(pathd([(160, 270), (250, 110), (300, 110), (400, 270)]), fill="#4a2a36", **tint_stroke("#4a2a36", 0.4, 3)))
    for pts in (((256, 112), (246, 150), (236, 170), (226, 200)), ((292, 112), (300, 140), (314, 160), (322, 196)),
                ((272, 112), (270, 136), (276, 150))):
        d.add(polyline(pts, fill="none", stroke="#ff8a2e", stroke_width=7, stroke_linecap="round",
                       stroke_linejoin="round"))
        d.add(polyline(pts, fill="none", stroke="#ffd27a", stroke_width=2.5, stroke_linecap="round",
                       stroke_linejoin="round"))
    d.add(ellipse(275, 104, 40, 14, fill="#ffb04a", fill_opacity=0.45))
    for i in range(5):
        d.add(circle(260 + i * 9, 80 - i * 14, 14 + i * 4, fill="#5a3a46", fill_opacity=0.6 - i * 0.08))
    d.add(path(ridge(rnd, 250, 70, 7, jag=True), fill="#3a2230", **tint_stroke("#3a2230", 0.4, 2.5)))
    d.add(path(ridge(rnd, 280, 30, 6), fill="#2e1b26", **tint_stroke("#2e1b26", 0.4, 2.5)))
    d.add(ground_band(d, "#3b2a30", 288))
    # lava streams in the margins
    for yy in (300, 980):
        d.add(path(smooth([(0, yy), (120, yy - 10), (270, yy + 8), (420, yy - 6), (W, yy + 4)], close=False),
                   fill="none", stroke="#ff7a22", stroke_width=14, stroke_opacity=0.85))
    d.add(speckles(rnd, (X0, 290, FW, 880), 40, ["#2a1c22", "#4f3a42"], 8, 22, (0.4, 0.7)))
    ground = "#5b4a52"
    marks = []
    for _ in range(16):
        x0, y0 = ARENA[0] + 30 + rnd.random() * (ARENA[2] - 60), ARENA[1] + 30 + rnd.random() * (ARENA[3] - 60)
        pts = [(x0, y0)]
        for _k in range(3):
            pts.append((pts[-1][0] + rnd.uniform(-26, 26), pts[-1][1] + rnd.uniform(8, 22)))
        marks.append(polyline(pts, fill="none", stroke="#ff8a2e", stroke_opacity=0.35, stroke_width=3,
                              stroke_linejoin="round"))
        marks.append(polyline(pts, fill="none", stroke="#2a1c22", stroke_opacity=0.5, stroke_width=1.2))
    marks += speckles(rnd, ARENA, 40, ["#4a3a42", "#6e5a62"], 10, 26, (0.3, 0.6))
    glow = [rect(ARENA[0] - 4, ARENA[1] - 4, ARENA[2] + 8, ARENA[3] + 8, 42, fill="none", stroke="#ff6a1a",
                 stroke_width=8, stroke_opacity=0.5)]
    d.add(glow)
    d.add(arena(d, rnd, ground, "#2e2228", mark=edge_stones(rnd, "#453540", step=32, size=9), inner_marks=marks,
                divider=path(f"M{ARENA[0] + 30} {MID_Y} H{ARENA[0] + ARENA[2] - 30}", stroke="#ff9a3a",
                             stroke_opacity=0.45, stroke_width=4, stroke_dasharray="16 12", stroke_linecap="round")))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#2c1c24"), (1, "#1a0f16")])))
    d.add(path(smooth([(0, 1100), (140, 1086), (300, 1110), (440, 1090), (W, 1104)], close=False)
               + f" L{W} {H} L0 {H} Z", fill="#ff6a1a", fill_opacity=0.9))
    d.add(path(smooth([(0, 1112), (140, 1098), (300, 1122), (440, 1102), (W, 1116)], close=False)
               + f" L{W} {H} L0 {H} Z", fill="#ffb04a"))
    for (x, y, s) in ((50, 1070, 1.2), (230, 1060, 0.9), (470, 1075, 1.3)):
        d.add(rock(x, y, s, "#3e2c36", rnd))
    for _ in range(14):
        x, y = rnd.random() * W, 300 + rnd.random() * 700
        if ARENA[0] < x < ARENA[0] + ARENA[2] and ARENA[1] < y < ARENA[1] + ARENA[3]:
            continue
        d.add(circle(x, y, 2 + rnd.random() * 2, fill="#ffb04a", fill_opacity=0.9))
    return d


def swamp():
    rnd = random.Random(505)
    d = base_doc("#5e8f7e", "#c6dcb0", 300)
    d.add(circle(400, 100, 38, fill="#f4f7d0", fill_opacity=0.8))
    d.add(path(ridge(rnd, 240, 50, 6), fill="#6f9a72", **tint_stroke("#6f9a72", 0.25, 2)))
    d.add(ground_band(d, "#4f7a52", 280))
    # crooked dead trees
    for (x, s, flip) in ((60, 1.0, 1), (470, 1.1, -1), (300, 0.7, 1)):
        c = "#5a4a3a"
        tr = (f"M{x - 8 * s} 290 Q{x - 4 * s} {290 - 60 * s} {x + 10 * flip * s} {290 - 110 * s} "
              f"L{x + 18 * flip * s} {290 - 108 * s} Q{x + 8 * s} {290 - 60 * s} {x + 10 * s} 290 Z")
        d.add(path(tr, fill=c, **tint_stroke(c, 0.4, 2.5)))
        d.add(path(f"M{x + 4 * flip * s} {290 - 70 * s} Q{x - 24 * flip * s} {290 - 90 * s} {x - 36 * flip * s} {290 - 84 * s}",
                   fill="none", stroke=c, stroke_width=6 * s, stroke_linecap="round"))
        d.add(path(f"M{x + 12 * flip * s} {290 - 100 * s} Q{x + 36 * flip * s} {290 - 120 * s} {x + 44 * flip * s} {290 - 112 * s}",
                   fill="none", stroke=c, stroke_width=5 * s, stroke_linecap="round"))
        # hanging moss
        for k in range(3):
            mx = x + (k * 14 - 20) * flip * s
            d.add(path(f"M{mx} {290 - 86 * s} q3 14 0 26", fill="none", stroke="#8fb866", stroke_width=3,
                       stroke_linecap="round"))
    # fog band
    d.add(rect(X0, 250, FW, 60, fill=d.lin([(0, "#ffffff", 0), (0.5, "#e8f2e0", 0.45), (1, "#ffffff", 0)])))
    d.add(speckles(rnd, (X0, 290, FW, 880), 50, ["#3f6a44", "#6c9a62"], 8, 22))
    ground = "#7ea865"
    marks = speckles(rnd, ARENA, 50, ["#6a9456", "#96bf78"], 10, 26, (0.3, 0.6))
    for _ in range(7):
        px, py = ARENA[0] + 40 + rnd.random() * (ARENA[2] - 80), ARENA[1] + 40 + rnd.random() * (ARENA[3] - 80)
        rx = 18 + rnd.random() * 16
        marks.append(ellipse(px, py, rx, rx * 0.45, fill="#4f8a7a", fill_opacity=0.55))
        marks.append(ellipse(px - rx * 0.2, py - rx * 0.1, rx * 0.5, rx * 0.15, fill="#bfe6d8", fill_opacity=0.4))
    marks += [tuft(ARENA[0] + 20 + rnd.random() * (ARENA[2] - 40), ARENA[1] + 30 + rnd.random() * (ARENA[3] - 60),
                   0.7 + rnd.random() * 0.4, "#5c8a48") for _ in range(26)]
    d.add(arena(d, rnd, ground, "#6b5a40", mark=edge_stones(rnd, "#7e7a58", step=34, size=9), inner_marks=marks))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#3f6f66"), (1, "#2a4c48")])))
    for _ in range(9):
        x, y = rnd.random() * W, 1060 + rnd.random() * 100
        d.add(ellipse(x, y, 20, 8, fill="#5fae5a", **tint_stroke("#5fae5a", 0.45, 2)))
        d.add(path(f"M{f(x)} {f(y)} L{f(x + 16)} {f(y - 4)}", stroke="#2a4c48", stroke_width=2))
    for x in (20, 90, 470, 525):
        for k in range(4):
            xx = x + k * 7 - 10
            d.add(path(f"M{xx} 1080 Q{xx - 2} 1030 {xx + 2} {1000 - k * 6}", fill="none", stroke="#4a7a3a",
                       stroke_width=4, stroke_linecap="round"))
            d.add(ellipse(xx + 2, 1000 - k * 6 + 9, 4, 10, fill="#7a5a3a", **tint_stroke("#7a5a3a", 0.4, 1.5)))
    for (x, y) in ((270, 1110), (150, 1140), (400, 1090)):
        d.add(flower(x, y, 1.3, "#ffd1ea"))
    for (x, y, s_) in ((60, 1000, 0.9), (480, 990, 1.0)):
        d.add(rect(x - 3 * s_, y - 18 * s_, 6 * s_, 18 * s_, 2, fill="#f2ead8", **tint_stroke("#f2ead8", 0.4, 2)))
        d.add(path(f"M{f(x - 16 * s_)} {f(y - 16 * s_)} Q{f(x)} {f(y - 40 * s_)} {f(x + 16 * s_)} {f(y - 16 * s_)} Z",
                   fill="#e0604a", **tint_stroke("#e0604a", 0.45, 2.5)))
        d.add(circle(x - 5 * s_, y - 24 * s_, 2.5 * s_, fill="#ffffff"))
        d.add(circle(x + 6 * s_, y - 21 * s_, 2 * s_, fill="#ffffff"))
    return d


def twilight():
    rnd = random.Random(606)
    d = base_doc("#2b1f5c", "#e28bb0", 320)
    for _ in range(40):
        x, y = rnd.random() * W, rnd.random() * 220
        d.add(circle(x, y, 0.8 + rnd.random() * 1.6, fill="#ffffff", fill_opacity=0.5 + rnd.random() * 0.5))
    d.add(spark(80, 60, 8, "#ffffff"), spark(470, 140, 6, "#ffffff"))
    d.add(circle(400, 90, 30, fill="#fff3d6"))
    d.add(circle(400, 90, 50, fill="#fff3d6", fill_opacity=0.2))
    # far spires
    c = "#4a3470"
    for (x, w, h) in ((210, 34, 150), (250, 46, 110), (300, 30, 170), (340, 40, 120)):
        d.add(path(pathd([(x - w / 2, 270), (x - w / 2, 270 - h), (x, 270 - h - 34), (x + w / 2, 270 - h),
                          (x + w / 2, 270)]), fill=c, **tint_stroke(c, 0.35, 2.5)))
        d.add(rect(x - 4, 270 - h + 20, 8, 12, 3, fill="#ffd27a", fill_opacity=0.85))
    d.add(path(ridge(rnd, 262, 46, 6), fill="#5a3f7e", **tint_stroke("#5a3f7e", 0.3, 2.5)))
    d.add(ground_band(d, "#4a3a6a", 286))
    d.add(speckles(rnd, (X0, 290, FW, 880), 40, ["#3a2c58", "#6a5890"], 8, 22))
    ground = "#7a6a9a"
    # a few worn flagstones and glowing motes; kept faint so the slots read on top
    marks = []
    for _ in range(26):
        x, y = ARENA[0] + rnd.random() * ARENA[2], ARENA[1] + rnd.random() * ARENA[3]
        pts = [polar(x, y, 22 + rnd.random() * 16, a + rnd.uniform(-12, 12)) for a in range(0, 360, 60)]
        marks.append(path(smooth(pts, t=0.35), fill=mix(ground, "#ffffff", 0.1), fill_opacity=0.7,
                          stroke="#5a4a7a", stroke_width=1.6, stroke_opacity=0.45))
    marks += speckles(rnd, ARENA, 30, ["#6a5a8a", "#9a8aba"], 8, 20, (0.3, 0.5))
    for _ in range(22):
        x, y = ARENA[0] + 20 + rnd.random() * (ARENA[2] - 40), ARENA[1] + 20 + rnd.random() * (ARENA[3] - 40)
        marks.append(circle(x, y, 5, fill="#ffd6f0", fill_opacity=0.18))
        marks.append(circle(x, y, 1.8, fill="#fff0fa", fill_opacity=0.8))
    d.add(arena(d, rnd, ground, "#3e2f5e", mark=edge_stones(rnd, "#5a4a82", step=34, size=9), inner_marks=marks,
                divider=path(f"M{ARENA[0] + 30} {MID_Y} H{ARENA[0] + ARENA[2] - 30}", stroke="#ffd6f0",
                             stroke_opacity=0.45, stroke_width=4, stroke_dasharray="16 12", stroke_linecap="round")))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#3a2c5a"), (1, "#22183a")])))
    for (x, y, s_) in ((90, 1060, 1.0), (230, 1050, 0.8), (330, 1062, 0.9), (470, 1056, 1.1)):
        d.add(bush(x, y, s_, "#4a3a72"))
    # lantern posts and crystals
    for x in (40, 500):
        d.add(rect(x - 4, 990, 8, 90, 3, fill="#2a2040", **tint_stroke("#2a2040", 0.3, 2)))
        d.add(circle(x, 984, 22, fill="#ffd27a", fill_opacity=0.25))
        d.add(rect(x - 10, 972, 20, 24, 6, fill="#ffd27a", **tint_stroke("#a8742a", 0.2, 2.5)))
    for (x, y, s) in ((150, 1110, 1.0), (380, 1100, 1.2), (270, 1150, 0.8)):
        for k, a in enumerate((-20, 0, 18)):
            hh = (46 if k == 1 else 30) * s
            d.add(g([path(pathd([(x - 8 * s, y), (x - 7 * s, y - hh + 10 * s), (x, y - hh), (x + 7 * s, y - hh + 10 * s),
                                 (x + 8 * s, y)]), fill="#9fe8ff", **tint_stroke("#4aa8d8", 0.3, 2)),
                     path(f"M{f(x - 3 * s)} {f(y - 4 * s)} L{f(x - 2 * s)} {f(y - hh + 12 * s)}", stroke="#ffffff",
                          stroke_width=2 * s, stroke_opacity=0.8)],
                    transform=f"rotate({a} {f(x)} {f(y)})"))
    return d


def noel():
    rnd = random.Random(707)
    d = base_doc("#1d3a78", "#8ec2f0", 320)
    for _ in range(60):
        x, y = rnd.random() * W, rnd.random() * 1170
        if ARENA[0] < x < ARENA[0] + ARENA[2] and ARENA[1] < y < ARENA[1] + ARENA[3]:
            continue
        d.add(circle(x, y, 1.5 + rnd.random() * 2.5, fill="#ffffff", fill_opacity=0.7 + rnd.random() * 0.3))
    d.add(circle(90, 90, 28, fill="#fffbe6"), circle(90, 90, 46, fill="#fffbe6", fill_opacity=0.2))
    d.add(path(ridge(rnd, 250, 60, 6), fill="#c4dcf4", **tint_stroke("#c4dcf4", 0.3, 2.5)))
    d.add(path(ridge(rnd, 276, 28, 5), fill="#eef6ff", **tint_stroke("#dbe9f8", 0.3, 2.5)))
    lights = ["#ff5a5f", "#ffd23a", "#5ad0ff", "#7be07a"]
    d.add(ground_band(d, "#e9f3fc", 292))
    for x in (40, 120, 430, 505):
        d.add(pine(d, x, 298, 0.85 + (x % 3) * 0.08, "#2f8f5a", snow=True, lights=lights, rnd=rnd))
    # garland across the top of the arena
    d.add(speckles(rnd, (X0, 292, FW, 880), 40, ["#cfe0f2", "#ffffff"], 8, 22, (0.4, 0.7)))
    ground = "#f4f9ff"
    marks = speckles(rnd, ARENA, 50, ["#dbe8f6", "#ffffff"], 10, 28, (0.4, 0.8))
    for _ in range(20):
        x, y = ARENA[0] + 20 + rnd.random() * (ARENA[2] - 40), ARENA[1] + 20 + rnd.random() * (ARENA[3] - 40)
        marks.append(spark(x, y, 3 + rnd.random() * 3, "#ffffff", 0.9))
    # candy-striped rim
    x, y, w, h = ARENA
    rim = [rect(x + 5, y + 5, w - 10, h - 10, 34, fill="none", stroke="#ffffff", stroke_width=7),
           rect(x + 5, y + 5, w - 10, h - 10, 34, fill="none", stroke="#e8404a", stroke_width=7,
                stroke_dasharray="14 14")]
    d.add(arena(d, rnd, ground, "#9ec8ea", mark=rim, inner_marks=marks,
                divider=path(f"M{ARENA[0] + 30} {MID_Y} H{ARENA[0] + ARENA[2] - 30}", stroke="#ff8a9a",
                             stroke_opacity=0.5, stroke_width=4, stroke_dasharray="16 12", stroke_linecap="round")))
    gar = smooth([(0, 300), (90, 322), (180, 304), (270, 324), (360, 304), (450, 322), (W, 300)], close=False)
    d.add(path(gar, fill="none", stroke="#2f7a4a", stroke_width=9, stroke_linecap="round"))
    d.add(path(gar, fill="none", stroke="#4fae6a", stroke_width=4, stroke_dasharray="3 6", stroke_linecap="round"))
    for i in range(12):
        t = (i + 0.5) / 12
        bx = t * W
        by = 300 + 22 * abs(math.sin(t * math.pi * 6)) * 0.9 + 2
        c = lights[i % 4]
        d.add(circle(bx, by + 6, 9, fill=c, fill_opacity=0.3))
        d.add(circle(bx, by + 6, 5, fill=c, stroke=dark(c, 0.4), stroke_width=1.5))
    d.add(rect(X0, 1030, FW, 140, fill=d.lin([(0, "#dce9f7"), (1, "#b8cfe8")])))
    d.add(path(ridge(rnd, 1040, 24, 6, bottom=H), fill="#f2f8ff", **tint_stroke("#d2e2f2", 0.3, 3)))
    # presents
    for (x, y, s, c, rc) in ((70, 1120, 1.0, "#e8404a", "#ffd23a"), (120, 1130, 0.7, "#4fae6a", "#ffffff"),
                             (450, 1115, 1.1, "#5a8cf0", "#ffd23a"), (500, 1135, 0.7, "#ffd23a", "#e8404a")):
        d.add(rect(x - 24 * s, y - 40 * s, 48 * s, 40 * s, 5 * s, fill=c, **tint_stroke(c, 0.45, 3 * s)))
        d.add(rect(x - 5 * s, y - 40 * s, 10 * s, 40 * s, fill=rc))
        d.add(rect(x - 24 * s, y - 26 * s, 48 * s, 8 * s, fill=rc))
        for sx in (-1, 1):
            d.add(ellipse(x + sx * 9 * s, y - 46 * s, 9 * s, 6 * s, fill=rc, **tint_stroke(rc, 0.45, 2 * s)))
    d.add(pine(d, 280, 1150, 1.2, "#2f8f5a", snow=True, lights=lights, rnd=rnd))
    return d


# ---------------------------------------------------------------- tiles

def slot(side):
    """A subtle glassy tile; the enemy's are warm, the player's cool."""
    d = Doc(100, 100)
    if side == "player":
        fill, edge, glow = "#e6f4ff", "#f4fbff", "#7fc4ff"
    else:
        fill, edge, glow = "#ffe0d8", "#fff0ea", "#ff7a66"
    d.add(rect(7, 9, 86, 86, 17, fill="#000000", fill_opacity=0.18))
    d.add(rect(7, 6, 86, 86, 17, fill=d.lin([(0, fill, 0.36), (1, glow, 0.26)]), stroke=edge, stroke_opacity=0.75,
               stroke_width=3))
    d.add(rect(12.5, 11.5, 75, 75, 12, fill="none", stroke=glow, stroke_opacity=0.45, stroke_width=2))
    d.add(rect(14, 12, 72, 12, 6, fill="#ffffff", fill_opacity=0.14))
    for (x, y, a) in ((18, 17, 0), (82, 17, 90), (82, 81, 180), (18, 81, 270)):
        d.add(path(f"M{x} {y + 9} V{y} H{x + 9}", fill="none", stroke="#ffffff", stroke_opacity=0.8,
                   stroke_width=3.5, stroke_linecap="round", transform=f"rotate({a} {x} {y})"))
    return d


def slot_highlight():
    d = Doc(128, 128)
    d.add(rect(2, 2, 124, 124, 30, fill=d.rad([(0.45, "#fff7b0", 0.0), (0.78, "#ffd23a", 0.45), (1, "#ffb62e", 0)])))
    d.add(rect(14, 14, 100, 100, 20, fill="#fff7c0", fill_opacity=0.2, stroke="#f5a623", stroke_width=8))
    d.add(rect(14, 14, 100, 100, 20, fill="none", stroke="#fff3a0", stroke_width=4))
    d.add(rect(14, 14, 100, 100, 20, fill="none", stroke="#ffffff", stroke_width=1.5))
    for (x, y) in ((18, 18), (110, 18), (110, 110), (18, 110)):
        d.add(spark(x, y, 8, "#ffffff"))
    return d


def merge_line():
    w, h = 64, 32
    d = Doc(w, h)
    d.add(rect(0, 2, w, h - 4, fill=d.lin([(0, "#5ad0ff", 0), (0.5, "#7fe0ff", 0.7), (1, "#5ad0ff", 0)])))
    d.add(rect(0, 11, w, 10, 0, fill=d.lin([(0, "#c8f4ff"), (0.5, "#ffffff"), (1, "#c8f4ff")])))
    d.add(path("M26 10 L36 16 L26 22", fill="none", stroke="#3aa8e0", stroke_width=3, stroke_linecap="round",
               stroke_linejoin="round"))
    d.add(circle(6, 16, 2, fill="#ffffff"), circle(52, 16, 1.6, fill="#ffffff"))
    return d


def widen(d):
    """The scene with its margins, as a document whose pixel size equals its viewBox: PAD px of
    scenery at the sides and VPAD px above and below, mirrored from the scene's own edges (taller
    screens show a little more sky and foreground)."""
    out = Doc(FW, H + 2 * VPAD)
    out.defs = d.defs
    scene = out.uid("scene")
    out.defs.append(g(d.body, id=scene))
    top = out.clip(rect(X0, -VPAD, FW, VPAD))
    bottom = out.clip(rect(X0, H, FW, VPAD))
    out.add(g([el("use", href=f"#{scene}"),
               g([el("use", href=f"#{scene}", transform=f"matrix(1 0 0 -1 0 0)")], clip_path=top),
               g([el("use", href=f"#{scene}", transform=f"matrix(1 0 0 -1 0 {2 * H})")], clip_path=bottom)],
              transform=f"translate({PAD} {VPAD})"))
    return out


def build(reg):
    layout = {"slotCentres": {"columnsX": COL_X, "rowsY": ROW_Y, "playerRows": [0, 1, 2], "enemyRows": [3, 4, 5]},
              "arena": list(ARENA), "size": [W, H],
              "margin": [PAD, VPAD]}
    for name, fn in (("mapBG_1", meadow), ("mapBG_2", desert), ("mapBG_3", snowfield), ("mapBG_4", lava),
                     ("mapBg_5", swamp), ("mapBg_6", twilight), ("mapBG_Noel", noel)):
        reg.add(name, widen(fn()), anchors=layout)
    reg.add("slot_player", slot("player"), anchors={"pivot": [50, 50]})
    reg.add("slot_enemy", slot("enemy"), anchors={"pivot": [50, 50]})
    reg.add("slot_highlight", slot_highlight(), anchors={"pivot": [64, 64]})
    reg.add("merge_line", merge_line(), anchors={"tile": "repeats along x every 64 px"})
