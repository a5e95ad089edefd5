"""Composite previews read back from the written files, posed the way the game's
runtime poses them: world = parent * translate(x, y) * rotate(angle) * scale(sx, sy),
timeline rotations and translations added to the set-up pose, scales multiplied,
an attachment drawn centred on its offset in bone space."""
import json
import math
import os
import re
import subprocess

ID_RE = re.compile(r'id="([^"]+)"')
URL_RE = re.compile(r'url\(#([^)]+)\)')
HREF_RE = re.compile(r'href="#([^"]+)"')
SVG_RE = re.compile(r'<svg[^>]*width="(\d+)" height="(\d+)" viewBox="(-?[\d.]+) (-?[\d.]+) [\d.]+ [\d.]+">(.*)</svg>', re.S)


def mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def trs(x, y, rot, sx, sy):
    r = math.radians(rot)
    c, s = math.cos(r), math.sin(r)
    return (c * sx, s * sx, -s * sy, c * sy, x, y)


def ease(curve, f):
    if curve == 'stepped':
        return 0.0
    if curve == 'smooth':
        return f * f * (3 - 2 * f)
    return f


def sample(keys, t, fields, default):
    if not keys:
        return default
    if t <= keys[0]['time']:
        return tuple(keys[0].get(f, d) for f, d in zip(fields, default))
    for a, b in zip(keys, keys[1:]):
        if a['time'] <= t < b['time']:
            f = ease(a.get('curve', 'linear'), (t - a['time']) / (b['time'] - a['time']))
            return tuple(a.get(k, d) + (b.get(k, d) - a.get(k, d)) * f for k, d in zip(fields, default))
    return tuple(keys[-1].get(f, d) for f, d in zip(fields, default))


def sample_color(keys, t):
    def rgba(h):
        return [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4, 6)]
    if t <= keys[0]['time']:
        return rgba(keys[0]['color'])
    for a, b in zip(keys, keys[1:]):
        if a['time'] <= t < b['time']:
            f = ease(a.get('curve', 'linear'), (t - a['time']) / (b['time'] - a['time']))
            ca, cb = rgba(a['color']), rgba(b['color'])
            return [x + (y - x) * f for x, y in zip(ca, cb)]
    return rgba(keys[-1]['color'])


class Library:
    """Sprites read from content/art, each given a unique id prefix for composing."""

    def __init__(self, root):
        self.root = root
        self.sprites = {}
        self.defs = []
        self.tints = set()

    def get(self, name):
        if name not in self.sprites:
            path = os.path.join(self.root, 'content', 'art', name + '.svg')
            text = open(path).read()
            m = SVG_RE.search(text)
            if not m:
                raise ValueError('%s: not a sprite written by the generator' % path)
            w, h, vx, vy, inner = int(m.group(1)), int(m.group(2)), float(m.group(3)), float(m.group(4)), m.group(5)
            pre = 's%d_' % len(self.sprites)
            inner = ID_RE.sub(lambda k: 'id="%s%s"' % (pre, k.group(1)), inner)
            inner = URL_RE.sub(lambda k: 'url(#%s%s)' % (pre, k.group(1)), inner)
            inner = HREF_RE.sub(lambda k: 'href="#%s%s"' % (pre, k.group(1)), inner)
            sid = pre + 'g'
            self.defs.append('<g id="%s" transform="matrix(1 0 0 -1 %s %s)">%s</g>'
                             % (sid, -vx - w / 2.0, vy + h / 2.0, inner))
            self.sprites[name] = (sid, w, h)
        return self.sprites[name]


def load_skel(root, name):
    with open(os.path.join(root, 'content', 'skeletons', name + '.skel.json')) as f:
        return json.load(f)


def pose(skel, clip_name, t, skin=0):
    """Returns [(sprite, matrix, rgba)] in draw order for a clip at time t."""
    anim = skel['animations'].get(clip_name, {}) if clip_name else {}
    bt = anim.get('bones', {})
    world = {}
    for b in skel['bones']:
        tl = bt.get(b['name'], {})
        r, = sample(tl.get('rotate'), t, ('angle',), (0.0,))
        x, y = sample(tl.get('translate'), t, ('x', 'y'), (0.0, 0.0))
        sx, sy = sample(tl.get('scale'), t, ('x', 'y'), (1.0, 1.0))
        local = trs(b.get('x', 0) + x, b.get('y', 0) + y, b.get('rotation', 0) + r,
                    b.get('scaleX', 1) * sx, b.get('scaleY', 1) * sy)
        p = b.get('parent')
        world[b['name']] = mul(world[p], local) if p else local
    skins = skel['skins']
    default = next((s for s in skins if s['name'] == 'default'), {'attachments': {}})
    playable = [s for s in skins if s['name'] != 'default']
    active = playable[skin] if skin < len(playable) else default
    st = anim.get('slots', {})
    out = []
    for sl in skel['slots']:
        att = sl.get('attachment')
        keys = st.get(sl['name'], {}).get('attachment')
        if keys:
            cur = keys[0]['name'] if t >= keys[0]['time'] else att
            for k in keys:
                if k['time'] <= t:
                    cur = k['name']
            att = cur
        if att is None:
            continue
        a = active['attachments'].get(sl['name'], {}).get(att) or default['attachments'].get(sl['name'], {}).get(att)
        if a is None:
            continue
        ck = st.get(sl['name'], {}).get('color')
        col = sample_color(ck, t) if ck else sample_color([{'time': 0, 'color': sl.get('color', 'FFFFFFFF')}], 0)
        m = mul(world[sl['bone']], trs(a.get('x', 0), a.get('y', 0), a.get('rotation', 0),
                                       a.get('scaleX', 1), a.get('scaleY', 1)))
        out.append((a['sprite'], m, col))
    return out


