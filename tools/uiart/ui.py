"""The interface kit: panels, buttons, controls, icons, spin wheel, banners and card frames."""
import math

from svg import (OUT, Doc, el, g, f, rect, circle, ellipse, path, poly, polyline, mix, light, dark,
                 rrect_d, circle_d, stroke, gloss, rounded_star, star_points, polar, wedge, pathd,
                 smooth)
from kit import COLORS, GOLD, CREAM, PANEL_BLUE, body_button, disc, spark, merged


# ================================================================ panels

def panel():
    w = h = 256
    d = Doc(w, h)
    top, base, low = PANEL_BLUE
    d.add(rect(2.5, 2.5, w - 5, h - 5, 34, fill=low, **stroke(5)))
    d.add(rect(5, 5, w - 10, h - 16, 31, fill=d.lin([(0, top), (0.35, base), (1, mix(base, low, 0.4))])))
    d.add(rect(9, 8, w - 18, h - 24, 28, fill="none", stroke="#ffffff", stroke_opacity=0.35,
               stroke_width=2))
    face = d.lin([(0, "#fffdf7"), (1, "#f4e7cf")])
    d.add(rect(18, 18, w - 36, h - 44, 20, fill=face, stroke=dark(low, 0.2), stroke_width=3))
    # soft inner shadow under the top edge of the face
    d.add(rect(19.5, 19.5, w - 39, 18, 18, fill=d.lin([(0, "#7a5a3a", 0.18), (1, "#7a5a3a", 0)])))
    return d, (48, 48, 48, 56)


def panel_inner():
    w = h = 128
    d = Doc(w, h)
    d.add(rect(1.5, 1.5, w - 3, h - 3, 18, fill=d.lin([(0, "#ead7b6"), (1, "#f3e4c8")]),
               stroke="#b8966a", stroke_width=3))
    d.add(rect(3, 3, w - 6, 14, 14, fill=d.lin([(0, "#6b4a2a", 0.22), (1, "#6b4a2a", 0)])))
    d.add(rect(4, h - 10, w - 8, 6, 4, fill="#ffffff", fill_opacity=0.35))
    return d, (24, 24, 24, 24)


def pill_topbar():
    w, h = 160, 52
    d = Doc(w, h)
    d.add(rect(2, 2, w - 4, h - 4, (h - 4) / 2, fill=d.lin([(0, "#2c3566"), (1, "#1b1f44")]),
               fill_opacity=0.82, **stroke(3.5)))
    d.add(rect(6, 5.5, w - 12, (h - 4) * 0.42, (h - 4) * 0.21,
               fill=d.lin([(0, "#ffffff", 0.28), (1, "#ffffff", 0)])))
    d.add(rect(4, 4, w - 8, h - 8, (h - 8) / 2, fill="none", stroke="#8ea2ff", stroke_opacity=0.35,
               stroke_width=1.5))
    return d, (26, 24, 26, 24)


def tooltip():
    w, h = 160, 72
    d = Doc(w, h)
    d.add(rect(2, 2, w - 4, h - 4, 16, fill=d.lin([(0, "#ffffff"), (1, "#e8eef8")]), **stroke(3.5)))
    d.add(rect(6, h - 12, w - 12, 5, 3, fill="#b9c6dc", fill_opacity=0.5))
    return d, (20, 20, 20, 20)


def tooltip_tail():
    d = Doc(32, 22)
    d.add(path("M2 2 L16 19 L30 2", fill="#e8eef8", **stroke(3.5)))
    d.add(rect(3, 0, 26, 3, fill="#e8eef8"))
    return d, None


def ribbon():
    w, h = 320, 88
    d = Doc(w, h)
    red = ("#ff8a7a", "#e8423f", "#9b1f33")
    tail = d.lin([(0, red[1]), (1, red[2])])
    # tails behind the band, notched ends
    d.add(path("M56 26 L4 26 L20 48 L4 72 L56 72 Z", fill=tail, **stroke(3.5)))
    d.add(path(f"M{w - 56} 26 L{w - 4} 26 L{w - 20} 48 L{w - 4} 72 L{w - 56} 72 Z", fill=tail, **stroke(3.5)))
    # folds where the band turns behind
    d.add(path("M40 60 L56 72 L56 56 Z", fill=dark(red[2], 0.3), **stroke(3)))
    d.add(path(f"M{w - 40} 60 L{w - 56} 72 L{w - 56} 56 Z", fill=dark(red[2], 0.3), **stroke(3)))
    d.add(rect(38, 6, w - 76, 56, 10, fill=d.lin([(0, red[0]), (0.45, red[1]), (1, mix(red[1], red[2], 0.5))]),
               **stroke(4)))
    d.add(rect(46, 11, w - 92, 16, 8, fill=d.lin([(0, "#ffffff", 0.5), (1, "#ffffff", 0)])))
    d.add(path(f"M46 53 H{w - 46}", stroke="#ffffff", stroke_opacity=0.35, stroke_width=2,
               stroke_dasharray="6 5"))
    return d, (64, 22, 64, 30)


def button(col):
    w, h = 180, 72
    d = Doc(w, h)
    d.add(body_button(d, 2, 2, w - 4, h - 4, col, r=22, lip=8))
    return d, (28, 26, 28, 32)


def button_round(col):
    w, h = 84, 88
    d = Doc(w, h)
    d.add(body_button(d, 2, 2, w - 4, h - 4, col, r=40, lip=8))
    return d, None


def button_play():
    w, h = 264, 116
    d = Doc(w, h)
    d.add(rect(6, 12, w - 12, h - 12, 42, fill="#000000", fill_opacity=0.22))
    d.add(body_button(d, 2.5, 2.5, w - 5, h - 9, GOLD, r=42, lip=10, sw=5, glossy=False))
    d.add(body_button(d, 13, 11, w - 26, h - 30, "green", r=32, lip=10, sw=4))
    return d, (54, 46, 54, 56)


def button_tab(active):
    w, h = 140, 60
    d = Doc(w, h)
    col = PANEL_BLUE if active else ("#b7c2d8", "#8c98b3", "#5e6884")
    dd = f"M2 {h} V18 A16 16 0 0 1 18 2 H{w - 18} A16 16 0 0 1 {w - 2} 18 V{h}"
    d.add(path(dd + " Z", fill=d.lin([(0, col[0]), (0.6, col[1]), (1, col[2])]), **stroke(4)))
    d.add(rect(10, 7, w - 20, 14, 7, fill="#ffffff", fill_opacity=0.4 if active else 0.25))
    return d, (22, 22, 22, 8)


def cell():
    w, h = 144, 176
    d = Doc(w, h)
    d.add(rect(2, 2, w - 4, h - 4, 18, fill="#c9b08a", **stroke(3.5)))
    d.add(rect(4, 4, w - 8, h - 14, 16, fill=d.lin([(0, "#fffdf6"), (1, "#f1e2c6")])))
    d.add(rect(10, 9, w - 20, 14, 7, fill="#ffffff", fill_opacity=0.7))
    return d, (24, 26, 24, 30)


