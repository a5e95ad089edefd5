"""Battle-skill objects (vehicle, mortar cart, shells, ball, ice) and the gift crow, plus their icon glyphs."""
import math

from svg import (OUT, Doc, el, g, f, rect, circle, ellipse, path, poly, polyline, mix, light, dark,
                 stroke, rounded_star, polar, pathd, smooth, wedge)
from kit import COLORS, GOLD, disc, spark, merged
from ui import smooth_corners, coin_shape

CAB_RED = ("#ff8a6a", "#e8472f", "#962218")
STEEL = ("#f1f4fa", "#aab4c8", "#5d667e")


# ---------------------------------------------------------------- CAB

def wheel(d, cx, cy, r, hub=STEEL, sw=3.5):
    out = [circle(cx, cy, r, fill=d.rad([(0, "#5a5572"), (1, "#2a2640")], cx=0.45, cy=0.4, r=0.6), **stroke(sw))]
    for i in range(12):
        a = i * 30
        p = polar(cx, cy, r - 2.5, a)
        out.append(rect(p[0] - 2.4, p[1] - 4, 4.8, 8, 1.5, fill="#6c6888",
                        transform=f"rotate({a + 90} {f(p[0])} {f(p[1])})"))
    out.append(circle(cx, cy, r * 0.56, fill=d.lin([(0, hub[0]), (1, hub[2])]), **stroke(sw * 0.8)))
    for i in range(5):
        p = polar(cx, cy, r * 0.5, -90 + i * 72)
        out.append(path(f"M{f(cx)} {f(cy)} L{f(p[0])} {f(p[1])}", stroke=hub[2], stroke_width=r * 0.13,
                        stroke_linecap="round"))
    out.append(circle(cx, cy, r * 0.2, fill=GOLD[1], **stroke(sw * 0.6)))
    out.append(path(f"M{f(cx - r * 0.7)} {f(cy - r * 0.45)} A{f(r * 0.84)} {f(r * 0.84)} 0 0 1 {f(cx + r * 0.1)} "
                    f"{f(cy - r * 0.83)}", fill="none", stroke="#ffffff", stroke_opacity=0.35,
                    stroke_width=2.5, stroke_linecap="round"))
    return out


def cab_body(d, ox=0, oy=0, s=1.0, sw=4):
    def P(x, y):
        return (ox + x * s, oy + y * s)
    out = []
    # wheel wells: dark holes the separate wheels sit in
    for wx in (54, 146):
        out.append(circle(*P(wx, 94), 27 * s, fill="#2a2238", **stroke(sw)))
    hull = [P(12, 84), P(14, 58), P(30, 46), P(68, 44), P(82, 22), P(124, 20), P(142, 44), P(172, 48),
            P(186, 62), P(186, 84), P(176, 94), P(22, 94)]
    out.append(path(smooth_corners(hull, 7 * s), fill=d.lin([(0, CAB_RED[0]), (0.45, CAB_RED[1]), (1, CAB_RED[2])]),
                    **stroke(sw)))
    # re-open the wells over the hull, lined with a darker arch
    for wx in (54, 146):
        cx, cy = P(wx, 94)
        r = 26 * s
        out.append(path(f"M{f(cx - r)} {f(cy)} A{f(r)} {f(r)} 0 0 1 {f(cx + r)} {f(cy)} Z", fill="#2a2238",
                        **stroke(sw)))
    # yellow stripe and highlight
    out.append(path(pathd([P(16, 64), P(182, 64), P(184, 72), P(15, 72)]), fill=GOLD[1], stroke=OUT,
                    stroke_width=2 * s))
    out.append(path(smooth([P(34, 52), P(68, 50), P(80, 30), P(120, 27)], close=False), fill="none",
                    stroke="#ffffff", stroke_opacity=0.5, stroke_width=4 * s, stroke_linecap="round"))
    # cabin glass
    win = [P(88, 30), P(120, 30), P(132, 46), P(84, 46)]
    out.append(path(smooth_corners(win, 4 * s), fill=d.lin([(0, "#dffbff"), (1, "#48b6e6")]), **stroke(sw * 0.8)))
    out.append(path(pathd([P(96, 33), P(104, 33), P(98, 43), P(90, 43)]), fill="#ffffff", fill_opacity=0.7))
    # spiked ram
    ram = [P(178, 50), P(192, 54), P(192, 88), P(178, 92)]
    out.append(path(smooth_corners(ram, 3 * s), fill=d.lin([(0, STEEL[0]), (1, STEEL[2])]), **stroke(sw * 0.8)))
    for yy in (58, 71, 84):
        out.append(poly([P(191, yy - 5), P(200, yy), P(191, yy + 5)], fill=STEEL[1], **stroke(sw * 0.6)))
    # exhaust pipe with a puff
    out.append(rect(*P(8, 40), 10 * s, 18 * s, 3 * s, fill=STEEL[1], transform=None, **stroke(sw * 0.7)))
    out.append(circle(*P(10, 34), 6 * s, fill="#e6e8f0", fill_opacity=0.8, stroke=OUT, stroke_width=2 * s))
    # rivets and a little pennant
    for x in (36, 56, 150, 166):
        out.append(circle(*P(x, 80), 2.4 * s, fill=dark(CAB_RED[2], 0.2)))
    out.append(path(pathd([P(112, 20), P(112, 4)], close=False), stroke=OUT, stroke_width=2.5 * s))
    out.append(poly([P(112, 4), P(128, 8), P(112, 12)], fill=GOLD[1], **stroke(2 * s)))
    return out


