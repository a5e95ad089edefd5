"""The monster set and the cat bosses. Two-legged ones reuse the biped rig with
their own heads and bodies; the chest and the spiders have rigs of their own.
All face right like the player's units; the game flips them in battle."""
import math

from svgkit import P, Part, ellipse, circle, poly, blob, rpoly, rrect, capsule, star, mix, light, dark, OUTLINE
from look import MATERIALS, FUR, SNOW, ENEMY_SKINS
from rig import Rig, Clip
import humanoid as H


def mat(n):
    return MATERIALS[n]


# ----------------------------------------------------------------- heads

def cat_head(p, u, pal, noel):
    d = u.d
    r = 17.0
    cx, cy = 1.5, r
    fur, stripe, muzzle = pal['fur'], pal['stripe'], pal.get('muzzle', '#fbf3e4')
    # ears (far, then near)
    p.fill(poly([(cx - 12, cy + 9), (cx - 13, cy + r + 10), (cx - 2, cy + 13)]), dark(fur, 0.12))
    p.fill(blob([(cx - 14, cy + 2), (cx - 11, cy + 13), (cx - 2, cy + r + 1), (cx + 10, cy + r - 1),
                 (cx + r + 2, cy + 8), (cx + r + 4, cy - 4), (cx + 10, cy - r + 2), (cx - 6, cy - r + 3),
                 (cx - r - 1, cy - 6)], 0.9), fur, hi_at=(cx - 3, cy + 10, 7, 3))
    p.fill(poly([(cx + 1, cy + 13), (cx + 7, cy + r + 12), (cx + 13, cy + 11)]), fur)
    p.flat(poly([(cx + 3.6, cy + 13.5), (cx + 7, cy + r + 7), (cx + 10.5, cy + 12.5)]), '#f2a3b0')
    # stripes
    for x0, y0, x1, y1 in ((cx - 4, cy + r - 1, cx - 2, cy + 9), (cx + 2, cy + r, cx + 3, cy + 10),
                           (cx - r + 1, cy + 2, cx - 9, cy + 3), (cx - r + 1, cy - 4, cx - 10, cy - 2)):
        p.stroke(P().M(x0, y0).L(x1, y1), col=stripe, sw=2.6)
    # muzzle
    p.fill(blob([(cx + 4, cy - 4), (cx + 9, cy + 1), (cx + r + 3, cy - 1), (cx + r + 4, cy - 8),
                 (cx + 12, cy - 13), (cx + 5, cy - 10)], 0.9), muzzle, shade=False, hi=False, sw=2)
    p.fill(poly([(cx + r + 1, cy - 0.5), (cx + r + 4.5, cy + 0.5), (cx + r + 3, cy - 3)]), '#e86a86',
           shade=False, hi=False, sw=1.6)
    p.stroke(P().M(cx + 13, cy - 6).Q(cx + 15, cy - 8.5, cx + 17.5, cy - 6.5).Q(cx + 19.5, cy - 8.5, cx + 21, cy - 5.5), sw=1.6)
    p.fill(poly([(cx + 14.5, cy - 6.5), (cx + 15.5, cy - 10.5), (cx + 16.7, cy - 6.8)]), '#ffffff', shade=False, hi=False, sw=1.2)
    for dy in (-3, -6):
        p.stroke(P().M(cx + 12, cy + dy).L(cx + 27, cy + dy + 1.5 + dy * 0.3), sw=1.1)
    # eyes
    ec = pal.get('eye', '#b8f05a')
    if d.get('eyes') == 'glow':
        p.glow(cx + 9, cy + 3, 14, 8, ec, 0.6)
    for ex, rx in ((cx + 5.5, 3.3), (cx + 13.5, 2.7)):
        p.fill(ellipse(ex, cy + 3, rx, 3.6), ec, shade=False, hi=False, sw=1.5)
        p.flat(ellipse(ex + 0.6, cy + 3, 0.9, 2.9), OUTLINE)
        p.flat(ellipse(ex - 0.8, cy + 4.6, 0.9, 0.8), '#ffffff')
    p.stroke(P().M(cx + 1.5, cy + 8.5).L(cx + 9, cy + 6.5), sw=2.4)
    p.stroke(P().M(cx + 11, cy + 6.5).L(cx + 17, cy + 7.8), sw=2.2)
    if d.get('eyepatch'):
        p.fill(ellipse(cx + 5.5, cy + 3, 4.8, 4.6), '#2b1e34', shade=False, hi=False, sw=1.6)
        p.stroke(P().M(cx - r, cy + 10).L(cx + 12, cy + 5.5), sw=2.2)
    if d.get('scar'):
        p.stroke(P().M(cx + 12, cy + 11).L(cx + 16, cy - 1), col='#c24a5a', sw=1.8)
    hat = d.get('hat')
    if hat == 'crown':
        H.draw_crown(p, cx - 2, cy + r - 1, 'gold', pal.get('gem', '#ff3d6e'))
        if noel:
            p.fill(rrect(cx - 15, cy + r - 3, cx + 12, cy + r + 2, 2.5), FUR, hi=False, sw=2.2)
    elif hat == 'warband':
        m = mat('bronze')
        p.fill(P().M(cx - r + 1, cy + 9).Q(cx, cy + 14, cx + r - 2, cy + 10).L(cx + r - 3, cy + 6)
               .Q(cx, cy + 10, cx - r + 1, cy + 5).Z(), m['base'], hi=False, sw=2.2)
        for x in (cx - 9, cx - 1, cx + 7):
            p.fill(poly([(x - 2.5, cy + 10.5), (x, cy + 16), (x + 2.5, cy + 10.5)]), m['glint'], shade=False, hi=False, sw=1.6)
        if noel:
            H.draw_winter_cap(p, cx - 1, cy + r + 1, 13)
    elif hat == 'horned':
        m = mat('steel')
        p.fill(P().M(cx - r - 1, cy + 6).C(cx - r, cy + r + 8, cx + r - 2, cy + r + 8, cx + r - 1, cy + 8)
               .Q(cx, cy + 11, cx - r - 1, cy + 6).Z(), m['base'], hi_at=(cx - 3, cy + r + 1, 6, 2))
        p.fill(blob([(cx - 8, cy + r + 2), (cx - 16, cy + r + 14), (cx - 26, cy + r + 16), (cx - 18, cy + r + 8),
                     (cx - 14, cy + r - 1)], 0.8), '#efe6cf')
        if noel:
            H.draw_winter_cap(p, cx + 1, cy + r + 5, 13)
    elif noel:
        H.draw_winter_cap(p, cx, cy + r + 1)


