"""Small vector kit for the unit parts: paths in y-up art pixels, cartoon fills
(base, one shade, one highlight, bold outline) and an SVG writer whose
view box is the part's own bounding box.

A part is authored in the space of the bone it hangs on (y up, origin at the
joint). The writer crops the SVG to the drawn shapes and reports where its
centre lies in bone space, which becomes the attachment offset.
"""
import math

OUTLINE = '#2b1e34'
STROKE = 3.0


# ---------------------------------------------------------------- colours

def _rgb(c):
    c = c.lstrip('#')
    return tuple(int(c[i:i + 2], 16) for i in (0, 2, 4))


def _hex(r, g, b):
    return '#%02x%02x%02x' % tuple(max(0, min(255, int(round(v)))) for v in (r, g, b))


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex(*(x + (y - x) * t for x, y in zip(ra, rb)))


def dark(c, t=0.28):
    """The one shade of a fill: towards a cool dark so shadows stay lively."""
    return mix(c, '#3a2458', t)


def light(c, t=0.45):
    return mix(c, '#ffffff', t)


def fmt(v):
    s = '%.1f' % v
    if s.endswith('.0'):
        s = s[:-2]
    return '0' if s == '-0' else s


# ---------------------------------------------------------------- paths

class P:
    """A path in y-up coordinates. Points are scaled by the part's scale on output."""

    def __init__(self):
        self.cmds = []

    def M(self, x, y):
        self.cmds.append(('M', [(x, y)]))
        return self

    def L(self, x, y):
        self.cmds.append(('L', [(x, y)]))
        return self

    def Q(self, cx, cy, x, y):
        self.cmds.append(('Q', [(cx, cy), (x, y)]))
        return self

    def C(self, c1x, c1y, c2x, c2y, x, y):
        self.cmds.append(('C', [(c1x, c1y), (c2x, c2y), (x, y)]))
        return self

    def Z(self):
        self.cmds.append(('Z', []))
        return self

    def extend(self, other):
        self.cmds.extend(other.cmds)
        return self

    def points(self):
        for _, pts in self.cmds:
            for p in pts:
                yield p

    def map(self, f):
        out = P()
        out.cmds = [(c, [f(x, y) for x, y in pts]) for c, pts in self.cmds]
        return out

    def moved(self, dx, dy):
        return self.map(lambda x, y: (x + dx, y + dy))

    def rotated(self, deg, ox=0.0, oy=0.0):
        a = math.radians(deg)
        ca, sa = math.cos(a), math.sin(a)
        return self.map(lambda x, y: (ox + (x - ox) * ca - (y - oy) * sa,
                                      oy + (x - ox) * sa + (y - oy) * ca))

    def scaled(self, sx, sy=None, ox=0.0, oy=0.0):
        sy = sx if sy is None else sy
        return self.map(lambda x, y: (ox + (x - ox) * sx, oy + (y - oy) * sy))

    def mirrored_x(self, ox=0.0):
        return self.map(lambda x, y: (2 * ox - x, y))

    def d(self, s):
        out = []
        for c, pts in self.cmds:
            out.append(c + ' '.join('%s %s' % (fmt(x * s), fmt(-y * s)) for x, y in pts))
        return ''.join(out)

    def bbox(self):
        xs = [p[0] for p in self.points()]
        ys = [p[1] for p in self.points()]
        return min(xs), min(ys), max(xs), max(ys)


K = 0.5523


def ellipse(cx, cy, rx, ry=None, rot=0.0):
    ry = rx if ry is None else ry
    p = (P().M(cx + rx, cy)
         .C(cx + rx, cy + K * ry, cx + K * rx, cy + ry, cx, cy + ry)
         .C(cx - K * rx, cy + ry, cx - rx, cy + K * ry, cx - rx, cy)
         .C(cx - rx, cy - K * ry, cx - K * rx, cy - ry, cx, cy - ry)
         .C(cx + K * rx, cy - ry, cx + rx, cy - K * ry, cx + rx, cy).Z())
    return p.rotated(rot, cx, cy) if rot else p


circle = ellipse


def poly(pts, closed=True):
    p = P().M(*pts[0])
    for q in pts[1:]:
        p.L(*q)
    return p.Z() if closed else p