def cab():
    d = Doc(204, 124)
    d.add(cab_body(d))
    return d


def cab_wheel():
    d = Doc(52, 52)
    d.add(wheel(d, 26, 26, 23))
    return d


def cab_glyph(d):
    s, ox, oy = 0.41, 7, 24
    out = [path(f"M{8 + 6 * k} {30 + 12 * k} H{20 + 4 * k}", stroke="#ffffff", stroke_width=3.5, stroke_opacity=0.8,
                stroke_linecap="round") for k in range(3)]
    out += cab_body(d, ox=ox, oy=oy, s=s, sw=3)
    for wx in (54, 146):
        out += wheel(d, ox + wx * s, oy + 94 * s, 10.5, sw=2.6)
    return out


# ---------------------------------------------------------------- GUN

BARREL = ("#9fb6ff", "#4f6fd8", "#283d8c")


def gun_body(d, ox=0, oy=0, s=1.0, sw=4):
    def P(x, y):
        return (ox + x * s, oy + y * s)

    def R(x, y, w, h, r, **k):
        return rect(ox + x * s, oy + y * s, w * s, h * s, r * s, **k)
    out = []
    # barrel pointing straight up
    out.append(R(50, 22, 40, 76, 10, fill=d.lin([(0, BARREL[0]), (0.45, BARREL[1]), (1, BARREL[2])], 0, 0, 1, 0),
                 **stroke(sw)))
    out.append(R(56, 28, 8, 62, 4, fill="#ffffff", fill_opacity=0.4))
    out.append(R(44, 8, 52, 20, 8, fill=d.lin([(0, GOLD[0]), (1, GOLD[2])]), **stroke(sw)))
    out.append(el("ellipse", cx=P(70, 12)[0], cy=P(70, 12)[1], rx=17 * s, ry=4 * s, fill="#1c1430"))
    for y in (48, 70):
        out.append(R(47, y, 46, 9, 4, fill=GOLD[1], **stroke(sw * 0.7)))
    # trunnion and carriage
    out.append(path(smooth_corners([P(14, 100), P(40, 82), P(100, 82), P(126, 100), P(126, 124), P(14, 124)], 8 * s),
                    fill=d.lin([(0, CAB_RED[0]), (0.5, CAB_RED[1]), (1, CAB_RED[2])]), **stroke(sw)))
    out.append(path(pathd([P(22, 108), P(118, 108)], close=False), stroke=GOLD[1], stroke_width=4 * s))
    out.append(circle(*P(70, 92), 9 * s, fill=d.lin([(0, STEEL[0]), (1, STEEL[2])]), **stroke(sw * 0.8)))
    for x in (28, 112):
        out.append(circle(*P(x, 116), 2.5 * s, fill=dark(CAB_RED[2], 0.2)))
    out.append(path(smooth([P(46, 86), P(70, 84), P(94, 86)], close=False), fill="none", stroke="#ffffff",
                    stroke_opacity=0.45, stroke_width=3 * s, stroke_linecap="round"))
    return out


