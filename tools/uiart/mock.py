"""A mock game screen at 450 x 975 composed from the generated parts, for judging sizes and colours.

Texts here stand in for the game's own text renderer; they exist only in the preview.
"""
from board import COL_X, ROW_Y, W as BG_W
from svg import f

MAPS = ["mapBG_1", "mapBG_2", "mapBG_3", "mapBG_4", "mapBg_5", "mapBg_6", "mapBG_Noel"]
SW, SH = 450, 975


def label(x, y, s, size=18, anchor="middle", col="#ffffff"):
    return (f'<text x="{f(x)}" y="{f(y)}" font-family="DejaVu Sans" font-weight="bold" font-size="{size}" '
            f'text-anchor="{anchor}" fill="{col}" stroke="#2a1e3c" stroke-width="{f(size * 0.22)}" '
            f'stroke-linejoin="round" paint-order="stroke">{s}</text>')


class Comp:
    def __init__(self, regs, ns="m"):
        self.regs = regs
        self.ns = ns
        self.parts = []
        self.n = 0

    def put(self, key, x, y, w=None, h=None, centre=True):
        folder, name = key.split("/")
        doc = self.regs[folder].docs[name]
        w = doc.w if w is None else w
        h = doc.h * (w / doc.w) if h is None else h
        if centre:
            x, y = x - w / 2, y - h / 2
        self.n += 1
        self.parts.append(doc.nested(x, y, w, h, prefix=f"{self.ns}{self.n}_"))
        return x, y, w, h

    def nine(self, key, x, y, w, h, scale=1.0):
        """Nine-slice draw of a document using its slice borders, as the game does."""
        folder, name = key.split("/")
        doc = self.regs[folder].docs[name]
        l, t, r, b = self.regs[folder].slices[key]
        sl, st, sr, sb = l * scale, t * scale, r * scale, b * scale
        xs = [(0, l, x, sl), (l, doc.w - r, x + sl, w - sl - sr), (doc.w - r, doc.w, x + w - sr, sr)]
        ys = [(0, t, y, st), (t, doc.h - b, y + st, h - st - sb), (doc.h - b, doc.h, y + h - sb, sb)]
        self.n += 1
        inner = doc.inner(f"{self.ns}{self.n}_")
        for (u0, u1, px, pw) in xs:
            for (v0, v1, py, ph) in ys:
                if pw <= 0 or ph <= 0 or u1 <= u0 or v1 <= v0:
                    continue
                self.parts.append(f'<svg x="{f(px)}" y="{f(py)}" width="{f(pw)}" height="{f(ph)}" '
                                  f'viewBox="{f(u0)} {f(v0)} {f(u1 - u0)} {f(v1 - v0)}" '
                                  f'preserveAspectRatio="none">{inner}</svg>')

    def raw(self, s):
        self.parts.append(s)

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SW}" height="{SH}" viewBox="0 0 {SW} {SH}">'
                + "".join(self.parts) + "</svg>")


