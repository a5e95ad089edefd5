"""Recipes for every sound effect of the game.

Each recipe is registered with @clip(file stem, description, group) and returns raw samples;
build.py masters (DC, trim, fades, -1 dBFS) and writes them. Every recipe receives its own
random.Random seeded from the clip's name, so a clip never changes when another one is edited.
"""

import math

from dsp import (SR, add, adsr, bp, brown, crackle, decay, drive, expo, fm, hp, lp, midi_hz,
                 mix_into, mul, noise, ns, onepole, osc, partials, perc, pluck, points, reverb,
                 svf, zeros)

CLIPS = {}      # stem -> dict(fn, desc, group, loop)
ORDER = []


def clip(stem, desc, group, loop=False, hit=None):
    """`hit`: seconds from the clip's start to its impact or release, for lining the clip up with
    an animation's hit moment (an effect's delay = hit moment - this)."""
    def reg(fn):
        if stem in CLIPS:
            raise ValueError("duplicate clip " + stem)
        CLIPS[stem] = {"fn": fn, "desc": desc, "group": group, "loop": loop, "hit": hit}
        ORDER.append(stem)
        return fn
    return reg


def multi(entries, group):
    """Register one recipe taking an index for a numbered family of clips;
    entries are (stem, description) or (stem, description, hit)."""
    def reg(fn):
        for i, e in enumerate(entries):
            stem, desc = e[0], e[1]
            if stem in CLIPS:
                raise ValueError("duplicate clip " + stem)
            CLIPS[stem] = {"fn": (lambda rng, i=i: fn(rng, i)), "desc": desc, "group": group,
                           "loop": False, "hit": e[2] if len(e) > 2 else None}
            ORDER.append(stem)
        return fn
    return reg


def hit_of(stem):
    return CLIPS[stem]["hit"]


# ---------------------------------------------------------------- building blocks

def buf(seconds):
    return zeros(ns(seconds))


def put(dst, src, t, gain=1.0):
    mix_into(dst, src, ns(t), gain)


def whoosh(rng, dur, f0, f1, q=1.2, peak=0.6):
    """Air moved by a swung weapon or a flying thing: band-passed noise with a moving centre."""
    n = ns(dur)
    s = bp(noise(n, rng), expo(f0, f1, n), q)
    env = points([(0.0, 0.0), (dur * peak, 1.0), (dur, 0.0)], n)
    return [v * e * e for v, e in zip(s, env)]


def thump(dur, f0, f1, tau, click=0.0, rng=None):
    """Body of an impact: a sine whose pitch falls fast, like a drum head."""
    n = ns(dur)
    s = mul(osc(expo(f0, f1, n), n), perc(n, 0.001, tau))
    if click and rng is not None:
        c = mul(hp(noise(ns(0.006), rng), 2000.0), decay(ns(0.006), 0.0015))
        mix_into(s, c, 0, click)
    return s


def burst(rng, dur, cutoff, tau, mode="lp", q=0.707):
    n = ns(dur)
    return mul(svf(noise(n, rng), cutoff, q, mode), perc(n, 0.0005, tau))


def clang(rng, freq, dur, ring=0.15, bright=1.0):
    """Struck metal: inharmonic partials, the high ones dying first."""
    ratios = [1.0, 2.32, 4.25, 6.63, 9.38, 12.1]
    amps = [1.0, 0.7 * bright, 0.45 * bright, 0.3 * bright, 0.18 * bright, 0.1 * bright]
    taus = [ring, ring * 0.7, ring * 0.5, ring * 0.35, ring * 0.25, ring * 0.18]
    n = ns(dur)
    s = partials(freq, n, ratios, amps, taus, rng)
    return mul(s, perc(n, 0.0008, dur))


def knock(rng, freq, dur=0.12):
    """Wood: few partials, very short."""
    n = ns(dur)
    s = partials(freq, n, [1.0, 2.71, 5.2], [1.0, 0.5, 0.25], [0.035, 0.02, 0.01], rng)
    mix_into(s, burst(rng, 0.02, 3000.0, 0.004), 0, 0.4)
    return s


def bell(freq, dur, ratio=3.5, index=2.0, tau=0.25, attack=0.002):
    """FM bell/chime: the modulation index falls with the level, so the tone mellows as it rings."""
    n = ns(dur)
    env = perc(n, attack, tau)
    idx = [index * e for e in env]
    return mul(fm(freq, ratio, idx, n), env)


def chime(freq, dur, tau=0.35):
    """Gentle glockenspiel-like tone for interface sounds."""
    n = ns(dur)
    s = partials(freq, n, [1.0, 2.0, 3.0, 4.16], [1.0, 0.35, 0.12, 0.08],
                 [tau, tau * 0.5, tau * 0.3, tau * 0.2])
    return mul(s, perc(n, 0.002, dur))


def sparkle(rng, dur, count, fmin, fmax, level=0.3, tau=0.08):
    """A scatter of tiny high chimes: magic, stars, ice."""
    out = buf(dur)
    for _ in range(count):
        t = rng.uniform(0.0, dur * 0.8)
        f = math.exp(rng.uniform(math.log(fmin), math.log(fmax)))
        put(out, bell(f, min(0.25, dur - t), ratio=2.0, index=0.8, tau=tau), t,
            level * rng.uniform(0.5, 1.0))
    return out


def sweep_tone(dur, f0, f1, shape="sine", tau=None, attack=0.005):
    n = ns(dur)
    s = osc(expo(f0, f1, n), n, shape)
    env = perc(n, attack, tau) if tau else adsr(n, attack, 0.0, 1.0, dur * 0.4)
    return mul(s, env)


def explosion(rng, dur, size=1.0):
    """Boom: a sharp crack, a falling sub thump, a darkening rumble and flying debris."""
    n = ns(dur)
    out = zeros(n)
    crack = burst(rng, 0.05, 6000.0, 0.01)
    put(out, crack, 0.0, 0.6)
    put(out, thump(min(dur, 0.6), 90.0 * (1.3 - 0.3 * size), 32.0, 0.18 * size), 0.0, 1.0)
    rum = brown(n, rng, 0.99)
    rum = lp(rum, expo(2500.0, 180.0, n))
    put(out, mul(rum, perc(n, 0.004, 0.28 * size)), 0.0, 3.0)
    deb = crackle(n, rng, expo(900.0, 20.0, n), 0.003)
    deb = bp(deb, 1800.0, 0.8)
    put(out, mul(deb, decay(n, 0.35 * size)), 0.03, 0.5)
    return out


def growl_voice(rng, dur, f0, formants, rough=28.0, breath=0.3, contour=None, jitter=0.04):
    """A creature's voice: a rough buzzing source through vowel-like resonances."""
    n = ns(dur)
    # slow random wander plus a rise-and-fall contour makes the pitch sound alive
    wander = onepole(noise(n, rng), 6.0)
    peakw = max(1e-9, max(abs(v) for v in wander))
    contour = contour or [(0.0, 0.85), (dur * 0.3, 1.1), (dur, 0.8)]
    cont = points(contour, n)
    f = [f0 * c * (1.0 + jitter * w / peakw) for c, w in zip(cont, wander)]
    src = osc(f, n, "saw")
    src = add(src, mul(osc(f, n, "square", pw=0.3), 0.4))
    # roughness: a fast amplitude flutter like a rolling throat
    src = [v * (0.65 + 0.35 * math.sin(math.tau * rough * i / SR + 2.0 * wander[i] / peakw))
           for i, v in enumerate(src)]
    src = add(src, mul(noise(n, rng), breath))
    out = zeros(n)
    for fc, q, g in formants:
        out = add(out, mul(bp(src, fc, q), g))
    env = adsr(n, min(0.08, dur * 0.2), dur * 0.2, 0.8, dur * 0.35)
    return mul(out, env)