def blob(pts, tension=1.0, closed=True):
    """Smooth curve through the points (Catmull-Rom turned into cubic segments)."""
    n = len(pts)
    p = P().M(*pts[0])
    last = n if closed else n - 1
    for i in range(last):
        p0 = pts[(i - 1) % n] if (closed or i > 0) else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if (closed or i + 2 < n) else pts[-1]
        t = tension / 6.0
        c1 = (p1[0] + (p2[0] - p0[0]) * t, p1[1] + (p2[1] - p0[1]) * t)
        c2 = (p2[0] - (p3[0] - p1[0]) * t, p2[1] - (p3[1] - p1[1]) * t)
        p.C(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    return p.Z() if closed else p


def rpoly(pts, r=2.0):
    """Polygon with rounded corners (radius clipped to half of each edge)."""
    n = len(pts)
    p = P()
    for i in range(n):
        a, b, c = pts[i - 1], pts[i], pts[(i + 1) % n]
        def toward(u, v, dist):
            dx, dy = v[0] - u[0], v[1] - u[1]
            ln = math.hypot(dx, dy) or 1.0
            k = min(dist, ln / 2) / ln
            return (u[0] + dx * k, u[1] + dy * k)
        rr = r[i] if isinstance(r, (list, tuple)) else r
        p1 = toward(b, a, rr)
        p2 = toward(b, c, rr)
        if i == 0:
            p.M(*p1)
        else:
            p.L(*p1)
        p.Q(b[0], b[1], p2[0], p2[1])
    return p.Z()


def rrect(x0, y0, x1, y1, r=3.0):
    return rpoly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], r)


def capsule(x1, y1, x2, y2, r1, r2=None):
    """Tapered limb between two joints with round ends."""
    r2 = r1 if r2 is None else r2
    dx, dy = x2 - x1, y2 - y1
    ln = math.hypot(dx, dy) or 1e-6
    ux, uy = dx / ln, dy / ln
    nx, ny = -uy, ux
    pts = []
    for i in range(7):
        t = math.pi * i / 6
        # end 1: half circle facing away from end 2
        cx_ = -ux * math.sin(t) + nx * math.cos(t)
        cy_ = -uy * math.sin(t) + ny * math.cos(t)
        pts.append((x1 + r1 * cx_, y1 + r1 * cy_))
    for i in range(7):
        t = math.pi * i / 6
        cx_ = ux * math.sin(t) - nx * math.cos(t)
        cy_ = uy * math.sin(t) - ny * math.cos(t)
        pts.append((x2 + r2 * cx_, y2 + r2 * cy_))
    return blob(pts, 1.0)


def star(cx, cy, r_out, r_in, n=5, rot=90.0):
    pts = []
    for i in range(2 * n):
        a = math.radians(rot + 180.0 * i / n)
        r = r_out if i % 2 == 0 else r_in
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(pts)


# ---------------------------------------------------------------- parts