def wolf_head(p, u, pal, noel):
    fur, belly = pal['fur'], pal['belly']
    cx, cy = 1.0, 16.0
    p.fill(poly([(cx - 12, cy + 6), (cx - 16, cy + 26), (cx - 3, cy + 12)]), dark(fur, 0.15))
    head = blob([(cx - 15, cy - 4), (cx - 12, cy + 10), (cx, cy + 16), (cx + 10, cy + 12), (cx + 16, cy + 6),
                 (cx + 28, cy + 2), (cx + 30, cy - 4), (cx + 20, cy - 9), (cx + 8, cy - 13), (cx - 6, cy - 13)], 0.85)
    p.fill(head, fur, hi_at=(cx - 2, cy + 9, 7, 3))
    p.fill(blob([(cx + 6, cy - 6), (cx + 18, cy - 4), (cx + 29, cy - 4), (cx + 22, cy - 10), (cx + 8, cy - 13),
                 (cx - 2, cy - 10)], 0.85), belly, shade=False, hi=False, sw=2)
    p.fill(poly([(cx - 2, cy + 13), (cx + 3, cy + 30), (cx + 10, cy + 11)]), fur)
    p.flat(poly([(cx + 1, cy + 14), (cx + 3.5, cy + 25), (cx + 7.5, cy + 12.5)]), '#c98a8a')
    p.fill(ellipse(cx + 29, cy + 0.5, 3.2, 2.6), OUTLINE, shade=False, hi=False, sw=1)
    p.flat(ellipse(cx + 28.4, cy + 1.6, 1, 0.7), '#ffffff')
    for x in (cx + 17, cx + 23):
        p.fill(poly([(x - 1.6, cy - 5.5), (x, cy - 10), (x + 1.6, cy - 5.5)]), '#ffffff', shade=False, hi=False, sw=1.2)
    p.stroke(P().M(cx + 10, cy - 5.5).L(cx + 27, cy - 4.5), sw=1.8)
    ec = pal.get('eye', '#ffd23f')
    p.fill(ellipse(cx + 10, cy + 4, 3.2, 2.6), ec, shade=False, hi=False, sw=1.5)
    p.flat(ellipse(cx + 10.8, cy + 4, 1.1, 2.0), OUTLINE)
    p.stroke(P().M(cx + 5, cy + 8.5).L(cx + 14, cy + 6.5), sw=2.4)
    p.fill(blob([(cx - 15, cy - 2), (cx - 20, cy - 8), (cx - 13, cy - 7), (cx - 17, cy - 13), (cx - 8, cy - 10)], 0.8),
           fur, hi=False)
    if noel:
        H.draw_winter_cap(p, cx + 2, cy + 14, 12)