# ================================================================ controls

def toggle(on):
    w, h = 108, 56
    d = Doc(w, h)
    col = COLORS["green"] if on else COLORS["grey"]
    d.add(rect(2, 2, w - 4, h - 4, (h - 4) / 2, fill=d.lin([(0, col[2]), (0.35, col[1]), (1, col[0])]),
               **stroke(3.5)))
    track = d.clip(rect(4, 4, w - 8, h - 8, (h - 8) / 2))
    d.add(g([rect(0, 0, w, 14, fill=d.lin([(0, "#000000", 0.25), (1, "#000000", 0)]))], clip_path=track))
    cx = w - h / 2 if on else h / 2
    d.add(ellipse(cx, h / 2 + 3, 21, 20, fill="#000000", fill_opacity=0.18))
    d.add(disc(d, cx, h / 2, 20, ("#ffffff", "#f1f3f8", "#c2c9d8"), sw=3))
    return d, None


def toggle_knob():
    d = Doc(48, 48)
    d.add(disc(d, 24, 24, 20, ("#ffffff", "#f1f3f8", "#c2c9d8"), sw=3))
    return d, None


def slider_track():
    w, h = 200, 24
    d = Doc(w, h)
    d.add(rect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2, fill=d.lin([(0, "#1a1538"), (1, "#3b3566")]),
               **stroke(3)))
    d.add(rect(4, 4, w - 8, 5, 2.5, fill="#000000", fill_opacity=0.25))
    return d, (14, 11, 14, 11)


def slider_fill():
    w, h = 200, 24
    d = Doc(w, h)
    top, base, low = COLORS["orange"]
    d.add(rect(1.5, 1.5, w - 3, h - 3, (h - 3) / 2, fill=d.lin([(0, top), (0.6, base), (1, low)]),
               **stroke(3)))
    d.add(rect(6, 4.5, w - 12, 6, 3, fill="#ffffff", fill_opacity=0.5))
    return d, (14, 11, 14, 11)


def slider_knob():
    d = Doc(44, 44)
    d.add(disc(d, 22, 22, 18, COLORS["yellow"], sw=3.5))
    d.add(circle(22, 22, 7, fill="none", stroke=COLORS["yellow"][2], stroke_width=2.5))
    return d, None


def progress_back():
    w, h = 240, 34
    d = Doc(w, h)
    d.add(rect(2, 2, w - 4, h - 4, (h - 4) / 2, fill=d.lin([(0, "#17173a"), (1, "#33345f")]),
               fill_opacity=0.9, **stroke(3.5)))
    d.add(rect(6, 5, w - 12, 6, 3, fill="#000000", fill_opacity=0.3))
    return d, (18, 16, 18, 16)


def progress_fill():
    w, h = 240, 26
    d = Doc(w, h)
    top, base, low = COLORS["green"]
    d.add(rect(1, 1, w - 2, h - 2, (h - 2) / 2, fill=d.lin([(0, top), (0.55, base), (1, low)]),
               stroke=dark(low, 0.3), stroke_width=2))
    d.add(rect(6, 3.5, w - 12, 6, 3, fill="#ffffff", fill_opacity=0.55))
    return d, (14, 12, 14, 12)


def note(kind):
    s = 44
    d = Doc(s, s)
    c = s / 2
    if kind == "next":
        d.add(disc(d, c, c, 13, ("#b8bfd0", "#7f88a0", "#525a72"), sw=3))
    elif kind == "completed":
        d.add(disc(d, c, c, 16, COLORS["green"], sw=3.5))
        d.add(polyline([(c - 7, c + 0.5), (c - 2, c + 5.5), (c + 7.5, c - 5)], fill="none",
                       stroke="#ffffff", stroke_width=4, stroke_linecap="round", stroke_linejoin="round"))
    elif kind == "playing":
        d.add(circle(c, c, 21, fill=d.rad([(0.55, "#fff3a0", 0.9), (1, "#ffd23a", 0)])))
        d.add(disc(d, c, c, 16, COLORS["yellow"], sw=3.5))
        d.add(path(rounded_star(c, c + 0.5, 9, 4.2), fill="#ffffff"))
    elif kind == "boss":
        # horned ring: the boss icon (a unit picture) goes inside
        for sx in (-1, 1):
            hx = c + sx * 10
            d.add(path(f"M{f(hx - sx * 5)} {f(c - 10)} Q{f(hx + sx * 2)} {f(c - 16)} {f(hx + sx * 9)} {f(c - 19)} "
                       f"Q{f(hx + sx * 9)} {f(c - 11)} {f(hx + sx * 5)} {f(c - 5)} Z",
                       fill="#fff2d9", **stroke(2.5)))
        d.add(disc(d, c, c + 3, 16, COLORS["red"], sw=3.5))
        d.add(circle(c, c + 3, 10.5, fill=dark(COLORS["red"][2], 0.25), stroke=dark(COLORS["red"][2], 0.5),
                     stroke_width=1.5))
    return d, None


def badge(col):
    w, h = 96, 40
    d = Doc(w, h)
    d.add(body_button(d, 2, 2, w - 4, h - 4, col, r=17, lip=4, sw=3))
    return d, (20, 18, 20, 20)


def notice_dot():
    d = Doc(30, 30)
    d.add(circle(15, 15, 12.5, fill="#ffffff", **stroke(3)))
    d.add(disc(d, 15, 15, 9, COLORS["red"], sw=0.01))
    return d, None


# ================================================================ small icons (64 px)

def icon_lock():
    d = Doc(64, 64)
    d.add(path("M20 30 V22 A12 12 0 0 1 44 22 V30", fill="none", stroke=OUT, stroke_width=13,
               stroke_linecap="round"))
    d.add(path("M20 30 V22 A12 12 0 0 1 44 22 V30", fill="none",
               stroke=d.lin([(0, "#eef2f8"), (1, "#9aa6ba")]), stroke_width=6.5, stroke_linecap="round"))
    d.add(rect(11, 28, 42, 30, 9, fill=d.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), **stroke(3.5)))
    d.add(rect(15, 31, 34, 7, 3.5, fill="#ffffff", fill_opacity=0.5))
    d.add(path("M32 39 a5 5 0 0 1 3 9 l1.5 5 h-9 l1.5 -5 a5 5 0 0 1 3 -9 Z", fill="#5b3b1a"))
    return d, None


def icon_check():
    d = Doc(64, 64)
    pl = [(12, 34), (26, 48), (52, 16)]
    d.add(polyline(pl, fill="none", stroke=OUT, stroke_width=17, stroke_linecap="round",
                   stroke_linejoin="round"))
    d.add(polyline(pl, fill="none", stroke=COLORS["green"][1], stroke_width=10, stroke_linecap="round",
                   stroke_linejoin="round"))
    d.add(polyline([(13, 32), (26, 45), (50, 15)], fill="none", stroke=COLORS["green"][0],
                   stroke_width=3.5, stroke_linecap="round", stroke_linejoin="round"))
    return d, None