def roar(rng, dur, f0, size=1.0):
    """A boss's roar: the vowel opens then closes, with a sub layer and saturation."""
    n = ns(dur)
    f1 = [(0.0, 450.0), (dur * 0.3, 750.0), (dur, 420.0)]
    src_a = growl_voice(rng, dur, f0,
                        [(600.0, 3.0, 1.0), (1100.0, 4.0, 0.6), (2500.0, 6.0, 0.25)],
                        rough=22.0, breath=0.5, jitter=0.06,
                        contour=[(0.0, 0.8), (dur * 0.25, 1.15), (dur * 0.7, 1.0), (dur, 0.7)])
    # a moving first formant: the mouth opening
    moving = bp(mul(noise(n, rng), 0.6), points(f1, n), 3.0)
    moving = mul(moving, adsr(n, 0.1, dur * 0.3, 0.7, dur * 0.4))
    # the body sits an octave above the voice's fundamental region rather than below it:
    # small speakers cannot move air at 30 Hz, and a sub layer there only eats headroom
    body = mul(osc([f0 * 2.0 * c for c in points([(0, 0.9), (dur * 0.3, 1.1), (dur, 0.8)], n)], n,
                   "tri"), adsr(n, 0.08, 0.2, 0.8, dur * 0.4))
    out = add(src_a, mul(moving, 0.7), mul(body, 0.25 * size))
    out = drive(out, 1.5 + size)
    wet = reverb(out, 0.7, 0.4, tail=0.4)
    return add(out, mul(wet, 0.35))


def with_room(sig, amount=0.3, room=0.7, tail=0.5):
    wet = reverb(sig, room, 0.4, tail=tail)
    return add(sig, mul(wet, amount))


MAJOR = [0, 2, 4, 5, 7, 9, 11, 12, 14, 16]


# ---------------------------------------------------------------- interface

@clip("BtnClick", "soft rounded tap for every button", "ui")
def btn_click(rng):
    out = buf(0.07)
    n = ns(0.07)
    env = perc(n, 0.001, 0.012)
    tone = mul(fm(expo(1150.0, 850.0, n), 1.5, [1.6 * e for e in env], n), env)
    put(out, tone, 0.0, 0.8)
    put(out, mul(osc(expo(520.0, 380.0, n), n), perc(n, 0.001, 0.018)), 0.0, 0.6)
    put(out, burst(rng, 0.01, 4000.0, 0.002, "hp"), 0.0, 0.25)
    return out


@clip("BtnSelect", "two-note bell blip when a card, tab or option is chosen", "ui")
def btn_select(rng):
    out = buf(0.2)
    put(out, bell(midi_hz(81), 0.1, ratio=2.0, index=1.2, tau=0.05), 0.0, 0.6)
    put(out, bell(midi_hz(88), 0.15, ratio=2.0, index=1.2, tau=0.06), 0.055, 0.7)
    return out


@clip("Popup", "bubbly rise with a light chime as a popup opens", "ui")
def popup(rng):
    out = buf(0.28)
    put(out, whoosh(rng, 0.16, 700.0, 3200.0, 1.5, 0.8), 0.0, 0.35)
    put(out, sweep_tone(0.1, 320.0, 760.0, "sine", tau=0.05), 0.02, 0.7)
    put(out, chime(midi_hz(84), 0.16, 0.07), 0.1, 0.45)
    put(out, chime(midi_hz(91), 0.14, 0.06), 0.12, 0.3)
    return out


@clip("Coin", "bright two-step coin ping (claim flights, purchases)", "ui")
def coin(rng):
    out = buf(0.28)
    n1 = ns(0.07)
    a = mul(osc(midi_hz(83), n1, "tri"), adsr(n1, 0.002, 0.0, 1.0, 0.01))
    put(out, a, 0.0, 0.5)
    put(out, bell(midi_hz(88), 0.21, ratio=2.0, index=1.0, tau=0.09), 0.06, 0.8)
    put(out, chime(midi_hz(100), 0.12, 0.04), 0.06, 0.15)
    return out


@clip("Coin_2", "second coin ping, a step higher, alternated with Coin", "ui")
def coin_2(rng):
    out = buf(0.28)
    n1 = ns(0.065)
    a = mul(osc(midi_hz(84), n1, "tri"), adsr(n1, 0.002, 0.0, 1.0, 0.01))
    put(out, a, 0.0, 0.5)
    put(out, bell(midi_hz(91), 0.21, ratio=2.0, index=1.0, tau=0.09), 0.055, 0.8)
    put(out, chime(midi_hz(103), 0.12, 0.04), 0.055, 0.15)
    return out


@clip("Spin_Tick", "one ratchet tick of the reward wheel", "ui")
def spin_tick(rng):
    out = buf(0.035)
    put(out, burst(rng, 0.01, 2500.0, 0.0015, "hp"), 0.0, 0.6)
    put(out, knock(rng, 1400.0, 0.035), 0.0, 0.6)
    return out


@clip("Error", "low double buzz: not enough gold, not available", "ui")
def error(rng):
    out = buf(0.26)
    for i, f in enumerate((233.0, 196.0)):
        n = ns(0.1)
        s = lp(osc(f, n, "square", pw=0.4), 1400.0)
        put(out, mul(s, adsr(n, 0.004, 0.02, 0.8, 0.03)), i * 0.12, 0.7)
    return out


@clip("Buy", "cash-box thunk and sparkle when a unit or pack is bought", "reward")
def buy(rng):
    out = buf(0.45)
    put(out, thump(0.06, 190.0, 90.0, 0.02), 0.0, 0.7)
    put(out, knock(rng, 620.0, 0.05), 0.0, 0.4)
    put(out, bell(midi_hz(91), 0.3, ratio=2.0, index=1.3, tau=0.12), 0.05, 0.55)
    put(out, bell(midi_hz(96), 0.3, ratio=2.0, index=1.3, tau=0.12), 0.09, 0.45)
    put(out, sparkle(rng, 0.3, 5, 3000.0, 6000.0, 0.2, 0.04), 0.08)
    return out


@clip("Claim", "rising four-note arpeggio when a reward is claimed", "reward")
def claim(rng):
    out = buf(0.65)
    for i, m in enumerate((84, 88, 91, 96)):
        put(out, bell(midi_hz(m), 0.4, ratio=2.0, index=1.4, tau=0.14), i * 0.06, 0.5)
    put(out, sparkle(rng, 0.45, 8, 2500.0, 6500.0, 0.25, 0.05), 0.15)
    return with_room(out, 0.2)


@clip("Rewarded", "warm chord and shimmer after a rewarded video pays out", "reward")
def rewarded(rng):
    out = buf(0.8)
    put(out, sweep_tone(0.25, 400.0, 1200.0, "sine", tau=0.12), 0.0, 0.3)
    for i, m in enumerate((79, 84, 88, 91)):
        put(out, bell(midi_hz(m), 0.6, ratio=2.0, index=1.0, tau=0.22), 0.08 + i * 0.02, 0.35)
    put(out, sparkle(rng, 0.6, 10, 2500.0, 7000.0, 0.2, 0.05), 0.1)
    return with_room(out, 0.25)


@clip("LuckySpin", "plays while the reward wheel's arrow turns: ratchet ticks and a soft whir",
      "reward", loop=True)
def lucky_spin(rng):
    n = ns(1.2)
    out = zeros(n)
    for k in range(12):
        t = k * 0.1
        tick = add(mul(burst(rng, 0.01, 2500.0, 0.0015, "hp"), 0.5),
                   mul(knock(rng, 1300.0 + 80.0 * (k % 3), 0.035), 0.6))
        mix_into(out, tick, ns(t), 0.9 if k % 2 == 0 else 0.7, wrap=True)
    # the whir is built from a loop of noise filtered in loop mode, so it has no seam
    whir_src = noise(n, rng)
    whir = bp(whir_src + whir_src, 900.0, 1.0)[n:]
    whir = [v * (0.8 + 0.2 * math.sin(math.tau * 10.0 * i / SR)) for i, v in enumerate(whir)]
    for i in range(n):
        out[i] += 0.12 * whir[i]
    return out