def demon_head(p, u, pal, noel):
    skin = pal['skin']
    cx, cy, r = 1.5, 16.0, 16.0
    flame = blob([(cx - 14, cy + 4), (cx - 20, cy + 14), (cx - 12, cy + 16), (cx - 14, cy + 26), (cx - 4, cy + 20),
                  (cx - 2, cy + 32), (cx + 5, cy + 21), (cx + 12, cy + 26), (cx + 11, cy + 14), (cx + 4, cy + 8)], 0.8)
    p.fill(flame, pal['flame'], hi=False, shade_col=pal['flame2'])
    p.flat(blob([(cx - 10, cy + 8), (cx - 10, cy + 15), (cx - 3, cy + 14), (cx - 2, cy + 23), (cx + 3, cy + 15),
                 (cx + 7, cy + 12), (cx + 2, cy + 8)], 0.8), '#ffe066')
    p.fill(ellipse(cx - r * 0.66, cy - 1, 3, 6, 20), skin)
    p.fill(ellipse(cx, cy, r * 1.04, r * 0.96), skin, hi_at=(cx - 3, cy + 8, 6, 3))
    for hx, sgn in ((cx - 6, -1), (cx + 8, 1)):
        p.fill(blob([(hx - 3, cy + r - 4), (hx + sgn * 2, cy + r + 6), (hx + sgn * 7, cy + r + 12),
                     (hx + sgn * 4, cy + r + 4), (hx + 3, cy + r - 4)], 0.8), pal['horn'])
    ec = pal.get('eye', '#ffe94a')
    p.glow(cx + 9, cy, 12, 6, ec, 0.5)
    p.fill(poly([(cx + 2.5, cy + 2.5), (cx + 9, cy + 0.5), (cx + 8, cy - 2.5), (cx + 3, cy - 1.5)]), ec, shade=False, hi=False, sw=1.6)
    p.fill(poly([(cx + 11.5, cy + 0.5), (cx + 17, cy + 2.5), (cx + 16.5, cy - 1.5), (cx + 12, cy - 2.5)]), ec, shade=False, hi=False, sw=1.6)
    p.fill(P().M(cx + 5, cy - 7).Q(cx + 11, cy - 14, cx + 17.5, cy - 6.5).Q(cx + 11, cy - 9, cx + 5, cy - 7).Z(),
           '#5a1020', shade=False, hi=False, sw=1.6)
    p.fill(poly([(cx + 7, cy - 7.6), (cx + 8.2, cy - 10.4), (cx + 9.4, cy - 8.2)]), '#ffffff', shade=False, hi=False, sw=1)
    p.fill(poly([(cx + 13.5, cy - 8.2), (cx + 14.7, cy - 10.6), (cx + 15.9, cy - 7.4)]), '#ffffff', shade=False, hi=False, sw=1)
    if noel:
        H.draw_winter_cap(p, cx + 1, cy + r + 1, 13)


