"""Two-legged units: the shared rig, the part drawings and the clips.

Every chain unit, most monsters and the cat bosses are built here from a
design record (see units.py). Parts are drawn in the space of the bone they
hang on, with y up and the joint at the origin; limbs hang straight down in
their own space and the set-up pose turns them into the unit's stance.
"""
import math

from svgkit import P, Part, ellipse, circle, poly, blob, rpoly, rrect, capsule, star, mix, light, dark, OUTLINE
from look import MATERIALS, FUR, SNOW, glow_of
from rig import Rig, Clip

# ----------------------------------------------------------------- geometry

BASE_GEOM = {
    'hip_y': 30.0, 'leg_dx': 5.0, 'leg_len': 21.0, 'body_y': 2.0,
    'sh_front': (7.0, 19.0), 'sh_back': (-8.0, 19.0), 'arm_len': 14.0,
    'neck': (1.0, 23.0), 'head_r': 17.0, 'bung': (1.0, 8.0), 'cape': (-3.0, 21.0),
    'torso_w': 12.0, 'torso_top': 23.0, 'torso_bot': -6.0, 'limb_r': 4.6, 'leg_r': 5.4,
}

# Set-up angles per stance (absolute local angles; limbs hang down at 0).
STANCES = {
    'melee':    {'arm_r': 28, 'TayPhai': -52, 'arm_l': 42, 'TayTrai': -42},
    'shield':   {'arm_r': 50, 'TayPhai': -78, 'arm_l': 50, 'TayTrai': -50},
    'spear':    {'arm_r': 40, 'TayPhai': -40, 'arm_l': 42, 'TayTrai': -42},
    'heavy':    {'arm_r': 30, 'TayPhai': -64, 'arm_l': 36, 'TayTrai': -36},
    'sling':    {'arm_r': 18, 'TayPhai': -18, 'arm_l': 10, 'TayTrai': 0},
    'bow':      {'arm_r': 36, 'TayPhai': -54, 'arm_l': 30, 'TayTrai': 20},
    'crossbow': {'arm_r': 55, 'TayPhai': -55, 'arm_l': 70, 'TayTrai': -20},
    'staff':    {'arm_r': 38, 'TayPhai': -38, 'arm_l': 12, 'TayTrai': 0},
    'gun':      {'arm_r': 50, 'TayPhai': -50, 'arm_l': 66, 'TayTrai': -10},
    'claws':    {'arm_r': 30, 'TayPhai': 10, 'arm_l': 24, 'TayTrai': 10},
    'cast':     {'arm_r': 24, 'TayPhai': -10, 'arm_l': 18, 'TayTrai': 20},
}

# ----------------------------------------------------------------- helpers


def mat(name):
    return MATERIALS[name]


def team_col(pal, key):
    return pal[key] if key in pal else key


def sparkle(p, x, y, r, col='#ffffff', op=0.95):
    p.flat(star(x, y, r, r * 0.28, 4, 90), col, opacity=op)


# ----------------------------------------------------------------- heads


def hair_shape(cx, cy, r, style):
    pts = []
    if style == 'bald':
        return None
    spikes = style in ('messy', 'spiky', 'wild')
    n = 9
    for i in range(n + 1):
        a = math.radians(22 + (212 - 22) * i / n)
        rr = r + 2.6
        if spikes and 0 < i < n:
            rr += 3.2 if i % 2 else 0.0
            if style == 'wild':
                rr += 1.5
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    if style in ('long', 'ponytail'):
        pts += [(cx - r - 3, cy - 12), (cx - r + 1, cy - 22 if style == 'long' else cy - 8),
                (cx - r + 8, cy - 14 if style == 'long' else cy - 4)]
    # back of the head down to the ear, then the hair line over the forehead
    pts += [(cx - r + 4, cy - 5), (cx - 9, cy + 2), (cx - 5, cy + 9),
            (cx + 2, cy + 8.5), (cx + 8, cy + 10.5), (cx + 13, cy + 8)]
    return blob(pts, 0.9)


def draw_face(p, u, cx, cy, r, eyes='normal'):
    skin = u.d.get('skin', '#f6cfa8')
    p.fill(ellipse(cx - r * 0.66, cy - 1.5, 4.2, 5.2), skin)                      # ear
    p.fill(ellipse(cx, cy, r * 1.04, r * 0.97), skin, hi_at=(cx - 3, cy + 8, 6, 3.5))
    p.flat(ellipse(cx - r * 0.66 + 0.6, cy - 1.5, 1.8, 2.6), dark(skin, 0.35))
    ex1, ex2, ey = cx + 5.5, cx + 12.8, cy - 1.5
    if eyes == 'glow':
        col = u.d.get('eye_col', '#ff4a3d')
        p.glow(ex1 + 3, ey, 12, 7, col, 0.6)
        p.flat(ellipse(ex1, ey, 2.8, 2.2), col)
        p.flat(ellipse(ex2, ey, 2.4, 2.0), col)
        p.flat(ellipse(ex1 + 0.6, ey + 0.4, 1.1, 0.8), '#ffffff')
    else:
        p.eye(ex1, ey, 2.6, 3.7, look=(0.3, 0.05))
        p.eye(ex2, ey, 2.2, 3.4, look=(0.3, 0.05))
    if eyes == 'fierce' or eyes == 'glow':
        p.stroke(P().M(ex1 - 3.2, ey + 5.2).L(ex1 + 3, ey + 3.6), sw=2.2)
        p.stroke(P().M(ex2 - 2.6, ey + 3.8).L(ex2 + 2.4, ey + 5.0), sw=2.0)
    else:
        p.stroke(P().M(ex1 - 2.6, ey + 5.4).Q(ex1, ey + 6.6, ex1 + 2.6, ey + 5.6), sw=1.8)
        p.stroke(P().M(ex2 - 2.2, ey + 5.2).Q(ex2, ey + 6.2, ex2 + 2.2, ey + 5.4), sw=1.6)
    mouth = u.d.get('mouth', 'smile')
    if mouth == 'smile':
        p.stroke(P().M(cx + 7.5, cy - 8.5).Q(cx + 10.5, cy - 11.2, cx + 13.5, cy - 8.3), sw=1.8)
    elif mouth == 'grin':
        p.fill(P().M(cx + 6.5, cy - 8).Q(cx + 10.5, cy - 13.5, cx + 14.8, cy - 7.6).Z(), '#8a2a35',
               shade=False, hi=False, sw=1.6)
    elif mouth == 'stern':
        p.stroke(P().M(cx + 8, cy - 9.5).L(cx + 13.5, cy - 9.2), sw=1.8)
    p.flat(ellipse(cx + 3.8, cy - 6.5, 2.8, 1.5), '#ff7f8a', opacity=0.45)
    p.stroke(P().M(cx + r * 0.98, cy - 2.5).Q(cx + r * 1.1, cy - 4.5, cx + r * 0.96, cy - 5.5), sw=1.6)  # nose


def draw_winter_cap(p, cx, top, width=15.0, tip_dx=-19.0):
    """Red cap with a white fur band and a pompom, drooping backwards over the band."""
    red = '#d8333c'
    body = blob([(cx + width, top - 1), (cx + width * 0.55, top + 9), (cx - width * 0.2, top + 13),
                 (cx + tip_dx * 0.75, top + 10), (cx + tip_dx, top + 2), (cx + tip_dx * 0.8, top - 1),
                 (cx + tip_dx * 0.45, top + 5), (cx - width * 0.6, top + 2), (cx - width, top - 2)], 0.9)
    p.fill(body, red, hi_at=(cx - 1, top + 9, 5, 1.8))
    p.fill(rrect(cx - width - 2, top - 5, cx + width + 2, top + 2, 3.5), FUR,
           hi_at=(cx - 4, top, 6, 1.4))
    p.fill(circle(cx + tip_dx - 0.5, top - 0.5, 4.6), FUR)


def draw_head(p, u, pal, noel):
    d = u.d
    g = u.g
    if d.get('head_fn'):
        return d['head_fn'](p, u, pal, noel)
    cx, cy, r = 1.5, g['head_r'], g['head_r']
    hat = d.get('hat')
    eyes = d.get('eyes', 'normal')
    hm = mat(d.get('hat_mat', 'steel'))
    hair_col = d.get('hair', '#6b4226')
    style = d.get('hairstyle', 'short')
    if hat == 'hood' or (noel and hat in (None, 'headband', 'leather_cap')) and style in ('long', 'ponytail'):
        style = 'short'
    # long hair behind the head
    if style == 'long' and hat not in ('helm_full',):
        p.fill(blob([(cx - r + 2, cy + 10), (cx - r - 5, cy - 4), (cx - r - 3, cy - 22),
                     (cx - r + 9, cy - 20), (cx - 4, cy - 4)], 0.9), hair_col)
    if d.get('halo'):
        hc = d['halo']
        p.glow(cx - 4, cy + 4, r + 12, r + 12, hc, 0.45)
        p.stroke(ellipse(cx - 6, cy + 3, r + 6, r + 6), col=OUTLINE, sw=5.2)
        p.stroke(ellipse(cx - 6, cy + 3, r + 6, r + 6), col=hc, sw=2.6)
    if hat == 'helm_full':
        draw_full_helm(p, u, pal, noel, cx, cy, r)
        return
    draw_face(p, u, cx, cy, r, eyes)
    if d.get('beard'):
        p.fill(blob([(cx - 6, cy - 2), (cx + 2, cy - 14), (cx + 12, cy - 16), (cx + 18, cy - 8),
                     (cx + 15, cy - 10.5), (cx + 8, cy - 11), (cx + 4, cy - 6)], 0.9), d['beard'])
    hs = None if hat in ('hood', 'helm_open', 'helm_winged', 'wizard') else hair_shape(cx, cy, r, style)
    if hs is not None:
        p.fill(hs, hair_col, hi_at=(cx - 2, cy + r - 1, 7, 2.5))
    top = cy + r + 2
    if hat == 'headband':
        band = pal['main']
        p.fill(P().M(cx - r + 1, cy + 7).Q(cx, cy + 12, cx + r - 2, cy + 9).L(cx + r - 3, cy + 5)
               .Q(cx, cy + 8, cx - r + 1, cy + 3).Z(), band, hi=False)
        p.fill(blob([(cx - r + 1, cy + 6), (cx - r - 8, cy + 1), (cx - r - 10, cy - 6),
                     (cx - r - 4, cy - 1), (cx - r + 2, cy + 3)], 0.8), band, hi=False)
    elif hat == 'leather_cap':
        lm = mat('leather')
        p.fill(P().M(cx - r - 1, cy + 4).C(cx - r, cy + r + 6, cx + r, cy + r + 6, cx + r + 1, cy + 6)
               .L(cx + r + 7, cy + 4).L(cx + r + 1, cy + 2).Q(cx, cy + 6, cx - r - 1, cy + 4).Z(), lm['base'])
        top = cy + r + 5
    elif hat == 'hood':
        # The winter look dresses every hood in the festive colour, special cloths included.
        col = mat(d['hood_mat'])['base'] if d.get('hood_mat') and not noel else pal['main']
        hood = blob([(cx + r - 1, cy + 11), (cx + 4, cy + r + 6), (cx - r - 1, cy + r - 2),
                     (cx - r - 6, cy - 2), (cx - r - 2, cy - 16), (cx - 6, cy - 12),
                     (cx - 4, cy + 4), (cx + 4, cy + 10)], 0.9)
        p.fill(hood, col)
        p.stroke(P().M(cx - 4, cy + 4).Q(cx - 6, cy - 6, cx - 5, cy - 11), sw=1.6, col=dark(col, 0.5))
        if d.get('hood_mat') == 'cosmic' and not noel:
            for x, y, rr in ((cx - 10, cy + 12, 2.2), (cx - 16, cy, 1.6), (cx - 2, cy + r + 1, 1.8), (cx - 12, cy - 10, 1.4)):
                sparkle(p, x, y, rr * 1.5, '#fff3a8')
        if d.get('hood_trim'):
            p.stroke(P().M(cx + r - 1, cy + 11).Q(cx + 6, cy + 9, cx + 1, cy + 2).Q(cx - 2, cy - 6, cx - 5, cy - 11),
                     col=mat(d['hood_trim'])['base'], sw=2.2)
        if noel:
            p.fill(blob([(cx + r, cy + 12), (cx + 4, cy + r + 4), (cx - 4, cy + 8), (cx + 2, cy + 6.5)], 0.8),
                   FUR, hi=False, sw=2.2)
        top = cy + r + 6
    elif hat == 'helm_open' or hat == 'helm_winged':
        draw_open_helm(p, u, pal, noel, cx, cy, r, hm, winged=(hat == 'helm_winged'))
        top = cy + r + 5
    elif hat == 'wizard':
        draw_wizard_hat(p, u, pal, noel, cx, cy, r)
        return
    elif hat == 'circlet':
        gm = mat(d.get('hat_mat', 'gold'))
        p.fill(P().M(cx - r + 1, cy + 8).Q(cx, cy + 12, cx + r - 1, cy + 9).L(cx + r - 1.5, cy + 6)
               .Q(cx, cy + 8.5, cx - r + 1, cy + 5).Z(), gm['base'], hi=False, sw=2.2)
        gem = d.get('gem', '#ff4fa0')
        p.fill(poly([(cx + 6, cy + 15), (cx + 9.5, cy + 10.5), (cx + 6, cy + 6.5), (cx + 2.5, cy + 10.5)]),
               gem, sw=2)
        top = cy + r + 3
    elif hat == 'crown':
        draw_crown(p, cx - 1, cy + r - 2, d.get('hat_mat', 'gold'), d.get('gem', '#ff3d6e'))
        top = cy + r + 10
    elif hat == 'goggles':
        gm = mat(d.get('hat_mat', 'bronze'))
        p.fill(P().M(cx - r + 0.5, cy + 8.5).Q(cx, cy + 13.5, cx + r - 1, cy + 10.5).L(cx + r - 1.5, cy + 6.5)
               .Q(cx, cy + 9.5, cx - r + 0.5, cy + 4.5).Z(), '#4a3a3a', shade=False, hi=False, sw=2.2)
        lens = d.get('lens', '#3dffc8')
        for lx, lr in ((cx + 4.5, 4.4), (cx + 12.5, 3.8)):
            p.fill(circle(lx, cy + 11, lr), gm['base'], shade=False, hi=False, sw=2)
            p.fill(circle(lx, cy + 11, lr * 0.62), lens, shade=False, hi=False, sw=1.4)
            p.flat(circle(lx - lr * 0.2, cy + 11 + lr * 0.2, lr * 0.22), '#ffffff')
        top = cy + r + 3
    if noel and hat not in ('hood', 'wizard', 'crown'):
        draw_winter_cap(p, cx + 1, top - 3)
    elif noel and hat == 'crown':
        p.fill(rrect(cx - 14, cy + r - 4, cx + 13, cy + r + 1, 2.5), FUR, hi=False, sw=2.2)