# ---------------------------------------------------------------- results and heroes

def brass(freq, dur, bright=1.0):
    """Brassy note: the filter opens with the attack like a player pushing air."""
    n = ns(dur)
    env = adsr(n, 0.04, 0.1, 0.8, min(0.2, dur * 0.4))
    vib = [freq * (1.0 + 0.004 * math.sin(math.tau * 5.5 * i / SR) * min(1.0, i / (0.25 * SR)))
           for i in range(n)]
    s = add(osc(vib, n, "saw"), mul(osc([v * 1.003 for v in vib], n, "saw"), 0.7))
    cut = [300.0 + 2600.0 * bright * e for e in env]
    return mul(lp(s, cut, 0.9), env)


@clip("Win", "bright fanfare when the battle is won", "result")
def win(rng):
    out = buf(1.9)
    notes = [(0.0, 72, 0.14), (0.13, 76, 0.14), (0.26, 79, 0.14), (0.39, 84, 1.0)]
    for t, m, d in notes:
        put(out, brass(midi_hz(m), d + 0.15), t, 0.4)
        put(out, bell(midi_hz(m + 12), d + 0.3, ratio=2.0, index=1.0, tau=0.2), t, 0.2)
    for m in (60, 64, 67):
        put(out, brass(midi_hz(m), 1.1, 0.6), 0.39, 0.2)
    put(out, thump(0.4, 110.0, 55.0, 0.15), 0.39, 0.5)
    cym = mul(hp(noise(ns(1.3), rng), 5000.0), perc(ns(1.3), 0.01, 0.35))
    put(out, cym, 0.39, 0.2)
    put(out, sparkle(rng, 1.2, 16, 2500.0, 7000.0, 0.18, 0.06), 0.45)
    return with_room(out, 0.3, tail=0.4)


@clip("Lose", "slow falling minor phrase when the battle is lost", "result")
def lose(rng):
    out = buf(2.0)
    notes = [(0.0, 76, 0.3), (0.3, 74, 0.3), (0.6, 72, 0.3), (0.9, 71, 0.9)]
    for t, m, d in notes:
        n = ns(d + 0.2)
        f = midi_hz(m)
        fr = [f * (1.0 + 0.006 * math.sin(math.tau * 4.5 * i / SR)) for i in range(n)]
        if m == 71:
            fr = [v * (1.0 - 0.03 * i / n) for i, v in enumerate(fr)]  # droops at the end
        s = add(osc(fr, n, "tri"), mul(osc(fr, n, "sine"), 0.5))
        put(out, mul(lp(s, 1800.0), adsr(n, 0.03, 0.1, 0.7, 0.2)), t, 0.45)
    for m in (45, 52, 57, 60):
        n = ns(1.9)
        s = lp(add(osc(midi_hz(m), n, "saw"), osc(midi_hz(m) * 1.004, n, "saw")), 700.0)
        put(out, mul(s, adsr(n, 0.3, 0.4, 0.6, 0.8)), 0.0, 0.08)
    return with_room(out, 0.3, tail=0.5)


@clip("Victory_Fanfare", "longer triumphant fanfare with drums for big wins and bonus levels", "result")
def victory_fanfare(rng):
    out = buf(3.0)
    notes = [(0.0, 67, 0.12), (0.15, 67, 0.12), (0.3, 67, 0.12), (0.45, 72, 0.45),
             (0.95, 70, 0.2), (1.2, 74, 0.2), (1.45, 76, 1.2)]
    for t, m, d in notes:
        put(out, brass(midi_hz(m), d + 0.1), t, 0.35)
        put(out, brass(midi_hz(m - 12), d + 0.1, 0.6), t, 0.18)
    for m in (60, 64, 67, 72):
        put(out, brass(midi_hz(m), 1.4, 0.5), 1.45, 0.12)
    for t in (0.0, 0.45, 0.95, 1.2, 1.45):
        put(out, thump(0.5, 120.0, 50.0, 0.18), t, 0.45)
    cym = mul(hp(noise(ns(1.5), rng), 4500.0), perc(ns(1.5), 0.01, 0.45))
    put(out, cym, 1.45, 0.22)
    put(out, sparkle(rng, 1.4, 20, 2500.0, 7000.0, 0.15, 0.06), 1.5)
    return with_room(out, 0.3, tail=0.5)


@clip("NewHero", "magical rising shimmer: a new unit joins", "hero")
def new_hero(rng):
    out = buf(1.2)
    put(out, sweep_tone(0.5, 300.0, 1400.0, "sine", tau=0.3, attack=0.1), 0.0, 0.25)
    for i, m in enumerate((72, 76, 79, 84, 88)):
        put(out, bell(midi_hz(m), 0.7, ratio=3.5, index=1.5, tau=0.25), 0.08 + i * 0.07, 0.3)
    put(out, sparkle(rng, 0.9, 14, 2500.0, 7500.0, 0.2, 0.07), 0.2)
    return with_room(out, 0.35, tail=0.5)


@clip("UnlockHero", "lock clicks open, then a bright chord", "hero")
def unlock_hero(rng):
    out = buf(1.0)
    put(out, knock(rng, 1900.0, 0.04), 0.0, 0.6)
    put(out, clang(rng, 2300.0, 0.12, 0.04), 0.07, 0.35)
    put(out, knock(rng, 1500.0, 0.04), 0.09, 0.5)
    for i, m in enumerate((76, 79, 84)):
        put(out, bell(midi_hz(m), 0.7, ratio=2.0, index=1.5, tau=0.25), 0.2 + i * 0.04, 0.35)
    put(out, sparkle(rng, 0.6, 10, 3000.0, 7000.0, 0.2, 0.05), 0.25)
    return with_room(out, 0.25)


@clip("UpgradeHero", "rising power-up sweep ending in a ding", "hero")
def upgrade_hero(rng):
    out = buf(0.9)
    n = ns(0.35)
    s = lp(osc(expo(220.0, 880.0, n), n, "square", pw=0.3), expo(600.0, 4000.0, n))
    put(out, mul(s, adsr(n, 0.02, 0.0, 1.0, 0.05)), 0.0, 0.3)
    put(out, bell(midi_hz(91), 0.5, ratio=2.0, index=1.8, tau=0.2), 0.33, 0.5)
    put(out, bell(midi_hz(96), 0.5, ratio=2.0, index=1.2, tau=0.2), 0.35, 0.3)
    put(out, sparkle(rng, 0.45, 8, 3000.0, 7000.0, 0.2, 0.05), 0.35)
    return with_room(out, 0.2)


@clip("PopupEvovleDone", "grand shimmering chord when an evolution completes", "hero")
def popup_evolve_done(rng):
    out = buf(1.6)
    put(out, whoosh(rng, 0.45, 400.0, 5000.0, 1.0, 0.9), 0.0, 0.35)
    for i, m in enumerate((60, 67, 72, 76, 79, 83)):
        put(out, bell(midi_hz(m), 1.2, ratio=2.0, index=1.2, tau=0.4), 0.4 + i * 0.03, 0.22)
    put(out, brass(midi_hz(72), 0.9, 0.6), 0.4, 0.15)
    put(out, thump(0.4, 130.0, 60.0, 0.15), 0.4, 0.4)
    put(out, sparkle(rng, 1.1, 24, 2500.0, 8000.0, 0.15, 0.07), 0.42)
    return with_room(out, 0.35, tail=0.5)


@clip("Spawn", "poof and bloop: a unit appears on the board", "board")
def spawn(rng):
    out = buf(0.45)
    put(out, burst(rng, 0.2, 1100.0, 0.05, "bp", 1.0), 0.0, 0.6)
    put(out, sweep_tone(0.12, 300.0, 650.0, "sine", tau=0.05), 0.01, 0.6)
    put(out, chime(midi_hz(84), 0.25, 0.1), 0.06, 0.3)
    return out