def dragon_head(p, u, pal, noel):
    sc, belly = pal['scale'], pal['belly']
    cx, cy = 0.0, 15.0
    for hx, hy in ((-10, 10), (-4, 14)):
        p.fill(blob([(cx + hx, cy + hy - 4), (cx + hx - 10, cy + hy + 6), (cx + hx - 16, cy + hy + 8),
                     (cx + hx - 8, cy + hy), (cx + hx - 4, cy + hy - 6)], 0.8), pal['horn'])
    head = blob([(cx - 14, cy - 6), (cx - 12, cy + 8), (cx - 2, cy + 14), (cx + 10, cy + 11), (cx + 18, cy + 6),
                 (cx + 32, cy + 3), (cx + 34, cy - 3), (cx + 28, cy - 7), (cx + 14, cy - 12), (cx - 4, cy - 13)], 0.85)
    p.fill(head, sc, hi_at=(cx, cy + 8, 8, 3))
    p.fill(blob([(cx + 4, cy - 6), (cx + 18, cy - 4), (cx + 32, cy - 5), (cx + 28, cy - 8.5), (cx + 14, cy - 12),
                 (cx - 2, cy - 11)], 0.85), belly, shade=False, hi=False, sw=2)
    for x in (cx + 20, cx + 25, cx + 29):
        p.fill(poly([(x - 1.5, cy - 5), (x, cy - 9), (x + 1.5, cy - 5)]), '#ffffff', shade=False, hi=False, sw=1.1)
    p.stroke(P().M(cx + 10, cy - 5).L(cx + 32, cy - 4.5), sw=1.8)
    p.flat(ellipse(cx + 30, cy + 2, 1.5, 1), OUTLINE)
    ec = pal.get('eye', '#ff5a3d')
    p.glow(cx + 10, cy + 3, 10, 7, ec, 0.45)
    p.fill(ellipse(cx + 10, cy + 3, 3.6, 2.8), ec, shade=False, hi=False, sw=1.5)
    p.flat(ellipse(cx + 10.8, cy + 3, 1.0, 2.2), OUTLINE)
    p.stroke(P().M(cx + 4, cy + 8.5).L(cx + 15, cy + 6.5), sw=2.4)
    for x, y in ((cx - 14, cy + 2), (cx - 15, cy - 5), (cx - 12, cy + 9)):
        p.fill(poly([(x, y + 3), (x - 6, y), (x, y - 3)]), pal['spike'], shade=False, hi=False, sw=1.8)
    if noel:
        H.draw_winter_cap(p, cx + 2, cy + 13, 12)


def golem_head(p, u, pal, noel):
    st = pal['rock']
    cx, cy = 1.5, 13.0
    p.fill(rpoly([(cx - 13, cy - 9), (cx + 14, cy - 10), (cx + 17, cy + 2), (cx + 12, cy + 13), (cx - 4, cy + 15),
                  (cx - 14, cy + 7)], 5), st, hi_at=(cx - 3, cy + 9, 6, 2.5))
    p.fill(rpoly([(cx - 1, cy + 4), (cx + 18, cy + 6), (cx + 17, cy + 10), (cx, cy + 9)], 2), dark(st, 0.15),
           shade=False, hi=False, sw=2.2)
    p.fill(blob([(cx - 12, cy + 8), (cx - 4, cy + 16), (cx + 8, cy + 15), (cx + 2, cy + 11), (cx - 6, cy + 11)], 0.8),
           pal['moss'], shade=False, hi=False, sw=2)
    ec = pal.get('eye', '#7fffd4')
    p.glow(cx + 8, cy + 1, 11, 6, ec, 0.6)
    p.fill(rrect(cx + 2, cy - 0.5, cx + 7, cy + 3.5, 1), ec, shade=False, hi=False, sw=1.5)
    p.fill(rrect(cx + 9.5, cy - 0.5, cx + 14, cy + 3.5, 1), ec, shade=False, hi=False, sw=1.5)
    p.stroke(P().M(cx + 1, cy + 6).L(cx + 15, cy + 5), sw=2.4)
    p.stroke(P().M(cx + 5, cy - 6).L(cx + 13, cy - 5.5), sw=2)
    p.stroke(P().M(cx - 8, cy + 4).L(cx - 5, cy - 1).L(cx - 8, cy - 5), col=dark(st, 0.4), sw=1.5)
    if noel:
        H.draw_winter_cap(p, cx + 1, cy + 15, 13)


