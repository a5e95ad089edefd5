"""Rigs of their own: the treasure-chest mimic and the two spiders."""
import math

from svgkit import P, Part, ellipse, circle, poly, blob, rpoly, rrect, capsule, star, mix, light, dark, OUTLINE
from look import MATERIALS, FUR, SNOW, ENEMY_SKINS
from rig import Rig, Clip
import humanoid as H

CHEST_PALS = [dict(wood='#b8783c', band='#f2b632', inside='#6a1a2a', tongue='#ff6a8a', eye='#ffe94a'),
              dict(wood='#5e4a7a', band='#c9d3dd', inside='#1e1030', tongue='#7fe3ff', eye='#7fffd4')]

SPIDER_PALS = {
    'Poison_Spider': [dict(body='#5aa83a', belly='#2f6a24', mark='#c05ae8', eye='#ff3d6e', fang='#e9f0c0', leg='#3e7a2a', drip='#b8ff5a'),
                      dict(body='#3a7ab8', belly='#204a78', mark='#ffb02e', eye='#ffe94a', fang='#f0f0e0', leg='#2a5a8a', drip='#7fe3ff')],
    'Spider_Lord': [dict(body='#3a2a3e', belly='#1e1622', mark='#e8342c', eye='#ff3d3d', fang='#f2e6c8', leg='#2a2030', drip='#ff9a3d',
                         plate='#8a1f2c', crown='#f5c232'),
                    dict(body='#2a3a3a', belly='#142020', mark='#3dffc8', eye='#3dffc8', fang='#f2e6c8', leg='#1e2a2a', drip='#b8ff5a',
                         plate='#1f5a6a', crown='#c9d3dd')],
}


def _parts(rig, skins, pals, name, fn, s, **kw):
    out = []
    for i, sk in enumerate(skins):
        p = Part(name, s)
        fn(p, pals[i], sk == 'Noel', **kw)
        out.append(p)
    return out


def _flash(rig, c, t0, t1):
    H._flash(rig, c, t0, t1)


# ----------------------------------------------------------------- chest

def chest_box(p, pal, noel):
    wood, band = pal['wood'], pal['band']
    p.fill(rrect(-17, -11, 17, 12, 4), wood, hi_at=(-8, 6, 6, 2.5))
    for x in (-9, 9):
        p.fill(rrect(x - 2.6, -11, x + 2.6, 12, 1.2), band, shade=False, hi=False, sw=2)
    p.stroke(P().M(-16, 1).L(16, 1), col=dark(wood, 0.35), sw=1.4)
    # lower teeth along the rim
    for x in (-12, -4, 4, 12):
        p.fill(poly([(x - 3, 11.5), (x + 3, 11.5), (x, 16.5)]), '#fbf6e8', shade=False, hi=False, sw=1.6)
    p.fill(rrect(-3.5, -4, 3.5, 4, 1.5), band, hi=False, sw=2)
    p.flat(circle(0, 1, 1.2), OUTLINE)
    p.flat(rrect(-0.5, -2.5, 0.5, 0.5, 0.3), OUTLINE)
    if noel:
        p.fill(rrect(-1.8, -11.5, 1.8, 12.5, 0.8), '#d8333c', shade=False, hi=False, sw=1.6)


def chest_inside(p, pal, noel):
    p.fill(ellipse(0, 12, 16, 7), pal['inside'], shade=False, hi=False)


def chest_tongue(p, pal, noel):
    p.fill(blob([(-6, 0), (2, 3), (9, 2), (14, -3), (10, -6), (4, -2), (-4, -3)], 0.8), pal['tongue'], hi=False)
    p.stroke(P().M(0, 0.5).Q(4, 0, 9, -1), col=dark(pal['tongue'], 0.3), sw=1.2)


def chest_lid(p, pal, noel):
    """Hinged at the back top corner of the box; the front edge is at x = 34."""
    wood, band = pal['wood'], pal['band']
    for x in (8, 16, 24, 31):
        p.fill(poly([(x - 3, 0.5), (x + 3, 0.5), (x, -5.5)]), '#fbf6e8', shade=False, hi=False, sw=1.6)
    lid = P().M(-1, 0).L(35, 0).L(35, 6).C(35, 16, -1, 16, -1, 6).Z()
    p.fill(lid, wood, hi_at=(10, 10, 8, 2))
    for x in (8, 26):
        p.fill(P().M(x - 2.6, 0).L(x + 2.6, 0).L(x + 2.6, 12.6).L(x - 2.6, 12.6).Z(), band, shade=False, hi=False, sw=2)
    ec = pal['eye']
    for ex in (17.5, 29.5):
        p.fill(ellipse(ex, 6.5, 3.6, 3.3), ec, shade=False, hi=False, sw=1.6)
        p.flat(ellipse(ex + 0.8, 6.2, 1.1, 2.3), OUTLINE)
    p.stroke(P().M(13, 11.5).L(21, 9), sw=2.2)
    p.stroke(P().M(26, 9.5).L(33, 11.5), sw=2.2)
    if noel:
        p.fill(blob([(-1.5, 6), (4, 15.5), (18, 17.5), (32, 14.5), (36, 7), (30, 11), (18, 13.5), (4, 11.5)], 0.8),
               SNOW, shade=False, hi=False, sw=2)
        H.draw_winter_cap(p, 17, 15, 10, -14)