def compose(lib, items, ox, oy, zoom=1.0, flip=False):
    """SVG group for one posed unit with its feet at (ox, oy) on the sheet."""
    parts = []
    fx = -zoom if flip else zoom
    base = (fx, 0, 0, -zoom, ox, oy)
    for sprite, m, col in items:
        if col[3] <= 0.003:
            continue
        sid, w, h = lib.get(sprite)
        M = mul(base, m)
        op = '' if col[3] >= 0.999 else ' opacity="%.3f"' % col[3]
        filt = ''
        if any(c < 0.995 for c in col[:3]):
            fid = 'tint%02x%02x%02x' % tuple(int(c * 255) for c in col[:3])
            if fid not in lib.tints:
                lib.tints.add(fid)
                lib.defs.append('<filter id="%s" filterUnits="userSpaceOnUse" x="-5000" y="-5000" width="10000" height="10000"><feColorMatrix type="matrix" values="%.3f 0 0 0 0 0 %.3f 0 0 0 '
                                '0 0 %.3f 0 0 0 0 0 1 0"/></filter>' % (fid, col[0], col[1], col[2]))
            filt = ' filter="url(#%s)"' % fid
        parts.append('<use href="#%s" transform="matrix(%.4f %.4f %.4f %.4f %.2f %.2f)"%s%s/>'
                     % (sid, M[0], M[1], M[2], M[3], M[4], M[5], op, filt))
    return ''.join(parts)


def page(lib, w, h, body, bg='#7ec0ee'):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d"><defs>%s</defs>'
            '<rect width="%d" height="%d" fill="%s"/>%s</svg>' % (w, h, w, h, ''.join(lib.defs), w, h, bg, body))


def label(x, y, text, size=11):
    return ('<text x="%.1f" y="%.1f" font-family="DejaVu Sans" font-size="%d" text-anchor="middle" '
            'fill="#1a1030">%s</text>' % (x, y, size, text))


def ground(x, y, w):
    return '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#000" opacity="0.18"/>' % (x, y, w, w * 0.18)


def render(svg_text, out_png, svg_path=None):
    svg_path = svg_path or out_png[:-4] + '.svg'
    with open(svg_path, 'w') as f:
        f.write(svg_text)
    subprocess.run(['rsvg-convert', '-o', out_png, svg_path], check=True)


def contact_sheet(root, names, skin, out_dir, zoom=1.5, cols=11, clip=None, t=0.0, tag=''):
    lib = Library(root)
    cw, ch = 120 * zoom, 150 * zoom
    rows = (len(names) + cols - 1) // cols
    body = []
    for i, n in enumerate(names):
        skel = load_skel(root, n)
        cx = (i % cols) * cw + cw / 2
        cy = (i // cols) * ch + ch - 22 * zoom
        big = skel['name'].startswith('Boss')
        z = zoom * (0.75 if big else 1.0)
        body.append(ground(cx, cy, 26 * z))
        body.append(compose(lib, pose(skel, clip, t, skin), cx, cy, z))
        body.append(label(cx, cy + 16 * zoom, n, int(9 * zoom)))
    svg = page(lib, cols * cw, rows * ch, ''.join(body))
    render(svg, os.path.join(out_dir, 'sheet_skin%d%s.png' % (skin, tag)))


def frames_sheet(root, name, out_dir, clips=None, n=6, zoom=1.6, skin=0):
    lib = Library(root)
    skel = load_skel(root, name)
    clips = clips or list(skel['animations'].keys())
    cw, ch = 130 * zoom, 150 * zoom
    if name.startswith('Boss'):
        cw, ch = 190 * zoom, 210 * zoom
    body = []
    for r, cn in enumerate(clips):
        a = skel['animations'][cn]
        dur = a.get('duration', 1.0)
        hit = next((e['time'] for e in a.get('events', []) if e['name'] == 'hit'), None)
        times = [dur * k / (n - 1) for k in range(n)]
        if hit is not None:
            times = sorted(set([round(x, 3) for x in times[:-1]] + [hit]))[:n + 1]
        for c, t in enumerate(times):
            cx = c * cw + cw / 2 + 60
            cy = r * ch + ch - 24 * zoom
            body.append(ground(cx, cy, 24 * zoom))
            body.append(compose(lib, pose(skel, cn, t, skin), cx, cy, zoom))
            txt = '%s %.2f%s' % (cn, t, ' HIT' if hit is not None and abs(t - hit) < 1e-6 else '')
            body.append(label(cx, cy + 14 * zoom, txt, int(8 * zoom)))
    cols = n + 1
    svg = page(lib, cols * cw + 60, len(clips) * ch, ''.join(body))
    render(svg, os.path.join(out_dir, 'frames_%s.png' % name))