def icon_close():
    d = Doc(64, 66)
    d.add(body_button(d, 2, 2, 60, 62, "red", r=29, lip=6, sw=3.5))
    for a, b in (((22, 20), (42, 40)), ((42, 20), (22, 40))):
        d.add(path(f"M{a[0]} {a[1]} L{b[0]} {b[1]}", stroke=OUT, stroke_width=11, stroke_linecap="round"))
    for a, b in (((22, 20), (42, 40)), ((42, 20), (22, 40))):
        d.add(path(f"M{a[0]} {a[1]} L{b[0]} {b[1]}", stroke="#ffffff", stroke_width=5.5,
                   stroke_linecap="round"))
    return d, None


def icon_star(filled):
    d = Doc(64, 64)
    sp = rounded_star(32, 34, 29, 13.5, k=0.2)
    if filled:
        d.add(path(sp, fill=d.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), **stroke(3.5)))
        d.add(path(rounded_star(32, 34, 20, 9.5, k=0.2), fill="#ffffff", fill_opacity=0.0,
                   stroke=light(GOLD[0], 0.5), stroke_opacity=0.6, stroke_width=2))
        d.add(ellipse(27, 24, 6, 3.5, fill="#ffffff", fill_opacity=0.7, transform="rotate(-30 27 24)"))
    else:
        d.add(path(sp, fill=d.lin([(0, "#4a4670"), (1, "#2c2850")]), fill_opacity=0.85, **stroke(3.5)))
        d.add(path(rounded_star(32, 35, 19, 9, k=0.2), fill="#000000", fill_opacity=0.2))
    return d, None


def coin_shape(d, cx, cy, r, sw=3.5):
    out = [ellipse(cx, cy + r * 0.12, r, r, fill=GOLD[2], **stroke(sw))]
    out.append(circle(cx, cy, r * 0.98, fill=d.rad([(0, GOLD[0]), (0.6, GOLD[1]), (1, "#f2a51f")],
                                                    cx=0.4, cy=0.35, r=0.7)))
    out.append(circle(cx, cy, r * 0.7, fill="none", stroke=GOLD[2], stroke_width=max(1.5, r * 0.08)))
    out.append(path(rounded_star(cx, cy + r * 0.03, r * 0.45, r * 0.2, k=0.15), fill=mix(GOLD[1], GOLD[2], 0.45)))
    out.append(path(rounded_star(cx - r * 0.03, cy - r * 0.02, r * 0.45, r * 0.2, k=0.15), fill=GOLD[0]))
    out.append(ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.28, r * 0.16, fill="#ffffff", fill_opacity=0.75,
                       transform=f"rotate(-35 {f(cx - r * 0.35)} {f(cy - r * 0.45)})"))
    out.append(circle(cx, cy + r * 0.12, r, fill="none", **stroke(sw)))
    return out


def icon_coin():
    d = Doc(64, 64)
    d.add(coin_shape(d, 32, 30, 26))
    return d, None


def icon_gem():
    d = Doc(64, 64)
    P = [(10, 24), (21, 10), (43, 10), (54, 24), (32, 56)]
    pink = ("#ffd0f0", "#ff5fc8", "#b3208a")
    d.add(poly(P, fill=pink[1], **stroke(3.5)))
    d.add(poly([(10, 24), (21, 10), (26, 24)], fill=light(pink[1], 0.35)))
    d.add(poly([(26, 24), (21, 10), (43, 10), (38, 24)], fill=pink[0]))
    d.add(poly([(38, 24), (43, 10), (54, 24)], fill=light(pink[1], 0.2)))
    d.add(poly([(10, 24), (26, 24), (32, 56)], fill=mix(pink[1], pink[2], 0.3)))
    d.add(poly([(26, 24), (38, 24), (32, 56)], fill=light(pink[1], 0.15)))
    d.add(poly([(38, 24), (54, 24), (32, 56)], fill=pink[2]))
    d.add(poly(P, fill="none", **stroke(3.5)))
    d.add(path("M10 24 H54", stroke=OUT, stroke_width=2, stroke_opacity=0.5))
    d.add(spark(24, 17, 5))
    return d, None


def icon_video():
    d = Doc(64, 64)
    col = ("#ffb0e0", "#f0489a", "#a81d63")
    d.add(rect(5, 11, 54, 42, 11, fill=d.lin([(0, col[0]), (0.45, col[1]), (1, col[2])]), **stroke(3.5)))
    d.add(rect(10, 14, 44, 10, 5, fill="#ffffff", fill_opacity=0.35))
    d.add(path("M26 22 L44 32 L26 42 Z", fill="#ffffff", stroke=OUT, stroke_width=3, stroke_linejoin="round"))
    return d, None


def gear_path(cx, cy, ro, ri, teeth, hole):
    pts_ = []
    n = teeth * 4
    for i in range(n):
        a = 2 * math.pi * i / n + math.pi / n
        r = ro if (i % 4) in (0, 1) else ri
        pts_.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pathd(pts_) + " " + circle_d(cx, cy, hole)


def icon_gear():
    d = Doc(64, 64)
    top, base, low = ("#e9eef7", "#a9b6cc", "#66738f")
    d.add(path(gear_path(32, 32, 28, 21, 8, 8.5), fill=d.lin([(0, top), (0.55, base), (1, low)]),
               fill_rule="evenodd", **stroke(3.5)))
    d.add(circle(32, 32, 14.5, fill="none", stroke=low, stroke_width=2.5, stroke_opacity=0.6))
    d.add(circle(32, 32, 8.5, fill="none", **stroke(3.5)))
    d.add(path("M18 20 A18 18 0 0 1 34 13", fill="none", stroke="#ffffff", stroke_width=3,
               stroke_linecap="round", stroke_opacity=0.8))
    return d, None


def icon_shop():
    d = Doc(64, 64)
    wood = ("#e7b07a", "#c47f45", "#8a5228")
    d.add(rect(12, 26, 6, 26, 2, fill=wood[1], **stroke(3)))
    d.add(rect(46, 26, 6, 26, 2, fill=wood[1], **stroke(3)))
    d.add(rect(7, 40, 50, 18, 5, fill=d.lin([(0, wood[0]), (1, wood[2])]), **stroke(3.5)))
    d.add(path("M12 47 H52", stroke=wood[2], stroke_width=2))
    # coins on the counter
    d.add(ellipse(25, 40, 7, 3.5, fill=GOLD[1], **stroke(2.2)))
    d.add(ellipse(37, 39, 6, 3, fill=GOLD[0], **stroke(2.2)))
    # striped awning with scallops
    aw = "M5 12 Q5 7 10 7 H54 Q59 7 59 12 L59 24"
    sc = ""
    for i in range(6):
        x0 = 59 - i * 9
        sc += f" A4.5 4.5 0 0 1 {f(x0 - 9)} 24"
    d.add(path(aw + sc + " Z", fill="#ffffff", **stroke(3.5)))
    for i in range(0, 6, 2):
        x0 = 5 + i * 9
        d.add(path(f"M{x0} 7 H{x0 + 9} V24 A4.5 4.5 0 0 1 {x0} 24 Z", fill=COLORS["red"][1]))
    d.add(path(aw + sc + " Z", fill="none", **stroke(3.5)))
    d.add(rect(8, 9, 48, 3, 1.5, fill="#ffffff", fill_opacity=0.5))
    return d, None