def gun():
    d = Doc(140, 148)
    d.add(gun_body(d))
    return d


def gun_wheel():
    d = Doc(44, 44)
    d.add(wheel(d, 22, 22, 19, hub=GOLD))
    return d


def gun_glyph(d):
    s, ox, oy = 0.5, 13, 12
    mx, my = ox + 70 * s, oy + 8 * s
    out = [circle(mx, my, 15, fill="#fff3a0", fill_opacity=0.85), spark(mx, my - 2, 15, "#ffffff")]
    out += gun_body(d, ox=ox, oy=oy, s=s, sw=3)
    for wx in (36, 104):
        out += wheel(d, ox + wx * s, oy + 124 * s, 9.5, hub=GOLD, sw=2.4)
    return out


def gun_shell():
    d = Doc(32, 64)
    flame = d.lin([(0, "#fff7c0"), (0.5, "#ffb12e"), (1, "#ff5a2e", 0)])
    d.add(path("M10 46 Q16 66 22 46 Z", fill=flame))
    d.add(path("M8 40 L4 50 L12 46 Z M24 40 L28 50 L20 46 Z", fill=CAB_RED[1], **stroke(2.5)))
    d.add(path("M8 46 V22 Q8 4 16 2 Q24 4 24 22 V46 Z", fill=d.lin([(0, GOLD[0]), (0.5, GOLD[1]), (1, GOLD[2])], 0, 0, 1, 0),
               **stroke(3)))
    d.add(path("M8 22 Q8 4 16 2 Q24 4 24 22 Z", fill=d.lin([(0, "#ff9a8a"), (1, CAB_RED[2])], 0, 0, 1, 0), **stroke(3)))
    d.add(rect(8, 34, 16, 4, fill=CAB_RED[2]))
    d.add(path("M12 10 Q12 20 12 40", stroke="#ffffff", stroke_opacity=0.6, stroke_width=2.5, stroke_linecap="round",
               fill="none"))
    return d, {"pivot": [16, 30], "facing": "up"}


def gun_pellet():
    d = Doc(36, 20)
    d.add(path("M2 10 Q14 2 26 4 Q34 6 34 10 Q34 14 26 16 Q14 18 2 10 Z",
               fill=d.lin([(0, "#ff6a2e", 0), (0.6, "#ffb12e"), (1, "#fff3a0")], 0, 0, 1, 0)))
    d.add(ellipse(26, 10, 8, 6, fill=d.rad([(0, "#ffffff"), (0.6, "#ffe27a"), (1, "#ff9a2e")]), **stroke(2.2)))
    d.add(ellipse(25, 8, 3, 1.6, fill="#ffffff"))
    return d, {"pivot": [26, 10], "facing": "right"}


# ---------------------------------------------------------------- BALL

def ball_glyph(d, cx, cy, r):
    out = [circle(cx, cy, r * 1.55, fill=d.rad([(0.3, "#ffb0ff", 0.75), (1, "#d04bff", 0)]))]
    spikes = []
    for i in range(10):
        a = i * 36 - 90
        p1 = polar(cx, cy, r * 0.8, a - 15)
        p2 = polar(cx, cy, r * 1.45, a)
        p3 = polar(cx, cy, r * 0.8, a + 15)
        spikes.append(poly([p1, p2, p3], fill=d.lin([(0, "#ffffff"), (1, "#b7a6d8")]), **stroke(r * 0.1)))
    out += spikes
    out.append(circle(cx, cy, r, fill=d.rad([(0, "#ffe6ff"), (0.35, "#ff7ae6"), (0.8, "#9a2ee0"), (1, "#5a1a9e")],
                                           cx=0.4, cy=0.35, r=0.7), **stroke(r * 0.13)))
    # energy swirl and a glint
    out.append(path(f"M{f(cx - r * 0.55)} {f(cy + r * 0.1)} Q{f(cx - r * 0.1)} {f(cy - r * 0.6)} {f(cx + r * 0.5)} "
                    f"{f(cy - r * 0.15)}", fill="none", stroke="#ffffff", stroke_opacity=0.7,
                    stroke_width=r * 0.1, stroke_linecap="round"))
    out.append(path(f"M{f(cx - r * 0.3)} {f(cy + r * 0.5)} Q{f(cx + r * 0.25)} {f(cy + r * 0.2)} {f(cx + r * 0.6)} "
                    f"{f(cy + r * 0.35)}", fill="none", stroke="#ffd6ff", stroke_opacity=0.6,
                    stroke_width=r * 0.07, stroke_linecap="round"))
    out.append(ellipse(cx - r * 0.35, cy - r * 0.45, r * 0.22, r * 0.13, fill="#ffffff", fill_opacity=0.9,
                       transform=f"rotate(-35 {f(cx - r * 0.35)} {f(cy - r * 0.45)})"))
    return out