@clip("SpawnQua", "the gift crow swoops in with two caws", "board")
def spawn_qua(rng):
    out = buf(0.85)
    put(out, whoosh(rng, 0.25, 500.0, 1500.0, 1.0, 0.7), 0.0, 0.35)
    for t, f0, d in ((0.15, 560.0, 0.22), (0.5, 520.0, 0.26)):
        n = ns(d)
        f = points([(0.0, f0 * 0.9), (d * 0.3, f0 * 1.08), (d, f0 * 0.82)], n)
        src = add(osc(f, n, "saw"), mul(osc(f, n, "square", pw=0.2), 0.5))
        src = [v * (0.6 + 0.4 * math.sin(math.tau * 75.0 * i / SR)) for i, v in enumerate(src)]
        src = add(src, mul(noise(n, rng), 0.25))
        voice = add(mul(bp(src, 1350.0, 4.0), 1.0), mul(bp(src, 2600.0, 5.0), 0.5),
                    mul(bp(src, 750.0, 3.0), 0.4))
        voice = mul(drive(voice, 2.0), adsr(n, 0.015, 0.05, 0.8, 0.08))
        put(out, voice, t, 0.8)
    return out


@clip("Merge", "two things rush together, thump and ring", "board", hit=0.17)
def merge(rng):
    out = buf(0.6)
    t = hit_of("Merge")
    put(out, whoosh(rng, t + 0.01, 600.0, 2600.0, 1.4, 0.9), 0.0, 0.5)
    put(out, thump(0.2, 180.0, 70.0, 0.06, 0.3, rng), t, 0.7)
    put(out, bell(midi_hz(79), 0.4, ratio=2.0, index=1.5, tau=0.15), t, 0.35)
    put(out, bell(midi_hz(86), 0.4, ratio=2.0, index=1.5, tau=0.15), t + 0.02, 0.3)
    put(out, sparkle(rng, 0.35, 6, 3000.0, 7000.0, 0.18, 0.05), t + 0.03)
    return out


@clip("Star", "twinkle of a star or level-up sparkle", "board")
def star(rng):
    out = buf(0.45)
    put(out, sparkle(rng, 0.35, 9, 2800.0, 7500.0, 0.5, 0.06), 0.0)
    put(out, bell(midi_hz(96), 0.35, ratio=2.0, index=1.0, tau=0.1), 0.0, 0.4)
    return out


# ---------------------------------------------------------------- battle skills and effects

@clip("Wind", "gust of cold wind before the ice blast", "skill")
def wind(rng):
    dur = 1.4
    n = ns(dur)
    body = bp(noise(n, rng), points([(0, 300.0), (0.5, 950.0), (0.9, 600.0), (dur, 400.0)], n), 1.2)
    whistle = bp(noise(n, rng), points([(0, 1100.0), (0.6, 1900.0), (dur, 1300.0)], n), 9.0)
    env = points([(0, 0.0), (0.45, 1.0), (0.9, 0.8), (dur, 0.0)], n)
    flutter = [0.75 + 0.25 * math.sin(math.tau * (3.0 + 1.5 * math.sin(math.tau * 0.7 * i / SR))
                                      * i / SR) for i in range(n)]
    return [(b + 0.6 * w) * e * fl for b, w, e, fl in zip(body, whistle, env, flutter)]


@clip("ICE", "crystal crack and glittering freeze of the ice blast", "skill")
def ice(rng):
    out = buf(1.2)
    put(out, burst(rng, 0.04, 3500.0, 0.008, "hp"), 0.0, 0.8)
    put(out, clang(rng, 1750.0, 0.5, 0.12, 1.2), 0.0, 0.4)
    put(out, thump(0.35, 140.0, 55.0, 0.12), 0.0, 0.6)
    frost = mul(hp(noise(ns(0.9), rng), 5000.0), perc(ns(0.9), 0.01, 0.25))
    put(out, frost, 0.02, 0.25)
    put(out, sparkle(rng, 0.9, 22, 2000.0, 6500.0, 0.35, 0.09), 0.05)
    ice_cr = bp(crackle(ns(0.5), rng, expo(700.0, 40.0, ns(0.5)), 0.001), 4000.0, 0.8)
    put(out, ice_cr, 0.03, 0.6)
    return with_room(out, 0.3, tail=0.4)


@clip("Freeze", "icy crackle when a unit is frozen in place", "skill")
def freeze(rng):
    out = buf(0.7)
    n = ns(0.55)
    cr = hp(crackle(n, rng, expo(1500.0, 60.0, n), 0.0012), 2500.0)
    put(out, cr, 0.0, 0.8)
    put(out, sparkle(rng, 0.5, 10, 3000.0, 7000.0, 0.3, 0.06), 0.0)
    put(out, sweep_tone(0.5, 2400.0, 1200.0, "sine", tau=0.2), 0.0, 0.12)
    return out


@clip("BALL", "rubbery boing as the bouncing ball hits a wall", "skill")
def ball(rng):
    out = buf(0.4)
    put(out, thump(0.08, 160.0, 70.0, 0.025, 0.3, rng), 0.0, 0.8)
    n = ns(0.35)
    f = [170.0 * (1.0 + 0.5 * i / n) * (1.0 + 0.35 * math.exp(-i / (0.08 * SR))
                                       * math.sin(math.tau * 16.0 * i / SR)) for i in range(n)]
    s = add(osc(f, n, "sine"), mul(osc(f, n, "tri"), 0.3))
    put(out, mul(s, perc(n, 0.003, 0.09)), 0.0, 0.6)
    return out


@clip("CAB_Beep", "two-tone horn of the battle vehicle, beep-beep", "skill")
def cab_beep(rng):
    out = buf(0.55)
    for t in (0.0, 0.25):
        n = ns(0.17)
        s = add(osc(392.0, n, "square", pw=0.35), osc(494.0, n, "square", pw=0.35))
        s = drive(lp(s, 2400.0), 1.5)
        put(out, mul(s, adsr(n, 0.008, 0.03, 0.85, 0.03)), t, 0.6)
    return out


@clip("CAB_Run", "engine revs and the vehicle roars away along the row", "skill")
def cab_run(rng):
    dur = 2.2
    n = ns(dur)
    rate = points([(0, 38.0), (0.5, 70.0), (1.2, 78.0), (dur, 72.0)], n)
    eng = add(osc(rate, n, "saw"), mul(osc([r * 0.5 for r in rate], n, "square"), 0.6))
    # distance darkens the sound as the vehicle drives off
    cut = points([(0, 700.0), (0.6, 1500.0), (1.2, 1100.0), (dur, 350.0)], n)
    eng = drive(lp(eng, cut, 1.2), 2.0)
    exhaust = bp(noise(n, rng), 450.0, 1.5)
    exhaust = [v * (0.6 + 0.4 * math.sin(math.tau * r * 0.5 * i / SR)) for i, (v, r) in
               enumerate(zip(exhaust, rate))]
    tyre = mul(hp(noise(n, rng), 2500.0), 0.15)
    env = points([(0, 0.0), (0.08, 0.8), (0.5, 1.0), (1.0, 0.8), (dur, 0.0)], n)
    return [(e1 * 0.7 + x * 0.5 + t) * e for e1, x, t, e in zip(eng, exhaust, tyre, env)]


@clip("GUN_Shoot", "deep cannon boom of the battle gun", "skill")
def gun_shoot(rng):
    out = buf(1.0)
    put(out, burst(rng, 0.03, 1500.0, 0.008, "hp"), 0.0, 0.7)
    put(out, thump(0.5, 130.0, 38.0, 0.14), 0.0, 1.0)
    rum = lp(brown(ns(0.9), rng, 0.99), expo(1800.0, 150.0, ns(0.9)))
    put(out, mul(rum, perc(ns(0.9), 0.002, 0.2)), 0.0, 2.5)
    put(out, clang(rng, 420.0, 0.3, 0.1, 0.6), 0.0, 0.15)
    return with_room(out, 0.25, tail=0.4)