def card_shape(d, x, y, w, h, col, rot, emblem="star"):
    top, base, low = col
    cx, cy = x + w / 2, y + h / 2
    items = [rect(x, y, w, h, 6, fill=d.lin([(0, top), (0.5, base), (1, low)]), **stroke(3.2)),
             rect(x + 4, y + 4, w - 8, h - 8, 4, fill="none", stroke="#ffffff", stroke_opacity=0.6,
                  stroke_width=1.8)]
    if emblem == "star":
        items.append(path(rounded_star(cx, cy + 1, w * 0.3, w * 0.14), fill="#ffffff", stroke=OUT,
                          stroke_width=2))
    return g(items, transform=f"rotate({rot} {f(cx)} {f(y + h)})")


def icon_cards():
    d = Doc(64, 64)
    d.add(card_shape(d, 13, 10, 28, 40, COLORS["orange"], -14, None))
    d.add(card_shape(d, 23, 12, 28, 40, COLORS["blue"], 10))
    return d, None


def icon_collection():
    d = Doc(64, 64)
    cov = ("#c592ff", "#8b4fe0", "#552b9e")
    d.add(rect(14, 10, 42, 46, 6, fill="#f3e6cc", **stroke(3.2)))
    d.add(path("M16 50 H54", stroke="#c9b28c", stroke_width=2))
    d.add(path("M16 46 H54", stroke="#c9b28c", stroke_width=2))
    d.add(rect(8, 6, 42, 46, 7, fill=d.lin([(0, cov[0]), (0.5, cov[1]), (1, cov[2])]), **stroke(3.5)))
    d.add(rect(8, 6, 9, 46, 4, fill=cov[2]))
    d.add(rect(8, 6, 42, 46, 7, fill="none", **stroke(3.5)))
    d.add(path("M38 50 V62 L42 58 L46 62 V50", fill=COLORS["red"][1], **stroke(2.5)))
    d.add(path(rounded_star(33, 28, 12, 5.5), fill=GOLD[1], **stroke(2.5)))
    d.add(rect(20, 9, 26, 5, 2.5, fill="#ffffff", fill_opacity=0.4))
    return d, None


def _slash(d, on_top):
    if on_top:
        return [path("M12 54 L52 10", stroke=OUT, stroke_width=12, stroke_linecap="round"),
                path("M12 54 L52 10", stroke=COLORS["red"][1], stroke_width=6, stroke_linecap="round")]
    return []


def _speaker(d, col):
    top, base, low = col
    return [path("M8 24 H18 L32 12 V52 L18 40 H8 Z", fill=d.lin([(0, top), (0.5, base), (1, low)]),
                 **stroke(3.5))]


def icon_sound(on):
    d = Doc(64, 64)
    col = COLORS["blue"] if on else COLORS["grey"]
    d.add(_speaker(d, col))
    if on:
        for r in (9, 17):
            d.add(path(f"M38 {32 - r} A{r + 4} {r + 4} 0 0 1 38 {32 + r}", fill="none",
                       stroke=OUT, stroke_width=8.5, stroke_linecap="round"))
            d.add(path(f"M38 {32 - r} A{r + 4} {r + 4} 0 0 1 38 {32 + r}", fill="none",
                       stroke="#ffffff", stroke_width=3.5, stroke_linecap="round"))
    d.add(_slash(d, not on))
    return d, None


def icon_music(on):
    d = Doc(64, 64)
    col = COLORS["purple"] if on else COLORS["grey"]
    top, base, low = col
    fill = d.lin([(0, top), (0.5, base), (1, low)])
    stems = "M22 46 V16 L52 8 V38"
    d.add(path(stems, fill="none", stroke=OUT, stroke_width=11.5, stroke_linejoin="round"))
    d.add(path("M22 14 L52 6 V16 L22 24 Z", fill=OUT, stroke=OUT, stroke_width=7.5, stroke_linejoin="round"))
    d.add(path(stems, fill="none", stroke=base, stroke_width=4, stroke_linejoin="round"))
    d.add(path("M22 14 L52 6 V16 L22 24 Z", fill=base))
    d.add(ellipse(16, 47, 9.5, 7.5, fill=fill, transform="rotate(-20 16 47)", **stroke(3.5)))
    d.add(ellipse(46, 39, 9.5, 7.5, fill=fill, transform="rotate(-20 46 39)", **stroke(3.5)))
    d.add(ellipse(14, 44, 3.5, 2, fill="#ffffff", fill_opacity=0.7, transform="rotate(-20 14 44)"))
    d.add(ellipse(44, 36, 3.5, 2, fill="#ffffff", fill_opacity=0.7, transform="rotate(-20 44 36)"))
    d.add(_slash(d, not on))
    return d, None


def icon_vibrate(on):
    d = Doc(64, 64)
    col = COLORS["orange"] if on else COLORS["grey"]
    top, base, low = col
    d.add(rect(20, 6, 24, 52, 6, fill=d.lin([(0, top), (0.5, base), (1, low)]), **stroke(3.5)))
    d.add(rect(24, 12, 16, 34, 3, fill="#2c3566"))
    d.add(rect(25.5, 13.5, 6, 16, 2, fill="#ffffff", fill_opacity=0.35))
    d.add(circle(32, 52, 2.5, fill=low))
    if on:
        for sx in (-1, 1):
            x = 32 + sx * 20
            z = [(x, 18), (x + sx * 5, 24), (x, 30), (x + sx * 5, 36), (x, 42)]
            d.add(polyline(z, fill="none", stroke=OUT, stroke_width=7.5, stroke_linecap="round",
                           stroke_linejoin="round"))
            d.add(polyline(z, fill="none", stroke="#ffffff", stroke_width=3, stroke_linecap="round",
                           stroke_linejoin="round"))
    d.add(_slash(d, not on))
    return d, None