def draw_open_helm(p, u, pal, noel, cx, cy, r, hm, winged=False):
    base, trim = hm['base'], hm['trim']
    dome = (P().M(cx - r - 2.5, cy + 1)
            .C(cx - r - 3, cy + r + 9, cx + r + 3, cy + r + 9, cx + r + 2, cy + 6)
            .L(cx + r - 2, cy + 5.5).Q(cx + 2, cy + 9.5, cx - 6, cy + 5).L(cx - 9, cy - 4)
            .L(cx - r - 1, cy - 6).Z())
    p.fill(dome, base, hi_at=(cx - 3, cy + r + 1, 7, 3))
    p.fill(P().M(cx - r - 2.5, cy + 2).Q(cx + 2, cy + 9, cx + r + 2.5, cy + 7).L(cx + r + 2.2, cy + 3.5)
           .Q(cx + 2, cy + 5.5, cx - r - 2.2, cy - 1.5).Z(), trim, shade=False, hi=False, sw=2.2)
    p.fill(rrect(cx + 7.5, cy - 3, cx + 10.5, cy + 6, 1.4), trim, shade=False, hi=False, sw=2)   # nose guard
    for i in range(3):
        p.flat(circle(cx - r + 3 + i * 8, cy + 2.8 + i * 1.2, 0.9), hm['glint'])
    if u.d.get('plume'):
        col = '#ffffff' if noel else pal['main']
        p.fill(blob([(cx - 2, cy + r + 6), (cx - 8, cy + r + 14), (cx - 20, cy + r + 13),
                     (cx - 27, cy + r + 3), (cx - 16, cy + r + 7), (cx - 8, cy + r + 4)], 0.9), col)
    if winged:
        wc = light(base, 0.5)
        wing = blob([(cx - 10, cy + 10), (cx - 22, cy + 24), (cx - 18, cy + 17), (cx - 28, cy + 19),
                     (cx - 20, cy + 11), (cx - 26, cy + 9), (cx - 14, cy + 5)], 0.7)
        p.fill(wing, wc)


def draw_full_helm(p, u, pal, noel, cx, cy, r):
    d = u.d
    hm = mat(d.get('hat_mat', 'steel'))
    base, trim = hm['base'], hm['trim']
    helm = blob([(cx + r + 2, cy - 2), (cx + r + 1, cy + 10), (cx + 4, cy + r + 4), (cx - 10, cy + r + 1),
                 (cx - r - 3, cy + 4), (cx - r - 1, cy - 10), (cx - 4, cy - r + 1), (cx + 10, cy - r + 3),
                 (cx + r, cy - 10)], 0.95)
    p.fill(helm, base, hi_at=(cx - 4, cy + r - 2, 8, 3.5))
    if hm is MATERIALS['crystal']:
        p.flat(poly([(cx - 12, cy + 10), (cx - 4, cy + r), (cx - 2, cy + 8)]), '#ffffff', opacity=0.55)
        p.stroke(P().M(cx - 2, cy + 8).L(cx - r + 1, cy - 4), col=trim, sw=1.2, opacity=0.8)
    # visor slit and breathing holes
    p.fill(P().M(cx + 0, cy + 1.5).Q(cx + 10, cy + 3.5, cx + r + 2.5, cy + 1).L(cx + r + 2.2, cy - 3.5)
           .Q(cx + 10, cy - 1.5, cx + 0, cy - 2.5).Z(), '#1d1526', shade=False, hi=False, sw=2)
    ec = d.get('eye_col', '#7fe9ff')
    p.glow(cx + 11, cy - 0.5, 10, 5, ec, 0.55)
    p.flat(ellipse(cx + 8, cy - 0.4, 2.6, 1.3), ec)
    p.flat(ellipse(cx + 14.5, cy - 0.2, 2.2, 1.2), ec)
    p.stroke(P().M(cx - 2, cy + r + 2).Q(cx - 4, cy, cx + 2, cy - r + 3), col=trim, sw=2.2)
    for i in range(3):
        p.flat(circle(cx + 9 + i * 3, cy - 8, 0.9), trim)
    if d.get('horns'):
        hc = d.get('horn_col', '#e9e2d0')
        p.fill(blob([(cx - 4, cy + r - 1), (cx - 8, cy + r + 12), (cx - 18, cy + r + 16),
                     (cx - 11, cy + r + 8), (cx - 10, cy + r - 3)], 0.8), hc)
    if d.get('plume') and not noel:
        col = pal['main']
        p.fill(blob([(cx - 1, cy + r + 3), (cx - 6, cy + r + 13), (cx - 18, cy + r + 14),
                     (cx - 28, cy + r + 4), (cx - 16, cy + r + 7), (cx - 8, cy + r + 2)], 0.9), col)
    if d.get('crest'):
        cm = mat(d['crest'])
        p.fill(blob([(cx - 6, cy + r + 2), (cx + 2, cy + r + 12), (cx + 6, cy + r + 2)], 0.7), cm['base'])
    if noel:
        draw_winter_cap(p, cx, cy + r + 2)


def draw_wizard_hat(p, u, pal, noel, cx, cy, r):
    col = '#d8333c' if noel else pal['main']
    band = FUR if noel else mat(u.d.get('hat_mat', 'gold'))['base']
    cone = blob([(cx - r - 3, cy + 8), (cx - 8, cy + r + 10), (cx - 14, cy + r + 22), (cx - 24, cy + r + 24),
                 (cx - 16, cy + r + 18), (cx - 2, cy + r + 12), (cx + 8, cy + r + 2), (cx + r + 3, cy + 9)], 0.8)
    p.fill(cone, col)
    p.fill(ellipse(cx, cy + 8, r + 9, 4.5, 4), col, hi=False)
    p.fill(P().M(cx - r - 2, cy + 9).Q(cx, cy + 14, cx + r + 2, cy + 11).L(cx + r + 1, cy + 7.5)
           .Q(cx, cy + 10, cx - r - 1, cy + 5.5).Z(), band, shade=False, hi=False, sw=2.2)
    if noel:
        p.fill(circle(cx - 25, cy + r + 23, 4.5), FUR)
    else:
        sparkle(p, cx - 3, cy + r + 5, 3.6, mat(u.d.get('hat_mat', 'gold'))['glint'])
        sparkle(p, cx + 6, cy + r - 2, 2.4, '#ffffff')


def draw_crown(p, cx, base_y, mname, gem):
    m = mat(mname)
    pts = [(cx - 12, base_y), (cx - 13, base_y + 9), (cx - 7, base_y + 5), (cx - 2, base_y + 12),
           (cx + 3, base_y + 5), (cx + 9, base_y + 10), (cx + 12, base_y)]
    p.fill(rpoly(pts, 1.2), m['base'], hi_at=(cx - 5, base_y + 4, 4, 1.5))
    p.fill(circle(cx - 2, base_y + 3, 2.2), gem, sw=1.8)
    for x, y in ((cx - 13, base_y + 10), (cx - 2, base_y + 13), (cx + 9, base_y + 11)):
        p.fill(circle(x, y, 1.8), m['glint'], shade=False, hi=False, sw=1.6)


# ----------------------------------------------------------------- torsos


def draw_torso(p, u, pal, noel):
    d, g = u.d, u.g
    if d.get('torso_fn'):
        return d['torso_fn'](p, u, pal, noel)
    w, top, bot = g['torso_w'], g['torso_top'], g['torso_bot']
    kind = d.get('torso', 'tunic')
    main = pal['main']
    if kind == 'robe':
        bot2 = -30.0
        robe = blob([(-w + 1, top - 1), (w - 1, top), (w + 3, 6), (w + 8, bot2 + 4), (w + 6, bot2),
                     (-w - 7, bot2), (-w - 8, bot2 + 4), (-w - 3, 6)], 0.55)
        p.fill(robe, main, hi_at=(-3, top - 8, 5, 6))
        trim = FUR if noel else mat(d.get('armor', 'gold'))['base']
        p.fill(P().M(-w - 6.6, bot2 + 4).Q(0, bot2 + 7.5, w + 6.6, bot2 + 4).L(w + 6, bot2 - 0.3)
               .Q(0, bot2 + 2.5, -w - 6.6, bot2 - 0.3).Z(), trim, shade=False, hi=False, sw=2.2)
        p.fill(P().M(3, top).L(7, top).Q(6, 0, 9, bot2 + 3).L(4, bot2 + 3).Q(2, 0, 3, top).Z(),
               pal['alt'] if not noel else FUR, shade=False, hi=False, sw=2)
        p.fill(rrect(-w - 2, -1, w + 2, 4, 2), mat('leather')['base'] if not noel else '#2f9e4f',
               shade=False, hi=False, sw=2.2)
        p.fill(rrect(3, -2.5, 9, 5.5, 1.5), mat(d.get('armor', 'gold'))['base'], hi=False, sw=2)
    else:
        body = rpoly([(-w + 1, top), (w - 1, top), (w + 2, bot), (-w - 2, bot)], [6, 6, 3, 3])
        cloth = main if kind in ('tunic', 'vest', 'plate') else main
        p.fill(body, cloth, hi_at=(-4, top - 5, 5, 4))
        if kind == 'vest':
            lm = mat(d.get('armor', 'leather'))
            p.fill(rpoly([(-w + 1.5, top - 0.5), (3, top - 0.5), (1, 8), (4, bot + 1), (-w - 1, bot + 1)], 3),
                   lm['base'])
            p.stroke(P().M(-w + 3, 14).L(0, 14), col=lm['trim'], sw=1.6)
        elif kind == 'plate':
            am = mat(d.get('armor', 'steel'))
            plate = rpoly([(-w + 0.5, top - 0.5), (w - 0.5, top - 0.5), (w + 1, 4), (w - 2, -1),
                           (-w + 2, -1), (-w - 1, 4)], [6, 6, 4, 4, 4, 4])
            p.fill(plate, am['base'], hi_at=(-3, top - 6, 6, 4.5))
            p.stroke(P().M(2, top - 2).Q(3, 10, 1.5, 1), col=am['trim'], sw=1.8)
            emb = d.get('emblem')
            if emb == 'star':
                p.fill(star(4, 12, 5.5, 2.3, 5), pal['accent'], sw=1.8, hi=False)
            elif emb == 'sun':
                p.fill(circle(4, 12, 4), pal['accent'], sw=1.8, hi=False)
                for i in range(8):
                    a = math.radians(i * 45)
                    p.stroke(P().M(4 + 5.5 * math.cos(a), 12 + 5.5 * math.sin(a))
                             .L(4 + 7.5 * math.cos(a), 12 + 7.5 * math.sin(a)), col=pal['accent'], sw=1.6)
            elif emb == 'gem':
                gem = d.get('gem', '#ff4fa0')
                p.glow(4, 12, 9, 9, light(gem, 0.3), 0.6)
                p.fill(poly([(4, 18), (9, 12), (4, 6), (-1, 12)]), gem, sw=1.8)
            elif emb == 'cosmos':
                p.fill(circle(4, 12, 5), '#1c1240', hi=False, sw=1.8)
                sparkle(p, 4, 12, 4.2, '#fff3a8')
                sparkle(p, 1.5, 14.5, 1.6, '#ffffff')
            if am is MATERIALS['crystal']:
                p.flat(poly([(-w + 3, top - 3), (-3, top - 3), (-6, 9)]), '#ffffff', opacity=0.55)
                p.flat(poly([(w - 2, 10), (w - 1, 3), (6, 1)]), '#ffffff', opacity=0.4)
                p.stroke(P().M(-3, top - 3).L(-6, 9).L(-w + 1, 4), col=am['trim'], sw=1.2, opacity=0.8)
            if am is MATERIALS['cosmic']:
                for x, y, rr in ((-6, 16, 1.5), (-2, 6, 1.1), (8, 4, 1.3), (-8, 7, 1.0)):
                    sparkle(p, x, y, rr * 1.6, '#e8d8ff', 0.9)
        # belt
        belt = '#2f9e4f' if noel else mat('leather')['trim']
        p.fill(rrect(-w - 1.5, -2.5, w + 1.5, 2.5, 1.8), belt, shade=False, hi=False, sw=2.2)
        buckle = mat(d.get('buckle', 'bronze' if kind != 'plate' else d.get('armor', 'steel')))['base']
        p.fill(rrect(3, -3.2, 8.5, 3.2, 1.2), buckle, shade=False, hi=False, sw=1.8)
        if noel:
            p.fill(rpoly([(-w - 2.2, bot + 3.5), (w + 2.2, bot + 3.5), (w + 2.6, bot - 1.5), (-w - 2.6, bot - 1.5)], 2.4),
                   FUR, shade=False, hi=False, sw=2.2)
    if noel:
        draw_scarf(p, w, top)