@clip("GUN_Hit", "pellet of the gun's spread striking a unit", "skill")
def gun_hit(rng):
    out = buf(0.25)
    put(out, thump(0.12, 300.0, 110.0, 0.035), 0.0, 0.8)
    put(out, burst(rng, 0.1, 2200.0, 0.025, "bp", 1.0), 0.0, 0.6)
    put(out, clang(rng, 2600.0, 0.12, 0.04, 0.5), 0.0, 0.15)
    return out


@clip("GUN_Hit_2", "second pellet impact, duller, alternated with GUN_Hit", "skill")
def gun_hit_2(rng):
    out = buf(0.25)
    put(out, thump(0.12, 250.0, 90.0, 0.04), 0.0, 0.8)
    put(out, burst(rng, 0.1, 1600.0, 0.03, "bp", 1.0), 0.0, 0.6)
    put(out, knock(rng, 900.0, 0.06), 0.0, 0.25)
    return out


def shot(rng, f0, f1, air0, air1):
    out = buf(0.25)
    put(out, whoosh(rng, 0.12, air0, air1, 1.5, 0.15), 0.0, 0.6)
    put(out, sweep_tone(0.12, f0, f1, "tri", tau=0.04), 0.0, 0.45)
    put(out, burst(rng, 0.015, 3000.0, 0.003, "hp"), 0.0, 0.3)
    return out


@clip("Shoot", "light ranged release: a quick pew of air", "battle")
def shoot_1(rng):
    return shot(rng, 950.0, 420.0, 2400.0, 900.0)


@clip("Shoot_2", "ranged release variant, lower", "battle")
def shoot_2(rng):
    return shot(rng, 820.0, 360.0, 2100.0, 800.0)


@clip("Shoot_3", "ranged release variant, higher", "battle")
def shoot_3(rng):
    return shot(rng, 1100.0, 500.0, 2700.0, 1000.0)


@clip("RocketExplosion", "homing missile bursting on its target", "battle")
def rocket_explosion(rng):
    return with_room(explosion(rng, 0.9, 0.8), 0.2, tail=0.3)


@clip("Explosion", "big explosion with rumble and debris", "battle")
def big_explosion(rng):
    return with_room(explosion(rng, 1.4, 1.3), 0.3, tail=0.4)


@clip("Missile", "rocket ignition and rising whoosh as a missile launches", "battle")
def missile(rng):
    out = buf(0.8)
    put(out, thump(0.1, 200.0, 80.0, 0.03, 0.5, rng), 0.0, 0.6)
    n = ns(0.7)
    roar_ = bp(noise(n, rng), expo(500.0, 2600.0, n), 0.9)
    roar_ = add(roar_, mul(bp(crackle(n, rng, 500.0, 0.002), 1500.0, 1.0), 0.5))
    put(out, mul(roar_, points([(0, 0.0), (0.05, 1.0), (0.35, 0.7), (0.7, 0.0)], n)), 0.02, 0.8)
    return out


@clip("Laser", "charged humming beam, steady then fading", "battle")
def laser(rng):
    dur = 1.1
    n = ns(dur)
    vib = [1.0 + 0.01 * math.sin(math.tau * 7.0 * i / SR) for i in range(n)]
    hum = add(osc([110.0 * v for v in vib], n, "saw"), osc([111.3 * v for v in vib], n, "saw"))
    hum = lp(hum, points([(0, 400.0), (0.15, 2200.0), (dur, 1200.0)], n), 2.0)
    sing = mul(osc([1760.0 * v for v in vib], n, "sine"), 0.25)
    sizzle = mul(hp(noise(n, rng), 6000.0), 0.05)
    env = points([(0, 0.0), (0.05, 1.0), (0.8, 0.85), (dur, 0.0)], n)
    return [(h * 0.5 + s + z) * e for h, s, z, e in zip(hum, sing, sizzle, env)]


def zap(rng, dur, buzz=120.0):
    """Electric discharge: gated noise, a buzzing saw and the snap of the first arc."""
    n = ns(dur)
    gate = zeros(n)
    i = 0
    while i < n:
        on = rng.randint(ns(0.003), ns(0.02))
        off = rng.randint(0, ns(0.012))
        amp = rng.uniform(0.4, 1.0)
        for j in range(i, min(n, i + on)):
            gate[j] = amp
        i += on + off
    hiss = bp(noise(n, rng), 3200.0, 0.9)
    b = drive(osc(buzz, n, "saw"), 3.0)
    b = lp(b, 2500.0)
    return [(h * 0.8 + 0.35 * bz) * g for h, bz, g in zip(hiss, b, gate)]


@clip("Lightning", "crackling bolt strike with a thunder roll", "battle")
def lightning(rng):
    out = buf(1.3)
    put(out, burst(rng, 0.03, 4500.0, 0.006, "hp"), 0.0, 1.0)
    put(out, mul(zap(rng, 0.35), perc(ns(0.35), 0.002, 0.15)), 0.0, 0.7)
    n = ns(1.2)
    thunder = lp(brown(n, rng, 0.995), expo(900.0, 150.0, n))
    put(out, mul(thunder, perc(n, 0.05, 0.3)), 0.05, 3.0)
    put(out, thump(0.4, 90.0, 40.0, 0.15), 0.02, 0.6)
    return with_room(out, 0.25, tail=0.3)


@clip("Firework", "whistle up, pop and crackling sparks", "battle")
def firework(rng):
    out = buf(1.4)
    put(out, sweep_tone(0.35, 700.0, 1900.0, "sine", tau=0.3, attack=0.05), 0.0, 0.18)
    put(out, explosion(rng, 0.5, 0.4), 0.35, 0.6)
    n = ns(1.0)
    sp = hp(crackle(n, rng, expo(400.0, 15.0, n), 0.0015), 2000.0)
    put(out, sp, 0.38, 0.7)
    return out


@clip("Impact", "a projectile thunks into its target", "battle")
def impact(rng):
    out = buf(0.22)
    put(out, thump(0.15, 260.0, 100.0, 0.03, 0.4, rng), 0.0, 0.8)
    put(out, knock(rng, 520.0, 0.08), 0.0, 0.5)
    put(out, burst(rng, 0.06, 1800.0, 0.012, "bp", 1.0), 0.0, 0.4)
    return out


@clip("Impact_Magic", "a magic projectile pops on its target", "battle")
def impact_magic(rng):
    out = buf(0.3)
    put(out, burst(rng, 0.12, 2200.0, 0.025, "bp", 1.2), 0.0, 0.6)
    put(out, sweep_tone(0.08, 500.0, 1200.0, "sine", tau=0.03), 0.0, 0.5)
    put(out, bell(midi_hz(86), 0.22, ratio=3.5, index=1.5, tau=0.06), 0.01, 0.35)
    put(out, thump(0.12, 200.0, 90.0, 0.03), 0.0, 0.5)
    return out


@clip("Charge", "energy gathers before a big attack (charge-up effects)", "battle")
def charge(rng):
    dur = 0.75
    n = ns(dur)
    f = expo(110.0, 330.0, n)
    s = add(osc(f, n, "saw"), osc([v * 1.01 for v in f], n, "saw"))
    s = lp(s, expo(300.0, 3500.0, n), 2.0)
    # the flutter speeds up as the charge fills
    ph = 0.0
    for i in range(n):
        ph += (6.0 + 16.0 * i / n) / SR
        s[i] *= 0.7 + 0.3 * math.sin(math.tau * ph)
    s = mul(s, points([(0, 0.0), (0.5, 0.8), (0.7, 1.0), (dur, 0.0)], n))
    out = buf(dur + 0.2)
    put(out, s, 0.0, 0.6)
    put(out, sparkle(rng, 0.4, 8, 2500.0, 7000.0, 0.2, 0.04), 0.4)
    return out