def icon_home():
    d = Doc(64, 64)
    d.add(rect(40, 8, 8, 16, 2, fill="#c0694a", **stroke(3)))
    d.add(rect(13, 28, 38, 28, 4, fill=d.lin([(0, "#fff6e0"), (1, "#e6cfa4")]), **stroke(3.5)))
    d.add(rect(26, 38, 12, 18, 4, fill="#9a5a30", **stroke(3)))
    d.add(circle(35, 48, 1.6, fill=GOLD[1]))
    red = COLORS["red"]
    d.add(path("M5 32 L32 8 L59 32 Q60 36 56 36 L32 16 L8 36 Q4 36 5 32 Z",
               fill=d.lin([(0, red[0]), (1, red[2])]), **stroke(3.5)))
    return d, None


def icon_arrow():
    d = Doc(64, 64)
    top, base, low = COLORS["yellow"]
    P = [(6, 24), (32, 24), (32, 10), (58, 32), (32, 54), (32, 40), (6, 40)]
    d.add(path(smooth_corners(P, 3.5), fill=d.lin([(0, top), (0.5, base), (1, low)]), **stroke(3.5)))
    d.add(path("M10 28 H34 V18 L48 30", fill="none", stroke="#ffffff", stroke_width=2.5,
               stroke_opacity=0.7, stroke_linecap="round", stroke_linejoin="round"))
    return d, None


def smooth_corners(P, r):
    """Polygon path with every corner rounded by r."""
    n = len(P)
    d = ""
    for i in range(n):
        a, b, c = P[i - 1], P[i], P[(i + 1) % n]
        la = math.hypot(a[0] - b[0], a[1] - b[1])
        lc = math.hypot(c[0] - b[0], c[1] - b[1])
        ra, rc = min(r, la / 2), min(r, lc / 2)
        s = (b[0] + (a[0] - b[0]) * ra / la, b[1] + (a[1] - b[1]) * ra / la)
        e = (b[0] + (c[0] - b[0]) * rc / lc, b[1] + (c[1] - b[1]) * rc / lc)
        d += ("M" if i == 0 else " L") + f"{f(s[0])} {f(s[1])} Q{f(b[0])} {f(b[1])} {f(e[0])} {f(e[1])}"
    return d + " Z"


def icon_hand():
    """Tutorial pointer: a white cartoon glove, index finger up-left."""
    d = Doc(96, 96)
    glove = d.lin([(0, "#ffffff"), (1, "#dfe5f0")])
    parts = [
        lambda **k: rect(30, 6, 17, 52, 8.5, **k),                       # index finger
        lambda **k: rect(27, 40, 50, 44, 17, **k),                       # palm
        lambda **k: ellipse(51, 46, 8.5, 9.5, **k),                      # folded fingers
        lambda **k: ellipse(63, 48, 8.5, 9.5, **k),
        lambda **k: ellipse(73, 53, 7.5, 9, **k),
        lambda **k: ellipse(25, 63, 8.5, 15, transform="rotate(-35 25 63)", **k),   # thumb
    ]
    body = merged(parts, glove, sw=3.5)
    det = [path("M47 42 Q45 48 47 53", fill="none", stroke=OUT, stroke_width=2.2, stroke_linecap="round"),
           path("M58 44 Q57 50 58 55", fill="none", stroke=OUT, stroke_width=2.2, stroke_linecap="round"),
           path("M69 47 Q68 52 69 57", fill="none", stroke=OUT, stroke_width=2.2, stroke_linecap="round"),
           path("M31 62 Q35 68 40 70", fill="none", stroke=OUT, stroke_width=2.2, stroke_linecap="round"),
           rect(34, 10, 5, 22, 2.5, fill="#ffffff")]
    cuff = [rect(32, 78, 44, 14, 6, fill=d.lin([(0, COLORS["blue"][0]), (1, COLORS["blue"][2])]), **stroke(3.5)),
            rect(36, 80, 36, 4, 2, fill="#ffffff", fill_opacity=0.5)]
    d.add(g(body + det + cuff, transform="rotate(-18 48 50)"))
    tip = rot_point((38.5, 6), -18, (48, 50))
    return d, None, {"tip": [round(tip[0], 1), round(tip[1], 1)]}


def rot_point(p, deg, c):
    a = math.radians(deg)
    x, y = p[0] - c[0], p[1] - c[1]
    return (c[0] + x * math.cos(a) - y * math.sin(a), c[1] + x * math.sin(a) + y * math.cos(a))


def icon_remove_ads():
    d = Doc(64, 64)
    d.add(rect(12, 18, 40, 30, 8, fill=d.lin([(0, "#ffb0e0"), (1, "#a81d63")]), **stroke(3)))
    d.add(path("M27 25 L39 33 L27 41 Z", fill="#ffffff"))
    red = COLORS["red"]
    d.add(circle(32, 33, 26, fill="none", stroke=OUT, stroke_width=11))
    d.add(path("M14 15 L50 51", stroke=OUT, stroke_width=11, stroke_linecap="round"))
    d.add(circle(32, 33, 26, fill="none", stroke=red[1], stroke_width=5.5))
    d.add(path("M14 15 L50 51", stroke=red[1], stroke_width=5.5, stroke_linecap="round"))
    d.add(path("M13 26 A21 21 0 0 1 24 11", fill="none", stroke="#ffffff", stroke_width=2,
               stroke_opacity=0.7, stroke_linecap="round"))
    return d, None


# ================================================================ bigger icons (96 px)

def icon_gift():
    d = Doc(96, 96)
    red = ("#ff8f86", "#ec4453", "#9c1f3a")
    gold = GOLD
    d.add(rect(14, 44, 68, 46, 7, fill=d.lin([(0, red[1]), (1, red[2])]), **stroke(4)))
    d.add(rect(8, 30, 80, 20, 7, fill=d.lin([(0, red[0]), (1, red[1])]), **stroke(4)))
    d.add(rect(14, 50, 68, 6, fill="#000000", fill_opacity=0.15))
    d.add(rect(40, 30, 16, 60, 0, fill=d.lin([(0, gold[0]), (1, gold[2])], 0, 0, 1, 0)))
    d.add(path("M40 30 V90 M56 30 V90", stroke=OUT, stroke_width=3))
    d.add(path("M8 37 H88", stroke="none"))
    d.add(rect(8, 30, 80, 20, 7, fill="none", **stroke(4)))
    d.add(rect(14, 44, 68, 46, 7, fill="none", **stroke(4)))
    # bow
    for sx in (-1, 1):
        d.add(path(f"M48 30 C{48 + sx * 8} 10 {48 + sx * 32} 8 {48 + sx * 28} 24 "
                   f"C{48 + sx * 26} 32 {48 + sx * 10} 32 48 30 Z",
                   fill=d.lin([(0, gold[0]), (1, gold[1])]), **stroke(3.5)))
    d.add(ellipse(48, 29, 7, 6, fill=gold[1], **stroke(3.5)))
    d.add(rect(18, 33, 18, 5, 2.5, fill="#ffffff", fill_opacity=0.5))
    d.add(spark(74, 60, 7))
    return d, None