def queen_head(p, u, pal, noel):
    d = u.d
    hair = pal['hair']
    cx, cy, r = 1.5, 17.0, 16.5
    p.fill(blob([(cx - 6, cy + r + 2), (cx - 22, cy + 14), (cx - 26, cy - 2), (cx - 24, cy - 18), (cx - 14, cy - 22),
                 (cx - 18, cy - 10), (cx - 8, cy - 6), (cx + 4, cy + 4)], 0.85), hair)
    H.draw_face(p, u, cx, cy, r, 'glow' if d.get('eyes') == 'glow' else 'fierce')
    p.fill(blob([(cx + 14, cy + 9), (cx + 6, cy + r + 3), (cx - 8, cy + r + 3), (cx - r - 3, cy + 6), (cx - r, cy - 6),
                 (cx - 10, cy + 2), (cx - 4, cy + 10), (cx + 6, cy + 9)], 0.85), hair, hi_at=(cx - 3, cy + r, 6, 2))
    H.draw_crown(p, cx - 1, cy + r, 'gold', pal.get('gem', '#3dffc8'))
    p.fill(blob([(cx + 7, cy - 8.5), (cx + 10.5, cy - 11.5), (cx + 14.5, cy - 8.5), (cx + 10.5, cy - 9.5)], 0.8),
           '#c2185b', shade=False, hi=False, sw=1.4)
    if noel:
        p.fill(rrect(cx - 14, cy + r - 2, cx + 12, cy + r + 3, 2.5), FUR, hi=False, sw=2.2)


# ----------------------------------------------------------------- bodies

def rock_torso(p, u, pal, noel):
    st = pal['rock']
    w = u.g['torso_w']
    p.fill(rpoly([(-w, 24), (w + 1, 25), (w + 4, 6), (w, -7), (-w, -7), (-w - 3, 8)], 7), st, hi_at=(-4, 18, 7, 4))
    p.stroke(P().M(-6, 14).L(-2, 8).L(-5, 2), col=dark(st, 0.4), sw=1.6)
    p.stroke(P().M(8, 19).L(4, 13), col=dark(st, 0.4), sw=1.6)
    ec = pal.get('eye', '#7fffd4')
    p.glow(2, 8, 8, 8, ec, 0.6)
    p.fill(poly([(2, 13), (5, 8), (2, 3), (-1, 8)]), ec, shade=False, hi=False, sw=1.6)
    p.fill(blob([(-w, 22), (-4, 26), (6, 25), (w, 23), (4, 21), (-6, 21)], 0.8), pal['moss'], shade=False, hi=False, sw=2)
    if noel:
        H.draw_scarf(p, w - 1, 24)


def fur_torso(p, u, pal, noel):
    fur, belly = pal['fur'], pal['belly']
    w = u.g['torso_w']
    p.fill(blob([(-w, 23), (w, 24), (w + 3, 8), (w + 1, -6), (-w - 1, -6), (-w - 3, 10)], 0.7), fur, hi_at=(-4, 18, 6, 4))
    p.fill(blob([(0, 20), (w - 1, 18), (w, 4), (4, -2), (-2, 6)], 0.8), belly, shade=False, hi=False, sw=2)
    for x, y in ((-w - 2, 14), (-w - 1, 4), (w + 2, 14)):
        p.fill(poly([(x, y + 3), (x + (-4 if x < 0 else 4), y), (x, y - 3)]), fur, shade=False, hi=False, sw=1.8)
    pants = pal['pants']
    p.fill(rpoly([(-w - 1, 0), (w + 1, 0), (w + 2, -7), (4, -5), (-2, -8), (-w - 2, -6)], 2), pants, hi=False, sw=2.4)
    if noel:
        H.draw_scarf(p, w - 1, 23)