@clip("Skill", "a unit's special throw: rising rush and a bright burst", "battle", hit=0.2)
def skill(rng):
    out = buf(0.7)
    t = hit_of("Skill")
    put(out, whoosh(rng, t + 0.02, 700.0, 3200.0, 1.3, 0.9), 0.0, 0.6)
    n = ns(0.3)
    env = perc(n, 0.003, 0.08)
    put(out, mul(fm(expo(1500.0, 600.0, n), 1.5, [4.0 * e + 0.5 for e in env], n), env), t, 0.5)
    put(out, thump(0.2, 220.0, 90.0, 0.05), t, 0.5)
    put(out, sparkle(rng, 0.35, 7, 3000.0, 7000.0, 0.2, 0.05), t)
    return with_room(out, 0.15)


@clip("Ultimate", "a huge strike falls from the sky: whistle, rumble and blast", "battle", hit=0.7)
def ultimate(rng):
    t = hit_of("Ultimate")
    out = buf(t + 1.3)
    n = ns(t)
    fall = mul(osc(expo(2200.0, 500.0, n), n, "sine"), points([(0, 0.0), (t, 1.0)], n))
    put(out, fall, 0.0, 0.25)
    rum = lp(brown(n, rng, 0.99), 400.0)
    put(out, mul(rum, points([(0, 0.0), (t, 1.0)], n)), 0.0, 1.5)
    put(out, explosion(rng, 1.2, 1.2), t, 1.0)
    put(out, sparkle(rng, 0.8, 14, 2000.0, 6500.0, 0.18, 0.08), t + 0.05)
    return with_room(out, 0.3, tail=0.4)


def death_sound(rng, f0, f1, poof):
    out = buf(0.7)
    n = ns(0.45)
    f = [v * (1.0 + 0.03 * math.sin(math.tau * 9.0 * i / SR)) for i, v in enumerate(expo(f0, f1, n))]
    s = add(osc(f, n, "tri"), mul(osc(f, n, "sine"), 0.5))
    put(out, mul(s, adsr(n, 0.01, 0.1, 0.7, 0.2)), 0.0, 0.45)
    put(out, burst(rng, 0.3, poof, 0.08, "bp", 0.8), 0.05, 0.5)
    put(out, thump(0.2, 120.0, 50.0, 0.06), 0.38, 0.6)
    return out


@clip("Death", "a unit falls: sagging tone, puff and thud", "battle")
def death_1(rng):
    return death_sound(rng, 520.0, 140.0, 900.0)


@clip("Death_2", "unit death variant, lower", "battle")
def death_2(rng):
    return death_sound(rng, 420.0, 110.0, 700.0)


@clip("Death_3", "unit death variant, higher", "battle")
def death_3(rng):
    return death_sound(rng, 640.0, 170.0, 1100.0)


# ---------------------------------------------------------------- the melee chain

def melee_swing(level):
    return 0.14 + 0.12 * (level - 1) / 9.0


def melee_impact(level):
    return round(melee_swing(level) * 0.85, 3)


def melee_attack(rng, level):
    """Swing then impact; every step up the chain is heavier and its weapon finer."""
    w = (level - 1) / 9.0
    swing = melee_swing(level)
    out = buf(swing + 0.8)
    put(out, whoosh(rng, swing, 1500.0 - 700.0 * w, 3300.0 - 1400.0 * w, 1.0 + 0.6 * w, 0.75),
        0.0, 0.55 + 0.2 * w)
    t = melee_impact(level)
    put(out, thump(0.35, 230.0 - 130.0 * w, 75.0 - 35.0 * w, 0.04 + 0.09 * w, 0.4, rng), t,
        0.55 + 0.45 * w)
    put(out, burst(rng, 0.15, 2600.0 - 900.0 * w, 0.015 + 0.03 * w), t, 0.35 + 0.2 * w)
    if level == 1:
        put(out, knock(rng, 330.0, 0.12), t, 0.7)                    # wooden club
    elif level <= 3:
        put(out, clang(rng, 820.0 + 60 * level, 0.35, 0.09, 0.7), t, 0.35)   # bronze
    elif level <= 5:
        put(out, clang(rng, 1250.0, 0.45, 0.14, 1.0), t, 0.35)       # steel
        put(out, whoosh(rng, 0.1, 4000.0, 6500.0, 2.0, 0.2), t, 0.2)  # edge ring-out
    elif level <= 7:
        put(out, clang(rng, 1050.0, 0.6, 0.22, 0.9), t, 0.35)        # gold
        put(out, clang(rng, 1575.0, 0.5, 0.16, 0.6), t, 0.15)
    else:
        put(out, clang(rng, 1650.0, 0.7, 0.25, 1.1), t, 0.3)         # crystal
        put(out, sparkle(rng, 0.5, 6 + 2 * (level - 8), 2500.0, 7000.0, 0.2, 0.07), t)
    if level == 10:
        put(out, thump(0.6, 80.0, 30.0, 0.2), t, 0.8)                # cosmic weight
        put(out, sweep_tone(0.4, 600.0, 1800.0, "sine", tau=0.15, attack=0.15), 0.0, 0.15)
    if level >= 6:
        return with_room(out, 0.12 + 0.02 * (level - 6), tail=0.3)
    return out


@multi([("melee_%d_attack" % k, d, melee_impact(k)) for k, d in enumerate([
    "melee step 1: wooden club swing and knock",
    "melee step 2: light bronze blade swish and clink",
    "melee step 3: bronze sword swing with a firmer clang",
    "melee step 4: steel sword slash and bright ring",
    "melee step 5: heavier steel strike",
    "melee step 6: golden blade, ringing hit",
    "melee step 7: golden greatsword, deeper ring",
    "melee step 8: crystal blade, chiming impact",
    "melee step 9: heavy crystal strike with glitter",
    "melee step 10: radiant champion's great weapon, booming hit",
], start=1)], "melee")
def melee_attack_clip(rng, i):
    return melee_attack(rng, i + 1)


def melee_spawn(rng, level):
    """Ready cue of a melee unit: the chime climbs the scale with the unit's step."""
    w = (level - 1) / 9.0
    out = buf(0.7)
    put(out, burst(rng, 0.2, 900.0, 0.05, "bp", 1.0), 0.0, 0.45)
    put(out, thump(0.2, 160.0 - 60.0 * w, 60.0, 0.04 + 0.05 * w), 0.0, 0.35 + 0.35 * w)
    if level >= 2:
        put(out, whoosh(rng, 0.12, 2500.0, 6000.0, 2.5, 0.8), 0.02, 0.15 + 0.1 * w)  # blade drawn
    f = midi_hz(72 + MAJOR[level - 1])
    put(out, clang(rng, f, 0.5, 0.12 + 0.1 * w, 0.5), 0.06, 0.3)
    put(out, chime(f, 0.45, 0.15), 0.06, 0.35)
    if level >= 8:
        put(out, sparkle(rng, 0.4, 4 + level - 8, 3000.0, 7000.0, 0.2, 0.05), 0.08)
        return with_room(out, 0.15)
    return out


@multi([("melee_%d_spawn" % k, "melee step %d appears (buy or merge): puff and a chime on scale step %d"
         % (k, k)) for k in range(1, 11)], "melee")
def melee_spawn_clip(rng, i):
    return melee_spawn(rng, i + 1)


# ---------------------------------------------------------------- the ranged chain