def coin_stack(d, cx, base_y, n, rx=14, ry=6):
    out = []
    for i in range(n):
        y = base_y - i * 6
        out.append(ellipse(cx, y + 3, rx, ry, fill=GOLD[2], **stroke(2.5)))
        out.append(rect(cx - rx, y - 0.5, rx * 2, 3.5, fill=GOLD[2]))
        out.append(ellipse(cx, y, rx, ry, fill=d.lin([(0, GOLD[0]), (1, GOLD[1])]), **stroke(2.5)))
    top = base_y - (n - 1) * 6
    out.append(ellipse(cx, top, rx * 0.55, ry * 0.5, fill="none", stroke=GOLD[2], stroke_width=1.5))
    return out


def gold_pack(size):
    d = Doc(96, 96)
    if size == "small":
        d.add(coin_stack(d, 36, 78, 3))
        d.add(coin_stack(d, 60, 80, 2))
        d.add(coin_shape(d, 52, 44, 17, sw=3))
    elif size == "medium":
        heap = smooth([(6, 88), (14, 68), (30, 50), (48, 42), (66, 48), (82, 66), (90, 88)], close=False)
        d.add(path(heap + " Z", fill=d.lin([(0, GOLD[0]), (0.55, GOLD[1]), (1, GOLD[2])]), **stroke(3.5)))
        import random
        rnd = random.Random(7)
        for i in range(16):
            y = 52 + rnd.random() * 30
            half = 8 + (y - 42) * 0.85
            x = 48 + (rnd.random() * 2 - 1) * half
            d.add(ellipse(x, y, 7, 3, fill=GOLD[0], stroke=GOLD[2], stroke_width=1.6,
                          transform=f"rotate({f(rnd.uniform(-15, 15))} {f(x)} {f(y)})"))
        d.add(coin_stack(d, 20, 80, 3, rx=12, ry=5))
        d.add(coin_stack(d, 76, 82, 4, rx=12, ry=5))
        d.add(coin_shape(d, 48, 32, 16, sw=3))
        d.add(spark(80, 30, 7))
        d.add(spark(16, 44, 5))
    else:
        # treasure chest overflowing with coins
        wood = ("#e2a066", "#b66b34", "#7a3f1c")
        d.add(rect(10, 50, 76, 38, 6, fill=d.lin([(0, wood[0]), (1, wood[2])]), **stroke(4)))
        heap = smooth([(12, 54), (22, 34), (40, 26), (58, 26), (76, 34), (84, 54)], close=False)
        d.add(path(heap + " Z", fill=d.lin([(0, GOLD[0]), (1, GOLD[1])]), **stroke(3.5)))
        for (x, y) in ((26, 42), (44, 34), (62, 38), (34, 48), (56, 47), (72, 47)):
            d.add(ellipse(x, y, 6.5, 2.8, fill="none", stroke=GOLD[2], stroke_width=1.6))
        d.add(coin_shape(d, 48, 30, 13, sw=3))
        d.add(rect(6, 50, 84, 12, 4, fill=d.lin([(0, wood[0]), (1, wood[1])]), **stroke(3.5)))
        for x in (20, 70):
            d.add(rect(x, 50, 8, 38, 1, fill=d.lin([(0, "#e8ecf4"), (1, "#8a94a8")]), **stroke(2.5)))
        d.add(rect(42, 58, 12, 14, 3, fill=GOLD[1], **stroke(3)))
        d.add(circle(48, 64, 2, fill=OUT))
        d.add(rect(10, 50, 76, 38, 6, fill="none", **stroke(4)))
        d.add(spark(82, 24, 8))
        d.add(spark(16, 30, 5))
    return d, None


def icon_unit_pack():
    d = Doc(96, 96)
    sh = "M48 8 L80 18 Q82 56 48 88 Q14 56 16 18 Z"
    blue = COLORS["blue"]
    d.add(path(sh, fill=d.lin([(0, GOLD[0]), (1, GOLD[2])]), **stroke(4)))
    d.add(path("M48 16 L73 24 Q74 54 48 79 Q22 54 23 24 Z", fill=d.lin([(0, blue[0]), (0.5, blue[1]), (1, blue[2])]),
               stroke=dark(GOLD[2], 0.3), stroke_width=2))
    # crossed sword and staff
    for rot in (-40, 40):
        d.add(g([rect(45, 20, 6, 46, 2, fill="#e9eef7", **stroke(2.5)),
                 rect(38, 58, 20, 6, 3, fill=GOLD[1], **stroke(2.5)),
                 rect(45, 63, 6, 12, 2, fill="#8a5228", **stroke(2.5))],
                transform=f"rotate({rot} 48 50)"))
    d.add(path(rounded_star(48, 46, 11, 5), fill=GOLD[0], **stroke(2.5)))
    d.add(path("M26 24 L48 17 L48 24 L30 30 Z", fill="#ffffff", fill_opacity=0.45))
    return d, None


def skill_tile(d, col):
    top, base, low = col
    return [rect(3, 3, 90, 90, 20, fill=low, **stroke(4)),
            rect(5, 5, 86, 80, 18, fill=d.rad([(0, top), (0.7, base), (1, mix(base, low, 0.5))], cx=0.5, cy=0.3, r=0.8)),
            rect(11, 8, 74, 16, 8, fill="#ffffff", fill_opacity=0.3)]


def skill_icon(kind):
    d = Doc(96, 96)
    if kind == "CAB":
        d.add(skill_tile(d, COLORS["orange"]))
        from skills import cab_glyph
        d.add(cab_glyph(d))
    elif kind == "GUN":
        d.add(skill_tile(d, COLORS["red"]))
        from skills import gun_glyph
        d.add(gun_glyph(d))
    elif kind == "BALL":
        d.add(skill_tile(d, COLORS["purple"]))
        from skills import ball_glyph
        d.add(ball_glyph(d, 48, 46, 24))
    elif kind == "ICE":
        d.add(skill_tile(d, COLORS["cyan"]))
        from skills import snowflake
        d.add(snowflake(d, 48, 46, 30))
    return d, None


# ================================================================ spin wheel

WHEEL = 320
WHEEL_R = 134
CELL_COLORS = ["#ff5a5f", "#ffc83d", "#4fb3ff", "#67d35a", "#b57bff", "#ff9a3c", "#3fd6c8", "#ff6fb5"]


