"""Projectile and effect sprites (content/art/fx/) and their index fx.json.

Projectiles point right (+x) unless fx.json says otherwise: the homing missile
and the piercing bolt point up, because their flights turn the art by the
flight angle minus 90 degrees; the falling ultimate strike points down.
Beam and bolt segments tile along x so a line can stretch them.
"""
import json
import math
import os

from svgkit import P, Part, ellipse, circle, poly, blob, rpoly, rrect, capsule, star, light, dark, OUTLINE
from rig import dumps

SPRITES = {}
INDEX = {}


def sprite(name, points='right', note=''):
    def wrap(fn):
        SPRITES[name] = (fn, points, note)
        return fn
    return wrap


def spark(p, x, y, r, col='#ffffff', op=1.0):
    p.flat(star(x, y, r, r * 0.28, 4, 90), col, opacity=op)


@sprite('arrow', note='Danh_Xa_2..4 arrows')
def arrow(p):
    p.fill(rrect(-16, -1.1, 12, 1.1, 1), '#b27a45', shade=False, hi=False, sw=2)
    p.fill(poly([(11, 4), (20, 0), (11, -4)]), '#c8d4e0', shade=False, hi=False, sw=2)
    p.fill(poly([(-18, 4.5), (-11, 1), (-11, -1), (-18, -4.5), (-15, 0)]), '#ffffff', shade=False, hi=False, sw=1.8)


@sprite('sling_stone', note='Danh_Xa_1 stone')
def sling_stone(p):
    p.fill(blob([(-5, -1), (-3, 4), (3, 5), (6, 1), (4, -4), (-2, -5)], 0.9), '#9a958c')
    p.stroke(P().M(-10, 0).L(-6, 0), col='#ffffff', sw=1.6, opacity=0.7)


@sprite('crossbow_bolt', note='Danh_Xa_3 bolt')
def crossbow_bolt(p):
    p.fill(rrect(-12, -1.4, 9, 1.4, 1), '#7d5230', shade=False, hi=False, sw=2)
    p.fill(poly([(8, 3.6), (16, 0), (8, -3.6)]), '#d58b3a', shade=False, hi=False, sw=2)
    p.fill(poly([(-13, 3.2), (-8, 1.2), (-8, -1.2), (-13, -3.2)]), '#3b7fe0', shade=False, hi=False, sw=1.6)


@sprite('magic_bolt', note='mage bolt: Danh_Xa_5')
def magic_bolt(p):
    p.glow(0, 0, 18, 12, '#7fd8ff', 0.8)
    p.fill(blob([(-16, 0), (-6, 5), (6, 6), (11, 0), (6, -6), (-6, -5)], 0.9), '#7fd8ff', shade=False, hi=False, sw=2.2)
    p.flat(ellipse(3, 0, 5, 3.2), '#ffffff')
    spark(p, -10, 4, 3)


@sprite('fireball', note='Danh_Xa_6, Fire_Demon')
def fireball(p):
    p.glow(2, 0, 20, 16, '#ffb02e', 0.8)
    p.fill(blob([(-20, 0), (-10, 6), (-14, 10), (-2, 10), (8, 9), (13, 0), (8, -9), (-2, -10), (-14, -10), (-10, -6)], 0.85),
           '#ff7a1f', hi=False, shade_col='#e8421b')
    p.flat(blob([(-8, 0), (0, 5), (7, 4), (9, 0), (7, -4), (0, -5)], 0.9), '#ffe066')
    p.flat(circle(5, 0, 2.6), '#ffffff')


@sprite('ice_shard', note='Danh_Xa_7 ice')
def ice_shard(p):
    p.glow(0, 0, 20, 9, '#aef6ff', 0.6)
    p.fill(poly([(-14, 0), (-4, 5), (16, 0), (-4, -5)]), '#8fe3ff', hi=False)
    p.flat(poly([(-4, 5), (16, 0), (-2, 1.4)]), '#f0fdff')
    p.stroke(P().M(-20, 3).L(-14, 1).M(-21, -3).L(-15, -1), col='#f0fdff', sw=1.4, opacity=0.8)


@sprite('piercing_bolt', points='up', note='a piercing shot that keeps flying (its art is turned by flight angle - 90)')
def piercing_bolt(p):
    p.glow(0, 2, 10, 24, '#c8f6ff', 0.7)
    p.fill(poly([(0, 22), (5, 4), (3, -18), (0, -22), (-3, -18), (-5, 4)]), '#8fe3ff', hi=False)
    p.flat(poly([(0, 20), (2.4, 4), (0, -14), (-1, 4)]), '#ffffff')