def screen(regs, bg):
    c = Comp(regs)
    k = SW / BG_W
    c.put(f"board/{bg}", 0, 0, SW, SH, centre=False)
    for r, y in enumerate(ROW_Y):
        for x in COL_X:
            c.put("board/slot_player" if r < 3 else "board/slot_enemy", x * k, y * k, 100 * k)
    c.put("board/slot_highlight", COL_X[2] * k, ROW_Y[1] * k, 128 * k)
    # a frozen enemy and the ball for scale
    c.put("skills/ICE_block", COL_X[1] * k, ROW_Y[4] * k - 10, 110 * k)
    c.put("skills/BALL", COL_X[3] * k, ROW_Y[3] * k, 90 * k)
    # top bar: gold pill, level pill, progress marks, settings
    c.nine("ui/pill_topbar", 10, 14, 128, 40, scale=0.8)
    c.put("ui/coin", 30, 34, 36)
    c.raw(label(88, 41, "12.5K", 18))
    c.nine("ui/pill_topbar", 160, 12, 130, 36, scale=0.7)
    c.raw(label(225, 37, "LEVEL 12", 17))
    c.nine("ui/progress_back", 118, 56, 214, 26, scale=0.75)
    for i in range(7):
        kind = "completed" if i < 3 else ("playing" if i == 3 else ("boss" if i == 6 else "next"))
        c.put(f"ui/note_{kind}", 136 + i * 30, 69, 26 if kind != "boss" else 30)
    c.put("ui/btn_round_blue", 412, 36, 52)
    c.put("ui/icon_gear", 412, 33, 34)
    # side buttons with notice dots
    for i, (icon, col, dot) in enumerate((("icon_cards", "orange", True), ("icon_collection", "purple", True))):
        y = 140 + i * 66
        c.put(f"ui/btn_round_{col}", 34, y, 54)
        c.put(f"ui/{icon}", 34, y - 3, 36)
        if dot:
            c.put("ui/notice_dot", 54, y - 20, 18)
    for i, (icon, col, dot) in enumerate((("icon_shop", "green", True), ("icon_remove_ads", "grey", False))):
        y = 140 + i * 66
        c.put(f"ui/btn_round_{col}", 416, y, 54)
        c.put(f"ui/{icon}", 416, y - 3, 36)
        if dot:
            c.put("ui/notice_dot", 436, y - 20, 18)
    # gift crow with its offer
    body = regs["skills"].anchors["skills/ConQua_body"]["wingPivot"]
    wing = regs["skills"].anchors["skills/ConQua_wing_up"]["pivot"]
    sc = 0.5
    ox, oy = 340, 222
    c.put("skills/ConQua_body", ox, oy, 160 * sc, centre=False)
    c.put("skills/ConQua_wing_up", ox + (body[0] - wing[0]) * sc, oy + (body[1] - wing[1]) * sc, 112 * sc,
          centre=False)
    c.nine("ui/badge_orange", 344, 300, 74, 26, scale=0.7)
    c.put("ui/coin", 356, 313, 18)
    c.raw(label(389, 319, "9K", 14))
    # buy buttons and play
    by = 880
    c.nine("ui/btn_orange", 14, by - 34, 120, 72, scale=0.8)
    c.put("ui/unit_pack", 46, by - 6, 42)
    c.put("ui/coin", 82, by + 18, 20)
    c.raw(label(110, by + 24, "416", 15))
    c.nine("ui/btn_blue", 316, by - 34, 120, 72, scale=0.8)
    c.put("ui/unit_pack", 348, by - 6, 42)
    c.put("ui/icon_video", 382, by + 18, 22)
    c.raw(label(414, by + 24, "FREE", 13))
    c.nine("ui/badge_red", 396, by - 44, 50, 22, scale=0.55)
    c.raw(label(421, by - 28, "x2", 12))
    c.nine("ui/btn_play", 146, by - 40, 158, 80, scale=0.7)
    c.raw(label(225, by + 8, "PLAY", 30))
    c.put("ui/hand", 262, by + 40, 62)
    return c.text()


def anchors(regs, key):
    folder, name = key.split("/")
    return regs[folder].anchors.get(key, {})