def spin_wheel():
    d = Doc(WHEEL, WHEEL)
    c = WHEEL / 2
    rim = ("#ffe38a", "#f2b02e", "#b86a14")
    d.add(circle(c, c + 4, 156, fill="#000000", fill_opacity=0.2))
    d.add(circle(c, c, 155, fill=d.lin([(0, "#c23a4a"), (1, "#7a1a35")]), **stroke(5)))
    d.add(circle(c, c, 146, fill="none", stroke=d.lin([(0, rim[0]), (1, rim[2])]), stroke_width=10))
    for i in range(8):
        a0 = -90 + 45 * i
        col = CELL_COLORS[i]
        fill = d.rad([(0, light(col, 0.55)), (0.7, col), (1, dark(col, 0.2))], cx=c, cy=c, r=WHEEL_R, user=True)
        d.add(path(wedge(c, c, 0, WHEEL_R, a0, a0 + 45), fill=fill))
        # soft band near the rim where the cell's label sits
        d.add(path(wedge(c, c, 70, 118, a0 + 4, a0 + 41), fill="#ffffff", fill_opacity=0.13))
    for i in range(8):
        p = polar(c, c, WHEEL_R, -90 + 45 * i)
        d.add(path(f"M{f(c)} {f(c)} L{f(p[0])} {f(p[1])}", stroke="#fff6e0", stroke_width=4))
        d.add(path(f"M{f(c)} {f(c)} L{f(p[0])} {f(p[1])}", stroke=OUT, stroke_width=1.2, stroke_opacity=0.5))
    d.add(circle(c, c, WHEEL_R, fill="none", **stroke(4)))
    # light bulbs on the rim, one on every divider and one mid-cell
    for i in range(16):
        p = polar(c, c, 146, -90 + 22.5 * i)
        on = i % 2 == 0
        d.add(circle(p[0], p[1], 6.5, fill=("#fffbe0" if on else "#ffd86a"), stroke=OUT, stroke_width=2))
        if on:
            d.add(circle(p[0] - 1.5, p[1] - 1.5, 2, fill="#ffffff"))
    d.add(circle(c, c, 153, fill="none", stroke="#ffffff", stroke_opacity=0.25, stroke_width=2))
    anchors = {"centre": [c, c], "cells": "cell i spans 45 degrees clockwise from 45*i degrees past straight up",
               "labelRadius": 96}
    return d, None, anchors


def spin_cap():
    d = Doc(72, 72)
    d.add(circle(36, 39, 30, fill="#000000", fill_opacity=0.2))
    d.add(disc(d, 36, 36, 28, GOLD, sw=4))
    d.add(circle(36, 36, 18, fill=d.rad([(0, "#ff8a7a"), (1, "#b3263a")], cx=0.4, cy=0.35, r=0.7),
                 stroke=OUT, stroke_width=3))
    d.add(path(rounded_star(36, 37, 11, 5), fill=GOLD[0], **stroke(2)))
    return d, None


def spin_light():
    """Glow over one cell: drawn for cell 0; the game turns it by 45 degrees per cell."""
    r = WHEEL_R
    w = r * math.sin(math.radians(45))
    d = Doc(math.ceil(w) + 2, r + 2)
    cx, cy = 1, r + 1
    fill = d.rad([(0.2, "#ffffff", 0.0), (0.75, "#fff7c0", 0.55), (1, "#ffffff", 0.85)], cx=cx, cy=cy, r=r, user=True)
    d.add(path(wedge(cx, cy, 0, r - 2, -90, -45), fill=fill, stroke="#fffbe0", stroke_width=3,
               stroke_linejoin="round"))
    return d, None, {"pivot": [cx, cy]}


def spin_arrow():
    """Pointer that turns over the wheel; its pivot is the wheel centre, tip straight up."""
    w, h = 60, 150
    d = Doc(w, h)
    cx, py = 30, 124
    red = COLORS["red"]
    tip = f"M{cx} 6 L{cx + 18} 44 Q{cx + 7} 52 {cx + 8} 100 L{cx - 8} 100 Q{cx - 7} 52 {cx - 18} 44 Z"
    d.add(path(tip, fill=d.lin([(0, red[0]), (0.5, red[1]), (1, red[2])], 0, 0, 1, 0), **stroke(4)))
    d.add(path(f"M{cx - 2} 14 L{cx - 11} 40", stroke="#ffffff", stroke_width=3, stroke_linecap="round",
               stroke_opacity=0.7))
    d.add(circle(cx, py, 22, fill=d.lin([(0, GOLD[0]), (1, GOLD[2])]), **stroke(4)))
    d.add(circle(cx, py, 9, fill=red[1], **stroke(3)))
    return d, None, {"pivot": [cx, py]}


# ================================================================ banners and hero frames

def banner(win):
    w, h = 400, 170
    d = Doc(w, h)
    if win:
        band = ("#ffe27a", "#ffb62e", "#c86a12")
        tail = ("#59c6ff", "#2f86e0", "#1c4f9e")
    else:
        band = ("#c9d3e6", "#8996b3", "#4e5a78")
        tail = ("#9aa3b8", "#6b7590", "#444c64")
    # tails
    tf = d.lin([(0, tail[1]), (1, tail[2])])
    d.add(path("M70 92 L8 88 L30 118 L10 148 L84 140 Z", fill=tf, **stroke(4)))
    d.add(path(f"M{w - 70} 92 L{w - 8} 88 L{w - 30} 118 L{w - 10} 148 L{w - 84} 140 Z", fill=tf, **stroke(4)))
    d.add(path("M62 128 L84 140 L80 118 Z", fill=dark(tail[2], 0.3), **stroke(3)))
    d.add(path(f"M{w - 62} 128 L{w - 84} 140 L{w - 80} 118 Z", fill=dark(tail[2], 0.3), **stroke(3)))
    # arched band
    top_arc = f"M52 78 Q{w / 2} 44 {w - 52} 78 L{w - 60} 134 Q{w / 2} 104 60 134 Z"
    d.add(path(top_arc, fill=d.lin([(0, band[0]), (0.5, band[1]), (1, band[2])]), **stroke(5)))
    d.add(path(f"M66 84 Q{w / 2} 56 {w - 66} 84", fill="none", stroke="#ffffff", stroke_width=5,
               stroke_opacity=0.55, stroke_linecap="round"))
    d.add(path(f"M70 124 Q{w / 2} 96 {w - 70} 124", fill="none", stroke=dark(band[2], 0.1), stroke_width=2,
               stroke_opacity=0.6, stroke_dasharray="7 6"))
    if win:
        for (x, y, r, rot) in ((w / 2 - 70, 46, 24, -14), (w / 2 + 70, 46, 24, 14), (w / 2, 32, 31, 0)):
            d.add(g([path(rounded_star(x, y, r, r * 0.47, k=0.2),
                          fill=d.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]), **stroke(4)),
                     ellipse(x - r * 0.2, y - r * 0.35, r * 0.22, r * 0.13, fill="#ffffff", fill_opacity=0.75)],
                    transform=f"rotate({rot} {f(x)} {f(y)})"))
        for (x, y, r) in ((60, 40, 8), (w - 56, 34, 10), (120, 12, 6), (w - 118, 14, 6)):
            d.add(spark(x, y, r, "#fff6c0"))
    else:
        # a cracked grey shield above the band
        sh = f"M{w / 2} 8 L{w / 2 + 34} 18 Q{w / 2 + 36} 58 {w / 2} 80 Q{w / 2 - 36} 58 {w / 2 - 34} 18 Z"
        d.add(path(sh, fill=d.lin([(0, "#d6dcea"), (1, "#7d879f")]), **stroke(4)))
        d.add(polyline([(w / 2 - 4, 10), (w / 2 + 6, 32), (w / 2 - 6, 46), (w / 2 + 4, 66)], fill="none",
                       stroke=OUT, stroke_width=3.5, stroke_linejoin="round", stroke_linecap="round"))
        for sx in (-1, 1):
            d.add(path(f"M{w / 2 + sx * 58} 52 L{w / 2 + sx * 72} 44 L{w / 2 + sx * 68} 60 Z",
                       fill="#aab3c7", **stroke(2.5)))
    return d, None


