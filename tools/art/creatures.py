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
    'Spider_Lord': [dict(body='#564066', belly='#2e2236', mark='#ff4a3d', eye='#ff5a3d', fang='#f2e6c8', leg='#463452', drip='#ff9a3d',
                         plate='#b02a38', crown='#f5c232'),
                    dict(body='#34585c', belly='#1c3034', mark='#3dffc8', eye='#3dffc8', fang='#f2e6c8', leg='#2a4a4e', drip='#b8ff5a',
                         plate='#1f7a8a', crown='#c9d3dd')],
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
    p.fill(rrect(-20, -11, 20, 11, 4), wood, hi_at=(-10, 6, 6, 2.5))
    for y in (-4.5, 3.5):
        p.stroke(P().M(-19, y).L(19, y), col=dark(wood, 0.3), sw=1.4)
    for x in (-14, 14):
        p.fill(rrect(x - 2.8, -11, x + 2.8, 11, 1.2), band, shade=False, hi=False, sw=2)
    p.fill(rrect(-20, -11, 20, -7.5, 1.5), band, shade=False, hi=False, sw=2)
    # lower teeth along the rim
    for x in (-10, -3.5, 3.5, 10):
        p.fill(poly([(x - 3, 10.5), (x + 3, 10.5), (x, 15.5)]), '#fbf6e8', shade=False, hi=False, sw=1.6)
    p.fill(rpoly([(-4, 4), (4, 4), (4, -3), (0, -6), (-4, -3)], 1.5), band, hi=False, sw=2)
    p.flat(circle(0, 0.8, 1.3), OUTLINE)
    p.flat(poly([(-0.7, 0.5), (0.7, 0.5), (1, -3), (-1, -3)]), OUTLINE)
    if noel:
        p.fill(rrect(-2, -11.5, 2, 11.5, 0.8), '#d8333c', shade=False, hi=False, sw=1.6)


def chest_inside(p, pal, noel):
    p.fill(ellipse(1, 11, 19, 8), pal['inside'], shade=False, hi=False)


def chest_tongue(p, pal, noel):
    p.fill(blob([(-8, 0), (2, 3), (11, 2), (17, -4), (12, -7), (5, -2), (-6, -3)], 0.8), pal['tongue'], hi=False)
    p.stroke(P().M(-1, 0.5).Q(5, 0, 11, -1.5), col=dark(pal['tongue'], 0.3), sw=1.2)