def draw_scarf(p, w, top):
    red = '#d8333c'
    p.fill(rrect(-w + 0.5, top - 4.5, w - 0.5, top + 2.5, 3.2), red, hi=False, sw=2.4)
    tail = rpoly([(-6, top - 2), (-1, top - 2), (-2, top - 15), (-8, top - 14)], 2)
    p.fill(tail, red, hi=False, sw=2.2)
    for y in (top - 6.5, top - 10.5):
        p.stroke(P().M(-7.2, y).L(-1.6, y + 0.2), col='#ffffff', sw=1.8, cap='butt')
    p.stroke(P().M(-w + 3, top - 1).L(w - 3, top - 1), col='#ffffff', sw=1.6, opacity=0.9)


def draw_cape(p, u, pal, noel):
    d = u.d
    col = '#d8333c' if noel else pal.get(d.get('cape_key', 'main'), pal['main'])
    length = d.get('cape_len', 34.0)
    cape = blob([(4, 2), (-4, 3), (-11, -length * 0.45), (-17, -length + 2), (-11, -length - 1),
                 (-6, -length + 2), (0, -length - 1), (5, -length + 3), (5, -10)], 0.8)
    p.fill(cape, dark(col, 0.18), hi_at=(-5, -6, 3, 6))
    p.stroke(P().M(-4, -4).Q(-8, -length * 0.5, -9, -length + 2), col=dark(col, 0.45), sw=1.6)
    if noel:
        p.fill(blob([(-17.5, -length + 2.5), (-11, -length - 1.5), (-6, -length + 1.5), (0, -length - 1.5),
                     (5.5, -length + 3), (5, -length - 1.5), (-2, -length - 5), (-12, -length - 5), (-18, -length - 1)], 0.8),
               FUR, shade=False, hi=False, sw=2.2)
    elif d.get('cape_trim'):
        tm = mat(d['cape_trim'])
        p.stroke(P().M(-16.5, -length + 1.5).Q(-11, -length - 2, -6, -length + 1).Q(0, -length - 2, 5, -length + 2.5),
                 col=tm['base'], sw=2.6)


def draw_aura(p, u, pal, noel):
    col = u.d['aura']
    g = u.g
    p.glow(0, 10, 34, 44, col, 0.55, inner=light(col, 0.5))
    if u.d.get('aura_stars'):
        for x, y, r in ((-24, 30, 3.2), (22, 40, 2.6), (-18, -12, 2.2), (26, 2, 3.0), (-4, 48, 2.0)):
            sparkle(p, x, y, r, light(col, 0.6), 0.95)


# ----------------------------------------------------------------- limbs


def pc(pal, v):
    """A colour that may name a palette entry."""
    return pal.get(v, v) if isinstance(v, str) else v


def sleeve_col(u, pal):
    s = u.d.get('sleeve', 'main')
    if s in MATERIALS:
        return mat(s)['base']
    if s == 'skin':
        return pal.get('skin', u.d.get('skin', '#f6cfa8'))
    return pal.get(s, s)


def draw_arm(p, u, pal, noel, back=False):
    g = u.g
    L, r = g['arm_len'], g['limb_r']
    col = sleeve_col(u, pal)
    if back:
        col = dark(col, 0.12)
    p.fill(capsule(0, 0, 0, -L + 1, r + 0.3, r - 0.4), col, hi_at=(-1.2, -3, 1.2, 4))
    pm = u.d.get('pauldron')
    if pm:
        m = mat(pm) if pm in MATERIALS else {'base': light(pal[pm], 0.12), 'trim': dark(pal[pm], 0.3)}
        c = dark(m['base'], 0.1) if back else m['base']
        p.fill(P().M(-r - 3, -2).C(-r - 3, 9, r + 3, 9, r + 3, -2).Q(0, -4, -r - 3, -2).Z(), c,
               hi_at=(-2, 3.5, 2.5, 1.5))
        if u.d.get('pauldron_trim'):
            p.stroke(P().M(-r - 2.6, -1.6).Q(0, -3.6, r + 2.6, -1.6), col=mat(u.d['pauldron_trim'])['base'], sw=2)
    if noel and not pm:
        p.fill(rrect(-r - 1.2, -L + 2, r + 1.2, -L + 5.5, 1.8), FUR, shade=False, hi=False, sw=2)


def draw_hand(p, u, pal, noel, back=False):
    gm = u.d.get('gauntlet')
    col = mat(gm)['base'] if gm else pc(pal, u.d.get('hand_col', u.d.get('skin', '#f6cfa8')))
    if back:
        col = dark(col, 0.1)
    r = (u.g['limb_r'] + 0.4) * u.d.get('fist', 1.0)
    if u.d.get('claws'):
        cc = u.d.get('claw_col', '#f4efe2')
        for a in (-10, 20, 50):
            rad = math.radians(a - 90)
            ca, sa = math.cos(rad), math.sin(rad)
            bx, by = ca * (r - 1), sa * (r - 1)
            nx, ny = -sa * 1.9, ca * 1.9
            tip = (ca * (r + 7.5) + nx * 0.6, sa * (r + 7.5) + ny * 0.6)
            p.fill(P().M(bx + nx, by + ny).Q(ca * (r + 4) + nx * 1.2, sa * (r + 4) + ny * 1.2, *tip)
                   .L(bx - nx, by - ny).Z(), cc, shade=False, hi=False, sw=1.6)
    if u.d.get('fist', 1.0) > 1.2:
        p.fill(blob([(-r, -1), (-r * 0.7, r * 0.8), (r * 0.3, r), (r, r * 0.2), (r * 0.8, -r * 0.8), (-r * 0.3, -r)], 0.9),
               col, hi_at=(-1.5, r * 0.4, r * 0.35, r * 0.25))
        p.stroke(P().M(r * 0.1, r * 0.5).L(r * 0.4, -r * 0.1), col=dark(col, 0.4), sw=1.4)
    else:
        p.fill(circle(0, 0, r), col, hi_at=(-1.2, 1.6, 1.6, 1.1))


def draw_leg(p, u, pal, noel, back=False):
    g = u.g
    L, r = g['leg_len'], g['leg_r']
    lc = u.d.get('legs', 'deep')
    col = mat(lc)['base'] if lc in MATERIALS else pal.get(lc, lc)
    if back:
        col = dark(col, 0.15)
    p.fill(capsule(0, 0, 0, -L + 2, r, r - 0.6), col, hi_at=(-1.5, -4, 1.3, 4))


def draw_foot(p, u, pal, noel, back=False):
    bm = u.d.get('boots', 'leather')
    if bm == 'paw':
        col = pc(pal, u.d.get('hand_col', '#8a7a6a'))
    else:
        col = mat(bm)['base'] if bm in MATERIALS else bm
    if back:
        col = dark(col, 0.15)
    boot = rpoly([(-5, 4), (3, 4), (4, 0.5), (10, -1), (10, -6), (-6, -6)], [2.5, 2, 2.5, 3, 2, 2])
    p.fill(boot, col, hi_at=(0, 1.5, 3, 1.2))
    if bm == 'paw':
        for x in (4.5, 7.5):
            p.stroke(P().M(x, -5.5).L(x, -3), sw=1.5)
    if noel:
        p.fill(rrect(-6.5, 1.5, 4.5, 5.5, 2), FUR, shade=False, hi=False, sw=2)


# ----------------------------------------------------------------- weapons (grip at the origin, pointing up)