def chest_arm(p, pal, noel, back=False):
    col = dark(pal['wood'], 0.35 if back else 0.2)
    p.fill(capsule(0, 0, 5, -7, 2.6, 2.2), col, hi=False)
    p.fill(circle(6, -8, 3.4), pal['band'] if not back else dark(pal['band'], 0.15), hi=False)


def chest_leg(p, pal, noel, back=False):
    col = dark(pal['wood'], 0.35 if back else 0.2)
    p.fill(capsule(0, 0, 0, -6, 3, 2.6), col, hi=False)


def chest_foot(p, pal, noel, back=False):
    col = pal['band'] if not back else dark(pal['band'], 0.15)
    p.fill(rpoly([(-4, 2), (2, 2), (7, -1), (7, -4), (-4, -4)], 1.6), col, hi=False)


def build_chest(only=None):
    s = 0.92
    skins = ENEMY_SKINS
    pals = [CHEST_PALS[0], CHEST_PALS[1], CHEST_PALS[0]]
    rig = Rig('Chest_Monster', s)
    rig.skins(*skins)
    rig.bone('root')
    rig.bone('hip', 'root', 0, 19)
    rig.bone('leg_l', 'hip', -8, -10)
    rig.bone('ChanTrai', 'leg_l', 0, -6)
    rig.bone('leg_r', 'hip', 7, -10)
    rig.bone('ChanPhai', 'leg_r', 0, -6)
    rig.bone('body', 'hip', 0, 0)
    rig.bone('Bung', 'body', 2, 2)
    rig.bone('TayTrai', 'body', -15, 0, 20)
    rig.bone('TayPhai', 'body', 15, 0, 0)
    rig.bone('tongue', 'body', 0, 11)
    rig.bone('head', 'body', -17, 12, 0)
    p = lambda n, f, **kw: _parts(rig, skins, pals, n, f, s, **kw)
    rig.slot('leg_l', 'leg_l', p('leg_l', chest_leg, back=True))
    rig.slot('foot_l', 'ChanTrai', p('foot_l', chest_foot, back=True))
    rig.slot('hand_l', 'TayTrai', p('hand_l', chest_arm, back=True))
    rig.slot('inside', 'body', p('inside', chest_inside))
    rig.slot('tongue', 'tongue', p('tongue', chest_tongue))
    rig.slot('box', 'body', p('box', chest_box))
    rig.slot('lid', 'head', p('lid', chest_lid))
    rig.slot('leg_r', 'leg_r', p('leg_r', chest_leg))
    rig.slot('foot_r', 'ChanPhai', p('foot_r', chest_foot))
    rig.slot('hand_r', 'TayPhai', p('hand_r', chest_arm))

    c = Clip(1.2)
    c.poses([(0, {}, 'smooth'), (0.6, {'head': 10, 'body%': (1.02, 1.03), 'tongue': 8, 'TayPhai': 8, 'TayTrai': 28}, 'smooth'),
             (1.2, {}, 'smooth')])
    rig.clip('idle', c)
    c = Clip(2.0)
    c.poses([(0, {}, 'smooth'), (1.0, {'head': 5, 'body%': (1.01, 1.02)}, 'smooth'), (2.0, {}, 'smooth')])
    rig.clip('ui', c)
    c = Clip(0.7, loop=False)
    c.poses([(0, {}, 'smooth'),
             (0.26, {'head': 48, 'body': 8, 'hip@': (-3, 1), 'tongue': 20, 'TayPhai': 40, 'leg_r': -10}, 'linear'),
             (0.42, {'head': 0, 'body': -10, 'hip@': (9, 3), 'tongue': -10, 'TayPhai': -20, 'leg_r': 20, 'leg_l': -15}, 'smooth'),
             (0.54, {'head': 4, 'body': -7, 'hip@': (7, 0), 'leg_r': 12, 'leg_l': -10}, 'smooth'),
             (0.7, {}, 'smooth')])
    c.event(0.42)
    rig.clip('attack', c)
    c = Clip(0.45)
    c.poses([(0, {'hip@': (0, 0), 'head': 0, 'leg_r': 20, 'leg_l': -20}, 'smooth'),
             (0.11, {'hip@': (0, 6), 'head': 16, 'leg_r': 0, 'leg_l': 0, 'body': -4}, 'smooth'),
             (0.225, {'hip@': (0, 0), 'head': 0, 'leg_r': -20, 'leg_l': 20}, 'smooth'),
             (0.34, {'hip@': (0, 6), 'head': 16, 'leg_r': 0, 'leg_l': 0, 'body': -4}, 'smooth'),
             (0.45, {'hip@': (0, 0), 'head': 0, 'leg_r': 20, 'leg_l': -20}, 'smooth')])
    rig.clip('run', c)
    c = Clip(0.8)
    c.poses([(0, {'body': 4, 'leg_r': 16, 'leg_l': -16, 'head': 3}, 'smooth'),
             (0.2, {'body': 0, 'hip@': (0, 1.5)}, 'smooth'),
             (0.4, {'body': -4, 'leg_r': -16, 'leg_l': 16, 'head': 3}, 'smooth'),
             (0.6, {'body': 0, 'hip@': (0, 1.5)}, 'smooth'),
             (0.8, {'body': 4, 'leg_r': 16, 'leg_l': -16, 'head': 3}, 'smooth')])
    rig.clip('walk', c)
    c = Clip(0.3, loop=False)
    c.poses([(0, {}, 'smooth'), (0.07, {'body': 12, 'head': 22, 'hip@': (-4, 0), 'tongue': 20}, 'smooth'), (0.3, {}, 'smooth')])
    _flash(rig, c, 0.05, 0.3)
    rig.clip('hit', c)
    c = Clip(0.8, loop=False)
    c.poses([(0, {}, 'smooth'), (0.15, {'head': 70, 'body': 10, 'hip@': (-2, 3), 'tongue': 30}, 'smooth'),
             (0.4, {'head': 100, 'body': 40, 'hip@': (-6, -6), 'tongue': 40, 'leg_r': 40, 'leg_l': 30}, 'smooth'),
             (0.8, {'head': 96, 'body': 44, 'hip@': (-6, -7), 'tongue': 44, 'leg_r': 44, 'leg_l': 34}, 'linear')])
    H._fade(rig, c, 0.45, 0.8)
    rig.clip('die', c)
    c = Clip(0.9)
    c.poses([(0, {'hip@': (0, -1)}, 'smooth'),
             (0.22, {'root@': (0, 14), 'head': 40, 'TayPhai': 120, 'TayTrai': 130, 'tongue': 20}, 'smooth'),
             (0.4, {'root@': (0, 16), 'head': 44, 'TayPhai': 130, 'TayTrai': 140, 'tongue': 24}, 'smooth'),
             (0.65, {'root@': (0, 0), 'hip@': (0, -2), 'head': 6}, 'smooth'),
             (0.9, {'hip@': (0, -1)}, 'smooth')])
    rig.clip('victory', c)
    return rig