@sprite('homing_missile', points='up', note='homing missile (its art is turned by flight angle - 90)')
def homing_missile(p):
    p.glow(0, -16, 8, 10, '#ffb02e', 0.9)
    p.fill(blob([(0, -13), (-4, -19), (0, -27), (4, -19)], 0.8), '#ff7a1f', hi=False, shade_col='#e8421b', sw=2)
    p.fill(rrect(-4.5, -12, 4.5, 9, 2.5), '#e8ecf2', hi_at=(-1.5, 2, 1.2, 5))
    p.fill(P().M(-4.5, 8).Q(-4.5, 17, 0, 20).Q(4.5, 17, 4.5, 8).Z(), '#e8342c', hi=False, sw=2.4)
    for sx in (-1, 1):
        p.fill(poly([(sx * 4.5, -3), (sx * 9, -12), (sx * 4.5, -10)]), '#3dffc8', shade=False, hi=False, sw=2)
    p.fill(rrect(-4.6, -1, 4.6, 2, 0.5), '#3dffc8', shade=False, hi=False, sw=1.6)


@sprite('lightning_segment', note='tiles along x: a jagged bolt from the left edge to the right edge, centred')
def lightning_segment(p):
    pts = [(-24, 0), (-14, 6), (-8, -3), (2, 7), (8, -5), (16, 3), (24, 0)]
    path = P().M(*pts[0])
    for q in pts[1:]:
        path.L(*q)
    p.glow(0, 0, 26, 12, '#9fd8ff', 0.55)
    p.stroke(path, col='#5aa8ff', sw=7)
    p.stroke(path, col='#fff7a0', sw=3.2)
    p.stroke(path, col='#ffffff', sw=1.4)


@sprite('lightning_strike', points='down', note='the bolt that lands on a target, top to bottom')
def lightning_strike(p):
    pts = [(0, 60), (-8, 40), (4, 30), (-6, 10), (6, 0), (-2, -16), (2, -30)]
    path = P().M(*pts[0])
    for q in pts[1:]:
        path.L(*q)
    p.glow(0, 14, 22, 50, '#9fd8ff', 0.55)
    p.stroke(path, col='#5aa8ff', sw=9)
    p.stroke(path, col='#fff7a0', sw=4.2)
    p.stroke(path, col='#ffffff', sw=1.8)
    p.glow(2, -30, 20, 9, '#fff7a0', 0.9, inner='#ffffff')


@sprite('laser_segment', note='tiles along x: the beam body, 64 x 24')
def laser_segment(p):
    p.flat(rrect(-32, -12, 32, 12, 0), '#ff5ad8', opacity=0.28)
    p.flat(rrect(-32, -8, 32, 8, 0), '#ff8af0', opacity=0.55)
    p.flat(rrect(-32, -4, 32, 4, 0), '#ffe0fb')
    p.flat(rrect(-32, -1.6, 32, 1.6, 0), '#ffffff')


@sprite('laser_cap', note='the beam start glow at the muzzle')
def laser_cap(p):
    p.glow(0, 0, 22, 22, '#ff8af0', 0.9, inner='#ffffff')
    spark(p, 0, 0, 12)


@sprite('spread_pellet', note='one shot of a three-way spread')
def spread_pellet(p):
    p.glow(0, 0, 12, 9, '#ffd23f', 0.8)
    p.fill(ellipse(1, 0, 6.5, 4.5), '#ffb02e', hi=False, sw=2.2)
    p.flat(ellipse(2.5, 0.8, 3, 1.8), '#fff1a8')
    p.stroke(P().M(-14, 0).L(-7, 0), col='#ffd23f', sw=2, opacity=0.8)


@sprite('cosmic_orb', note='Danh_Xa_10 star shot')
def cosmic_orb(p):
    p.glow(0, 0, 18, 18, '#c38bff', 0.85)
    p.fill(circle(0, 0, 7.5), '#5a3fc4', hi=False)
    spark(p, 0, 0, 6, '#fff3a8')
    spark(p, -12, 5, 2.6)
    spark(p, -10, -6, 2.0)


@sprite('rock', note='Rock_Hurler throw')
def rock(p):
    p.fill(blob([(-9, -2), (-6, 7), (4, 9), (10, 2), (7, -8), (-3, -9)], 0.9), '#9a958c')
    p.stroke(P().M(-2, 4).L(1, 0).L(0, -3), col='#6c675f', sw=1.6)
    p.flat(blob([(-7, 5), (-3, 8.5), (2, 8), (-2, 5)], 0.8), '#6fae4a')