def range_attack(rng, level):
    out = buf(1.0)
    if level == 1:
        # sling: a couple of whirls then the snap of release
        for k in range(3):
            put(out, whoosh(rng, 0.07, 700.0, 1100.0, 1.5, 0.5), k * 0.06, 0.6 + 0.2 * k)
        r = RANGE_RELEASE[0]
        put(out, burst(rng, 0.02, 2500.0, 0.004, "hp"), r, 0.35)
        put(out, whoosh(rng, 0.15, 2000.0, 900.0, 1.5, 0.15), r, 0.5)
    elif level <= 3:
        # bow: the string twangs, the arrow hisses off
        f = 190.0 if level == 2 else 140.0
        n = ns(0.35)
        tw = pluck(f, n, rng, damping=0.3, feedback=0.985)
        put(out, mul(tw, perc(n, 0.001, 0.08)), 0.0, 0.8)
        put(out, thump(0.08, 260.0, 120.0, 0.02), 0.0, 0.4)
        put(out, whoosh(rng, 0.18, 3500.0, 1500.0, 1.8, 0.1), 0.01, 0.4)
        if level == 3:
            put(out, knock(rng, 1800.0, 0.03), 0.0, 0.4)             # crossbow latch
    elif level == 4:
        # magic bolt: bright FM zap with glitter
        n = ns(0.3)
        env = perc(n, 0.003, 0.09)
        put(out, mul(fm(expo(1300.0, 480.0, n), 1.5, [5.0 * e + 0.5 for e in env], n), env), 0.0, 0.6)
        put(out, sparkle(rng, 0.25, 5, 3000.0, 7000.0, 0.2, 0.04), 0.02)
    elif level == 5:
        # fireball: a roaring gout with crackle
        n = ns(0.5)
        f = lp(noise(n, rng), points([(0, 500.0), (0.1, 2200.0), (0.5, 700.0)], n))
        f = add(f, mul(bp(crackle(n, rng, 300.0, 0.002), 2000.0, 1.0), 0.6))
        put(out, mul(f, perc(n, 0.02, 0.14)), 0.0, 1.0)
        put(out, thump(0.2, 160.0, 70.0, 0.06), 0.0, 0.5)
    elif level == 6:
        # missile launcher: pop and rising hiss
        put(out, thump(0.1, 220.0, 90.0, 0.03, 0.6, rng), 0.0, 0.6)
        n = ns(0.4)
        h = bp(noise(n, rng), expo(700.0, 3000.0, n), 1.0)
        put(out, mul(h, points([(0, 0.0), (0.03, 1.0), (0.4, 0.0)], n)), 0.01, 0.6)
    elif level == 7:
        # piercing shot: a thin ringing zing
        put(out, sweep_tone(0.2, 3200.0, 1500.0, "saw", tau=0.05), 0.0, 0.2)
        put(out, mul(osc(2400.0, ns(0.4)), perc(ns(0.4), 0.002, 0.12)), 0.0, 0.3)
        put(out, whoosh(rng, 0.15, 5000.0, 2000.0, 2.0, 0.1), 0.0, 0.4)
        put(out, burst(rng, 0.02, 4000.0, 0.004, "hp"), 0.0, 0.4)
    elif level == 8:
        # lightning caster: crackling zap
        put(out, burst(rng, 0.02, 5000.0, 0.004, "hp"), 0.0, 0.8)
        put(out, mul(zap(rng, 0.3, 150.0), perc(ns(0.3), 0.002, 0.12)), 0.0, 0.8)
    elif level == 9:
        # laser gunner: a short charge hum then the beam
        n = ns(0.5)
        hum = add(osc(expo(180.0, 330.0, n), n, "saw"), osc(expo(182.0, 333.0, n), n, "saw"))
        hum = lp(hum, expo(500.0, 3000.0, n), 2.5)
        put(out, mul(hum, points([(0, 0.0), (0.3, 0.7), (0.4, 1.0), (0.5, 0.0)], n)), 0.0, 0.4)
        r = RANGE_RELEASE[8]
        put(out, sweep_tone(0.3, 2600.0, 900.0, "square", tau=0.08), r, 0.2)
        put(out, mul(osc(1760.0, ns(0.3)), perc(ns(0.3), 0.002, 0.1)), r, 0.2)
    else:
        # cosmic gunner-sorcerer: a three-way burst over a deep boom
        for k, (f0, f1) in enumerate(((1400.0, 500.0), (1100.0, 420.0), (1700.0, 600.0))):
            put(out, sweep_tone(0.15, f0, f1, "square", tau=0.04), k * 0.045, 0.2)
            put(out, whoosh(rng, 0.12, 3000.0, 1200.0, 1.5, 0.1), k * 0.045, 0.25)
        put(out, thump(0.5, 110.0, 35.0, 0.16), 0.0, 0.8)
        put(out, sparkle(rng, 0.5, 10, 2500.0, 7500.0, 0.2, 0.06), 0.05)
    if level >= 7:
        return with_room(out, 0.15, tail=0.3)
    return out


# where the projectile leaves, within each ranged attack clip
RANGE_RELEASE = [0.19, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.38, 0.0]


@multi([("range_%d_attack" % k, d, RANGE_RELEASE[k - 1]) for k, d in enumerate([
    "ranged step 1: sling whirls and lets fly",
    "ranged step 2: short bow twang and arrow hiss",
    "ranged step 3: heavy bow with a latch click",
    "ranged step 4: magic bolt zap with glitter",
    "ranged step 5: fireball gout with crackle",
    "ranged step 6: missile launcher pop and rising hiss",
    "ranged step 7: piercing shot, thin ringing zing",
    "ranged step 8: lightning zap",
    "ranged step 9: laser charge hum and beam",
    "ranged step 10: three-way cosmic spread over a deep boom",
], start=1)], "ranged")
def range_attack_clip(rng, i):
    return range_attack(rng, i + 1)


def range_spawn(rng, level):
    w = (level - 1) / 9.0
    out = buf(0.7)
    put(out, burst(rng, 0.2, 1200.0, 0.05, "bp", 1.0), 0.0, 0.4)
    if level <= 3:
        # the bow is drawn: a short creak
        n = ns(0.15)
        cr = bp(osc(expo(90.0, 140.0, n), n, "saw"), 1200.0, 3.0)
        cr = [v * (0.5 + 0.5 * math.sin(math.tau * 40.0 * i / SR)) for i, v in enumerate(cr)]
        put(out, mul(cr, adsr(n, 0.02, 0.0, 1.0, 0.05)), 0.0, 0.5)
    else:
        put(out, sweep_tone(0.25, 300.0 + 100 * level, 1200.0 + 150 * level, "sine", tau=0.1,
                            attack=0.08), 0.0, 0.2 + 0.1 * w)       # magic gathers
    f = midi_hz(76 + MAJOR[level - 1])
    put(out, bell(f, 0.5, ratio=3.5, index=1.6, tau=0.15 + 0.08 * w), 0.08, 0.45)
    put(out, chime(f * 2.0, 0.3, 0.08), 0.08, 0.12)
    if level >= 8:
        put(out, sparkle(rng, 0.4, 4 + level - 8, 3000.0, 7500.0, 0.2, 0.05), 0.1)
        return with_room(out, 0.15)
    return out


@multi([("range_%d_spawn" % k, "ranged step %d appears (buy or merge): puff and a bell on scale step %d"
         % (k, k)) for k in range(1, 11)], "ranged")
def range_spawn_clip(rng, i):
    return range_spawn(rng, i + 1)


# ---------------------------------------------------------------- enemies and bosses

@clip("enemy_attack_1", "monster claw swipe: two fast slashes and a scratch", "enemy", hit=0.16)
def enemy_attack_1(rng):
    out = buf(0.45)
    put(out, whoosh(rng, 0.09, 1800.0, 3600.0, 1.2, 0.7), 0.0, 0.6)
    put(out, whoosh(rng, 0.09, 1600.0, 3200.0, 1.2, 0.7), 0.09, 0.6)
    n = ns(0.12)
    sc = bp(noise(n, rng), 3000.0, 1.5)
    sc = [v * (0.5 + 0.5 * math.sin(math.tau * 70.0 * i / SR)) for i, v in enumerate(sc)]
    t = hit_of("enemy_attack_1")
    put(out, mul(sc, perc(n, 0.002, 0.04)), t, 0.5)
    put(out, thump(0.15, 200.0, 90.0, 0.04), t, 0.5)
    return out


@clip("enemy_attack_2", "monster heavy smash: low swing, crunching thud", "enemy", hit=0.19)
def enemy_attack_2(rng):
    out = buf(0.8)
    put(out, whoosh(rng, 0.22, 500.0, 1300.0, 1.0, 0.8), 0.0, 0.6)
    t = hit_of("enemy_attack_2")
    put(out, thump(0.4, 130.0, 40.0, 0.12, 0.5, rng), t, 1.0)
    n = ns(0.3)
    rocks = lp(crackle(n, rng, expo(1500.0, 100.0, n), 0.003), 2200.0)
    put(out, rocks, t, 0.8)
    put(out, burst(rng, 0.2, 900.0, 0.05), t, 0.5)
    return out