def bare_torso(p, u, pal, noel):
    skin = pal['skin']
    w = u.g['torso_w']
    p.fill(rpoly([(-w + 1, 23), (w - 1, 23), (w + 2, -6), (-w - 2, -6)], [7, 7, 3, 3]), skin, hi_at=(-3, 17, 5, 3))
    p.stroke(P().M(2, 17).Q(5, 13, 9, 16), col=dark(skin, 0.35), sw=1.5)
    p.stroke(P().M(2, 9).L(8, 9).M(2, 4).L(8, 4), col=dark(skin, 0.3), sw=1.4)
    p.fill(rpoly([(-w - 1.5, 0), (w + 1.5, 0), (w + 2.5, -7), (-w - 2.5, -7)], 2), pal['cloth'], hi=False, sw=2.4)
    p.fill(poly([(2, -6), (8, -6), (5, -14)]), pal['cloth'], hi=False, sw=2)
    if noel:
        H.draw_scarf(p, w - 1, 23)


def scale_torso(p, u, pal, noel):
    sc, belly = pal['scale'], pal['belly']
    w = u.g['torso_w']
    p.fill(blob([(-w, 24), (w, 24), (w + 4, 8), (w + 2, -7), (-w - 1, -7), (-w - 3, 9)], 0.7), sc, hi_at=(-4, 18, 6, 4))
    p.fill(blob([(1, 22), (w, 18), (w + 2, 4), (w - 1, -6), (2, -5), (-1, 8)], 0.8), belly, shade=False, hi=False, sw=2)
    for y in (14, 7, 0):
        p.stroke(P().M(1, y).Q(w / 2 + 2, y - 1.5, w + 1, y), col=dark(belly, 0.35), sw=1.4)
    for y in (20, 10, 0):
        p.fill(poly([(-w - 1, y + 3), (-w - 6, y), (-w - 1, y - 3)]), pal['spike'], shade=False, hi=False, sw=1.8)
    if noel:
        H.draw_scarf(p, w - 1, 24)


# ----------------------------------------------------------------- designs