def chest_lid(p, pal, noel):
    """Hinged at the back top corner of the box; the front edge is at x = 41."""
    wood, band = pal['wood'], pal['band']
    for x in (13, 21, 29, 37):
        p.fill(poly([(x - 3.2, 0.5), (x + 3.2, 0.5), (x, -6)]), '#fbf6e8', shade=False, hi=False, sw=1.6)
    lid = P().M(-1, 0).L(41, 0).L(41, 5).C(41, 18, -1, 18, -1, 5).Z()
    p.fill(lid, wood, hi_at=(12, 12, 9, 2.2))
    p.fill(rrect(-1, 0, 41, 3.4, 1.2), band, shade=False, hi=False, sw=2)
    for x in (6, 34):
        p.fill(P().M(x - 2.8, 0).L(x + 2.8, 0).L(x + 2.8, 15.4).L(x - 2.8, 15.4).Z(), band, shade=False, hi=False, sw=2)
    ec = pal['eye']
    for ex, r in ((17, 4.0), (27.5, 3.6)):
        p.fill(ellipse(ex, 8.5, r, r * 0.95), ec, shade=False, hi=False, sw=1.6)
        p.flat(ellipse(ex + 0.9, 8.2, 1.2, 2.6), OUTLINE)
        p.flat(circle(ex - 1.2, 9.8, 0.9), '#ffffff')
    p.stroke(P().M(12, 14).L(21, 11.5), sw=2.4)
    p.stroke(P().M(24, 11.5).L(32, 14), sw=2.4)
    if noel:
        p.fill(blob([(-1.5, 6), (4, 17.5), (20, 19.5), (36, 16.5), (41.5, 7), (34, 13), (20, 15.5), (4, 13.5)], 0.8),
               SNOW, shade=False, hi=False, sw=2)
        H.draw_winter_cap(p, 22, 17, 10, -14)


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
    rig.bone('hip', 'root', 0, 21)
    rig.bone('leg_l', 'hip', -10, -10)
    rig.bone('ChanTrai', 'leg_l', 0, -6)
    rig.bone('leg_r', 'hip', 9, -10)
    rig.bone('ChanPhai', 'leg_r', 0, -6)
    rig.bone('body', 'hip', 0, 0)
    rig.bone('Bung', 'body', 2, 2)
    rig.bone('TayTrai', 'body', -18, 0, 20)
    rig.bone('TayPhai', 'body', 18, -1, 0)
    rig.bone('tongue', 'body', 0, 10)
    rig.bone('head', 'body', -20, 11, 14)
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
    c.poses([(0, {}, 'smooth'), (0.6, {'head': 24, 'body%': (1.02, 1.03), 'tongue': 8, 'TayPhai': 8, 'TayTrai': 28}, 'smooth'),
             (1.2, {}, 'smooth')])
    rig.clip('idle', c)
    c = Clip(2.0)
    c.poses([(0, {}, 'smooth'), (1.0, {'head': 19, 'body%': (1.01, 1.02)}, 'smooth'), (2.0, {}, 'smooth')])
    rig.clip('ui', c)
    c = Clip(0.7, loop=False)
    c.poses([(0, {}, 'smooth'),
             (0.26, {'head': 55, 'body': 8, 'hip@': (-3, 1), 'tongue': 20, 'TayPhai': 40, 'leg_r': -10}, 'linear'),
             (0.42, {'head': 0, 'body': -10, 'hip@': (9, 3), 'tongue': -10, 'TayPhai': -20, 'leg_r': 20, 'leg_l': -15}, 'smooth'),
             (0.54, {'head': 4, 'body': -7, 'hip@': (7, 0), 'leg_r': 12, 'leg_l': -10}, 'smooth'),
             (0.7, {}, 'smooth')])
    c.event(0.42)
    rig.clip('attack', c)
    c = Clip(0.45)
    c.poses([(0, {'hip@': (0, 0), 'head': 6, 'leg_r': 20, 'leg_l': -20}, 'smooth'),
             (0.11, {'hip@': (0, 6), 'head': 26, 'leg_r': 0, 'leg_l': 0, 'body': -4}, 'smooth'),
             (0.225, {'hip@': (0, 0), 'head': 6, 'leg_r': -20, 'leg_l': 20}, 'smooth'),
             (0.34, {'hip@': (0, 6), 'head': 26, 'leg_r': 0, 'leg_l': 0, 'body': -4}, 'smooth'),
             (0.45, {'hip@': (0, 0), 'head': 6, 'leg_r': 20, 'leg_l': -20}, 'smooth')])
    rig.clip('run', c)
    c = Clip(0.8)
    c.poses([(0, {'body': 4, 'leg_r': 16, 'leg_l': -16, 'head': 18}, 'smooth'),
             (0.2, {'body': 0, 'hip@': (0, 1.5)}, 'smooth'),
             (0.4, {'body': -4, 'leg_r': -16, 'leg_l': 16, 'head': 18}, 'smooth'),
             (0.6, {'body': 0, 'hip@': (0, 1.5)}, 'smooth'),
             (0.8, {'body': 4, 'leg_r': 16, 'leg_l': -16, 'head': 18}, 'smooth')])
    rig.clip('walk', c)
    c = Clip(0.3, loop=False)
    c.poses([(0, {}, 'smooth'), (0.07, {'body': 12, 'head': 34, 'hip@': (-4, 0), 'tongue': 20}, 'smooth'), (0.3, {}, 'smooth')])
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

