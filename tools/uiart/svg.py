"""Tiny SVG writer: documents with local gradient ids, shape helpers, colour maths.

Everything is plain strings so output is byte-stable between runs.
"""
import math

OUT = "#2a1e3c"  # the kit's outline colour: a deep plum reads softer than black


def f(v):
    """Short, stable number text."""
    if isinstance(v, int):
        return str(v)
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        if k == "xlink-href":
            k = "href"
        out.append(f'{k}="{f(v) if isinstance(v, (int, float)) else v}"')
    return (" " + " ".join(out)) if out else ""


def el(tag, children=None, **kw):
    if children is None:
        return f"<{tag}{attrs(kw)}/>"
    if isinstance(children, str):
        children = [children]
    return f"<{tag}{attrs(kw)}>" + "".join(children) + f"</{tag}>"


def g(children, **kw):
    return el("g", list(children), **kw)


# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip("#")
    return [int(c[i:i + 2], 16) for i in (0, 2, 4)]


def _hex(rgb):
    return "#" + "".join(f"{max(0, min(255, int(round(v)))):02x}" for v in rgb)


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex([ra[i] + (rb[i] - ra[i]) * t for i in range(3)])


def light(c, t):
    return mix(c, "#ffffff", t)


def dark(c, t):
    # shadows lean towards plum, not grey, so shaded colours stay lively
    return mix(c, "#1c1030", t)


# ---------------------------------------------------------------- documents

class Doc:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.defs = []
        self.body = []
        self._n = 0

    def uid(self, p="d"):
        self._n += 1
        return f"{p}{self._n}"

    def add(self, *items):
        for it in items:
            if isinstance(it, (list, tuple)):
                self.add(*it)
            elif it:
                self.body.append(it)
        return self

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, user=False):
        """Linear gradient; stops are (offset, colour[, opacity])."""
        i = self.uid("l")
        st = [el("stop", offset=s[0], stop_color=s[1],
                 stop_opacity=(s[2] if len(s) > 2 else None)) for s in stops]
        self.defs.append(el("linearGradient", st, id=i, x1=x1, y1=y1, x2=x2, y2=y2,
                            gradientUnits=("userSpaceOnUse" if user else None)))
        return f"url(#{i})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, user=False):
        i = self.uid("r")
        st = [el("stop", offset=s[0], stop_color=s[1],
                 stop_opacity=(s[2] if len(s) > 2 else None)) for s in stops]
        self.defs.append(el("radialGradient", st, id=i, cx=cx, cy=cy, r=r, fx=fx, fy=fy,
                            gradientUnits=("userSpaceOnUse" if user else None)))
        return f"url(#{i})"

    def clip(self, shape):
        i = self.uid("c")
        self.defs.append(el("clipPath", [shape], id=i))
        return f"url(#{i})"

    def inner(self, prefix=""):
        """Defs and body only, ids prefixed so several documents can share one file."""
        s = ""
        if self.defs:
            s += "<defs>" + "".join(self.defs) + "</defs>"
        s += "".join(self.body)
        if prefix:
            s = s.replace('id="', f'id="{prefix}').replace("url(#", f"url(#{prefix}")
            s = s.replace('href="#', f'href="#{prefix}')
        return s

    def text(self):
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(self.w)}px" height="{f(self.h)}px" '
                f'viewBox="0 0 {f(self.w)} {f(self.h)}">' + self.inner() + "</svg>\n")

    def nested(self, x, y, w=None, h=None, prefix="n"):
        """This document as a nested <svg> placed at x, y (scaled to w x h)."""
        w = self.w if w is None else w
        h = self.h if h is None else h
        return (f'<svg x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" '
                f'viewBox="0 0 {f(self.w)} {f(self.h)}">'
                + self.inner(prefix) + "</svg>")


# ---------------------------------------------------------------- shapes

def rect(x, y, w, h, r=0, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=(r or None), **kw)


def circle(cx, cy, r, **kw):
    return el("circle", cx=cx, cy=cy, r=r, **kw)


def ellipse(cx, cy, rx, ry, **kw):
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, **kw)


def path(d, **kw):
    return el("path", d=d, **kw)


def pts(points):
    return " ".join(f"{f(x)},{f(y)}" for x, y in points)


def poly(points, **kw):
    return el("polygon", points=pts(points), **kw)


def polyline(points, **kw):
    return el("polyline", points=pts(points), **kw)


def pathd(points, close=True):
    d = "M" + " L".join(f"{f(x)} {f(y)}" for x, y in points)
    return d + (" Z" if close else "")