@sprite('poison_spit', note='spider venom')
def poison_spit(p):
    p.glow(0, 0, 14, 10, '#b8ff5a', 0.7)
    p.fill(blob([(-12, 0), (-3, 5), (6, 4), (9, 0), (6, -4), (-3, -5)], 0.9), '#8ae03a', hi=False, sw=2)
    p.flat(circle(4, 1, 1.6), '#f0ffd0')
    p.fill(circle(-15, 3, 2), '#8ae03a', shade=False, hi=False, sw=1.4)


@sprite('ice_block', note='the frozen block over a stunned unit (about 90 x 110)')
def ice_block(p):
    p.fill(rpoly([(-40, 0), (40, 0), (44, 60), (34, 104), (-30, 106), (-44, 66)], 8), '#aeeaff', opacity=0.55,
           hi=False, shade=False, line='#3fa8dd', sw=3)
    p.flat(poly([(-32, 10), (-22, 10), (-34, 90), (-38, 70)]), '#ffffff', opacity=0.55)
    p.flat(poly([(18, 96), (30, 94), (36, 60), (30, 58)]), '#ffffff', opacity=0.35)
    p.stroke(P().M(-10, 40).L(2, 52).L(-4, 62).M(2, 52).L(16, 58), col='#f0fdff', sw=2)
    for x, y, r in ((-20, 96, 5), (26, 30, 4), (-36, 44, 3.5)):
        spark(p, x, y, r)


@sprite('ice_blast', note='burst of the ice skill')
def ice_blast(p):
    p.glow(0, 0, 40, 40, '#c8f6ff', 0.7, inner='#ffffff')
    for i in range(8):
        a = i * 45 + 22.5
        ln = 34 if i % 2 == 0 else 26
        p.fill(poly([(6, 0), (ln * 0.55, 5), (ln, 0), (ln * 0.55, -5)]).rotated(a), '#8fe3ff', hi=False, sw=2)
        p.flat(poly([(8, 0), (ln * 0.55, 2.2), (ln - 3, 0)]).rotated(a), '#f0fdff')
    p.fill(star(0, 0, 10, 4, 6, 90), '#ffffff', shade=False, hi=False, sw=2)


def boss_bullet(p, col, inner, kind):
    p.glow(0, 0, 22, 18, col, 0.75)
    if kind == 0:   # a spinning golden fish-bone star
        p.fill(star(0, 0, 13, 6, 6, 0), inner, hi=False)
        p.fill(circle(0, 0, 4), col, hi=False, sw=2)
    elif kind == 1:  # a steel crescent
        p.fill(P().M(-4, 14).C(14, 12, 16, -12, -4, -14).C(6, -6, 6, 6, -4, 14).Z(), inner, hi=False)
    else:            # a cursed yarn orb with a trail
        p.fill(circle(2, 0, 10), inner)
        p.stroke(P().M(-4, 8).Q(4, 2, 0, -8).M(6, 8).Q(-2, 0, 6, -8), col=dark(inner, 0.35), sw=1.6)
        p.stroke(P().M(-8, 4).Q(-16, 6, -22, 0), col=inner, sw=3)


@sprite('boss_bullet_1', note='Boss_meo_1')
def bb1(p):
    boss_bullet(p, '#ffb02e', '#ffd23f', 0)


@sprite('boss_bullet_2', note='Boss_meo_2')
def bb2(p):
    boss_bullet(p, '#9ff3ff', '#e8f4ff', 1)


@sprite('boss_bullet_3', note='Boss_meo_3')
def bb3(p):
    boss_bullet(p, '#d59bff', '#b36bff', 2)


@sprite('ultimate_strike', points='down', note='the big projectile an ultimate calls down from above')
def ultimate_strike(p):
    p.glow(0, 4, 30, 44, '#ffd23f', 0.6)
    p.fill(blob([(0, -26), (14, -10), (16, 10), (8, 34), (0, 46), (-8, 34), (-16, 10), (-14, -10)], 0.85), '#ff7a1f',
           hi=False, shade_col='#e8421b')
    p.flat(blob([(0, -18), (9, -6), (10, 8), (0, 20), (-10, 8), (-9, -6)], 0.9), '#ffe066')
    p.flat(circle(0, -8, 5), '#ffffff')


def hit_spark(p, n, col):
    for i in range(n):
        a = 360.0 * i / n + 10
        p.fill(poly([(0, 3), (26, 0), (0, -3)]).rotated(a), col, shade=False, hi=False, sw=2.2)
    p.fill(star(0, 0, 14, 6, 8, 0), '#ffffff', shade=False, hi=False, sw=2.2)


