"""The two music loops, "Menu" and "Battle".

Notes are mixed into a circular buffer exactly one loop long, so a note ringing past the end
folds onto the start; reverb and echo run in loop mode. The loop therefore has no seam: the last
sample flows into the first exactly as any two neighbouring samples do.
"""

import math

from dsp import (SR, add, adsr, bp, drive, echo, expo, fm, hp, lp, midi_hz, mix_into, mul, noise,
                 ns, osc, perc, pluck, reverb, zeros)


class Song:
    def __init__(self, bpm, bars, rng, swing=0.0):
        beat = SR * 60.0 / bpm
        if abs(beat - round(beat)) > 1e-9:
            raise ValueError("tempo must give a whole number of samples per beat")
        self.beat = int(round(beat))
        self.n = self.beat * 4 * bars
        self.rng = rng
        self.swing = swing
        self.buses = {}

    def bus(self, name):
        if name not in self.buses:
            self.buses[name] = zeros(self.n)
        return self.buses[name]

    def at(self, beats, human=0.004):
        # a few milliseconds of looseness keeps the parts from sounding stamped out
        off = self.rng.uniform(-human, human) * SR if human else 0.0
        frac = beats - math.floor(beats)
        if self.swing and abs(frac - 0.5) < 1e-6:
            beats += self.swing
        return int(round(beats * self.beat + off))

    def play(self, bus, beats, sig, gain=1.0, human=0.004):
        mix_into(self.bus(bus), sig, self.at(beats, human), gain, wrap=True)

    def secs(self, beats):
        return beats * self.beat / SR


# ---------------------------------------------------------------- instruments

def soft_lead(freq, dur):
    """Round, breathy lead: sine with a little triangle, vibrato fading in."""
    n = ns(dur + 0.25)
    vib = [freq * (1.0 + 0.0045 * math.sin(math.tau * 5.2 * i / SR) * min(1.0, i / (0.3 * SR)))
           for i in range(n)]
    s = add(osc(vib, n, "sine"), mul(osc(vib, n, "tri"), 0.35),
            mul(osc([2.0 * v for v in vib], n, "sine"), 0.08))
    s = lp(s, 3200.0)
    return mul(s, adsr(n, 0.03, 0.2, 0.7, 0.25))


def pulse_lead(freq, dur):
    """Brighter battle lead: a narrow pulse and a saw, softened by a low-pass."""
    n = ns(dur + 0.12)
    vib = [freq * (1.0 + 0.005 * math.sin(math.tau * 6.0 * i / SR) * min(1.0, i / (0.2 * SR)))
           for i in range(n)]
    s = add(osc(vib, n, "square", pw=0.32), mul(osc([v * 1.004 for v in vib], n, "saw"), 0.5))
    env = adsr(n, 0.01, 0.12, 0.65, 0.12)
    s = lp(s, [1200.0 + 2400.0 * e for e in env], 1.1)
    return mul(s, env)


def pad_voice(freq, dur, cutoff=1100.0, attack=0.35, release=0.7, shape="saw"):
    n = ns(dur + release)
    s = add(osc(freq * 0.9977, n, shape, phase=0.1), osc(freq * 1.0023, n, shape, phase=0.6))
    s = lp(s, cutoff)
    return mul(s, adsr(n, attack, 0.3, 0.8, release))


def pad_chord(notes, dur, **kw):
    out = None
    for m in notes:
        v = pad_voice(midi_hz(m), dur, **kw)
        out = v if out is None else add(out, v)
    return mul(out, 1.0 / len(notes))


def keys(freq, dur):
    """Music-box/electric-piano tone: FM with a falling index."""
    n = ns(dur + 0.6)
    env = perc(n, 0.003, 0.45)
    s = fm(freq, 1.0, [1.3 * e + 0.1 for e in env], n)
    s = add(s, mul(fm(freq * 4.0, 3.5, [0.8 * e for e in env], n), 0.08))
    return mul(s, env)