@clip("enemy_attack_3", "monster bite: snapping teeth and a short snarl", "enemy", hit=0.15)
def enemy_attack_3(rng):
    out = buf(0.45)
    put(out, growl_voice(rng, 0.18, 140.0, [(600.0, 3.0, 1.0), (1300.0, 4.0, 0.5)], 35.0, 0.4),
        0.0, 0.5)
    h = hit_of("enemy_attack_3")
    for t in (h, h + 0.05):
        put(out, knock(rng, 850.0, 0.05), t, 0.7)
        put(out, burst(rng, 0.01, 5000.0, 0.002, "hp"), t, 0.5)
    put(out, burst(rng, 0.12, 1500.0, 0.03, "bp", 1.2), h + 0.05, 0.5)
    return out


@clip("enemy_attack_4", "venom spit: a hiss and a wet splat", "enemy", hit=0.2)
def enemy_attack_4(rng):
    out = buf(0.55)
    n = ns(0.2)
    put(out, mul(hp(noise(n, rng), 3500.0), points([(0, 0.0), (0.15, 1.0), (0.2, 0.0)], n)),
        0.0, 0.4)
    t = hit_of("enemy_attack_4")
    put(out, sweep_tone(0.15, 420.0, 140.0, "sine", tau=0.05), t, 0.6)
    put(out, burst(rng, 0.2, 650.0, 0.04, "bp", 1.5), t, 0.7)
    put(out, lp(crackle(ns(0.15), rng, 600.0, 0.003), 1800.0), t + 0.01, 0.4)
    return out


@clip("enemy_attack_5", "fire breath: a roaring gout of flame", "enemy")
def enemy_attack_5(rng):
    dur = 0.8
    n = ns(dur)
    f = lp(noise(n, rng), points([(0, 600.0), (0.15, 2500.0), (0.5, 1600.0), (dur, 700.0)], n))
    f = add(f, mul(bp(crackle(n, rng, 400.0, 0.002), 2200.0, 1.0), 0.6))
    f = add(f, mul(lp(brown(n, rng, 0.99), 300.0), 2.0))
    return mul(f, points([(0, 0.0), (0.08, 1.0), (0.5, 0.8), (dur, 0.0)], n))


@multi([("enemy_growl_%d" % k, d) for k, d in enumerate([
    "small monster growl",
    "middle-sized monster growl",
    "large monster growl, deep and rough",
], start=1)], "enemy")
def enemy_growl(rng, i):
    dur = (0.5, 0.7, 0.9)[i]
    f0 = (120.0, 88.0, 66.0)[i]
    forms = [(550.0 - 60 * i, 3.0, 1.0), (1000.0 - 80 * i, 4.0, 0.6), (2400.0, 6.0, 0.2)]
    return growl_voice(rng, dur, f0, forms, rough=30.0 - 3 * i, breath=0.35 + 0.05 * i)


@multi([("boss_roar_%d" % k, d) for k, d in enumerate([
    "boss roar, first cat warlord",
    "boss roar, second cat warlord, deeper",
    "boss roar, third cat warlord, the longest and darkest",
], start=1)], "boss")
def boss_roar(rng, i):
    return roar(rng, (1.2, 1.35, 1.5)[i], (62.0, 54.0, 46.0)[i], 1.0 + 0.2 * i)


@clip("boss_attack_1", "boss ground slam: huge swing, boom and debris", "boss", hit=0.26)
def boss_attack_1(rng):
    out = buf(1.5)
    put(out, whoosh(rng, 0.3, 300.0, 1000.0, 0.9, 0.85), 0.0, 0.6)
    put(out, explosion(rng, 1.1, 1.2), hit_of("boss_attack_1"), 1.0)
    return with_room(out, 0.3, tail=0.4)


@clip("boss_attack_2", "boss heavy swipe: a wide whoosh and a low metal clang", "boss", hit=0.24)
def boss_attack_2(rng):
    out = buf(1.1)
    put(out, whoosh(rng, 0.28, 400.0, 1500.0, 0.9, 0.8), 0.0, 0.7)
    t = hit_of("boss_attack_2")
    put(out, thump(0.5, 120.0, 40.0, 0.15, 0.5, rng), t, 1.0)
    put(out, clang(rng, 420.0, 0.8, 0.3, 0.8), t, 0.35)
    put(out, burst(rng, 0.2, 1500.0, 0.05), t, 0.5)
    return with_room(out, 0.25, tail=0.4)


@clip("boss_attack_3", "boss dark magic blast: a falling growl and a burst", "boss", hit=0.45)
def boss_attack_3(rng):
    out = buf(1.3)
    n = ns(0.6)
    env = adsr(n, 0.1, 0.1, 0.8, 0.2)
    g = mul(fm(expo(220.0, 70.0, n), 0.5, [4.0 * e for e in env], n), env)
    put(out, drive(g, 2.0), 0.0, 0.5)
    t = hit_of("boss_attack_3")
    put(out, explosion(rng, 0.8, 0.7), t, 0.8)
    put(out, sparkle(rng, 0.6, 8, 1500.0, 4000.0, 0.2, 0.08), t + 0.05)
    return with_room(out, 0.3, tail=0.4)


# ---------------------------------------------------------------- shared hits and deaths

@clip("hit_1", "flinch: soft punchy body hit", "hit")
def hit_1(rng):
    out = buf(0.25)
    put(out, thump(0.2, 170.0, 60.0, 0.05, 0.4, rng), 0.0, 1.0)
    put(out, burst(rng, 0.08, 3000.0, 0.015), 0.0, 0.5)
    return out


@clip("hit_2", "flinch: sharp slap/crack", "hit")
def hit_2(rng):
    out = buf(0.25)
    put(out, burst(rng, 0.08, 1800.0, 0.018, "hp"), 0.0, 0.8)
    put(out, thump(0.15, 220.0, 90.0, 0.035), 0.0, 0.7)
    return out


@clip("hit_3", "flinch: blow on armour, a dull metal clank", "hit")
def hit_3(rng):
    out = buf(0.3)
    put(out, thump(0.2, 180.0, 70.0, 0.045, 0.3, rng), 0.0, 0.8)
    put(out, clang(rng, 1450.0, 0.25, 0.07, 0.8), 0.0, 0.35)
    put(out, burst(rng, 0.05, 2500.0, 0.01), 0.0, 0.3)
    return out


@clip("die_1", "death: falling wobbly tone, puff and body thud", "die")
def die_1(rng):
    return death_sound(rng, 600.0, 120.0, 900.0)


@clip("die_2", "death: fading magical shimmer that drifts downward", "die")
def die_2(rng):
    out = buf(0.9)
    for k in range(6):
        put(out, bell(midi_hz(88 - 3 * k), 0.4, ratio=2.0, index=1.0, tau=0.12), k * 0.08,
            0.3 - 0.03 * k)
    put(out, whoosh(rng, 0.6, 2500.0, 500.0, 1.2, 0.2), 0.0, 0.35)
    return with_room(out, 0.3)


@clip("die_3", "death: armour shatters and a heavy fall", "die")
def die_3(rng):
    out = buf(0.8)
    for _ in range(6):
        t = rng.uniform(0.0, 0.15)
        put(out, clang(rng, rng.uniform(1800.0, 3500.0), 0.2, 0.05, 0.8), t, 0.2)
    n = ns(0.3)
    put(out, hp(crackle(n, rng, expo(2000.0, 100.0, n), 0.0015), 2000.0), 0.0, 0.6)
    put(out, thump(0.3, 130.0, 45.0, 0.09, 0.4, rng), 0.3, 0.9)
    put(out, burst(rng, 0.25, 800.0, 0.06), 0.3, 0.5)
    return out