def ball():
    d = Doc(92, 92)
    d.add(ball_glyph(d, 46, 46, 28))
    return d


# ---------------------------------------------------------------- ICE

ICE = ("#e8fdff", "#8fe6ff", "#2fa6dc")
ICE_LINE = "#1b5f8c"


def snowflake(d, cx, cy, r):
    out = []
    arms = []
    for i in range(6):
        a = -90 + i * 60
        p = polar(cx, cy, r, a)
        arms.append(f"M{f(cx)} {f(cy)} L{f(p[0])} {f(p[1])}")
        for t, bl in ((0.5, 0.32), (0.78, 0.22)):
            q = polar(cx, cy, r * t, a)
            for s in (-1, 1):
                e = polar(q[0], q[1], r * bl, a + s * 50)
                arms.append(f"M{f(q[0])} {f(q[1])} L{f(e[0])} {f(e[1])}")
    dd = " ".join(arms)
    out.append(path(dd, stroke=OUT, stroke_width=r * 0.28, stroke_linecap="round", fill="none"))
    out.append(path(dd, stroke="#ffffff", stroke_width=r * 0.13, stroke_linecap="round", fill="none"))
    out.append(circle(cx, cy, r * 0.2, fill="#ffffff", stroke=OUT, stroke_width=r * 0.08))
    out.append(path(dd, stroke=ICE[1], stroke_width=r * 0.04, stroke_linecap="round", fill="none",
                    stroke_opacity=0.8))
    return out


def shard(d, cx, cy, length, width, a, fill, sw=3):
    tip = polar(cx, cy, length, a)
    l = polar(cx, cy, length * 0.35, a - math.degrees(math.atan2(width, length * 0.35)))
    rr = polar(cx, cy, length * 0.35, a + math.degrees(math.atan2(width, length * 0.35)))
    return [poly([(cx, cy), l, tip, rr], fill=fill, **stroke(sw, ICE_LINE)),
            path(f"M{f(cx)} {f(cy)} L{f(tip[0])} {f(tip[1])}", stroke="#ffffff", stroke_opacity=0.7,
                 stroke_width=sw * 0.6)]


def ice_blast():
    s = 264
    d = Doc(s, s)
    c = s / 2
    d.add(circle(c, c, 128, fill=d.rad([(0, "#ffffff", 0.9), (0.35, ICE[1], 0.6), (1, ICE[2], 0)])))
    d.add(circle(c, c, 108, fill="none", stroke="#ffffff", stroke_opacity=0.6, stroke_width=4,
                 stroke_dasharray="18 12"))
    fill = d.lin([(0, ICE[0]), (0.5, ICE[1]), (1, ICE[2])])
    for i in range(10):
        a = i * 36 + 8
        d.add(shard(d, c, c, 122 if i % 2 == 0 else 100, 16, a, fill))
    for i in range(10):
        a = i * 36 + 26
        q = polar(c, c, 40, a)
        d.add(shard(d, q[0], q[1], 44, 8, a, ICE[0], 2.5))
    d.add(snowflake(d, c, c, 34))
    for (a, r, sz) in ((20, 90, 9), (140, 80, 7), (250, 96, 10), (310, 70, 6)):
        p = polar(c, c, r, a)
        d.add(spark(p[0], p[1], sz))
    return d