def draw_weapon(p, u, pal, noel, kind=None, mname=None):
    d = u.d
    kind = kind or d['weapon']
    m = mat(mname or d.get('wmat', 'steel'))
    glow = d.get('wglow')
    if kind == 'club':
        w = mat('wood')
        p.fill(capsule(0, -5, 0, 27, 2.6, 6.2), w['base'])
        p.flat(ellipse(1.5, 18, 1.4, 2.4), w['trim'])
        p.flat(ellipse(-1.8, 10, 1.0, 1.8), w['trim'])
        if noel:
            p.stroke(P().M(-2.5, 2).L(2.5, 5).M(-3, 8).L(3, 11), col='#d8333c', sw=2.2)
    elif kind in ('sword', 'longsword', 'greatsword'):
        L = d.get('blade_len', {'sword': 27, 'longsword': 36, 'greatsword': 46}[kind])
        bw = {'sword': 3.4, 'longsword': 4.0, 'greatsword': 6.0}[kind]
        if glow:
            p.glow(0, L * 0.55 + 4, bw + 9, L * 0.62, glow, 0.75)
        blade = poly([(-bw, 4), (bw, 4), (bw, L - bw * 1.4), (0, L + bw * 0.6), (-bw, L - bw * 1.4)])
        bc = m['base'] if kind != 'sword' or d.get('wmat') else MATERIALS['steel']['base']
        p.fill(blade, bc, hi=False, shade_k=1.4)
        p.stroke(P().M(0, 6).L(0, L - 2), col=light(bc, 0.6), sw=1.3)
        gm = mat(d.get('guard_mat', 'gold' if kind != 'sword' else 'bronze'))
        p.fill(rrect(-bw - 4.5, 1.5, bw + 4.5, 5, 1.6), gm['base'], shade=False, hi=False, sw=2.2)
        p.fill(rrect(-1.9, -5, 1.9, 2, 1), mat('leather')['trim'], shade=False, hi=False, sw=2)
        p.fill(circle(0, -6.5, 2.4), gm['base'], shade=False, hi=False, sw=2)
        if kind == 'greatsword' and d.get('wgem'):
            p.fill(poly([(0, 10), (2.5, 7), (0, 4.6), (-2.5, 7)]), d['wgem'], sw=1.5, hi=False)
        if glow:
            sparkle(p, 2, L - 3, 3.4, '#ffffff')
            sparkle(p, -3, L * 0.5, 2.2, '#ffffff')
    elif kind == 'spear' or kind == 'glaive':
        shaft = mat('wood') if kind == 'spear' else mat(d.get('shaft_mat', 'gold'))
        p.fill(rrect(-1.8, -22, 1.8, 36, 1.6), shaft['base'], shade=False, hi=False, sw=2.2)
        if glow:
            p.glow(1, 44, 12, 15, glow, 0.8)
        if kind == 'spear':
            p.fill(poly([(-3.8, 34), (3.8, 34), (0, 49)]), m['base'], hi=False, sw=2.2)
            p.fill(rrect(-3, 32.5, 3, 36, 1), mat('leather')['base'], shade=False, hi=False, sw=1.8)
            if d.get('pennant'):
                p.fill(poly([(1.6, 31), (14, 28), (1.6, 24)]), pal['main'], hi=False, sw=2)
        else:
            p.fill(blob([(-1.5, 33), (5, 36), (9, 45), (6, 56), (1, 48), (-3.5, 42)], 0.8), m['base'], hi=False)
            p.fill(rrect(-3.2, 31, 3.2, 35, 1.2), mat('gold')['base'], shade=False, hi=False, sw=1.8)
            if glow:
                sparkle(p, 6, 54, 3, '#ffffff')
    elif kind == 'axe':
        p.fill(rrect(-1.9, -6, 1.9, 34, 1.6), mat('wood')['base'], shade=False, hi=False, sw=2.2)
        head = blob([(1, 33), (12, 42), (19, 34), (20, 22), (13, 14), (1, 20)], 0.75)
        if glow:
            p.glow(10, 28, 16, 18, glow, 0.7)
        p.fill(head, m['base'], hi_at=(9, 33, 3.5, 3))
        p.stroke(P().M(19, 21.5).Q(22, 28, 18.5, 36), col=light(m['base'], 0.7), sw=1.8)
        p.fill(poly([(-1, 30), (-9, 34), (-1, 21)]), m['trim'], shade=False, hi=False, sw=2)
        p.fill(rrect(-2.6, 19, 2.6, 34, 1.2), m['trim'], shade=False, hi=False, sw=2)
    elif kind == 'hammer':
        p.fill(rrect(-1.9, -6, 1.9, 30, 1.6), mat('wood')['base'], shade=False, hi=False, sw=2.2)
        if glow:
            p.glow(0, 34, 20, 14, glow, 0.8)
        p.fill(rrect(-10, 27, 10, 41, 3), m['base'], hi_at=(-4, 37, 4, 1.8))
        p.fill(rrect(-11.5, 26, -8, 42, 1.4), m['trim'], shade=False, hi=False, sw=2)
        p.fill(rrect(8, 26, 11.5, 42, 1.4), m['trim'], shade=False, hi=False, sw=2)
        if glow:
            sparkle(p, 0, 34, 3.4, '#ffffff')
    # ranged
    elif kind == 'sling':
        lm = mat('leather')
        cord = P().M(0, 0).Q(-5, -12, -1, -21).M(0, 0).Q(5, -12, 1, -21)
        p.stroke(cord, col=OUTLINE, sw=3.6)
        p.stroke(cord, col='#e9d2a6', sw=1.6)
        p.fill(ellipse(0, -22, 5.2, 3.4), lm['base'], hi=False, sw=2.2)
        p.fill(circle(0, -20.2, 3.4), MATERIALS['stone']['base'], sw=2)
        if noel:
            p.fill(circle(0, 0.5, 2.2), '#d8333c', shade=False, hi=False, sw=1.4)
    elif kind in ('bow', 'longbow'):
        H = 20 if kind == 'bow' else 25
        wm = mat(d.get('wmat', 'wood'))
        p.stroke(P().M(-1, H).L(-7.5 if kind == 'bow' else -9, 0).L(-1, -H), col='#f4efe2', sw=1.3)
        limb = P().M(0, H).Q(10, H * 0.55, 3, 0).Q(10, -H * 0.55, 0, -H)
        p.stroke(limb, col=OUTLINE, sw=5.6)
        p.stroke(limb, col=wm['base'], sw=3.0)
        p.fill(rrect(1, -3.5, 5.5, 3.5, 1.4), mat('leather')['base'], shade=False, hi=False, sw=1.8)
        if glow:
            p.glow(4, 0, 10, H, glow, 0.45)
    elif kind == 'crossbow':
        wm = mat(d.get('wmat', 'bronze'))
        # held pointing forward (+x in world): drawn along +x here, the stance keeps it level
        p.fill(rrect(-8, -2.4, 20, 2.4, 1.6), mat('wood')['base'], hi=False)
        p.stroke(P().M(14, 13).Q(21, 0, 14, -13), col=OUTLINE, sw=5.4)
        p.stroke(P().M(14, 13).Q(21, 0, 14, -13), col=wm['base'], sw=2.8)
        p.stroke(P().M(14, 12).L(2, 0).L(14, -12), col='#f4efe2', sw=1.2)
        p.fill(rrect(-10, -6, -4, 1, 1.5), mat('wood')['trim'], shade=False, hi=False, sw=2)
    elif kind in ('staff', 'firestaff', 'icestaff', 'stormstaff'):
        shaft = mat(d.get('shaft_mat', 'wood'))
        top = 56
        p.fill(rrect(-1.8, -32, 1.8, top - 2, 1.6), shaft['base'], shade=False, hi=False, sw=2.2)
        orb = d.get('orb', '#7fd8ff')
        gl = glow or orb
        p.glow(0, top + 5, 13, 13, gl, 0.75)
        if kind == 'staff':
            p.fill(blob([(-1.5, top - 3), (-6, top + 3), (-4, top + 10), (0, top + 5.5), (4, top + 10), (6, top + 3), (1.5, top - 3)], 0.8),
                   shaft['trim'], hi=False, sw=2)
            p.fill(circle(0, top + 5, 4.6), orb, hi_at=(-1.5, top + 6.8, 1.6, 1.2))
        elif kind == 'firestaff':
            p.fill(rrect(-4.5, top - 4, 4.5, top, 1.5), mat('gold')['base'], shade=False, hi=False, sw=2)
            flame = blob([(-5, top + 1), (-6.5, top + 7), (-2.5, top + 9), (-3, top + 15), (1, top + 11),
                          (3, top + 19), (5, top + 9), (6.5, top + 4), (4, top + 1)], 0.8)
            p.fill(flame, '#ff7a1f', hi=False, shade_col='#e8421b')
            p.flat(blob([(-2.5, top + 2), (-3, top + 7), (0.5, top + 10), (3, top + 6), (2, top + 2)], 0.8), '#ffe066')
        elif kind == 'icestaff':
            cm = mat('crystal')
            p.fill(poly([(0, top + 16), (4.5, top + 5), (0, top - 3), (-4.5, top + 5)]), cm['base'],
                   hi_at=(-1, top + 7, 1.3, 3))
            p.fill(poly([(-4, top + 2), (-8.5, top + 9), (-4.2, top + 7.5)]), light(cm['base'], 0.3), hi=False, sw=1.8)
            p.fill(poly([(4, top + 2), (8.5, top + 9), (4.2, top + 7.5)]), light(cm['base'], 0.3), hi=False, sw=1.8)
        else:  # storm: a forked gold head with a crackling orb
            gm = mat('gold')
            p.fill(P().M(-1.6, top - 3).L(-7, top + 8).L(-5, top + 14).L(-3.2, top + 8).L(0, top + 3)
                   .L(3.2, top + 8).L(5, top + 14).L(7, top + 8).L(1.6, top - 3).Z(), gm['base'], hi=False, sw=2)
            p.fill(circle(0, top + 10, 3.8), '#eaf6ff', hi=False, sw=1.8)
            p.stroke(P().M(-8, top + 18).L(-3, top + 12).L(-5, top + 10).L(1, top + 5), col='#fff7a0', sw=1.6)
            p.stroke(P().M(8, top + 19).L(4, top + 13).L(6, top + 11).L(2, top + 6), col='#fff7a0', sw=1.6)
        if noel:
            p.fill(rrect(-3, top - 9, 3, top - 5, 1.2), '#d8333c', shade=False, hi=False, sw=1.8)
            p.fill(poly([(0, top - 7), (-6, top - 12), (-5, top - 5)]), '#2f9e4f', shade=False, hi=False, sw=1.6)
            p.fill(poly([(0, top - 7), (6, top - 12), (5, top - 5)]), '#2f9e4f', shade=False, hi=False, sw=1.6)
    elif kind in ('runecannon', 'starcannon'):
        # held forward: drawn along +x
        body_m = mat(d.get('wmat', 'gold'))
        core = d.get('orb', '#7fffd4')
        L = 30 if kind == 'runecannon' else 36
        p.fill(rrect(-10, -6, L - 6, 6, 4), body_m['base'], hi_at=(4, 3, 8, 1.4))
        p.fill(rrect(L - 8, -7.5, L, 7.5, 2.5), body_m['trim'], shade=False, hi=False)
        p.glow(L + 2, 0, 11, 11, core, 0.8)
        p.fill(ellipse(L + 0.5, 0, 2.2, 5), core, shade=False, hi=False, sw=1.8)
        p.fill(rrect(-4, -11, 2, -4, 1.5), mat('dark')['base'], shade=False, hi=False, sw=2)
        if kind == 'runecannon':
            for i in range(3):
                p.fill(rrect(-2 + i * 7, 2.5 + 0, 2 + i * 7, 8.5, 1), mat('crystal')['base'], shade=False, hi=False, sw=1.6)
            p.fill(ellipse(8, 0, 3, 2.4), core, shade=False, hi=False, sw=1.6)
        else:
            p.fill(ellipse(10, 0, 6.5, 4), '#1c1240', shade=False, hi=False, sw=1.8)
            sparkle(p, 10, 0, 3.8, '#fff3a8')
            p.fill(blob([(L - 6, 7), (L - 14, 14), (L - 20, 9), (L - 12, 6)], 0.8), body_m['trim'], hi=False, sw=2)
            p.fill(blob([(L - 6, -7), (L - 14, -14), (L - 20, -9), (L - 12, -6)], 0.8), body_m['trim'], hi=False, sw=2)
        if noel:
            p.fill(rrect(-10.5, -6.5, -6, 6.5, 1.5), '#d8333c', shade=False, hi=False, sw=1.8)
    elif kind == 'rock':
        sm = mat('stone')
        p.fill(blob([(-8, -2), (-5, 7), (4, 9), (9, 2), (6, -7), (-3, -8)], 0.9), sm['base'])
        p.stroke(P().M(-2, 4).L(1, 0).L(0, -3), col=sm['trim'], sw=1.5)
    elif kind == 'scepter':
        gm = mat('gold')
        p.fill(rrect(-1.8, -26, 1.8, 52, 1.6), gm['base'], shade=False, hi=False, sw=2.2)
        p.fill(circle(0, -27, 2.6), gm['base'], shade=False, hi=False, sw=2)
        gem = d.get('gem', '#c23bff')
        p.glow(0, 58, 12, 12, gem, 0.7)
        p.fill(blob([(-7, 52), (-8, 59), (-4, 56), (0, 64), (4, 56), (8, 59), (7, 52)], 0.6), gm['base'], hi=False, sw=2)
        p.fill(circle(0, 58, 5), gem, hi_at=(-1.6, 60, 1.6, 1.3))
        if noel:
            p.fill(rrect(-3, 40, 3, 44, 1.2), '#d8333c', shade=False, hi=False, sw=1.8)
    elif kind == 'fireball_hand':
        p.glow(0, 4, 14, 14, '#ffb02e', 0.8)
        p.fill(blob([(-5, 0), (-6, 7), (-2, 8), (-1, 14), (3, 9), (6, 10), (5, 2), (0, -3)], 0.8),
               '#ff7a1f', hi=False, shade_col='#e8421b', sw=2.2)
        p.flat(circle(0, 4, 2.8), '#ffe066')
    elif kind == 'fishbone':
        bm = '#f1ead8'
        p.fill(rrect(-2, -6, 2, 34, 1.8), bm, shade=False, hi=False, sw=2.2)
        for y in (10, 16, 22, 28):
            p.fill(capsule(-8, y - 3, 8, y + 2, 1.4), bm, shade=False, hi=False, sw=1.8)
        p.fill(blob([(0, 32), (-7, 40), (0, 46), (7, 40)], 0.8), bm, hi=False, sw=2.2)
        p.flat(circle(1.5, 40, 1.4), OUTLINE)
    elif kind == 'mace':
        p.fill(rrect(-1.9, -6, 1.9, 28, 1.6), mat('wood')['trim'], shade=False, hi=False, sw=2.2)
        for a in range(0, 360, 60):
            ra = math.radians(a)
            p.fill(poly([(7.5 * math.cos(ra + 0.3), 33 + 7.5 * math.sin(ra + 0.3)),
                         (13.5 * math.cos(ra), 33 + 13.5 * math.sin(ra)),
                         (7.5 * math.cos(ra - 0.3), 33 + 7.5 * math.sin(ra - 0.3))]), m['trim'],
                   shade=False, hi=False, sw=1.8)
        p.fill(circle(0, 33, 8.5), m['base'])
    elif kind == 'curved_blade':
        blade = blob([(-2.6, 3), (2.8, 3), (6, 20), (4, 38), (-3, 46), (1, 32), (-1.5, 18)], 0.8)
        p.fill(blade, m['base'], hi=False, shade_k=1.5)
        p.fill(ellipse(0, 2.5, 5, 2), mat('gold')['base'], shade=False, hi=False, sw=2)
        p.fill(rrect(-1.9, -9, 1.9, 1.5, 1), '#3b2f4a', shade=False, hi=False, sw=2)
    elif kind == 'jagged_sword':
        dm = mat('dark')
        p.glow(0, 24, 10, 22, '#ff3d3d', 0.35)
        blade = poly([(-4, 4), (4, 4), (4.5, 14), (7, 17), (4.5, 22), (4.5, 32), (7, 35), (0, 45),
                      (-4, 36), (-4, 26), (-6.5, 22), (-4, 18)])
        p.fill(blade, dm['base'], hi=False, shade_k=1.5)
        p.stroke(P().M(0, 7).L(0, 38), col='#ff5a5a', sw=1.4)
        p.fill(rrect(-9, 1, 9, 5, 1.5), dm['trim'], shade=False, hi=False, sw=2.2)
        p.fill(rrect(-1.9, -6, 1.9, 1.5, 1), '#5a2030', shade=False, hi=False, sw=2)
    elif kind == 'winged_spear':
        p.fill(rrect(-1.7, -20, 1.7, 36, 1.5), mat('steel')['trim'], shade=False, hi=False, sw=2.2)
        p.fill(poly([(-3.6, 34), (3.6, 34), (0, 50)]), m['base'], hi=False, sw=2.2)
        p.fill(blob([(1, 33), (9, 38), (14, 35), (8, 31)], 0.7), '#f4efe2', hi=False, sw=1.8)
        p.fill(blob([(-1, 33), (-9, 38), (-14, 35), (-8, 31)], 0.7), '#f4efe2', hi=False, sw=1.8)