class Part:
    """One SVG sprite. Coordinates are art pixels of the design size; `s` scales them."""

    def __init__(self, name, s=1.0, sw=STROKE):
        self.name = name
        self.s = s
        # big units get slightly bolder lines so they read the same on screen
        self.swk = max(1.0, s) ** 0.5
        self.sw = sw
        self.defs = []
        self.items = []
        self.box = None
        self.n = 0

    def _grow(self, p, pad):
        x0, y0, x1, y1 = p.bbox()
        b = (x0 * self.s - pad, y0 * self.s - pad, x1 * self.s + pad, y1 * self.s + pad)
        if self.box is None:
            self.box = b
        else:
            self.box = (min(self.box[0], b[0]), min(self.box[1], b[1]),
                        max(self.box[2], b[2]), max(self.box[3], b[3]))

    def _id(self):
        self.n += 1
        return '%s%d' % (self.name.replace('_', ''), self.n)

    def fill(self, p, col, outline=True, shade=True, hi=True, sw=None, opacity=None,
             shade_col=None, hi_col=None, shade_k=None, hi_at=None, line=None):
        """A cartoon shape: base colour, a shade crescent low right, a highlight high left, outline."""
        sw = (self.sw if sw is None else sw) * self.swk
        d = p.d(self.s)
        self._grow(p, (sw / 2 if outline else 0) + 0.5)
        op = '' if opacity is None else ' opacity="%s"' % fmt2(opacity)
        if not (shade or hi):
            if not outline:
                self.items.append('<path d="%s" fill="%s"%s/>' % (d, col, op))
                return
            # fill and outline share one path definition
            pid = self._id()
            self.defs.append('<path id="%s" d="%s"/>' % (pid, d))
            self.items.append('<use href="#%s" fill="%s"%s/>' % (pid, col, op))
        else:
            pid = self._id()
            self.defs.append('<path id="%s" d="%s"/>' % (pid, d))
            cid = pid + 'c'
            self.defs.append('<clipPath id="%s"><use href="#%s"/></clipPath>' % (cid, pid))
            g = []
            x0, y0, x1, y1 = p.bbox()
            w, h = (x1 - x0) * self.s, (y1 - y0) * self.s
            if shade:
                k = shade_k if shade_k is not None else max(1.4, min(7.0, 0.16 * min(w, h)))
                g.append('<use href="#%s" fill="%s"/>' % (pid, shade_col or dark(col)))
                g.append('<use href="#%s" fill="%s" transform="translate(%s %s)"/>' % (pid, col, fmt(-k), fmt(-k * 0.9)))
            else:
                g.append('<use href="#%s" fill="%s"/>' % (pid, col))
            if hi:
                if hi_at is not None:
                    hx, hy, hrx, hry = hi_at
                else:
                    hx, hy = x0 + 0.33 * (x1 - x0), y1 - 0.27 * (y1 - y0)
                    hrx, hry = 0.17 * (x1 - x0), 0.11 * (y1 - y0)
                g.append('<path d="%s" fill="%s" opacity="0.75"/>' % (
                    ellipse(hx, hy, hrx, hry, -20).d(self.s), hi_col or light(col)))
            self.items.append('<g clip-path="url(#%s)"%s>%s</g>' % (cid, op, ''.join(g)))
        if outline:
            self.items.append('<use href="#%s" fill="none" stroke="%s" stroke-width="%s" '
                              'stroke-linejoin="round"%s/>' % (pid, line or OUTLINE, fmt2(sw), op))

    def flat(self, p, col, opacity=None):
        self.fill(p, col, outline=False, shade=False, hi=False, opacity=opacity)

    def stroke(self, p, col=OUTLINE, sw=None, opacity=None, cap='round'):
        sw = (self.sw if sw is None else sw) * self.swk
        self._grow(p, sw / 2 + 0.5)
        op = '' if opacity is None else ' opacity="%s"' % fmt2(opacity)
        self.items.append('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="%s" '
                          'stroke-linejoin="round"%s/>' % (p.d(self.s), col, fmt2(sw), cap, op))

    def glow(self, cx, cy, rx, ry, col, opacity=0.8, inner=None):
        """Soft radial glow (no outline), for auras, magic and light."""
        gid = self._id()
        inner = inner or col
        self.defs.append('<radialGradient id="%s"><stop offset="0" stop-color="%s" stop-opacity="%s"/>'
                         '<stop offset="0.55" stop-color="%s" stop-opacity="%s"/>'
                         '<stop offset="1" stop-color="%s" stop-opacity="0"/></radialGradient>'
                         % (gid, inner, fmt2(opacity), col, fmt2(opacity * 0.45), col))
        p = ellipse(cx, cy, rx, ry)
        self._grow(p, 0.5)
        self.items.append('<path d="%s" fill="url(#%s)"/>' % (p.d(self.s), gid))

    def eye(self, cx, cy, rx, ry, look=(0.35, 0.0), col='#2b1e34', white=False, glint=True):
        if white:
            self.fill(ellipse(cx, cy, rx, ry), '#ffffff', shade=False, hi=False, sw=1.3)
            self.flat(ellipse(cx + look[0] * rx, cy + look[1] * ry, rx * 0.75, ry * 0.8), col)
        else:
            self.flat(ellipse(cx, cy, rx, ry), col)
        if glint:
            gx = cx + (look[0] * rx if white else 0) + rx * 0.22
            self.flat(ellipse(gx, cy + ry * 0.32, rx * 0.36, ry * 0.26), '#ffffff')

    def svg(self, centred=False):
        x0, y0, x1, y1 = self.box
        if centred:
            # keep the origin in the middle so the sprite is placed by its own centre
            hx, hy = max(-x0, x1), max(-y0, y1)
            x0, y0, x1, y1 = -hx, -hy, hx, hy
        x0, y0, x1, y1 = math.floor(x0), math.floor(y0), math.ceil(x1), math.ceil(y1)
        w, h = x1 - x0, y1 - y0
        body = ''.join(self.items)
        defs = '<defs>%s</defs>' % ''.join(self.defs) if self.defs else ''
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="%d %d %d %d">'
               '%s%s</svg>\n' % (w, h, x0, -y1, w, h, defs, body))
        return svg, ((x0 + x1) / 2.0, (y0 + y1) / 2.0), (w, h)


def fmt2(v):
    s = '%.2f' % v
    s = s.rstrip('0').rstrip('.')
    return s or '0'