@sprite('hit_spark_1', note='Attack_fx_1: white-gold strike star')
def hs1(p):
    hit_spark(p, 6, '#ffd23f')


@sprite('hit_spark_2', note='Attack_fx_2: crossed slash marks')
def hs2(p):
    for a, col in ((35, '#ff9a3d'), (-35, '#ffd23f')):
        arc = P().M(-22, -6).Q(0, 10, 22, -6).Q(0, 3, -22, -6).Z().rotated(a)
        p.fill(arc, col, shade=False, hi=False, sw=2.2)
        p.flat(P().M(-16, -3).Q(0, 7, 16, -3).Q(0, 3.5, -16, -3).Z().rotated(a), '#fff6d8')
    p.fill(star(0, 0, 8, 3, 4, 0), '#ffffff', shade=False, hi=False, sw=1.8)


@sprite('hit_spark_3', note='Attack_fx_3: blue magic ring')
def hs3(p):
    p.glow(0, 0, 24, 24, '#7fd8ff', 0.7)
    p.stroke(circle(0, 0, 16), col=OUTLINE, sw=6)
    p.stroke(circle(0, 0, 16), col='#bff0ff', sw=3)
    for i in range(4):
        spark(p, 0, 0, 0.1)
        a = math.radians(i * 90 + 45)
        spark(p, 18 * math.cos(a), 18 * math.sin(a), 5)


@sprite('bullet_impact_1', note='Bullet_Destroy_fx_1')
def bi1(p):
    p.glow(0, 0, 20, 20, '#ffd23f', 0.8, inner='#ffffff')
    for i in range(5):
        p.fill(circle(0, 0, 3.2).moved(14 * math.cos(math.radians(i * 72)), 14 * math.sin(math.radians(i * 72))),
               '#ffb02e', shade=False, hi=False, sw=2)


@sprite('bullet_impact_2', note='Bullet_Destroy_fx_2')
def bi2(p):
    p.glow(0, 0, 20, 20, '#c8f6ff', 0.8, inner='#ffffff')
    p.fill(star(0, 0, 16, 5, 4, 45), '#ffffff', shade=False, hi=False, sw=2)


@sprite('merge_burst', note='Merge_fx: ring of stars where two units merged')
def merge_burst(p):
    p.glow(0, 0, 46, 46, '#fff1a0', 0.8, inner='#ffffff')
    p.stroke(circle(0, 0, 34), col='#ffd23f', sw=4, opacity=0.9)
    for i in range(8):
        a = math.radians(i * 45)
        p.fill(star(38 * math.cos(a), 38 * math.sin(a), 7, 3), '#ffd23f', shade=False, hi=False, sw=2)


@sprite('merge_burst_melee', note='Merge_fx_meele: warm burst')
def merge_burst_melee(p):
    p.glow(0, 0, 44, 44, '#ffb02e', 0.75, inner='#fff1a0')
    for i in range(10):
        a = i * 36
        p.fill(poly([(10, 3), (44, 0), (10, -3)]).rotated(a), '#ffd23f', shade=False, hi=False, sw=1.8)


@sprite('merge_burst_ranged', note='Merge_fx_range: cool burst')
def merge_burst_ranged(p):
    p.glow(0, 0, 44, 44, '#7fd8ff', 0.75, inner='#e0fbff')
    for i in range(10):
        a = i * 36 + 18
        p.fill(poly([(10, 3), (44, 0), (10, -3)]).rotated(a), '#bff0ff', shade=False, hi=False, sw=1.8)


@sprite('can_merge_ring', note='CanMerge_fx: a soft ring under a unit with an identical partner (pulse its scale)')
def can_merge_ring(p):
    p.glow(0, 0, 44, 16, '#9dff6a', 0.55)
    p.stroke(ellipse(0, 0, 36, 12), col='#2f7a2a', sw=6, opacity=0.7)
    p.stroke(ellipse(0, 0, 36, 12), col='#b8ff7a', sw=3)


@sprite('can_merge_arrow', note='CanMerge_fx: a bobbing arrow above the unit')
def can_merge_arrow(p):
    p.fill(poly([(-7, 14), (7, 14), (7, 2), (14, 2), (0, -14), (-14, 2), (-7, 2)]), '#8ae03a', hi_at=(-2, 9, 2, 3))


@sprite('die_puff', note='Fx_Die / A_Die_fx: a cartoon dust puff')
def die_puff(p):
    for x, y, r in ((-18, -4, 12), (0, 8, 15), (18, -2, 12), (-6, -12, 11), (10, -12, 10)):
        p.fill(circle(x, y, r), '#f4f0fa', hi=False, shade_col='#cfc8e0')
    for x, y in ((-30, 14), (30, 16), (0, 30)):
        spark(p, x, y, 4, '#ffffff')