def draw_offhand(p, u, pal, noel):
    d = u.d
    kind = d['offhand']
    m = mat(d.get('omat', 'wood'))
    face = '#d8333c' if noel else pal['main']
    if kind == 'buckler':
        p.fill(circle(3, 0, 8.5), m['base'])
        p.fill(circle(3, 0, 3), mat('bronze')['base'], hi=False, sw=2)
        if noel:
            p.stroke(P().M(-5, 0).L(11, 0), col='#d8333c', sw=2.2)
    elif kind == 'round':
        p.fill(circle(4, 0, 12), m['base'])
        p.fill(circle(4, 0, 8.8), face, shade=False)
        p.fill(circle(4, 0, 3.2), m['trim'], hi=False, sw=2)
        if noel:
            p.fill(star(4, 0, 6, 2.4, 6, 90), FUR, shade=False, hi=False, sw=1.6)
    elif kind in ('kite', 'heater', 'tower'):
        if kind == 'kite':
            pts = [(-7, 14), (15, 14), (16, 1), (4, -22), (-8, 1)]
        elif kind == 'heater':
            pts = [(-8, 15), (16, 15), (16, -2), (4, -19), (-8, -2)]
        else:
            pts = [(-9, 17), (17, 17), (17, -15), (4, -21), (-9, -15)]
        outer = rpoly(pts, 4)
        p.fill(outer, m['base'])
        inner = rpoly([((x - 4) * 0.74 + 4, (y + 2) * 0.78 - 2) for x, y in pts], 3)
        p.fill(inner, face, shade=False)
        emb = d.get('oemblem', 'chevron')
        ac = FUR if noel else pal['accent']
        if emb == 'chevron':
            p.fill(poly([(-3, 4), (4, -3), (11, 4), (11, -1), (4, -8), (-3, -1)]), ac, shade=False, hi=False, sw=1.6)
        elif emb == 'star':
            p.fill(star(4, -1, 6.5, 2.7), ac, hi=False, sw=1.6)
        elif emb == 'gem':
            gem = d.get('gem', '#ff4fa0')
            p.glow(4, -1, 10, 10, light(gem, 0.3), 0.6)
            p.fill(poly([(4, 6), (9, -1), (4, -8), (-1, -1)]), gem, sw=1.6)
        if noel:
            p.flat(blob([(-5, 11.5), (13, 11.5), (12, 8.5), (4, 9.5), (-4, 8.5)], 0.8), SNOW)
    elif kind == 'book':
        p.fill(rrect(-6, -8, 8, 8, 2), face)
        p.fill(rrect(-3.5, -7, 7, 7, 1.5), '#f7efd9', shade=False, hi=False, sw=1.6)
        p.fill(rrect(-6, -8, -2.5, 8, 1.2), dark(face, 0.3), shade=False, hi=False, sw=1.8)
        sparkle(p, 2.5, 0, 3, mat('gold')['base'])
    elif kind == 'stone':
        sm = mat('stone')
        p.fill(blob([(-3, -2), (-2, 3), (3, 3.5), (4.5, -0.5), (1, -4)], 0.9), sm['base'], hi=False, sw=2)
    elif kind == 'orb':
        col = d.get('orb2', '#c29bff')
        p.glow(2, 2, 11, 11, col, 0.8)
        p.fill(circle(2, 2, 4.6), col, hi_at=(0.5, 3.8, 1.6, 1.2))
    elif kind == 'quiver':
        pass
    elif kind == 'fireball_hand':
        draw_weapon(p, u, pal, noel, 'fireball_hand')


def draw_arrow_nocked(p, u, pal, noel):
    """The arrow on the string, along +x of the bow hand (the bow is vertical)."""
    tip = mat(u.d.get('arrow_mat', 'steel'))['base']
    p.fill(rrect(-12, -0.9, 14, 0.9, 0.8), mat('wood')['base'], shade=False, hi=False, sw=1.8)
    p.fill(poly([(13, 2.8), (19, 0), (13, -2.8)]), tip, shade=False, hi=False, sw=1.8)
    p.fill(poly([(-13, 2.6), (-8, 0.5), (-8, -0.5), (-13, -2.6), (-10.5, 0)]), '#ffffff' if not noel else '#d8333c',
           shade=False, hi=False, sw=1.5)


def draw_wings(p, u, pal, noel, back=False):
    d = u.d
    kind = d.get('wings')
    col = pc(pal, d.get('wing_col', '#f4efe2'))
    if back:
        col = dark(col, 0.15)
    if kind == 'feather':
        w = blob([(0, 0), (-8, 14), (-20, 26), (-34, 30), (-30, 22), (-38, 18), (-30, 12), (-36, 6),
                  (-26, 2), (-30, -4), (-16, -4)], 0.8)
        p.fill(w, col, hi_at=(-14, 14, 6, 3))
        for x0, y0, x1, y1 in ((-10, 3, -24, 8), (-12, 9, -28, 17), (-10, 15, -24, 24)):
            p.stroke(P().M(x0, y0).Q((x0 + x1) / 2, (y0 + y1) / 2 + 2, x1, y1), col=dark(col, 0.35), sw=1.5)
    elif kind == 'bat':
        w = P().M(0, 0).L(-10, 22).L(-34, 28).Q(-30, 18, -34, 10).Q(-26, 12, -24, 4).Q(-18, 6, -14, -2).Z()
        p.fill(w, col, hi_at=(-14, 14, 5, 3))
        p.stroke(P().M(-10, 22).L(-24, 4).M(-10, 22).L(-34, 10), col=dark(col, 0.4), sw=1.6)
    elif kind == 'light':
        p.glow(-16, 14, 24, 24, col, 0.5)
        w = blob([(0, 0), (-10, 18), (-26, 30), (-34, 26), (-28, 18), (-36, 12), (-26, 6), (-30, 0), (-14, -2)], 0.8)
        p.fill(w, col, hi=False, opacity=0.9, line=dark(col, 0.4), sw=2)
        for x, y in ((-20, 18), (-28, 12)):
            sparkle(p, x, y, 2.4)


def draw_tail(p, u, pal, noel):
    d = u.d
    kind = d.get('tail')
    col = pc(pal, d.get('tail_col', '#c8782e'))
    if kind == 'cat':
        t = capsule(0, 0, -10, 10, 3.8, 3.4).extend(capsule(-10, 10, -12, 26, 3.4, 4.2))
        p.fill(capsule(0, 0, -11, 8, 4.2, 3.6), col)
        p.fill(capsule(-11, 8, -14, 24, 3.6, 4.4), col)
        tip = d.get('tail_tip')
        if tip:
            p.fill(circle(-14, 24.5, 4.4), tip, hi=False)
        if noel:
            p.fill(rrect(-15.5, 15, -9, 18.5, 1.5), '#d8333c', shade=False, hi=False, sw=1.8)
    elif kind == 'dragon':
        t = blob([(2, 4), (-8, 2), (-20, -4), (-32, -2), (-38, 4), (-30, -6), (-18, -10), (-6, -6), (2, -4)], 0.8)
        p.fill(t, col)
        p.fill(poly([(-36, 3), (-44, 8), (-40, -2)]), d.get('spike_col', '#ff5a3d'), hi=False, sw=2)
    elif kind == 'wolf':
        p.fill(blob([(2, 3), (-8, 6), (-18, 10), (-26, 6), (-20, 0), (-10, -3), (1, -3)], 0.8), col)
        p.fill(blob([(-20, 8.5), (-26, 6), (-22, 1.5), (-18, 4)], 0.8), light(col, 0.5), shade=False, hi=False, sw=2)
    elif kind == 'demon':
        p.stroke(P().M(0, 0).C(-10, -6, -18, 8, -26, 2), sw=5.4)
        p.stroke(P().M(0, 0).C(-10, -6, -18, 8, -26, 2), col=col, sw=2.6)
        p.fill(poly([(-24, 4), (-33, 4), (-26, -4)]), col, hi=False, sw=2)


def draw_charge(p, u, pal, noel):
    col = u.d.get('charge_col', glow_of(u.d.get('wmat', 'gold')))
    p.glow(0, 0, 16, 16, col, 0.9, inner='#ffffff')
    sparkle(p, 0, 0, 7, '#ffffff')


# ----------------------------------------------------------------- the rig

class Unit:
    def __init__(self, d):
        self.d = d
        self.g = dict(BASE_GEOM)
        self.g.update(d.get('geom', {}))


WEAPON_TIPS = {
    'bow': (16, 0), 'longbow': (16, 0), 'crossbow': (21, 0), 'sling': (0, -20),
    'staff': (0, 61), 'firestaff': (0, 66), 'icestaff': (0, 68), 'stormstaff': (0, 66),
    'runecannon': (33, 0), 'starcannon': (39, 0), 'rock': (0, 0), 'scepter': (0, 58),
    'fireball_hand': (0, 4),
}