def smooth(points, close=True, t=0.5):
    """Catmull-Rom through the points as cubic Beziers: hand-drawn looking blobs."""
    n = len(points)
    if n < 3:
        return pathd(points, close)
    d = f"M{f(points[0][0])} {f(points[0][1])}"
    rng = range(n) if close else range(n - 1)
    for i in rng:
        p0 = points[(i - 1) % n] if (close or i > 0) else points[i]
        p1 = points[i]
        p2 = points[(i + 1) % n]
        p3 = points[(i + 2) % n] if (close or i + 2 < n) else p2
        c1 = (p1[0] + (p2[0] - p0[0]) * t / 3, p1[1] + (p2[1] - p0[1]) * t / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * t / 3, p2[1] - (p3[1] - p1[1]) * t / 3)
        d += f" C{f(c1[0])} {f(c1[1])} {f(c2[0])} {f(c2[1])} {f(p2[0])} {f(p2[1])}"
    return d + (" Z" if close else "")


def star_points(cx, cy, ro, ri, n=5, rot=-90):
    out = []
    for i in range(n * 2):
        a = math.radians(rot + i * 180 / n)
        r = ro if i % 2 == 0 else ri
        out.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return out


def rounded_star(cx, cy, ro, ri, n=5, rot=-90, k=0.18):
    """Star with softened tips (quadratic corners)."""
    p = star_points(cx, cy, ro, ri, n, rot)
    m = len(p)
    d = ""
    for i in range(m):
        a, b, c = p[i - 1], p[i], p[(i + 1) % m]
        s = (b[0] + (a[0] - b[0]) * k, b[1] + (a[1] - b[1]) * k)
        e = (b[0] + (c[0] - b[0]) * k, b[1] + (c[1] - b[1]) * k)
        d += ("M" if i == 0 else " L") + f"{f(s[0])} {f(s[1])} Q{f(b[0])} {f(b[1])} {f(e[0])} {f(e[1])}"
    return d + " Z"


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return (cx + r * math.cos(a), cy + r * math.sin(a))


def wedge(cx, cy, r0, r1, a0, a1):
    """Annular sector between radii r0..r1 and angles a0..a1 (degrees, SVG orientation)."""
    p1, p2 = polar(cx, cy, r1, a0), polar(cx, cy, r1, a1)
    big = 1 if (a1 - a0) % 360 > 180 else 0
    if r0 <= 0:
        return (f"M{f(cx)} {f(cy)} L{f(p1[0])} {f(p1[1])} A{f(r1)} {f(r1)} 0 {big} 1 "
                f"{f(p2[0])} {f(p2[1])} Z")
    q1, q2 = polar(cx, cy, r0, a1), polar(cx, cy, r0, a0)
    return (f"M{f(p1[0])} {f(p1[1])} A{f(r1)} {f(r1)} 0 {big} 1 {f(p2[0])} {f(p2[1])} "
            f"L{f(q1[0])} {f(q1[1])} A{f(r0)} {f(r0)} 0 {big} 0 {f(q2[0])} {f(q2[1])} Z")


def rrect_d(x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    return (f"M{f(x + r)} {f(y)} H{f(x + w - r)} A{f(r)} {f(r)} 0 0 1 {f(x + w)} {f(y + r)} "
            f"V{f(y + h - r)} A{f(r)} {f(r)} 0 0 1 {f(x + w - r)} {f(y + h)} H{f(x + r)} "
            f"A{f(r)} {f(r)} 0 0 1 {f(x)} {f(y + h - r)} V{f(y + r)} A{f(r)} {f(r)} 0 0 1 "
            f"{f(x + r)} {f(y)} Z")


def circle_d(cx, cy, r):
    return (f"M{f(cx - r)} {f(cy)} A{f(r)} {f(r)} 0 1 0 {f(cx + r)} {f(cy)} "
            f"A{f(r)} {f(r)} 0 1 0 {f(cx - r)} {f(cy)} Z")


def stroke(w, c=OUT, **kw):
    d = dict(stroke=c, stroke_width=w, stroke_linejoin="round", stroke_linecap="round")
    d.update(kw)
    return d


def gloss(d, x, y, w, h, r, op=0.45):
    """The kit's soft top highlight: a white rounded band fading downwards."""
    gr = d.lin([(0, "#ffffff", op), (1, "#ffffff", 0.0)])
    return rect(x, y, w, h, r, fill=gr)