# ----------------------------------------------------------------- spiders

LEGS = [  # name, attach x, near side, reach (knee dx, tip dx)
    ('TayPhai', 7, True, (10, 18)), ('leg2_r', 3, True, (6, 10)), ('leg3_r', -1, True, (-4, -6)), ('ChanPhai', -5, True, (-10, -18)),
    ('TayTrai', 6, False, (8, 15)), ('leg2_l', 2, False, (4, 8)), ('leg3_l', -2, False, (-5, -8)), ('ChanTrai', -6, False, (-9, -15)),
]


def spider_leg(p, pal, noel, reach=(8, 12), near=True, big=False):
    col = pal['leg'] if near else dark(pal['leg'], 0.25)
    kx, tx = reach
    k = 1.25 if big else 1.0
    knee = (kx * k, 13 * k)
    tip = (tx * k, -13 * k)
    p.stroke(P().M(0, 0).L(*knee).L(*tip), col=OUTLINE, sw=7.2 if not big else 8.4)
    p.stroke(P().M(0, 0).L(*knee).L(*tip), col=col, sw=3.8 if not big else 4.8)
    p.fill(circle(knee[0], knee[1], 2.6 * k), col, shade=False, hi=False, sw=1.8)
    if big and near:
        p.fill(poly([(knee[0] - 2, knee[1] + 2), (knee[0], knee[1] + 7), (knee[0] + 2, knee[1] + 2)]), pal['mark'],
               shade=False, hi=False, sw=1.6)
    if noel and near:
        p.fill(rrect(tip[0] * 0.5 + knee[0] * 0.5 - 3, (tip[1] + knee[1]) / 2 - 1.5, tip[0] * 0.5 + knee[0] * 0.5 + 3,
                     (tip[1] + knee[1]) / 2 + 1.5, 1.2), '#d8333c', shade=False, hi=False, sw=1.4)