def build_biped(d, skins, palettes):
    """Builds the rig, parts and clips of a two-legged unit from its design record."""
    u = Unit(d)
    g = u.g
    s = d['s']
    rig = Rig(d['id'], s)
    rig.skins(*skins)
    stance = d.get('stance', 'melee')
    if stance == 'melee' and d.get('offhand') in ('buckler', 'round', 'kite', 'heater', 'tower'):
        stance = 'shield'
    st = STANCES[stance]
    def part(name, fn, *args, **kw):
        out = []
        for i, sk in enumerate(skins):
            pt = Part(name, s)
            fn(pt, u, palettes[i], sk == 'Noel', *args, **kw)
            out.append(pt)
        return out

    # bones
    rig.bone('root')
    rig.bone('hip', 'root', 0, g['hip_y'] + d.get('hover', 0))
    rig.bone('leg_l', 'hip', -g['leg_dx'], -1, d.get('leg_rot_l', 0))
    rig.bone('ChanTrai', 'leg_l', 0, -g['leg_len'], -d.get('leg_rot_l', 0))
    rig.bone('leg_r', 'hip', g['leg_dx'], -1, d.get('leg_rot_r', 0))
    rig.bone('ChanPhai', 'leg_r', 0, -g['leg_len'], -d.get('leg_rot_r', 0))
    rig.bone('body', 'hip', 0, g['body_y'])
    rig.bone('Bung', 'body', *g['bung'])
    if d.get('tail'):
        rig.bone('tail', 'hip', -9, 2, 0)
    if d.get('wings'):
        rig.bone('wing_l', 'body', -5, 17, 0)
        rig.bone('wing_r', 'body', -1, 18, 8)
    if d.get('cape'):
        rig.bone('cape', 'body', *g['cape'])
    rig.bone('head', 'body', *g['neck'])
    rig.bone('arm_l', 'body', g['sh_back'][0], g['sh_back'][1], st['arm_l'])
    rig.bone('TayTrai', 'arm_l', 0, -g['arm_len'], st['TayTrai'])
    rig.bone('arm_r', 'body', g['sh_front'][0], g['sh_front'][1], st['arm_r'])
    rig.bone('TayPhai', 'arm_r', 0, -g['arm_len'], st['TayPhai'])
    weapon = d.get('weapon')
    if d.get('kind') == 'ranged' or weapon in WEAPON_TIPS:
        tip = WEAPON_TIPS.get(weapon, (0, 0))
        rig.bone('muzzle', 'TayPhai', *tip)
    if weapon in ('bow', 'longbow'):
        rig.bone('arrow', 'TayPhai', 0, 0)
    if d.get('aura'):
        rig.bone('aura', 'root', 0, g['hip_y'] + 12)

    # slots, back to front
    if d.get('aura'):
        rig.slot('aura', 'aura', part('aura', draw_aura))
    if d.get('wings'):
        rig.slot('wing_l', 'wing_l', part('wing_l', draw_wings, back=True))
    if d.get('cape'):
        rig.slot('cape', 'cape', part('cape', draw_cape))
    if d.get('tail'):
        rig.slot('tail', 'tail', part('tail', draw_tail))
    rig.slot('arm_l', 'arm_l', part('arm_l', draw_arm, back=True))
    rig.slot('hand_l', 'TayTrai', part('hand_l', draw_hand, back=True))
    rig.slot('leg_l', 'leg_l', part('leg_l', draw_leg, back=True))
    rig.slot('foot_l', 'ChanTrai', part('foot_l', draw_foot, back=True))
    if d.get('wings'):
        rig.slot('wing_r', 'wing_r', part('wing_r', draw_wings))
    rig.slot('leg_r', 'leg_r', part('leg_r', draw_leg))
    rig.slot('foot_r', 'ChanPhai', part('foot_r', draw_foot))
    rig.slot('torso', 'body', part('torso', draw_torso))
    rig.slot('head', 'head', part('head', draw_head))
    shield = d.get('offhand') in ('buckler', 'round', 'kite', 'heater', 'tower')
    if d.get('offhand') and not shield:
        rig.slot('offhand', 'TayTrai', part('offhand', draw_offhand))
    if weapon in ('bow', 'longbow'):
        rig.slot('arrow', 'arrow', part('arrow', draw_arrow_nocked))
    if weapon in ('crossbow', 'runecannon', 'starcannon'):
        # long guns: the front arm and hand go behind the weapon's body
        rig.slot('arm_r', 'arm_r', part('arm_r', draw_arm))
        rig.slot('hand_r', 'TayPhai', part('hand_r', draw_hand))
        rig.slot('weapon', 'TayPhai', part('weapon', draw_weapon))
    else:
        rig.slot('arm_r', 'arm_r', part('arm_r', draw_arm))
        if weapon:
            rig.slot('weapon', 'TayPhai', part('weapon', draw_weapon))
        rig.slot('hand_r', 'TayPhai', part('hand_r', draw_hand))
    if shield:
        rig.slot('offhand', 'TayTrai', part('offhand', draw_offhand))
    charge_bone = 'muzzle' if 'muzzle' in rig.bone_index else 'TayPhai'
    rig.slot('charge', charge_bone, part('charge', draw_charge), color='FFFFFF00')
    rig.meta['muzzle'] = charge_bone
    add_biped_clips(rig, d, st)
    return rig


# ----------------------------------------------------------------- clips

VISIBLE_SKIP = ('charge',)


def _flash(rig, c, t0, t1, col='FF8C8CFF'):
    for sl in rig.slots:
        if sl['color'] != 'FFFFFFFF':
            continue
        c.slot_color(sl['name'], [(0, 'FFFFFFFF', 'linear'), (t0, col, 'linear'), (t1, 'FFFFFFFF', 'linear')])


def _fade(rig, c, t0, t1):
    for sl in rig.slots:
        if sl['color'] != 'FFFFFFFF':
            continue
        if sl['name'] == 'aura':
            # the aura stays on the root while the body falls: let it go first
            c.slot_color('aura', [(0, 'FFFFFFFF', 'linear'), (0.3 * t1, 'FFFFFF00', 'linear')])
            continue
        c.slot_color(sl['name'], [(0, 'FFFFFFFF', 'linear'), (t0, 'FFFFFFFF', 'linear'), (t1, 'FFFFFF00', 'linear')])


def _charge(c, t_on, t_full, t_hold, t_off):
    c.slot_color('charge', [(0, 'FFFFFF00', 'linear'), (t_on, 'FFFFFF00', 'smooth'), (t_full, 'FFFFFFFF', 'linear'),
                            (t_hold, 'FFFFFFFF', 'smooth'), (t_off, 'FFFFFF00', 'linear')])
    return c


def _secondary(rig, c, d, kind):
    """Cape, tail, wings and aura motion layered on a clip."""
    T = c.duration
    if 'cape' in rig.bone_index:
        amp = {'run': 14, 'walk': 6, 'victory': 10, 'skill': 14, 'ultimate': 12, 'attack': 8, 'attack2': 8}.get(kind, 3)
        base = -12 if kind == 'run' else 0
        n = 2 if kind in ('run', 'victory') else 1
        for i in range(2 * n + 1):
            c.key(T * i / (2 * n), {'cape': base - (amp if i % 2 else 0)}, 'smooth')
    if 'tail' in rig.bone_index:
        n = 2 if kind in ('run', 'walk', 'victory') else 1
        for i in range(2 * n + 1):
            t = T * i / (2 * n)
            c.key(t, {'tail': 0 if i % 2 == 0 else (12 if kind != 'die' else 30)}, 'smooth')
    if 'wing_l' in rig.bone_index:
        period = 0.5 if kind not in ('run', 'victory') else 0.25
        n = max(1, int(round(T / period)))
        for i in range(2 * n + 1):
            t = T * i / (2 * n)
            up = i % 2 == 1
            c.key(t, {'wing_l': 22 if up else -6, 'wing_r': 8 + (18 if up else -10)}, 'smooth')
    if d.get('hover') and kind in ('idle', 'ui', 'walk', 'run'):
        n = max(1, int(round(T / 0.8)))
        for i in range(2 * n + 1):
            c.key(T * i / (2 * n), {'root@': (0, 0 if i % 2 == 0 else 3)}, 'smooth')
    if 'aura' in rig.bone_index:
        for i in range(3):
            t = T * i / 2
            sc = 1.0 if i != 1 else (1.08 if kind not in ('ultimate', 'skill') else 1.35)
            c.key(t, {'aura%': (sc, sc)}, 'smooth')


def add_biped_clips(rig, d, st):
    rw = raised_w(d)
    S = dict(st)
    moves = d.get('moves', 'swing')
    ranged = d.get('kind') == 'ranged'
    def stn(bone, delta=0):
        return S[bone] + delta

    # idle: breathing
    c = Clip(1.4)
    c.poses([(0, {}, 'smooth'),
             (0.7, {'hip@': (0, -0.9), 'body%': (1.015, 1.035), 'head': -3, 'arm_r': stn('arm_r', 4),
                    'arm_l': stn('arm_l', -4)}, 'smooth'),
             (1.4, {}, 'smooth')])
    _secondary(rig, c, d, 'idle')
    rig.clip('idle', c)

    # ui: a calmer, slower breath
    c = Clip(2.0)
    c.poses([(0, {}, 'smooth'),
             (1.0, {'hip@': (0, -0.6), 'body%': (1.01, 1.025), 'head': 2}, 'smooth'),
             (2.0, {}, 'smooth')])
    _secondary(rig, c, d, 'ui')
    rig.clip('ui', c)

    # run: 0.5 s cycle
    c = Clip(0.5)
    lean = d.get('run_lean', -9)
    sw_arm = 26
    c.poses([(0.0, {'leg_r': 34, 'leg_l': -34, 'ChanPhai': -14, 'ChanTrai': 18, 'body': lean, 'head': 4,
                    'arm_l': stn('arm_l', -sw_arm), 'arm_r': stn('arm_r', 8), 'hip@': (0, 0)}, 'smooth'),
             (0.125, {'leg_r': 0, 'leg_l': 0, 'body': lean - 2, 'head': 3, 'arm_l': stn('arm_l'),
                      'arm_r': stn('arm_r'), 'hip@': (0, 3.2)}, 'smooth'),
             (0.25, {'leg_r': -34, 'leg_l': 34, 'ChanPhai': 18, 'ChanTrai': -14, 'body': lean, 'head': 4,
                     'arm_l': stn('arm_l', sw_arm), 'arm_r': stn('arm_r', -8), 'hip@': (0, 0)}, 'smooth'),
             (0.375, {'leg_r': 0, 'leg_l': 0, 'body': lean - 2, 'head': 3, 'arm_l': stn('arm_l'),
                      'arm_r': stn('arm_r'), 'hip@': (0, 3.2)}, 'smooth'),
             (0.5, {'leg_r': 34, 'leg_l': -34, 'ChanPhai': -14, 'ChanTrai': 18, 'body': lean, 'head': 4,
                    'arm_l': stn('arm_l', -sw_arm), 'arm_r': stn('arm_r', 8), 'hip@': (0, 0)}, 'smooth')])
    _secondary(rig, c, d, 'run')
    rig.clip('run', c)

    if d.get('walk'):
        c = Clip(0.9)
        c.poses([(0.0, {'leg_r': 20, 'leg_l': -20, 'ChanPhai': -8, 'ChanTrai': 10, 'body': -3,
                        'arm_l': stn('arm_l', -14), 'hip@': (0, 0)}, 'smooth'),
                 (0.225, {'leg_r': 0, 'leg_l': 0, 'body': -4, 'hip@': (0, 1.6), 'arm_l': stn('arm_l')}, 'smooth'),
                 (0.45, {'leg_r': -20, 'leg_l': 20, 'ChanPhai': 10, 'ChanTrai': -8, 'body': -3,
                         'arm_l': stn('arm_l', 14), 'hip@': (0, 0)}, 'smooth'),
                 (0.675, {'leg_r': 0, 'leg_l': 0, 'body': -4, 'hip@': (0, 1.6), 'arm_l': stn('arm_l')}, 'smooth'),
                 (0.9, {'leg_r': 20, 'leg_l': -20, 'ChanPhai': -8, 'ChanTrai': 10, 'body': -3,
                        'arm_l': stn('arm_l', -14), 'hip@': (0, 0)}, 'smooth')])
        _secondary(rig, c, d, 'walk')
        rig.clip('walk', c)

    # hit: a quick flinch
    c = Clip(0.3, loop=False)
    c.poses([(0, {}, 'smooth'),
             (0.07, {'body': 14, 'head': 10, 'hip@': (-3.5, 0), 'arm_r': stn('arm_r', 18), 'TayPhai': stn('TayPhai', -18),
                     'arm_l': stn('arm_l', 24),
                     'leg_r': -8, 'leg_l': 6}, 'smooth'),
             (0.3, {}, 'smooth')])
    _flash(rig, c, 0.05, 0.3)
    rig.clip('hit', c)
    # the weapon turns forward and down as the unit falls, never back over its face
    hd0 = stn('TayPhai', -100)
    hd1 = cw(hd0, wd(d, stn('arm_r', 70), -82))
    hd2 = near(hd1, wd(d, stn('arm_r', 62), -88))

    # die: falls on its back and fades
    c = Clip(0.8, loop=False)
    fall = d.get('fall_y', -(rig.bones[rig.bone_index['hip']]['y'] / rig.s) + 9)
    c.poses([(0, {}, 'smooth'),
             (0.12, {'body': 16, 'head': 14, 'hip@': (-2, 2), 'arm_r': stn('arm_r', 40), 'TayPhai': hd0,
                     'arm_l': stn('arm_l', 50)}, 'smooth'),
             (0.42, {'hip': 82, 'hip@': (-6, fall), 'body': 8, 'head': 12, 'arm_r': stn('arm_r', 70),
                     'TayPhai': hd1, 'arm_l': stn('arm_l', 90), 'leg_r': 18, 'leg_l': -8}, 'smooth'),
             (0.52, {'hip': 88, 'hip@': (-7, fall - 1.5), 'body': 6, 'head': 16, 'arm_r': stn('arm_r', 62),
                     'TayPhai': hd2, 'arm_l': stn('arm_l', 84), 'leg_r': 6, 'leg_l': -14}, 'smooth'),
             (0.8, {'hip': 88, 'hip@': (-7, fall - 1.5), 'body': 6, 'head': 16, 'arm_r': stn('arm_r', 62),
                    'TayPhai': hd2, 'arm_l': stn('arm_l', 84), 'leg_r': 6, 'leg_l': -14}, 'linear')])
    _fade(rig, c, 0.5, 0.8)
    rig.clip('die', c)

    # victory: jump and cheer, loops
    c = Clip(1.0)
    crouch = {'hip@': (0, -3), 'leg_r': 10, 'leg_l': -10, 'ChanPhai': -10, 'ChanTrai': 10}
    cheer_r = d.get('cheer_r', RAISE_ARM - 12)
    up_weapon = d.get('weapon') not in ('crossbow', 'runecannon', 'starcannon', 'rock', None)
    if d.get('weapon') in ('crossbow', 'runecannon', 'starcannon'):
        # long guns stay at the hip, tipped up: raised overhead they would hide the face
        cheer_r = S['arm_r'] + 12
    c.poses([(0, crouch, 'smooth'),
             (0.25, {'root@': (0, 15), 'arm_r': cheer_r, 'TayPhai': wa(cheer_r, rw - 4) if up_weapon else stn('TayPhai', 24),
                     'arm_l': back_up(d, S, 150), 'body': 4, 'head': 8, 'leg_r': -14, 'leg_l': 18}, 'smooth'),
             (0.45, {'root@': (0, 17), 'arm_r': cheer_r + 6, 'TayPhai': wa(cheer_r + 6, rw) if up_weapon else stn('TayPhai', 28),
                     'arm_l': back_up(d, S, 158), 'body': 4, 'head': 10, 'leg_r': -10, 'leg_l': 14}, 'smooth'),
             (0.72, {'root@': (0, 0), 'hip@': (0, -3.5), 'arm_r': stn('arm_r', 40), 'TayPhai': stn('TayPhai', -40),
                     'arm_l': stn('arm_l', 50),
                     'leg_r': 10, 'leg_l': -10, 'ChanPhai': -10, 'ChanTrai': 10}, 'smooth'),
             (1.0, crouch, 'smooth')])
    _secondary(rig, c, d, 'victory')
    rig.clip('victory', c)

    attack_clips(rig, d, S, moves)
    if ranged:
        idle2_clip(rig, d, S, moves)
    if d.get('specials'):
        special_clips(rig, d, S, moves)