LEGS = [  # name, attach x, near side, knee, tip (leg space)
    ('TayPhai', 6, True, (19, 17), (31, -15)), ('leg2_r', 3, True, (10, 20), (17, -15)),
    ('leg3_r', 0, True, (-10, 20), (-15, -15)), ('ChanPhai', -3, True, (-19, 17), (-29, -15)),
    ('TayTrai', 9, False, (17, 19), (26, -12)), ('leg2_l', 6, False, (9, 22), (14, -12)),
    ('leg3_l', 3, False, (-7, 22), (-11, -12)), ('ChanTrai', 0, False, (-15, 19), (-23, -12)),
]


def spider_leg(p, pal, noel, knee=(8, 12), tip=(12, -15), near=True, big=False):
    col = pal['leg'] if near else dark(pal['leg'], 0.3)
    k = 1.2 if big else 1.0
    kn = (knee[0] * k, knee[1] * k)
    tp = (tip[0] * k, tip[1] * k)
    path = P().M(0, 0).Q(kn[0] * 0.4, kn[1] * 1.1, kn[0], kn[1]).Q((kn[0] + tp[0]) * 0.5 + (tp[0] - kn[0]) * 0.15,
                                                             kn[1] * 0.6, tp[0], tp[1])
    p.stroke(path, col=OUTLINE, sw=7.6 if not big else 8.6)
    p.stroke(path, col=col, sw=4.0 if not big else 4.8)
    p.fill(circle(kn[0], kn[1], 2.7 * k), col, shade=False, hi=False, sw=1.8)
    if big:
        p.fill(poly([(kn[0] - 2.2, kn[1] + 1.5), (kn[0] + 0.5, kn[1] + 7.5), (kn[0] + 2.2, kn[1] + 1.5)]),
               pal['mark'], shade=False, hi=False, sw=1.6)
    if noel and near:
        mx, my = kn[0] * 0.35 + tp[0] * 0.65, kn[1] * 0.35 + tp[1] * 0.65
        p.fill(circle(mx, my, 2.6 * k), FUR, shade=False, hi=False, sw=1.4)