def spider_abdomen(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    p.fill(ellipse(-4 * k, 4 * k, 17 * k, 14 * k, 18), pal['body'], hi_at=(-8 * k, 11 * k, 7 * k, 3.5 * k))
    if big:
        for i, (x, y) in enumerate(((-2, 14), (-10, 10), (-16, 2))):
            p.fill(ellipse(x * k, y * k, 6 * k, 3.6 * k, 20 + i * 15), pal['plate'], hi=False, sw=2)
    # markings
    p.fill(blob([(-6 * k, 10 * k), (0, 6 * k), (-3 * k, 0), (-9 * k, -2 * k), (-12 * k, 4 * k)], 0.8), pal['mark'],
           shade=False, hi=False, sw=1.8)
    p.flat(circle(-14 * k, -4 * k, 2.2 * k), pal['mark'])
    p.flat(circle(3 * k, -4 * k, 1.8 * k), pal['mark'])
    if noel:
        p.fill(blob([(-20 * k, 10 * k), (-12 * k, 18 * k), (2 * k, 18 * k), (10 * k, 10 * k), (0, 13 * k), (-12 * k, 13 * k)], 0.8),
               SNOW, shade=False, hi=False, sw=2)


def spider_thorax(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    p.fill(ellipse(0, 0, 9 * k, 7 * k), pal['body'], hi_at=(-2 * k, 3 * k, 3 * k, 1.5 * k))


def spider_head(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    p.fill(ellipse(4 * k, 1 * k, 9 * k, 8 * k), pal['body'], hi_at=(2 * k, 5 * k, 3 * k, 1.5 * k))
    # fangs
    for fx, sz in ((9, 1.0), (5, 0.8)):
        p.fill(blob([(fx * k, -4 * k), (fx * k + 4 * k * sz, -6 * k), (fx * k + 2 * k * sz, -13 * k * sz),
                     (fx * k - 1 * k, -7 * k)], 0.8), pal['fang'], hi=False, sw=1.8)
    p.flat(ellipse(11.5 * k, -14 * k, 1.4 * k, 2.0 * k), pal['drip'])
    ec = pal['eye']
    if big:
        p.glow(8 * k, 4 * k, 10 * k, 7 * k, ec, 0.6)
    for ex, ey, r in ((7, 3, 2.6), (11.5, 2.4, 2.2), (4.5, 6.5, 1.4), (9, 6.8, 1.3)):
        p.fill(circle(ex * k, ey * k, r * k), ec, shade=False, hi=False, sw=1.4)
        p.flat(circle(ex * k + 0.4 * k, ey * k + 0.5 * k, r * 0.35 * k), '#ffffff')
    if big:
        cr = pal['crown']
        p.fill(poly([(-3 * k, 6 * k), (-2 * k, 15 * k), (1 * k, 9 * k), (4 * k, 17 * k), (6 * k, 9 * k), (9 * k, 14 * k),
                     (10 * k, 6 * k)]), cr, hi=False, sw=2)
    if noel:
        H.draw_winter_cap(p, 4 * k, 8.5 * k, 8 * k, -11 * k)


def build_spider(name):
    big = name == 'Spider_Lord'
    s = 1.2 if big else 0.95
    skins = ENEMY_SKINS
    pl = SPIDER_PALS[name]
    pals = [pl[0], pl[1], pl[0]]
    rig = Rig(name, s)
    rig.skins(*skins)
    k = 1.2 if big else 1.0
    rig.bone('root')
    rig.bone('hip', 'root', 0, 15 * k)
    rig.bone('body', 'hip', 4 * k, 0)
    rig.bone('Bung', 'hip', -12 * k, 3 * k)
    rig.bone('head', 'body', 8 * k, 1 * k)
    for n, x, near, reach in LEGS:
        rig.bone(n, 'body', x * k - 4 * k, 0)
    p = lambda n, f, **kw: _parts(rig, skins, pals, n, f, s, **kw)
    for n, x, near, reach in LEGS:
        if not near:
            rig.slot('leg_' + n, n, p('leg_' + n, spider_leg, reach=reach, near=False, big=big))
    rig.slot('abdomen', 'Bung', p('abdomen', spider_abdomen, big=big))
    rig.slot('thorax', 'body', p('thorax', spider_thorax, big=big))
    rig.slot('head', 'head', p('head', spider_head, big=big))
    for n, x, near, reach in LEGS:
        if near:
            rig.slot('leg_' + n, n, p('leg_' + n, spider_leg, reach=reach, near=True, big=big))

    group_a = ('TayPhai', 'leg3_r', 'leg2_l', 'ChanTrai')
    group_b = ('leg2_r', 'ChanPhai', 'TayTrai', 'leg3_l')

    def gait(T, amp, bob):
        c = Clip(T)
        seq = []
        for i in range(5):
            t = T * i / 4
            ph = [1, 0, -1, 0, 1][i]
            pose = {n: amp * ph for n in group_a}
            pose.update({n: -amp * ph for n in group_b})
            pose['hip@'] = (0, bob if i % 2 else 0)
            pose['Bung'] = 3 * ph
            seq.append((t, pose, 'smooth'))
        c.poses(seq)
        return c
    rig.clip('walk', gait(0.8, 12, 1.2))
    rig.clip('run', gait(0.4, 18, 2.5))
    c = Clip(1.2)
    c.poses([(0, {}, 'smooth'), (0.6, {'hip@': (0, -1.2), 'Bung%': (1.04, 1.05), 'head': -3, 'TayPhai': 6, 'TayTrai': 8}, 'smooth'),
             (1.2, {}, 'smooth')])
    rig.clip('idle', c)
    c = Clip(2.0)
    c.poses([(0, {}, 'smooth'), (1.0, {'hip@': (0, -0.8), 'Bung%': (1.03, 1.03)}, 'smooth'), (2.0, {}, 'smooth')])
    rig.clip('ui', c)
    c = Clip(0.7, loop=False)
    c.poses([(0, {}, 'smooth'),
             (0.28, {'body': 22, 'head': 10, 'TayPhai': 60, 'TayTrai': 55, 'leg2_r': 20, 'hip@': (-3, 3), 'Bung': -10}, 'linear'),
             (0.42, {'body': -14, 'head': -16, 'TayPhai': -20, 'TayTrai': -16, 'leg2_r': -10, 'hip@': (8, -1), 'Bung': 6}, 'smooth'),
             (0.54, {'body': -10, 'head': -10, 'TayPhai': -12, 'TayTrai': -10, 'hip@': (6, -1), 'Bung': 4}, 'smooth'),
             (0.7, {}, 'smooth')])
    c.event(0.42)
    rig.clip('attack', c)
    c = Clip(0.3, loop=False)
    c.poses([(0, {}, 'smooth'), (0.07, {'body': 14, 'head': 12, 'hip@': (-4, 2), 'Bung': -8, 'TayPhai': 30, 'TayTrai': 30}, 'smooth'),
             (0.3, {}, 'smooth')])
    _flash(rig, c, 0.05, 0.3)
    rig.clip('hit', c)
    c = Clip(0.8, loop=False)
    curl = {n: (40 if n in ('TayPhai', 'TayTrai', 'leg2_r', 'leg2_l') else -40) for n, *_ in LEGS}
    pose1 = dict(curl)
    pose1.update({'hip': 90, 'hip@': (-2, 8)})
    pose2 = dict(curl)
    pose2.update({'hip': 170, 'hip@': (-4, 14)})
    c.poses([(0, {}, 'smooth'), (0.2, pose1, 'smooth'), (0.45, pose2, 'smooth'), (0.8, pose2, 'linear')])
    H._fade(rig, c, 0.5, 0.8)
    rig.clip('die', c)
    c = Clip(1.0)
    c.poses([(0, {}, 'smooth'),
             (0.25, {'root@': (0, 10), 'body': 16, 'TayPhai': 70, 'TayTrai': 60, 'leg2_r': 20}, 'smooth'),
             (0.5, {'root@': (0, 0), 'body': 6, 'TayPhai': 30, 'TayTrai': 20}, 'smooth'),
             (0.75, {'root@': (0, 10), 'body': 16, 'TayPhai': 70, 'TayTrai': 60, 'leg2_r': 20}, 'smooth'),
             (1.0, {}, 'smooth')])
    rig.clip('victory', c)
    return rig


def build_all(only=None):
    out = []
    if not only or 'Chest_Monster' in only:
        out.append(build_chest())
    for n in ('Poison_Spider', 'Spider_Lord'):
        if not only or n in only:
            out.append(build_spider(n))
    return out