def soft_bass(freq, dur, rng):
    n = ns(dur + 0.1)
    s = pluck(freq, n, rng, damping=1.0, feedback=0.998)
    s = add(mul(s, 0.5), osc(freq, n, "sine"))
    s = lp(s, 900.0)
    return mul(s, adsr(n, 0.005, 0.3, 0.6, 0.08))


def drive_bass(freq, dur):
    n = ns(dur + 0.05)
    s = add(osc(freq, n, "saw"), mul(osc(freq * 0.5, n, "square"), 0.5))
    env = perc(n, 0.003, 0.12)
    s = lp(s, [220.0 + 1400.0 * e for e in env], 1.3)
    s = drive(s, 1.6)
    return mul(s, adsr(n, 0.003, 0.05, 0.8, 0.04))


def arp_tone(freq, dur):
    n = ns(dur + 0.05)
    s = osc(freq, n, "square", pw=0.25)
    env = perc(n, 0.002, 0.07)
    return mul(lp(s, [900.0 + 2200.0 * e for e in env]), env)


def kick(rng, soft=False):
    n = ns(0.35)
    body = mul(osc(expo(150.0 if soft else 170.0, 44.0, n), n), perc(n, 0.001, 0.1 if soft else 0.13))
    click = mul(hp(noise(ns(0.005), rng), 2000.0), 0.25 if soft else 0.5)
    mix_into(body, click, 0)
    return body


def snare(rng):
    n = ns(0.25)
    tone = mul(osc(expo(240.0, 170.0, n), n), perc(n, 0.001, 0.05))
    rattle = mul(bp(noise(n, rng), 2200.0, 0.8), perc(n, 0.001, 0.08))
    return add(mul(tone, 0.6), rattle)


def hat(rng, open_=False):
    n = ns(0.4 if open_ else 0.06)
    return mul(hp(noise(n, rng), 7000.0), perc(n, 0.001, 0.12 if open_ else 0.018))


def shaker(rng):
    n = ns(0.08)
    return mul(hp(noise(n, rng), 5000.0), perc(n, 0.012, 0.025))


def rim(rng):
    n = ns(0.06)
    s = add(mul(bp(noise(n, rng), 1800.0, 3.0), 0.8), mul(osc(820.0, n), 0.5))
    return mul(s, perc(n, 0.0005, 0.012))


def crash(rng):
    n = ns(1.6)
    s = add(hp(noise(n, rng), 4500.0), mul(bp(noise(n, rng), 3000.0, 0.7), 0.4))
    return mul(s, perc(n, 0.002, 0.55))


def tom(rng, freq):
    n = ns(0.3)
    return mul(osc(expo(freq * 1.5, freq, n), n), perc(n, 0.001, 0.09))


# ---------------------------------------------------------------- mixing

def master(song, gains, sends, echo_bus=None, echo_beats=0.75, echo_fb=0.35):
    n = song.n
    dry = zeros(n)
    send = zeros(n)
    for name, g in gains.items():
        b = song.buses.get(name)
        if b is None:
            continue
        for i in range(n):
            dry[i] += b[i] * g
        s = sends.get(name, 0.0)
        if s:
            for i in range(n):
                send[i] += b[i] * g * s
    if echo_bus and echo_bus in song.buses:
        src = [v * gains[echo_bus] for v in song.buses[echo_bus]]
        wet = echo(src, song.secs(echo_beats), echo_fb, tone=2500.0, loop=True)
        for i in range(n):
            dry[i] += 0.28 * wet[i]
            send[i] += 0.1 * wet[i]
    wet = reverb(send, room=0.78, damp=0.4, loop=True)
    out = [d + 0.5 * w for d, w in zip(dry, wet)]
    peak = max(abs(v) for v in out)
    # gentle glue: a soft knee just under the ceiling, never hard clipping
    return drive([v / peak for v in out], 1.1)


# ---------------------------------------------------------------- Menu