def ice_block():
    w, h = 112, 124
    d = Doc(w, h)
    front = [(10, 34), (22, 16), (88, 12), (104, 28), (102, 108), (86, 120), (18, 118), (8, 102)]
    d.add(path(smooth_corners(front, 6), fill=d.lin([(0, ICE[0]), (0.5, ICE[1]), (1, ICE[2])], 0, 0, 1, 1),
               fill_opacity=0.42, **stroke(3.5, ICE_LINE)))
    # top face and right side as paler facets
    d.add(path(pathd([(22, 16), (88, 12), (80, 28), (26, 30)]), fill="#ffffff", fill_opacity=0.35))
    d.add(path(pathd([(88, 12), (104, 28), (102, 108), (92, 100), (92, 36), (80, 28)]), fill=ICE[2], fill_opacity=0.3))
    d.add(path(pathd([(26, 30), (80, 28), (92, 36), (92, 100), (86, 120)], close=False), fill="none",
               stroke="#ffffff", stroke_opacity=0.75, stroke_width=2, stroke_linejoin="round"))
    d.add(path("M26 30 L16 44 L14 100 L18 118", fill="none", stroke="#ffffff", stroke_opacity=0.5,
               stroke_width=2))
    # streaks, cracks and frost
    d.add(path("M24 46 L40 38 M22 60 L48 44 M70 96 L84 86", stroke="#ffffff", stroke_opacity=0.8,
               stroke_width=4, stroke_linecap="round"))
    d.add(polyline([(62, 58), (70, 68), (66, 78), (76, 88)], fill="none", stroke=ICE_LINE, stroke_opacity=0.5,
                   stroke_width=1.8))
    d.add(path(smooth([(12, 104), (26, 96), (44, 104), (62, 98), (82, 106), (100, 100), (100, 112), (86, 120),
                       (18, 118)], close=True), fill="#ffffff", fill_opacity=0.55))
    d.add(spark(34, 24, 7))
    d.add(spark(92, 60, 5))
    return d


# ---------------------------------------------------------------- ConQua

CROW = ("#5a628f", "#34395f", "#1c1f3a")
BEAK = ("#ffd36a", "#ffa22e", "#c8620f")
SACK = ("#f2c98a", "#cf9653", "#8f5a2a")


def crow_body():
    w, h = 160, 160
    d = Doc(w, h)
    # sack hanging from the feet
    d.add(path("M96 88 L84 104 M108 88 L112 104", stroke=BEAK[2], stroke_width=4, stroke_linecap="round"))
    sack = smooth([(82, 110), (70, 128), (74, 150), (100, 156), (126, 150), (130, 126), (116, 110)])
    d.add(path(sack, fill=d.lin([(0, SACK[0]), (0.6, SACK[1]), (1, SACK[2])]), **stroke(4)))
    d.add(path("M80 110 Q100 100 118 110 L112 118 Q98 112 86 118 Z", fill=SACK[1], **stroke(3)))
    d.add(path("M84 106 L98 96 L112 106", fill="none", stroke=OUT, stroke_width=3, stroke_linecap="round"))
    d.add(coin_shape(d, 100, 134, 11, sw=2.5))
    d.add(path("M80 130 Q84 144 94 150", fill="none", stroke=SACK[2], stroke_width=2, stroke_opacity=0.6))
    # feet gripping the neck of the sack
    for x in (90, 106):
        d.add(path(f"M{x} 84 L{x - 2} 100", stroke=OUT, stroke_width=7, stroke_linecap="round"))
        d.add(path(f"M{x} 84 L{x - 2} 100", stroke=BEAK[1], stroke_width=3.5, stroke_linecap="round"))
    # tail feathers
    for i, a in enumerate((-20, -4, 12)):
        d.add(g([path("M40 0 Q16 -8 -4 -2 Q14 6 40 6 Z", fill=CROW[2 - (i % 2)], **stroke(3.5))],
                transform=f"translate(32 70) rotate({a} 40 3)"))
    # body and belly
    d.add(path(smooth([(32, 66), (48, 44), (80, 36), (108, 48), (118, 70), (106, 90), (76, 96), (46, 88)]),
               fill=d.lin([(0, CROW[0]), (0.6, CROW[1]), (1, CROW[2])]), **stroke(4)))
    d.add(path(smooth([(70, 88), (90, 64), (108, 62), (112, 78), (100, 90)]), fill="#8a92c4"))
    d.add(path("M86 80 Q92 84 98 80 M92 72 Q98 76 104 72", fill="none", stroke=CROW[1], stroke_width=2,
               stroke_linecap="round"))
    # head with tuft
    d.add(path("M104 18 Q100 4 110 8 Q112 0 118 8 Q124 2 124 14", fill=CROW[1], **stroke(3)))
    d.add(circle(116, 36, 24, fill=d.rad([(0, CROW[0]), (0.8, CROW[1]), (1, CROW[2])], cx=0.4, cy=0.35, r=0.7),
                 **stroke(4)))
    # beak
    d.add(path("M132 34 Q150 34 158 42 Q146 48 132 46 Z", fill=d.lin([(0, BEAK[0]), (1, BEAK[2])]), **stroke(3.5)))
    d.add(path("M134 41 Q146 42 156 42", fill="none", stroke=OUT, stroke_width=2))
    # eye
    d.add(ellipse(122, 30, 10, 11, fill="#ffffff", **stroke(3)))
    d.add(circle(125, 31, 5, fill=OUT))
    d.add(circle(126.5, 29, 1.8, fill="#ffffff"))
    d.add(path("M110 18 Q120 14 132 20", fill="none", stroke=OUT, stroke_width=3.5, stroke_linecap="round"))
    # cheek
    d.add(ellipse(116, 46, 5, 3, fill="#ff8aa8", fill_opacity=0.6))
    d.add(path("M56 52 Q74 42 92 44", fill="none", stroke="#ffffff", stroke_opacity=0.35, stroke_width=4,
               stroke_linecap="round"))
    return d, {"wingPivot": [78, 56], "facing": "right"}