@sprite('die_puff_dark', note='B_Die_fx / G_Die_fx: a darker smoke puff for monsters')
def die_puff_dark(p):
    for x, y, r in ((-18, -4, 12), (0, 8, 15), (18, -2, 12), (-6, -12, 11), (10, -12, 10)):
        p.fill(circle(x, y, r), '#8a7aa8', hi=False, shade_col='#5e4e7e')


@sprite('coin', note='fx_coin and the gold icon')
def coin(p):
    p.fill(circle(0, 0, 14), '#f5c232', hi_at=(-4, 5, 4, 3))
    p.fill(circle(0, 0, 9.5), '#ffd84a', shade=False, hi=False, sw=2)
    p.fill(star(0, 0, 6, 2.6), '#c98a14', shade=False, hi=False, sw=1.4)


@sprite('star', note='Star')
def star_fx(p):
    p.fill(star(0, 0, 16, 7, 5), '#ffd23f', hi_at=(-3, 4, 3, 2.5))


# Firework bursts for the reward spin on a bonus level: a glowing core, a ring of tapered rays
# and sparks at their tips. The game grows each burst from small and fades it out.
FIREWORKS = [('#ff5a7a', '#ffd0da'), ('#ffd23f', '#fff4c0'), ('#3dd8ff', '#d0f6ff'), ('#8ae03a', '#e2ffc8'),
             ('#c38bff', '#efe0ff')]


def firework(col, core, rays):
    def f(p):
        p.glow(0, 0, 30, 30, col, 0.7, inner=core)
        for i in range(rays):
            a = 2 * math.pi * i / rays
            ca, sa = math.cos(a), math.sin(a)
            nx, ny = -sa, ca
            r0, r1 = 9, 30 if i % 2 == 0 else 24
            w = 2.4
            pts = [(r0 * ca + w * nx, r0 * sa + w * ny), (r1 * ca, r1 * sa), (r0 * ca - w * nx, r0 * sa - w * ny)]
            p.fill(poly(pts), col, shade=False, hi=False, sw=1.2)
            spark(p, (r1 + 5) * ca, (r1 + 5) * sa, 3.2, core)
        p.flat(circle(0, 0, 6), core)
    return f


CONFETTI = [('#ff5a7a', 'rect'), ('#ffd23f', 'rect'), ('#3dd8ff', 'strip'), ('#8ae03a', 'strip'), ('#c38bff', 'circle'),
            ('#ff9a3d', 'tri')]


def write_all(root):
    for i, (col, shape) in enumerate(CONFETTI, 1):
        def mk(col=col, shape=shape):
            def f(p):
                if shape == 'rect':
                    p.fill(rrect(-4, -2.5, 4, 2.5, 1), col, shade=False, hi=False, sw=1.6)
                elif shape == 'strip':
                    p.fill(P().M(-6, -1.5).Q(0, 3, 6, -1.5).L(6, 1.5).Q(0, 6, -6, 1.5).Z(), col, shade=False, hi=False, sw=1.6)
                elif shape == 'circle':
                    p.fill(circle(0, 0, 3.2), col, shade=False, hi=False, sw=1.6)
                else:
                    p.fill(poly([(-4, -3), (4, -3), (0, 4)]), col, shade=False, hi=False, sw=1.6)
            return f
        SPRITES['confetti_%d' % i] = (mk(), 'any', 'fx_hoa_giay confetti piece')
    for i, (col, core) in enumerate(FIREWORKS, 1):
        SPRITES['firework_%d' % i] = (firework(col, core, 10 + 2 * (i % 3)), 'any', 'fireworks_fx%d burst' % i)
    out = os.path.join(root, 'content', 'art', 'fx')
    if os.path.isdir(out):
        for f in os.listdir(out):
            os.remove(os.path.join(out, f))
    os.makedirs(out, exist_ok=True)
    index = {}
    for name, (fn, points, note) in sorted(SPRITES.items()):
        p = Part(name, 1.0)
        fn(p)
        text, centre, size = p.svg(centred=True)
        with open(os.path.join(out, name + '.svg'), 'w') as f:
            f.write(text)
        e = {'sprite': 'fx/' + name, 'width': size[0], 'height': size[1], 'points': points}
        if note:
            e['use'] = note
        index[name] = e
    with open(os.path.join(out, 'fx.json'), 'w') as f:
        f.write(dumps(index, width=140) + '\n')