def wa(arm, w):
    """Hand angle that points an upright weapon at world angle w (body upright) for an arm angle."""
    return w - 90 - arm


LONG_GUNS = ('crossbow', 'runecannon', 'starcannon')


def near(prev, a):
    """a turned by whole turns to lie within half a turn of prev, so the step between keys is short."""
    return a - 360 * round((a - prev) / 360)


def cw(prev, a):
    """a turned by whole turns to the nearest angle at or below prev (a clockwise step), if that step
    stays under half a turn; otherwise the short way."""
    a -= 360 * math.ceil((a - prev) / 360)
    return a if a > prev - 180 else a + 360


def wd(d, arm, w):
    """Like wa, but long guns lie along the hand's x axis instead of standing up in it."""
    return w - arm if d.get('weapon') in LONG_GUNS else wa(arm, w)


# The head is big and sits right over the front shoulder, so a hand raised higher than about
# 130 degrees lands on the face. Raised weapons stay in front of the face (arm <= 128, weapon
# tipped forward of upright) and wind-ups go there too, never over the top and back.
RAISE_ARM, RAISE_W = 118, 72
SHIELDS = ('buckler', 'round', 'kite', 'heater', 'tower')


def raised_w(d):
    """The raised weapon's angle; long-snouted heads reach further forward and want it tipped more."""
    return RAISE_W - d.get('raise_tilt', 0)


def back_up(d, S, a):
    """The back arm's raised angle a; a shield draws over the face, so it stays at the chest."""
    return S['arm_l'] + 12 + (a - 150) * 0.2 if d.get('offhand') in SHIELDS else a


def attack_clips(rig, d, S, moves):
    rw = raised_w(d)
    def stn(b, x=0):
        return S[b] + x
    if moves in ('swing', 'heavy', 'claws'):
        T, H = (0.75, 0.45) if moves != 'heavy' else (0.85, 0.52)
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (H * 0.62, {'body': 14, 'head': 7, 'arm_r': 112, 'TayPhai': wa(112, rw - 2), 'arm_l': stn('arm_l', -16),
                             'hip@': (-2.5, 0), 'leg_r': 8, 'leg_l': -6}, 'smooth'),
                 (H * 0.8, {'body': 16, 'head': 8, 'arm_r': 118, 'TayPhai': wa(118, rw + 4), 'arm_l': stn('arm_l', -18),
                            'hip@': (-3, 0), 'leg_r': 9, 'leg_l': -7}, 'linear'),
                 (H, {'body': -17, 'head': -6, 'arm_r': 52, 'TayPhai': wa(52, -22), 'arm_l': stn('arm_l', 22),
                      'hip@': (4.5, -2), 'leg_r': 24, 'leg_l': -16}, 'smooth'),
                 (H + 0.1, {'body': -13, 'head': -4, 'arm_r': 30, 'TayPhai': wa(30, -40), 'arm_l': stn('arm_l', 18),
                            'hip@': (3.5, -2), 'leg_r': 20, 'leg_l': -14}, 'smooth'),
                 (T, {}, 'smooth')])
        c.event(H)
        _secondary(rig, c, d, 'attack')
        rig.clip('attack', c)
        # a low sweeping blow
        T2, H2 = 0.8, 0.48
        c = Clip(T2, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.14, {'body': 6, 'arm_r': 10, 'TayPhai': wa(10, -20), 'hip@': (-1.5, -1)}, 'smooth'),
                 (0.3, {'body': 8, 'arm_r': -32, 'TayPhai': wa(-32, -160), 'arm_l': stn('arm_l', 20), 'hip@': (-3, -2),
                        'leg_r': 14, 'leg_l': -10}, 'linear'),
                 (H2, {'body': -12, 'arm_r': 118, 'TayPhai': wa(118, 30), 'arm_l': stn('arm_l', -20), 'hip@': (5, -1),
                       'leg_r': 22, 'leg_l': -18}, 'smooth'),
                 (H2 + 0.12, {'body': -8, 'arm_r': 100, 'TayPhai': wa(100, 40), 'hip@': (4, -1), 'leg_r': 18,
                              'leg_l': -14}, 'smooth'),
                 (T2, {}, 'smooth')])
        c.event(H2)
        _secondary(rig, c, d, 'attack2')
        if d.get('specials'):
            rig.clip('attack2', c)
    elif moves == 'thrust':
        T, H = 0.7, 0.42
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.26, {'body': 7, 'arm_r': -14, 'TayPhai': -76, 'arm_l': stn('arm_l', -14), 'hip@': (-3.5, 0),
                         'leg_r': 6, 'leg_l': -8}, 'linear'),
                 (H, {'body': -14, 'arm_r': 82, 'TayPhai': -172, 'arm_l': stn('arm_l', 26), 'hip@': (5.5, -1.5),
                      'leg_r': 26, 'leg_l': -18}, 'smooth'),
                 (H + 0.1, {'body': -11, 'arm_r': 74, 'TayPhai': -164, 'hip@': (4.5, -1.5), 'leg_r': 22, 'leg_l': -16}, 'smooth'),
                 (T, {}, 'smooth')])
        c.event(H)
        _secondary(rig, c, d, 'attack')
        rig.clip('attack', c)
        T2, H2 = 0.85, 0.5
        c = Clip(T2, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.32, {'body': 10, 'arm_r': -20, 'TayPhai': wa(-20, -8), 'hip@': (-3, -1.5), 'leg_r': 8,
                         'leg_l': -6}, 'linear'),
                 (H2, {'body': -16, 'arm_r': 100, 'TayPhai': wa(100, 22), 'hip@': (5, -2), 'leg_r': 24, 'leg_l': -16}, 'smooth'),
                 (H2 + 0.12, {'body': -12, 'arm_r': 90, 'TayPhai': wa(90, 28), 'hip@': (4, -2), 'leg_r': 20, 'leg_l': -14}, 'smooth'),
                 (T2, {}, 'smooth')])
        c.event(H2)
        _secondary(rig, c, d, 'attack2')
        if d.get('specials'):
            rig.clip('attack2', c)
    elif moves == 'bow':
        T, H = 0.8, 0.5
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.24, {'arm_r': 80, 'TayPhai': -90, 'arm_l': 84, 'TayTrai': 20, 'body': 2, 'head': -1}, 'smooth'),
                 (0.42, {'arrow@': (-6, 0), 'arm_r': 82, 'TayPhai': -92, 'arm_l': 98, 'TayTrai': 10, 'body': 4, 'head': -2}, 'linear'),
                 (H, {'arrow@': (-6, 0), 'arm_r': 88, 'TayPhai': -96, 'arm_l': 72, 'TayTrai': 40, 'body': -4, 'head': 1,
                      'hip@': (-1.5, 0)}, 'smooth'),
                 (0.62, {'arm_r': 80, 'TayPhai': -88, 'arm_l': 66, 'TayTrai': 30, 'body': -2}, 'smooth'),
                 (T, {}, 'smooth')])
        c.slot_att('arrow', [(0, 'arrow'), (H, None), (0.7, 'arrow')])
        c.event(H)
        rig.clip('attack', c)
    elif moves == 'sling':
        T, H = 0.8, 0.5
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 # whirled low in front: overhead, the hand and the cord sat on the face
                 (0.12, {'arm_r': 40, 'TayPhai': 60, 'body': 4}, 'linear'),
                 (0.24, {'arm_r': 40, 'TayPhai': 150, 'body': 8, 'hip@': (-2, 0)}, 'linear'),
                 (0.36, {'arm_r': 36, 'TayPhai': 240, 'body': 10, 'hip@': (-2.5, 0)}, 'linear'),
                 (H, {'arm_r': 100, 'TayPhai': 230, 'body': -12, 'hip@': (3, -1), 'leg_r': 18, 'leg_l': -12}, 'smooth'),
                 (0.62, {'arm_r': 60, 'TayPhai': 300, 'body': -8, 'hip@': (2, -1), 'leg_r': 12, 'leg_l': -8}, 'smooth'),
                 (T, {'TayPhai': 360 - 18}, 'smooth')])
        c.event(H)
        rig.clip('attack', c)
    elif moves == 'crossbow':
        T, H = 0.7, 0.42
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.3, {'body': -3, 'head': -3, 'hip@': (0, -1.5), 'arm_r': stn('arm_r', 4), 'TayPhai': stn('TayPhai', -4)}, 'linear'),
                 (H, {'body': 8, 'head': 4, 'hip@': (-3, -0.5), 'arm_r': stn('arm_r', -6), 'TayPhai': stn('TayPhai', 14),
                      'arm_l': stn('arm_l', -8)}, 'smooth'),
                 (0.54, {'body': 4, 'hip@': (-2, -0.5), 'arm_r': stn('arm_r', -3), 'TayPhai': stn('TayPhai', 6)}, 'smooth'),
                 (T, {}, 'smooth')])
        c.event(H)
        rig.clip('attack', c)
    elif moves in ('staff', 'cast'):
        T, H = 0.8, 0.5
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.3, {'arm_r': 112, 'TayPhai': wa(112, rw + 2), 'arm_l': 70, 'body': 9, 'head': 7, 'hip@': (-2, 0)}, 'smooth'),
                 (0.4, {'arm_r': 118, 'TayPhai': wa(118, rw + 8), 'arm_l': 78, 'body': 11, 'head': 8, 'hip@': (-2.5, 0)}, 'linear'),
                 (H, {'arm_r': 84, 'TayPhai': wa(84, 36), 'arm_l': stn('arm_l', -6), 'body': -10, 'head': -3, 'hip@': (3, -1),
                      'leg_r': 14, 'leg_l': -10}, 'smooth'),
                 (0.6, {'arm_r': 76, 'TayPhai': wa(76, 44), 'body': -7, 'hip@': (2, -1), 'leg_r': 10, 'leg_l': -8}, 'smooth'),
                 (T, {}, 'smooth')])
        _charge(c, 0.15, 0.38, H, 0.62)
        c.event(H)
        rig.clip('attack', c)
    elif moves == 'gun':
        T, H = 0.75, 0.45
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.32, {'body': -2, 'hip@': (0, -1.5), 'arm_r': stn('arm_r', 3), 'TayPhai': stn('TayPhai', -3), 'head': -2}, 'linear'),
                 (H, {'body': 10, 'hip@': (-4, -0.5), 'arm_r': stn('arm_r', -10), 'TayPhai': stn('TayPhai', 22), 'head': 5,
                      'arm_l': stn('arm_l', -10)}, 'smooth'),
                 (0.58, {'body': 5, 'hip@': (-2.5, -0.5), 'arm_r': stn('arm_r', -5), 'TayPhai': stn('TayPhai', 10)}, 'smooth'),
                 (T, {}, 'smooth')])
        _charge(c, 0.1, 0.38, H, 0.55)
        c.event(H)
        rig.clip('attack', c)
    elif moves == 'throw':
        T, H = 0.85, 0.52
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 # wound back behind the hip and bowled forward: cocked overhead, the rock hid the face
                 (0.34, {'arm_r': -80, 'TayPhai': 10, 'arm_l': stn('arm_l', 20), 'body': 12, 'head': 4, 'hip@': (-3, 0),
                         'leg_r': 10}, 'linear'),
                 (H, {'arm_r': 60, 'TayPhai': -40, 'arm_l': stn('arm_l', 25), 'body': -16, 'hip@': (4, -2),
                      'leg_r': 24, 'leg_l': -16}, 'smooth'),
                 (0.66, {'arm_r': 40, 'body': -10, 'hip@': (3, -2), 'leg_r': 18, 'leg_l': -12}, 'smooth'),
                 (T, {}, 'smooth')])
        c.slot_att('weapon', [(0, 'weapon'), (H, None), (0.72, 'weapon')])
        c.event(H)
        rig.clip('attack', c)