ENEMY_PALETTES = {
    'Rock_Hurler': [dict(main='#a08c74', deep='#6c5e4e', alt='#cfcac0', accent='#7fffd4', rock='#a8967e', moss='#6fae4a', eye='#7fffd4'),
                    dict(main='#5d6a7a', deep='#3f4856', alt='#c9d3dd', accent='#ff9a3d', rock='#6f7c8e', moss='#8a6fd0', eye='#ffb347')],
    'Werewolf': [dict(main='#7b6a5e', deep='#4d4038', alt='#d8c8b0', accent='#ffd23f', fur='#8a7868', belly='#d8c8b0', pants='#4a5a8a', eye='#ffd23f'),
                 dict(main='#45475e', deep='#2c2d3c', alt='#a9adc8', accent='#ff4a3d', fur='#50536e', belly='#a9adc8', pants='#7a2d3a', eye='#ff4a3d')],
    'Black_Knight': [dict(main='#8a1f2c', deep='#3a2838', alt='#d9d0d0', accent='#ff3d3d'),
                     dict(main='#2f7a6a', deep='#23303a', alt='#d0e0dc', accent='#3dffc8')],
    'Flying_Warrior': [dict(main='#e0902a', deep='#8a5a22', alt='#fff4dc', accent='#ffffff'),
                       dict(main='#6a4ac8', deep='#3a2a78', alt='#efe8ff', accent='#ffd23f')],
    'Mad_Queen': [dict(main='#b0237a', deep='#5e1244', alt='#ffd6ec', accent='#ffd23f', hair='#6a2a9a', gem='#3dffc8'),
                  dict(main='#2a3a8a', deep='#162050', alt='#d6e0ff', accent='#ffd23f', hair='#e8e8f4', gem='#ff3d6e')],
    'Fire_Demon': [dict(main='#c8322c', deep='#6a1414', alt='#ffd0a0', accent='#ffb02e', skin='#e0483c', flame='#ff8a1f',
                        flame2='#e8421b', horn='#3a2a2a', cloth='#3a2030', eye='#ffe94a', wing='#7a2030'),
                   dict(main='#4a3ac8', deep='#20185e', alt='#d0c8ff', accent='#7fe3ff', skin='#6a50d8', flame='#5ad8ff',
                        flame2='#3a8aff', horn='#f0e8d8', cloth='#20183a', eye='#ffffff', wing='#2a2a6a')],
    'Dark_Dragon': [dict(main='#3a3160', deep='#221c3c', alt='#b8a8e0', accent='#ff5a3d', scale='#4a3f7a', belly='#c9a86a',
                         horn='#e9dfc6', spike='#ff5a3d', eye='#ff5a3d', wing='#5a3a7a'),
                    dict(main='#2a5a3a', deep='#163020', alt='#c8e8a0', accent='#ffd23f', scale='#2f6a44', belly='#e0d890',
                         horn='#f0e8d0', spike='#ffd23f', eye='#ffd23f', wing='#3a7a4a')],
    'Boss_meo_1': [dict(main='#c0392b', deep='#6a2018', alt='#ffe0c0', accent='#ffd23f', fur='#f08a2e', stripe='#b85a14', eye='#b8f05a'),
                   dict(main='#2a6ab0', deep='#163a6a', alt='#e0ecff', accent='#ffd23f', fur='#f4e6c8', stripe='#c8a878', eye='#5ad8ff')],
    'Boss_meo_2': [dict(main='#3a4a8a', deep='#222a50', alt='#e0e4f4', accent='#ffd23f', fur='#8c94a4', stripe='#5a6070', eye='#ffd23f'),
                   dict(main='#6a2a2a', deep='#3a1414', alt='#f4e0e0', accent='#ffd23f', fur='#d8b088', stripe='#8a6038', eye='#7fe3ff')],
    'Boss_meo_3': [dict(main='#5a2a9a', deep='#2e1456', alt='#e8d8ff', accent='#ffd23f', fur='#3a3448', stripe='#24202e',
                        muzzle='#5a5468', eye='#b8ff5a', gem='#ff3d6e'),
                   dict(main='#1a6a6a', deep='#0c3636', alt='#d8fff4', accent='#ffd23f', fur='#f4f4f8', stripe='#c8c8d8',
                        muzzle='#ffffff', eye='#ff5ad8', gem='#3dffc8')],
}