def assembled(regs):
    """Multi-part objects put together from their anchors, the way the game will."""
    c = Comp(regs)
    c.raw('<rect width="900" height="640" fill="#7d8fb3"/>')
    # CAB with its wheels, twice: at rest and wheels turned
    for i, turn in enumerate((0, 36)):
        ox, oy = 20 + i * 230, 20
        c.put("skills/CAB", ox, oy, centre=False)
        for (wx, wy) in anchors(regs, "skills/CAB")["wheels"]:
            doc = regs["skills"].docs["CAB_wheel"]
            c.n += 1
            c.raw(f'<g transform="rotate({turn} {f(ox + wx)} {f(oy + wy)})">'
                  + doc.nested(ox + wx - doc.w / 2, oy + wy - doc.h / 2, prefix=f"w{c.n}_") + "</g>")
    ox, oy = 480, 10
    c.put("skills/GUN", ox, oy, centre=False)
    for (wx, wy) in anchors(regs, "skills/GUN")["wheels"]:
        c.put("skills/GUN_wheel", ox + wx, oy + wy)
    mx, my = anchors(regs, "skills/GUN")["muzzle"]
    c.put("skills/GUN_Bullet", ox + mx, oy + my - 40)
    for k, a in enumerate((45, 90, 0, -45, -90)):
        c.raw(f'<g transform="rotate({-90 + a} {f(ox + mx + 120)} {f(oy + 60)})">')
        c.put("skills/GUN_Spread_Bullet", ox + mx + 120 + 40, oy + 60)
        c.raw("</g>")
    # crow, both wing poses, facing right and mirrored
    for i, pose in enumerate(("up", "down", "up")):
        ox, oy = 20 + i * 190, 190
        body = anchors(regs, "skills/ConQua_body")["wingPivot"]
        wing = anchors(regs, f"skills/ConQua_wing_{pose}")["pivot"]
        mirror = i == 2
        if mirror:
            c.raw(f'<g transform="translate({f(2 * ox + 160)} 0) scale(-1 1)">')
        c.put("skills/ConQua_body", ox, oy, centre=False)
        c.put(f"skills/ConQua_wing_{pose}", ox + body[0] - wing[0], oy + body[1] - wing[1], centre=False)
        if mirror:
            c.raw("</g>")
    # wheel with light, arrow and cap, labels where the game puts them
    wx, wy = 600, 180
    c.put("ui/spin_wheel", wx, wy, centre=False)
    cx, cy = wx + 160, wy + 160
    lp = anchors(regs, "ui/spin_light")["pivot"]
    cell = 2
    doc = regs["ui"].docs["spin_light"]
    c.raw(f'<g transform="rotate({45 * cell} {f(cx)} {f(cy)})">' + doc.nested(cx - lp[0], cy - lp[1], prefix="lt_")
          + "</g>")
    import math
    for i, m in enumerate((2, 3, 5, 2, 4, 3, 10, 2)):
        a = math.radians(-90 + 45 * i + 22.5)
        c.raw(f'<g transform="rotate({f(45 * i + 22.5)} {f(cx + 96 * math.cos(a))} {f(cy + 96 * math.sin(a))})">'
              + label(cx + 96 * math.cos(a), cy + 96 * math.sin(a) + 8, f"x{m}", 22) + "</g>")
    ap = anchors(regs, "ui/spin_arrow")["pivot"]
    doc = regs["ui"].docs["spin_arrow"]
    c.raw(f'<g transform="rotate({45 * cell + 22} {f(cx)} {f(cy)})">' + doc.nested(cx - ap[0], cy - ap[1], prefix="ar_")
          + "</g>")
    c.put("ui/spin_cap", cx, cy, 56)
    # hero cards by star
    for s in range(1, 6):
        x, y = 20 + (s - 1) * 112, 400
        c.put(f"ui/HeroBg_{s}", x, y, 104, centre=False)
        c.put("skills/ConQua_body", x + 52, y + 62, 70)
        c.put(f"ui/HeroKhung_{s}", x, y, 104, centre=False)
        c.put(f"ui/rank_{s}", x + 52, y + 118, min(96, 14 + 21 * s))
    out = c.text()
    return out.replace(f'width="{SW}" height="{SH}" viewBox="0 0 {SW} {SH}"', 'width="900" height="640" viewBox="0 0 900 640"')


def popup(regs):
    """The reward popup and settings over a dimmed game screen."""
    c = Comp(regs, ns="p")
    c.raw(screen(regs, "mapBG_2").replace('<svg xmlns="http://www.w3.org/2000/svg"', '<svg'))
    c.raw(f'<rect width="{SW}" height="{SH}" fill="#0c0820" fill-opacity="0.6"/>')
    c.nine("ui/panel", 24, 150, 402, 560, scale=0.8)
    c.put("ui/banner_win", 225, 150, 330)
    c.raw(label(225, 176, "LEVEL COMPLETE", 20))
    c.put("ui/spin_wheel", 225, 340, 250)
    c.put("ui/spin_arrow", 225, 340 - (124 - 75) * 250 / 320, 60 * 250 / 320)
    c.put("ui/spin_cap", 225, 340, 46)
    c.nine("ui/panel_inner", 60, 480, 330, 60, scale=0.7)
    c.put("ui/coin", 150, 510, 34)
    c.raw(label(235, 518, "Collect +1.6K", 18))
    c.nine("ui/btn_green", 70, 560, 310, 72, scale=0.9)
    c.put("ui/icon_video", 120, 592, 34)
    c.raw(label(240, 602, "CLAIM x3", 24))
    c.raw(label(225, 670, "No, thanks", 16, col="#fff6e6"))
    c.put("ui/close", 404, 176, 44)
    # settings row sample
    c.nine("ui/panel", 40, 760, 370, 190, scale=0.6)
    c.nine("ui/ribbon", 95, 740, 260, 60, scale=0.6)
    c.raw(label(225, 774, "SETTINGS", 20))
    for i, (ic, on) in enumerate((("icon_sound_on", True), ("icon_music_off", False), ("icon_vibrate_on", True))):
        y = 818 + i * 40
        c.put(f"ui/{ic}", 90, y, 34)
        c.put(f"ui/toggle_{'on' if on else 'off'}", 340, y, 70)
        c.raw(label(120, y + 7, ("Sound", "Music", "Vibrate")[i], 17, anchor="start", col="#6b4a2a").replace(
            'stroke="#2a1e3c"', 'stroke="none"'))
    return c.text()