def menu(rng):
    """Relaxed, friendly loop in C major: I-V-vi-IV-I-IV-ii-V, 100 BPM, 8 bars (19.2 s)."""
    s = Song(100, 8, rng)
    chords = [
        (48, [60, 64, 67]),   # C
        (43, [59, 62, 67]),   # G
        (45, [57, 60, 64]),   # Am
        (41, [57, 60, 65]),   # F
        (48, [55, 60, 64]),   # C
        (41, [57, 60, 65]),   # F
        (50, [57, 62, 65]),   # Dm
        (43, [55, 59, 62]),   # G
    ]
    melody = [
        [(0, 76, 1.5), (1.5, 74, 0.5), (2, 72, 1), (3, 67, 1)],
        [(0, 74, 1.5), (1.5, 71, 0.5), (2, 67, 1), (3, 69, 0.5), (3.5, 71, 0.5)],
        [(0, 72, 1.5), (1.5, 71, 0.5), (2, 69, 1), (3, 76, 1)],
        [(0, 77, 1), (1, 76, 0.5), (1.5, 74, 0.5), (2, 72, 1.5), (3.5, 69, 0.5)],
        [(0, 67, 0.5), (0.5, 72, 0.5), (1, 76, 1), (2, 79, 1.5), (3.5, 76, 0.5)],
        [(0, 77, 1), (1, 81, 1), (2, 79, 0.5), (2.5, 77, 0.5), (3, 76, 1)],
        [(0, 74, 1), (1, 77, 1), (2, 81, 1), (3, 79, 0.5), (3.5, 77, 0.5)],
        [(0, 74, 1.5), (1.5, 71, 0.5), (2, 67, 1.5)],
    ]
    for bar, (root, tones) in enumerate(chords):
        b0 = bar * 4
        s.play("pad", b0, pad_chord(tones, s.secs(4), cutoff=1000.0, attack=0.4, release=0.8),
               human=0)
        # bass: root, a pickup, then the fifth
        s.play("bass", b0, soft_bass(midi_hz(root), s.secs(1.5), rng))
        s.play("bass", b0 + 2.5, soft_bass(midi_hz(root), s.secs(0.5), rng), 0.8)
        s.play("bass", b0 + 3, soft_bass(midi_hz(root + 7), s.secs(1), rng), 0.85)
        # music box on the off-beats in the second half, for a lift on each pass
        if bar >= 4:
            pattern = [tones[0] + 12, tones[1] + 12, tones[2] + 12, tones[1] + 12]
            for k, m in enumerate(pattern):
                s.play("keys", b0 + 0.5 + k, keys(midi_hz(m), s.secs(0.5)), 0.8)
        for t, m, d in melody[bar]:
            s.play("lead", b0 + t, soft_lead(midi_hz(m), s.secs(d) * 0.95), 1.0, human=0.006)
        # light percussion
        s.play("drums", b0, kick(rng, soft=True), 1.0)
        s.play("drums", b0 + 2, kick(rng, soft=True), 0.85)
        if bar % 4 == 3:
            s.play("drums", b0 + 3.5, kick(rng, soft=True), 0.6)
        for k in (1, 3):
            s.play("drums", b0 + k, rim(rng), 0.35)
        for k in range(8):
            s.play("perc", b0 + 0.5 * k, shaker(rng), 0.6 if k % 2 else 0.35)
    mixed = master(s, {"pad": 0.35, "bass": 0.35, "keys": 0.38, "lead": 0.42, "drums": 0.6,
                       "perc": 0.5},
                   {"pad": 0.5, "keys": 0.6, "lead": 0.45, "drums": 0.08},
                   echo_bus="lead", echo_beats=0.75, echo_fb=0.3)
    return mixed


# ---------------------------------------------------------------- Battle