RARITY = [("#d4dbe8", "#98a4ba", "#5f6b84"),   # 1 star
          ("#b6f29a", "#5bc04a", "#2e7f34"),   # 2
          ("#9fd8ff", "#3f95ea", "#23519e"),   # 3
          ("#e1b6ff", "#a55de8", "#5c2aa0"),   # 4
          ("#fff0a0", "#ffb52e", "#c8620f")]   # 5


def hero_bg(star):
    w, h = 150, 190
    d = Doc(w, h)
    top, base, low = RARITY[star - 1]
    d.add(rect(2, 2, w - 4, h - 4, 16, fill=d.rad([(0, light(top, 0.4)), (0.6, base), (1, low)],
                                                   cx=0.5, cy=0.38, r=0.75)))
    # soft rays behind the hero
    cx, cy = w / 2, h * 0.42
    rays = []
    for i in range(12):
        a0 = i * 30
        rays.append(path(wedge(cx, cy, 0, 150, a0, a0 + 12), fill="#ffffff", fill_opacity=0.1))
    d.add(g(rays, clip_path=d.clip(rect(2, 2, w - 4, h - 4, 16))))
    d.add(rect(2, h * 0.72, w - 4, h * 0.28 - 2, 0, fill=d.lin([(0, low, 0), (1, dark(low, 0.3), 0.6)])))
    return d, None


def hero_khung(star):
    w, h = 150, 190
    d = Doc(w, h)
    top, base, low = RARITY[star - 1]
    ring = rrect_d(2.5, 2.5, w - 5, h - 5, 17) + " " + rrect_d(12, 12, w - 24, h - 24, 10)
    d.add(path(ring, fill=d.lin([(0, top), (0.5, base), (1, low)]), fill_rule="evenodd", **stroke(4)))
    d.add(rect(6, 6, w - 12, h - 12, 13, fill="none", stroke="#ffffff", stroke_opacity=0.45, stroke_width=1.8))
    # corner studs grow with the star
    for (x, y) in ((12, 12), (w - 12, 12), (12, h - 12), (w - 12, h - 12)):
        if star >= 4:
            d.add(path(rounded_star(x, y, 9, 4.2), fill=GOLD[1] if star == 5 else light(base, 0.5), **stroke(2.2)))
        else:
            d.add(circle(x, y, 5.5, fill=light(base, 0.4), **stroke(2.2)))
    if star >= 3:
        d.add(path(f"M{w / 2 - 18} 3 L{w / 2} 16 L{w / 2 + 18} 3", fill=light(base, 0.3), **stroke(3)))
    return d, None


def rank_badge(star):
    """Row of filled stars for a hero's rank."""
    w, h = 40 + 30 * (star - 1), 40
    d = Doc(w, h)
    for i in range(star):
        x = 20 + 30 * i
        d.add(path(rounded_star(x, 21, 17, 8, k=0.2), fill=d.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])]),
                   **stroke(3)))
        d.add(ellipse(x - 4, 15, 3.5, 2, fill="#ffffff", fill_opacity=0.7))
    return d, None


# ================================================================ registry

def build(reg):
    def put(name, res):
        doc, sl = res[0], res[1]
        reg.add(name, doc, sl, res[2] if len(res) > 2 else None)

    put("panel", panel())
    put("panel_inner", panel_inner())
    put("pill_topbar", pill_topbar())
    put("tooltip", tooltip())
    put("tooltip_tail", tooltip_tail())
    put("ribbon", ribbon())
    put("cell", cell())
    put("tab_active", button_tab(True))
    put("tab_inactive", button_tab(False))
    for c in ("green", "blue", "orange", "red", "purple", "grey"):
        put(f"btn_{c}", button(c))
    for c in ("green", "blue", "orange", "red", "purple", "grey"):
        put(f"btn_round_{c}", button_round(c))
    put("btn_play", button_play())
    put("toggle_on", toggle(True))
    put("toggle_off", toggle(False))
    put("toggle_knob", toggle_knob())
    put("slider_track", slider_track())
    put("slider_fill", slider_fill())
    put("slider_knob", slider_knob())
    put("progress_back", progress_back())
    put("progress_fill", progress_fill())
    for k in ("next", "playing", "completed", "boss"):
        put(f"note_{k}", note(k))
    for c in ("red", "green", "orange", "purple"):
        put(f"badge_{c}", badge(c))
    put("notice_dot", notice_dot())
    put("lock", icon_lock())
    put("check", icon_check())
    put("close", icon_close())
    put("star_filled", icon_star(True))
    put("star_empty", icon_star(False))
    put("coin", icon_coin())
    put("gem", icon_gem())
    put("icon_video", icon_video())
    put("icon_gear", icon_gear())
    put("icon_shop", icon_shop())
    put("icon_cards", icon_cards())
    put("icon_collection", icon_collection())
    put("icon_sound_on", icon_sound(True))
    put("icon_sound_off", icon_sound(False))
    put("icon_music_on", icon_music(True))
    put("icon_music_off", icon_music(False))
    put("icon_vibrate_on", icon_vibrate(True))
    put("icon_vibrate_off", icon_vibrate(False))
    put("icon_home", icon_home())
    put("arrow", icon_arrow())
    put("hand", icon_hand())
    put("icon_remove_ads", icon_remove_ads())
    put("gift_box", icon_gift())
    put("gold_pack_small", gold_pack("small"))
    put("gold_pack_medium", gold_pack("medium"))
    put("gold_pack_large", gold_pack("large"))
    put("unit_pack", icon_unit_pack())
    for k in ("CAB", "GUN", "BALL", "ICE"):
        put(f"skill_{k}", skill_icon(k))
    put("spin_wheel", spin_wheel())
    put("spin_cap", spin_cap())
    put("spin_light", spin_light())
    put("spin_arrow", spin_arrow())
    put("banner_win", banner(True))
    put("banner_lose", banner(False))
    for s in range(1, 6):
        put(f"HeroBg_{s}", hero_bg(s))
        put(f"HeroKhung_{s}", hero_khung(s))
        put(f"rank_{s}", rank_badge(s))
