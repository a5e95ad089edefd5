"""Shared look of the interface kit: palette, the button body, shaded discs and outlined shapes."""
from svg import (OUT, f, Doc, el, g, rect, circle, ellipse, path, poly, mix, light, dark,
                 rrect_d, stroke, gloss)

# Button and accent colours: (top, base, lip). The game darkens for pressed.
COLORS = {
    "green": ("#9ff06a", "#55c93a", "#2c8a2c"),
    "blue": ("#8fd3ff", "#3b9cf0", "#1d5fb5"),
    "orange": ("#ffd66a", "#ffa628", "#cc6512"),
    "red": ("#ff9a8a", "#ef4b4b", "#a3263a"),
    "purple": ("#d2a6ff", "#9a5ce6", "#5a2fa3"),
    "grey": ("#e1e5ec", "#aab1be", "#697183"),
    "yellow": ("#fff3a0", "#ffd23a", "#d58f12"),
    "cyan": ("#b5f6ff", "#48d3f0", "#1c86b4"),
}
GOLD = ("#fff2a6", "#ffc933", "#d9861a")
CREAM = "#fff6e6"
PANEL_BLUE = ("#6cb6ff", "#3f7fe0", "#23489c")


class Registry:
    """Named documents of one output folder plus slice borders."""

    def __init__(self, folder):
        self.folder = folder
        self.docs = {}
        self.slices = {}
        self.anchors = {}

    def add(self, name, doc, slices=None, anchors=None):
        assert name not in self.docs, name
        self.docs[name] = doc
        if slices:
            self.slices[f"{self.folder}/{name}"] = list(slices)
        if anchors:
            self.anchors[f"{self.folder}/{name}"] = anchors
        return doc


def body_button(d, x, y, w, h, col, r=None, lip=None, sw=4, glossy=True):
    """Chunky cartoon button: outlined body, darker lip below, gradient face, top gloss."""
    top, base, lipc = COLORS[col] if isinstance(col, str) else col
    r = h * 0.32 if r is None else r
    lip = max(4, round(h * 0.11)) if lip is None else lip
    out = []
    out.append(rect(x, y, w, h, r, fill=lipc, **stroke(sw)))
    face = d.lin([(0, top), (0.55, base), (1, mix(base, lipc, 0.35))])
    out.append(rect(x + sw / 2, y + sw / 2, w - sw, h - sw - lip, r - sw / 2, fill=face))
    # thin light rim on the face edge sells the bevel
    out.append(rect(x + sw / 2 + 1.5, y + sw / 2 + 1.5, w - sw - 3, h - sw - lip - 3, r - sw / 2 - 1.5,
                    fill="none", stroke=light(top, 0.5), stroke_opacity=0.55, stroke_width=1.5))
    if glossy:
        gi = sw / 2 + max(4, r * 0.28)
        clip = d.clip(rect(x + sw / 2 + 2, y + sw / 2 + 2, w - sw - 4, h - sw - lip - 4, r - sw / 2 - 2))
        out.append(g([gloss(d, x + gi, y + sw / 2 + 3, w - 2 * gi, (h - lip) * 0.36, (h - lip) * 0.18, 0.55)],
                     clip_path=clip))
    return out


def disc(d, cx, cy, r, col, sw=3.5, glossy=True):
    """Shaded round body with outline (coins, dots, knobs, round buttons)."""
    top, base, lipc = COLORS[col] if isinstance(col, str) else col
    fill = d.rad([(0, top), (0.6, base), (1, lipc)], cx=0.4, cy=0.32, r=0.75)
    out = [circle(cx, cy, r, fill=fill, **stroke(sw))]
    if glossy:
        gl = d.lin([(0, "#ffffff", 0.7), (1, "#ffffff", 0)])
        out.append(ellipse(cx - r * 0.12, cy - r * 0.42, r * 0.55, r * 0.3, fill=gl))
    return out


def shaded(d, shape_fn, top, base, low, sw=3.5, vertical=True):
    """Outlined shape with a top-to-bottom light-to-shadow fill."""
    fill = d.lin([(0, top), (0.5, base), (1, low)]) if vertical else d.lin(
        [(0, top), (0.5, base), (1, low)], 0, 0, 1, 0)
    return shape_fn(fill=fill, **stroke(sw))


def spark(cx, cy, r, col="#ffffff", op=0.9):
    """Four-point glint."""
    k = r * 0.22
    dd = (f"M{f(cx)} {f(cy - r)} Q{f(cx + k)} {f(cy - k)} {f(cx + r)} {f(cy)} "
          f"Q{f(cx + k)} {f(cy + k)} {f(cx)} {f(cy + r)} Q{f(cx - k)} {f(cy + k)} {f(cx - r)} {f(cy)} "
          f"Q{f(cx - k)} {f(cy - k)} {f(cx)} {f(cy - r)} Z")
    return path(dd, fill=col, fill_opacity=op)


def merged(shapes, fill, sw=3.5, col=OUT):
    """One outline around the union of several shapes: outlined copies first, plain fills on top.

    shapes are callables taking SVG attributes and returning an element.
    """
    return ([s(fill=col, stroke=col, stroke_width=sw * 2, stroke_linejoin="round") for s in shapes]
            + [s(fill=fill) for s in shapes])