def spider_abdomen(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    p.fill(ellipse(-2 * k, 5 * k, 16 * k, 14 * k, 12), pal['body'], hi_at=(-7 * k, 13 * k, 6 * k, 3.5 * k))
    if big:
        for i, (x, y) in enumerate(((-8, 15), (-15, 8), (-16, -1))):
            p.fill(poly([(x * k - 3 * k, y * k - 2 * k), (x * k, y * k + 6 * k), (x * k + 3 * k, y * k - 2 * k)]).rotated(40 + i * 25, x * k, y * k),
                   pal['mark'], shade=False, hi=False, sw=1.8)
        p.fill(ellipse(0, 6 * k, 8 * k, 9 * k, 12), pal['plate'], hi_at=(-2 * k, 11 * k, 3 * k, 2 * k), sw=2.2)
        p.fill(star(0, 6 * k, 4.5 * k, 2 * k, 4, 90), pal['mark'], shade=False, hi=False, sw=1.6)
    else:
        for i, (x, y, r) in enumerate(((-4, 14, 3.2), (-10, 8, 2.6), (-13, 0, 2.0), (2, 8, 2.4))):
            p.fill(circle(x * k, y * k, r * k), pal['mark'], shade=False, hi=False, sw=1.6)
        p.stroke(P().M(-14 * k, 14 * k).Q(-6 * k, 20 * k, 4 * k, 17 * k), col=pal['mark'], sw=2.4)
    if noel:
        p.fill(blob([(-17 * k, 12 * k), (-9 * k, 18.6 * k), (4 * k, 18.8 * k), (12 * k, 12 * k), (3 * k, 15 * k),
                     (-9 * k, 14.5 * k)], 0.8), SNOW, shade=False, hi=False, sw=2)


def spider_thorax(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    p.fill(ellipse(0, 1 * k, 8 * k, 6.5 * k), dark(pal['body'], 0.12), hi=False)


def spider_head(p, pal, noel, big=False):
    k = 1.2 if big else 1.0
    for fx, sz in ((8.5, 1.0), (4.5, 0.8)):
        p.fill(blob([(fx * k - 1.5 * k, -3 * k), (fx * k + 3.5 * k * sz, -4 * k), (fx * k + 3 * k * sz, -11 * k * sz),
                     (fx * k + 0.5 * k, -8 * k)], 0.8), pal['fang'], hi=False, sw=1.8)
    p.flat(ellipse(fx * k + 3 * k, -12.6 * k, 1.3 * k, 1.9 * k), pal['drip'])
    p.fill(ellipse(3 * k, 2 * k, 10 * k, 9 * k), pal['body'], hi_at=(0, 7 * k, 3.5 * k, 1.6 * k))
    ec = pal['eye']
    if big:
        p.glow(7 * k, 4 * k, 11 * k, 7 * k, ec, 0.6)
        for ex, ey, r in ((6, 4, 2.4), (10.5, 3.4, 2.0), (3, 7.5, 1.5), (8, 8.2, 1.4), (11.5, 7.4, 1.1), (0.5, 4, 1.2)):
            p.fill(circle(ex * k, ey * k, r * k), ec, shade=False, hi=False, sw=1.3)
            p.flat(circle(ex * k + 0.5 * k, ey * k + 0.6 * k, r * 0.35 * k), '#ffffff')
        p.stroke(P().M(2 * k, 8.6 * k).L(9 * k, 6.4 * k), sw=2.2)
        cr = pal['crown']
        p.fill(poly([(-5 * k, 8 * k), (-4 * k, 17 * k), (-1 * k, 11.5 * k), (2.5 * k, 19 * k), (5 * k, 11.5 * k),
                     (8 * k, 16 * k), (9 * k, 8.5 * k)]), cr, hi=False, sw=2)
    else:
        for ex, ey, rx, ry in ((5.5, 3.5, 2.9, 3.4), (10.5, 3.0, 2.4, 3.0)):
            p.fill(ellipse(ex * k, ey * k, rx * k, ry * k), '#ffffff', shade=False, hi=False, sw=1.4)
            p.flat(ellipse(ex * k + 0.9 * k, ey * k - 0.2 * k, rx * 0.62 * k, ry * 0.7 * k), pal['eye'])
            p.flat(circle(ex * k + 1.4 * k, ey * k + 0.9 * k, 0.8 * k), '#ffffff')
        p.flat(circle(2 * k, 8 * k, 1.2 * k), pal['eye'])
        p.flat(circle(5 * k, 8.8 * k, 1.0 * k), pal['eye'])
        p.stroke(P().M(2.6 * k, 7.5 * k).L(8 * k, 6 * k).M(9 * k, 6 * k).L(13 * k, 6.8 * k), sw=1.8)
    if noel:
        H.draw_winter_cap(p, 3 * k, 9.5 * k, 8 * k, -11 * k)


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
    rig.bone('hip', 'root', 0, 18.5 * k)
    rig.bone('body', 'hip', 4 * k, 0)
    rig.bone('Bung', 'hip', -12 * k, 2 * k)
    rig.bone('head', 'body', 8 * k, 0)
    for n, x, near, knee, tip in LEGS:
        rig.bone(n, 'body', x * k - 4 * k, 0)
    p = lambda n, f, **kw: _parts(rig, skins, pals, n, f, s, **kw)
    # legs behind the body keep the silhouette clean: far legs first, then near ones
    for n, x, near, knee, tip in LEGS:
        if not near:
            rig.slot('leg_' + n, n, p('leg_' + n, spider_leg, knee=knee, tip=tip, near=False, big=big))
    for n, x, near, knee, tip in LEGS:
        if near:
            rig.slot('leg_' + n, n, p('leg_' + n, spider_leg, knee=knee, tip=tip, near=True, big=big))
    rig.slot('abdomen', 'Bung', p('abdomen', spider_abdomen, big=big))
    rig.slot('thorax', 'body', p('thorax', spider_thorax, big=big))
    rig.slot('head', 'head', p('head', spider_head, big=big))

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