def idle2_clip(rig, d, S, moves):
    rw = raised_w(d)
    def stn(b, x=0):
        return S[b] + x
    c = Clip(1.6, loop=False)
    if moves in ('gun', 'crossbow'):
        # aims high in front; stood on end, the gun would hide the face
        c.poses([(0, {}, 'smooth'),
                 (0.35, {'arm_r': 100, 'TayPhai': wd(d, 100, 38), 'arm_l': 110, 'body': 6, 'head': 8}, 'smooth'),
                 (0.8, {'arm_r': 104, 'TayPhai': wd(d, 104, 44), 'arm_l': 114, 'body': 7, 'head': 10, 'hip@': (0, 1)}, 'smooth'),
                 (1.05, {'arm_r': 100, 'TayPhai': wd(d, 100, 36), 'arm_l': 108, 'body': 5, 'head': 6}, 'smooth'),
                 (1.6, {}, 'smooth')])
        _charge(c, 0.3, 0.7, 0.9, 1.2)
    elif moves == 'sling':
        # whirls the sling round and round, low in front so the cord keeps off the face
        b = S['TayPhai']
        seq = [(0, {}, 'smooth'), (0.2, {'arm_r': 40, 'TayPhai': b, 'body': 4, 'head': 8}, 'linear')]
        for i, t in enumerate((0.35, 0.5, 0.65, 0.8, 0.95, 1.1, 1.25, 1.4)):
            seq.append((t, {'arm_r': 40 + (3 if i % 2 else -3), 'TayPhai': b + 90 * (i + 1), 'body': 4, 'head': 8}, 'linear'))
        seq.append((1.6, {'TayPhai': b + 720}, 'smooth'))
        c.poses(seq)
    elif moves == 'bow':
        # lifts the bow and sights along the arrow, leaning back; aimed higher, the bow's upper
        # limb would cut across the face
        c.poses([(0, {}, 'smooth'),
                 (0.35, {'arm_r': 94, 'TayPhai': -100, 'arm_l': 92, 'TayTrai': 10, 'body': 6, 'head': 6}, 'smooth'),
                 (0.7, {'arrow@': (-4, 0), 'arm_r': 96, 'TayPhai': -102, 'arm_l': 100, 'TayTrai': 6, 'body': 8, 'head': 7}, 'smooth'),
                 (1.1, {'arm_r': 92, 'TayPhai': -98, 'arm_l': 90, 'TayTrai': 12, 'body': 5, 'head': 5}, 'smooth'),
                 (1.6, {}, 'smooth')])
    elif moves in ('staff', 'cast'):
        # lifts the staff high in front with a hop and taps it down; a twirl of a long staff
        # around the hand would sweep it across the face
        c.poses([(0, {}, 'smooth'),
                 (0.3, {'arm_r': 112, 'TayPhai': wa(112, rw - 6), 'arm_l': 60, 'body': 6, 'head': 8}, 'smooth'),
                 (0.6, {'arm_r': RAISE_ARM, 'TayPhai': wa(RAISE_ARM, rw), 'arm_l': 70, 'body': 7, 'head': 10,
                        'root@': (0, 5)}, 'smooth'),
                 (0.85, {'arm_r': 118, 'TayPhai': wa(118, rw - 4), 'arm_l': 64, 'body': 6, 'head': 8, 'root@': (0, 0)}, 'smooth'),
                 (1.05, {'arm_r': stn('arm_r', 6), 'TayPhai': stn('TayPhai', -6), 'hip@': (0, -1.5), 'body': -2}, 'linear'),
                 (1.6, {}, 'smooth')])
        _charge(c, 0.2, 0.6, 0.9, 1.2)
    else:
        # a weapon twirl with a little hop
        b = S['TayPhai']
        c.poses([(0, {}, 'smooth'),
                 (0.25, {'arm_r': 70, 'TayPhai': b, 'body': 3, 'head': 4}, 'linear'),
                 (0.45, {'arm_r': 80, 'TayPhai': b + 90, 'root@': (0, 5), 'body': 2, 'head': 4}, 'linear'),
                 (0.65, {'arm_r': 86, 'TayPhai': b + 180, 'root@': (0, 7), 'body': 1, 'head': 3}, 'linear'),
                 (0.85, {'arm_r': 80, 'TayPhai': b + 270, 'root@': (0, 3), 'body': 2, 'head': 4}, 'linear'),
                 (1.05, {'arm_r': 70, 'TayPhai': b + 360, 'root@': (0, 0), 'body': 3, 'head': 4}, 'smooth'),
                 (1.6, {'TayPhai': b + 360}, 'smooth')])
    _secondary(rig, c, d, 'idle2')
    rig.clip('idle2', c)


def special_clips(rig, d, S, moves):
    rw = raised_w(d)
    def stn(b, x=0):
        return S[b] + x
    ranged = d.get('kind') == 'ranged' or moves in ('staff', 'cast', 'gun', 'bow', 'crossbow', 'sling')
    long_gun = d.get('weapon') in LONG_GUNS
    # skill: a leap and slam (melee) or a big two-handed cast (ranged)
    if not ranged:
        T, H = 1.1, 0.66
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.24, {'hip@': (0, -4.5), 'body': 12, 'arm_r': 112, 'TayPhai': wa(112, rw - 4), 'arm_l': stn('arm_l', -20),
                         'leg_r': 12, 'leg_l': -12, 'ChanPhai': -12, 'ChanTrai': 12}, 'smooth'),
                 (0.46, {'root@': (5, 20), 'body': 18, 'head': 8, 'arm_r': RAISE_ARM - 4, 'TayPhai': wa(RAISE_ARM - 4, rw),
                         'arm_l': back_up(d, S, 140), 'leg_r': -16, 'leg_l': 20}, 'linear'),
                 (H, {'root@': (12, 0), 'hip@': (0, -4), 'body': -24, 'head': -8, 'arm_r': 40, 'TayPhai': wa(40, -30),
                      'arm_l': stn('arm_l', 30), 'leg_r': 26, 'leg_l': -22}, 'smooth'),
                 (0.82, {'root@': (12, 0), 'hip@': (0, -4), 'body': -20, 'head': -6, 'arm_r': 34, 'TayPhai': wa(34, -34),
                         'arm_l': stn('arm_l', 24), 'leg_r': 24, 'leg_l': -20}, 'smooth'),
                 (T, {'root@': (0, 0)}, 'smooth')])
        _charge(c, 0.1, 0.4, H + 0.04, 0.85)
    else:
        T, H = 1.0, 0.6
        c = Clip(T, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.3, {'arm_r': 118, 'TayPhai': wd(d, 118, 44 if long_gun else rw - 4), 'arm_l': 150,
                        'body': 10, 'head': 10, 'root@': (0, 6)}, 'smooth'),
                 (0.5, {'arm_r': RAISE_ARM, 'TayPhai': wd(d, RAISE_ARM, 50 if long_gun else rw), 'arm_l': 156,
                        'body': 11, 'head': 11, 'root@': (0, 8)}, 'linear'),
                 (H, {'arm_r': stn('arm_r', 20), 'TayPhai': stn('TayPhai', -20), 'arm_l': stn('arm_l', 30), 'body': -12,
                      'head': -4, 'root@': (0, 0), 'hip@': (4, -2), 'leg_r': 18, 'leg_l': -14}, 'smooth'),
                 (0.75, {'arm_r': stn('arm_r', 14), 'TayPhai': stn('TayPhai', -14), 'body': -8, 'hip@': (3, -2),
                         'leg_r': 14, 'leg_l': -10}, 'smooth'),
                 (T, {}, 'smooth')])
        _charge(c, 0.05, 0.35, H + 0.05, 0.8)
    c.event(H)
    _secondary(rig, c, d, 'skill')
    rig.clip('skill', c)

    # ultimate: call the strike down from the sky
    T, H = 1.6, 1.0
    c = Clip(T, loop=False)
    # raised to the sky in front of the face; long guns aim up instead of standing on end
    up_arm = RAISE_ARM
    up_hand = wd(d, up_arm, 56 if long_gun else rw)
    seq = [(0, {}, 'smooth'),
           (0.4, {'arm_r': up_arm, 'TayPhai': up_hand, 'arm_l': back_up(d, S, 150), 'body': 6, 'head': 14, 'hip@': (0, -1)}, 'smooth')]
    for i, t in enumerate((0.55, 0.65, 0.75, 0.85)):
        j = 1.6 if i % 2 == 0 else -1.6
        seq.append((t, {'arm_r': up_arm + j, 'TayPhai': up_hand, 'arm_l': back_up(d, S, 150 - j), 'body': 6 + j, 'head': 14,
                        'hip@': (0, -1), 'root@': (0, 3 + i)}, 'smooth'))
    # staffs point at the target and bows stay canted forward; long guns keep their aim
    aim = {'staff': (40, 46), 'cast': (40, 46), 'bow': (80, 84)}.get(moves)
    seq += [(H, {'arm_r': stn('arm_r', 50), 'TayPhai': wa(S['arm_r'] + 50, aim[0] if aim else -8) if aim or not ranged
                 else stn('TayPhai', -30),
                 'arm_l': stn('arm_l', 40), 'body': -16, 'head': -6, 'hip@': (5, -3), 'root@': (0, 0),
                 'leg_r': 22, 'leg_l': -18}, 'smooth'),
            (1.2, {'arm_r': stn('arm_r', 40), 'TayPhai': wa(S['arm_r'] + 40, aim[1] if aim else -14) if aim or not ranged
                   else stn('TayPhai', -24),
                   'arm_l': stn('arm_l', 30), 'body': -12, 'head': -4, 'hip@': (4, -3), 'root@': (0, 0),
                   'leg_r': 20, 'leg_l': -16}, 'smooth'),
            (T, {'root@': (0, 0)}, 'smooth')]
    c.poses(seq)
    _charge(c, 0.1, 0.45, H + 0.05, 1.3)
    c.event(H)
    _secondary(rig, c, d, 'ultimate')
    rig.clip('ultimate', c)

    if ranged and 'attack2' not in rig.clips:
        # a quick crouching shot
        T2, H2 = 0.7, 0.42
        c = Clip(T2, loop=False)
        c.poses([(0, {}, 'smooth'),
                 (0.28, {'hip@': (0, -4), 'body': -6, 'head': -4, 'leg_r': 16, 'leg_l': -16, 'ChanPhai': -16, 'ChanTrai': 16,
                         'arm_r': stn('arm_r', 6), 'TayPhai': stn('TayPhai', -6)}, 'linear'),
                 (H2, {'hip@': (-2, -4), 'body': 6, 'head': 3, 'leg_r': 16, 'leg_l': -16, 'ChanPhai': -16, 'ChanTrai': 16,
                       'arm_r': stn('arm_r', -6), 'TayPhai': stn('TayPhai', 12)}, 'smooth'),
                 (0.55, {'hip@': (-1, -3), 'body': 2, 'leg_r': 12, 'leg_l': -12}, 'smooth'),
                 (T2, {}, 'smooth')])
        _charge(c, 0.05, 0.3, H2, 0.55)
        if 'arrow' in rig.bone_index:
            c.slot_att('arrow', [(0, 'arrow'), (H2, None), (0.62, 'arrow')])
        c.event(H2)
        rig.clip('attack2', c)