def battle(rng):
    """Driving loop in A minor: i-VI-III-VII-i-VI-VII-V, 140 BPM, 8 bars (13.7 s)."""
    s = Song(140, 8, rng)
    chords = [
        (45, [57, 60, 64]),   # Am
        (41, [57, 60, 65]),   # F
        (48, [55, 60, 64]),   # C
        (43, [55, 59, 62]),   # G
        (45, [57, 60, 64]),   # Am
        (41, [57, 60, 65]),   # F
        (43, [55, 59, 62]),   # G
        (40, [56, 59, 64]),   # E
    ]
    melody = [
        [(0, 69, 0.5), (0.5, 72, 0.5), (1, 76, 1), (2, 74, 0.5), (2.5, 72, 0.5), (3, 76, 1)],
        [(0, 77, 1.5), (1.5, 76, 0.5), (2, 74, 0.5), (2.5, 72, 0.5), (3, 69, 1)],
        [(0, 67, 0.5), (0.5, 72, 0.5), (1, 76, 1), (2, 79, 1), (3, 76, 1)],
        [(0, 74, 1.5), (1.5, 71, 0.5), (2, 67, 1), (3, 71, 0.5), (3.5, 74, 0.5)],
        [(0, 76, 0.5), (0.5, 81, 0.5), (1, 79, 0.5), (1.5, 76, 0.5), (2, 81, 1), (3, 76, 1)],
        [(0, 77, 0.5), (0.5, 76, 0.5), (1, 74, 0.5), (1.5, 72, 0.5), (2, 69, 1), (3, 72, 1)],
        [(0, 74, 1), (1, 71, 0.5), (1.5, 74, 0.5), (2, 79, 1.5), (3.5, 77, 0.5)],
        [(0, 76, 1.5), (1.5, 74, 0.5), (2, 71, 1), (3, 68, 1)],
    ]
    for bar, (root, tones) in enumerate(chords):
        b0 = bar * 4
        s.play("pad", b0, pad_chord(tones, s.secs(4), cutoff=1700.0, attack=0.15, release=0.4),
               human=0)
        # eighth-note bass with an octave kick on the off-beats of beats 2 and 4
        for k in range(8):
            m = root + (12 if k in (3, 7) else 0)
            s.play("bass", b0 + 0.5 * k, drive_bass(midi_hz(m), s.secs(0.45)),
                   1.0 if k % 2 == 0 else 0.8, human=0.002)
        # sixteenth arpeggio up and down the chord, an octave above the pad
        arp = [tones[0], tones[1], tones[2], tones[0] + 12, tones[2], tones[1]]
        for k in range(16):
            m = arp[k % len(arp)] + 12
            s.play("arp", b0 + 0.25 * k, arp_tone(midi_hz(m), s.secs(0.22)),
                   1.0 if k % 4 == 0 else 0.7, human=0.002)
        for t, m, d in melody[bar]:
            s.play("lead", b0 + t, pulse_lead(midi_hz(m), s.secs(d) * 0.9), 1.0, human=0.003)
        # drums: kick 1, 3 and the and-of-3; snare 2 and 4; eighth hats, open hat at the end
        for t, g in ((0, 1.0), (2, 0.95), (2.5, 0.7)):
            s.play("drums", b0 + t, kick(rng), g, human=0.001)
        for t in (1, 3):
            s.play("drums", b0 + t, snare(rng), 0.75, human=0.002)
        for k in range(8):
            if k == 7:
                s.play("hats", b0 + 3.5, hat(rng, True), 0.5)
            else:
                s.play("hats", b0 + 0.5 * k, hat(rng), 0.55 if k % 2 else 0.8)
        if bar % 4 == 0:
            s.play("drums", b0, crash(rng), 0.35, human=0)
        if bar == 7:
            # a short tom run that drives back into the top of the loop
            for k, f in enumerate((220.0, 180.0, 150.0, 120.0)):
                s.play("drums", b0 + 3 + 0.25 * k, tom(rng, f), 0.6, human=0.001)
    mixed = master(s, {"pad": 0.42, "bass": 0.3, "arp": 0.23, "lead": 0.4, "drums": 0.75,
                       "hats": 0.65},
                   {"pad": 0.35, "arp": 0.4, "lead": 0.35, "drums": 0.06},
                   echo_bus="lead", echo_beats=0.75, echo_fb=0.3)
    return mixed


# Music sits a few dB under the effects at equal volume settings, so a loop whose peak would
# put it louder than this is turned down.
MAX_RMS_DB = -15.0

MUSIC = {
    "Menu": (menu, "relaxed C-major loop for the board: soft lead, pad, plucked bass, shaker"),
    "Battle": (battle, "driving A-minor loop for battles: pulse lead, arpeggio, eighth bass, drums"),
}