BIPED_MONSTERS = [
    dict(id='Rock_Hurler', s=1.12, head_fn=golem_head, torso_fn=rock_torso, sleeve='rock', hand_col='rock',
         legs='rock', boots='stone', weapon='rock', moves='throw', stance='melee', walk=True, pauldron='rock',
         fist=1.6, geom=dict(torso_w=16, limb_r=6.6, leg_r=6.8, leg_len=19, hip_y=27, sh_front=(10, 20),
                             sh_back=(-11, 20), head_r=15, neck=(1, 24))),
    dict(id='Werewolf', s=1.05, head_fn=wolf_head, torso_fn=fur_torso, sleeve='fur', hand_col='fur', claws=True,
         legs='pants', boots='paw', moves='claws', stance='claws', tail='wolf', tail_col='fur', walk=True,
         geom=dict(torso_w=13, limb_r=5.2, sh_front=(8, 19), sh_back=(-9, 19))),
    dict(id='Black_Knight', s=1.08, hat='helm_full', hat_mat='dark', horns=True, eye_col='#ff3d3d', torso='plate',
         armor='dark', emblem='gem', gem='#ff3d3d', pauldron='dark', pauldron_trim='steel', gauntlet='dark', sleeve='dark',
         legs='dark', boots='dark', weapon='jagged_sword', wmat='dark', offhand='heater', omat='dark', oemblem='gem',
         cape=True, cape_len=36, moves='swing', stance='melee', walk=True),
    dict(id='Flying_Warrior', s=1.0, hairstyle='short', hair='#e8c25a', skin='#f6cfa8', hat='helm_winged', hat_mat='steel',
         torso='plate', armor='bronze', pauldron='bronze', sleeve='main', legs='deep', boots='bronze', weapon='winged_spear',
         wmat='steel', wings='feather', wing_col='#fff8ec', moves='thrust', stance='spear', hover=12, leg_rot_r=14,
         leg_rot_l=-6, eyes='fierce', mouth='stern', walk=True),
    dict(id='Mad_Queen', s=1.02, head_fn=queen_head, skin='#f3d6bd', torso='robe', armor='gold', sleeve='main', legs='deep',
         boots='gold', weapon='scepter', moves='staff', stance='staff', eyes='glow', eye_col='#ff5ad8', mouth='grin',
         cape=True, cape_len=34, cape_trim='gold', walk=True, charge_col='#ff8af0'),
    dict(id='Fire_Demon', s=1.05, head_fn=demon_head, torso_fn=bare_torso, sleeve='skin', hand_col='skin', claws=True,
         legs='cloth', boots='paw', weapon='fireball_hand', moves='staff', stance='cast', tail='demon',
         tail_col='skin', wings='bat', wing_col='wing', walk=True, charge_col='#ffb02e'),
    dict(id='Dark_Dragon', s=1.25, head_fn=dragon_head, torso_fn=scale_torso, sleeve='scale', hand_col='scale', claws=True,
         legs='scale', boots='paw', moves='claws', stance='claws', tail='dragon', tail_col='scale', spike_col='#ff5a3d',
         wings='bat', wing_col='wing', walk=True,
         geom=dict(torso_w=14, limb_r=5.6, leg_r=6.4, leg_len=20, hip_y=27, neck=(2, 22))),
    # bosses: big cat warlords
    dict(id='Boss_meo_1', s=1.6, head_fn=cat_head, raise_tilt=16, hat='warband', torso='plate', armor='bronze', emblem='sun',
         pauldron='bronze', pauldron_trim='gold', sleeve='fur', hand_col='fur', legs='deep', boots='bronze', tail_col='fur',
         weapon='mace', wmat='steel', tail='cat', moves='heavy', stance='heavy', eyes='fierce', scar=True,
         cape=True, cape_len=30, specials=True, boss=True, walk=True, charge_col='#ffd23f'),
    dict(id='Boss_meo_2', s=1.6, head_fn=cat_head, raise_tilt=16, hat='horned', eyepatch=True, torso='plate', armor='steel',
         emblem='star', pauldron='steel', pauldron_trim='gold', gauntlet='steel', sleeve='deep', legs='steel',
         boots='steel', weapon='curved_blade', wmat='steel', offhand='round', omat='steel', tail='cat', tail_col='fur', hand_col='fur', moves='swing',
         stance='melee', cape=True, cape_len=34, cape_trim='gold', specials=True, boss=True, walk=True,
         charge_col='#9ff3ff'),
    dict(id='Boss_meo_3', s=1.6, head_fn=cat_head, hat='crown', torso='robe', armor='gold', sleeve='main',
         hand_col='fur', legs='deep', boots='gold', weapon='scepter', wmat='gold', tail='cat', tail_col='fur', moves='staff',
         stance='staff', eyes='glow', aura='#b36bff', aura_stars=True, cape=True, cape_len=36, cape_trim='gold',
         specials=True, boss=True, walk=True, charge_col='#e6a8ff'),
]


def build_biped_monster(d):
    pals = ENEMY_PALETTES[d['id']]
    pals = [pals[0], pals[1], pals[0]]
    d = dict(d)
    d.setdefault('kind', 'enemy')
    return H.build_biped(d, ENEMY_SKINS, pals)


def build_all(only=None):
    import creatures
    out = []
    for d in BIPED_MONSTERS:
        if only and d['id'] not in only:
            continue
        out.append(build_biped_monster(d))
    for r in creatures.build_all(only):
        out.append(r)
    return out