def crow_wing(up):
    """A broad wing of four rounded flight feathers and a covert, hinged at the shoulder."""
    w, h = 112, 100
    d = Doc(w, h)
    px, py = 92, 62 if up else 30
    rot = 38 if up else -30
    parts = []
    # canonical wing points left from the pivot; longest feather first so shorter ones overlap it
    for k, (ln, dy, tilt) in enumerate(((86, 10, 9), (76, 15, 16), (64, 19, 24), (50, 22, 32))):
        col = CROW[2] if k % 2 == 0 else mix(CROW[1], CROW[2], 0.4)
        parts.append(g([ellipse(-ln / 2, 0, ln / 2, 9, fill=col, **stroke(3.2)),
                        path(f"M{f(-ln + 10)} 0 H-8", stroke=CROW[0], stroke_width=1.6, stroke_opacity=0.7)],
                       transform=f"translate(0 {dy - 8}) rotate({-tilt})"))
    parts.append(path(smooth([(6, -4), (-20, -16), (-50, -12), (-58, 0), (-36, 12), (0, 12)]),
                      fill=d.lin([(0, CROW[0]), (1, CROW[1])]), **stroke(3.4)))
    parts.append(path("M-46 -6 Q-24 -14 -2 -6", fill="none", stroke="#ffffff", stroke_opacity=0.35,
                      stroke_width=3, stroke_linecap="round"))
    d.add(g(parts, transform=f"translate({px} {py}) rotate({rot})"))
    return d, {"pivot": [px, py]}


# ---------------------------------------------------------------- registry

def build(reg):
    reg.add("CAB", cab(), anchors={"wheels": [[54, 94], [146, 94]], "wheel": "skills/CAB_wheel",
                                   "facing": "right"})
    reg.add("CAB_wheel", cab_wheel(), anchors={"pivot": [26, 26]})
    reg.add("GUN", gun(), anchors={"muzzle": [70, 8], "wheels": [[36, 124], [104, 124]],
                                   "wheel": "skills/GUN_wheel"})
    reg.add("GUN_wheel", gun_wheel(), anchors={"pivot": [22, 22]})
    doc, a = gun_shell()
    reg.add("GUN_Bullet", doc, anchors=a)
    doc, a = gun_pellet()
    reg.add("GUN_Spread_Bullet", doc, anchors=a)
    reg.add("BALL", ball(), anchors={"pivot": [46, 46], "radius": 28})
    reg.add("ICE_blast", ice_blast(), anchors={"pivot": [132, 132]})
    reg.add("ICE_block", ice_block(), anchors={"pivot": [56, 118], "note": "pivot at the frozen unit's feet"})
    doc, a = crow_body()
    reg.add("ConQua_body", doc, anchors=a)
    doc, a = crow_wing(True)
    reg.add("ConQua_wing_up", doc, anchors=a)
    doc, a = crow_wing(False)
    reg.add("ConQua_wing_down", doc, anchors=a)
