"""Small sample-level synthesis kit for the game's sound effects and music.

Everything works on plain lists of floats at SR samples per second, mono, nominal range -1..1.
A "param" argument may be a number (constant) or a list with one value per sample (modulated).
No numpy: the tool must run on a bare Python 3 install.
"""

import array
import math
import sys
import wave

SR = 22050
TAU = 2.0 * math.pi
NYQ = SR / 2.0


def ns(seconds):
    """Seconds to a sample count."""
    return max(0, int(round(seconds * SR)))


def zeros(n):
    return [0.0] * n


def _per_sample(p, n):
    if isinstance(p, (int, float)):
        return [float(p)] * n
    if len(p) < n:
        return list(p) + [p[-1] if p else 0.0] * (n - len(p))
    return p


def midi_hz(m):
    return 440.0 * 2.0 ** ((m - 69) / 12.0)


# ---------------------------------------------------------------- curves

def lin(a, b, n):
    if n <= 1:
        return [float(b)] * n
    step = (b - a) / (n - 1)
    return [a + step * i for i in range(n)]


def expo(a, b, n):
    """Exponential glide from a to b (both > 0): pitch sweeps sound even this way."""
    if n <= 1:
        return [float(b)] * n
    r = (b / a) ** (1.0 / (n - 1))
    out = [0.0] * n
    v = float(a)
    for i in range(n):
        out[i] = v
        v *= r
    return out


def points(pts, n):
    """Piecewise-linear curve through (seconds, value) points; holds the last value."""
    out = [0.0] * n
    pts = sorted(pts)
    j = 0
    for i in range(n):
        t = i / SR
        while j + 1 < len(pts) and pts[j + 1][0] <= t:
            j += 1
        if j + 1 >= len(pts):
            out[i] = pts[-1][1]
            continue
        t0, v0 = pts[j]
        t1, v1 = pts[j + 1]
        if t <= t0:
            out[i] = v0
        else:
            out[i] = v0 + (v1 - v0) * (t - t0) / (t1 - t0)
    return out


# ---------------------------------------------------------------- envelopes

def adsr(n, a, d, s, r):
    """Attack/decay/sustain/release over n samples; the release ends exactly at n."""
    na, nd, nr = ns(a), ns(d), ns(r)
    nsus = max(0, n - na - nd - nr)
    env = []
    env += [i / max(1, na) for i in range(na)]
    env += [1.0 + (s - 1.0) * i / max(1, nd) for i in range(nd)]
    env += [s] * nsus
    start = env[-1] if env else s
    env += [start * (1.0 - i / max(1, nr)) for i in range(1, nr + 1)]
    return (env + [0.0] * n)[:n]


def perc(n, a, tau):
    """Linear rise over a seconds then exponential decay with time constant tau."""
    na = ns(a)
    k = math.exp(-1.0 / (tau * SR))
    out = [0.0] * n
    v = 1.0
    for i in range(n):
        if i < na:
            out[i] = (i + 1) / na
        else:
            out[i] = v
            v *= k
    return out


def decay(n, tau):
    return perc(n, 0.0, tau)


# ---------------------------------------------------------------- oscillators

def _blep(t, dt):
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def osc(freq, n, shape="sine", phase=0.0, pw=0.5):
    """Band-limited-ish oscillator: sine, tri, saw and square/pulse (polyBLEP edges)."""
    f = _per_sample(freq, n)
    out = [0.0] * n
    ph = phase % 1.0
    sin = math.sin
    if shape == "sine":
        for i in range(n):
            out[i] = sin(TAU * ph)
            ph += f[i] / SR
            if ph >= 1.0:
                ph -= 1.0
    elif shape == "tri":
        for i in range(n):
            out[i] = 4.0 * ph - 1.0 if ph < 0.5 else 3.0 - 4.0 * ph
            ph += f[i] / SR
            if ph >= 1.0:
                ph -= 1.0
    elif shape == "saw":
        for i in range(n):
            dt = f[i] / SR
            out[i] = 2.0 * ph - 1.0 - _blep(ph, dt)
            ph += dt
            if ph >= 1.0:
                ph -= 1.0
    elif shape == "square":
        pws = _per_sample(pw, n)
        for i in range(n):
            dt = f[i] / SR
            w = pws[i]
            v = 1.0 if ph < w else -1.0
            v += _blep(ph, dt)
            q = ph - w
            if q < 0.0:
                q += 1.0
            v -= _blep(q, dt)
            out[i] = v
            ph += dt
            if ph >= 1.0:
                ph -= 1.0
    else:
        raise ValueError("unknown oscillator shape: " + shape)
    return out


def fm(carrier, ratio, index, n, phase=0.0):
    """Two-operator FM: the modulator runs at carrier*ratio with a (possibly moving) index."""
    f = _per_sample(carrier, n)
    idx = _per_sample(index, n)
    out = [0.0] * n
    pc = phase
    pm = 0.0
    sin = math.sin
    lim = 0.95 * NYQ
    for i in range(n):
        # sidebands reach about f * (1 + ratio * (index + 1)); past Nyquist they would fold back
        # as off-key tones, so high notes get a smaller index (a purer tone) instead
        fi = f[i]
        ix = idx[i]
        if fi > 0.0:
            top = (lim / fi - 1.0) / ratio - 1.0
            if ix > top:
                ix = top if top > 0.0 else 0.0
        out[i] = sin(TAU * pc + ix * sin(TAU * pm))
        pc += f[i] / SR
        pm += f[i] * ratio / SR
        if pc >= 1.0:
            pc -= 1.0
        if pm >= 1.0:
            pm -= math.floor(pm)
    return out


def partials(base, n, ratios, amps, taus, detune_rng=None):
    """Inharmonic additive tone (bells, bars, clangs): each partial decays on its own."""
    out = [0.0] * n
    sin = math.sin
    for r, a, tau in zip(ratios, amps, taus):
        fr = base * r
        if fr >= NYQ * 0.95:
            continue
        if detune_rng is not None:
            fr *= 1.0 + detune_rng.uniform(-0.002, 0.002)
        w = TAU * fr / SR
        k = math.exp(-1.0 / (tau * SR))
        g = a
        for i in range(n):
            out[i] += g * sin(w * i)
            g *= k
    return out


def noise(n, rng):
    r = rng.random
    return [2.0 * r() - 1.0 for _ in range(n)]


def brown(n, rng, leak=0.995):
    """Integrated white noise: a deep rumble for explosions and thunder."""
    out = [0.0] * n
    v = 0.0
    r = rng.random
    for i in range(n):
        v = v * leak + (2.0 * r() - 1.0) * 0.1
        out[i] = v
    return out


def crackle(n, rng, density, decay_s=0.002):
    """Sparse random clicks (fire, sparks, ice): density is clicks per second (param)."""
    d = _per_sample(density, n)
    out = [0.0] * n
    k = math.exp(-1.0 / (decay_s * SR))
    v = 0.0
    r = rng.random
    for i in range(n):
        if r() < d[i] / SR:
            v = (2.0 * r() - 1.0) * (0.5 + 0.5 * r())
        out[i] = v
        v *= k
    return out


def pluck(freq, n, rng, damping=0.5, feedback=0.996):
    """Plucked string: a noise burst circulating in a tuned delay loop with an averaging filter."""
    period = SR / freq
    d = max(2, int(period - 0.6))
    frac = period - 0.5 - d          # the averager adds half a sample; the allpass the rest
    c = (1.0 - frac) / (1.0 + frac)
    buf = [2.0 * rng.random() - 1.0 for _ in range(d)]
    # a softer pick pre-smooths the burst
    for _ in range(int(damping * 4)):
        buf = [0.5 * (buf[i] + buf[i - 1]) for i in range(d)]
    mean = sum(buf) / d
    buf = [v - mean for v in buf]
    out = [0.0] * n
    pos = 0
    prev = 0.0
    ax = ay = 0.0
    for i in range(n):
        y = buf[pos]
        out[i] = y
        avg = 0.5 * (y + prev)
        prev = y
        ap = c * avg + ax - c * ay
        ax, ay = avg, ap
        buf[pos] = feedback * ap
        pos += 1
        if pos == d:
            pos = 0
    return out


# ---------------------------------------------------------------- filters

def svf(sig, cutoff, q=0.707, mode="lp"):
    """Topology-preserving state-variable filter; cutoff may move every sample."""
    n = len(sig)
    out = [0.0] * n
    k = 1.0 / q
    ic1 = ic2 = 0.0
    tan = math.tan
    const = isinstance(cutoff, (int, float))
    if const:
        fc = min(max(cutoff, 10.0), NYQ * 0.9)
        g = tan(math.pi * fc / SR)
        a1 = 1.0 / (1.0 + g * (g + k))
        a2 = g * a1
        a3 = g * a2
    else:
        cut = _per_sample(cutoff, n)
    for i in range(n):
        if not const:
            fc = cut[i]
            if fc < 10.0:
                fc = 10.0
            elif fc > NYQ * 0.9:
                fc = NYQ * 0.9
            g = tan(math.pi * fc / SR)
            a1 = 1.0 / (1.0 + g * (g + k))
            a2 = g * a1
            a3 = g * a2
        x = sig[i]
        v3 = x - ic2
        v1 = a1 * ic1 + a2 * v3
        v2 = ic2 + a2 * ic1 + a3 * v3
        ic1 = 2.0 * v1 - ic1
        ic2 = 2.0 * v2 - ic2
        if mode == "lp":
            out[i] = v2
        elif mode == "bp":
            out[i] = v1 * k  # unity gain at the centre
        elif mode == "hp":
            out[i] = x - k * v1 - v2
        else:
            raise ValueError("unknown filter mode: " + mode)
    return out


def lp(sig, cutoff, q=0.707):
    return svf(sig, cutoff, q, "lp")


def hp(sig, cutoff, q=0.707):
    return svf(sig, cutoff, q, "hp")


def bp(sig, cutoff, q=2.0):
    return svf(sig, cutoff, q, "bp")


def onepole(sig, cutoff):
    a = math.exp(-TAU * cutoff / SR)
    out = [0.0] * len(sig)
    y = 0.0
    for i, x in enumerate(sig):
        y = x + a * (y - x)
        out[i] = y
    return out


def dc_block(sig, r=0.995):
    out = [0.0] * len(sig)
    x1 = y1 = 0.0
    for i, x in enumerate(sig):
        y = x - x1 + r * y1
        x1, y1 = x, y
        out[i] = y
    return out


# ---------------------------------------------------------------- shaping and mixing

def mul(a, b):
    if isinstance(b, (int, float)):
        return [x * b for x in a]
    return [x * y for x, y in zip(a, b)]


def add(*sigs):
    n = max(len(s) for s in sigs)
    out = [0.0] * n
    for s in sigs:
        for i, v in enumerate(s):
            out[i] += v
    return out


def mix_into(dst, src, at=0, gain=1.0, wrap=False):
    """Add src into dst starting at sample `at`; with wrap the overflow folds onto the start
    (that is how loops stay seamless: tails ring on into the next pass)."""
    n = len(dst)
    for i, v in enumerate(src):
        j = at + i
        if j >= n:
            if not wrap:
                break
            j %= n
        elif j < 0:
            if not wrap:
                continue
            j %= n
        dst[j] += v * gain


def drive(sig, amount):
    """Soft saturation; amount 1 is gentle, 5 is fuzzy."""
    t = math.tanh
    norm = 1.0 / t(amount)
    return [t(amount * x) * norm for x in sig]


def tremolo(sig, rate, depth):
    n = len(sig)
    return [sig[i] * (1.0 - depth * 0.5 * (1.0 - math.cos(TAU * rate * i / SR))) for i in range(n)]


def pad(sig, seconds_after):
    return sig + [0.0] * ns(seconds_after)


def fit(sig, n):
    return (sig + [0.0] * n)[:n]


def reverb(sig, room=0.75, damp=0.35, tail=0.0, loop=False):
    """Comb/allpass room (four damped combs, two allpasses). Returns the wet signal only.
    With loop the input is treated as one period of an endless loop."""
    src = sig + [0.0] * ns(tail)
    if loop:
        src = sig + sig
    n = len(src)
    wet = [0.0] * n
    for d in (557, 593, 641, 677):
        buf = [0.0] * d
        pos = 0
        store = 0.0
        for i in range(n):
            y = buf[pos]
            store = y * (1.0 - damp) + store * damp
            buf[pos] = src[i] + store * room
            pos += 1
            if pos == d:
                pos = 0
            wet[i] += y * 0.25
    for d in (277, 219):
        buf = [0.0] * d
        pos = 0
        for i in range(n):
            b = buf[pos]
            x = wet[i]
            y = b - x
            buf[pos] = x + b * 0.5
            pos += 1
            if pos == d:
                pos = 0
            wet[i] = y
    if loop:
        return wet[len(sig):]
    return wet


def echo(sig, delay_s, feedback, tail=0.0, tone=3000.0, loop=False):
    """Feedback delay with a darkening loop; wet only."""
    src = sig + [0.0] * ns(tail)
    if loop:
        src = sig + sig + sig
    n = len(src)
    d = max(1, ns(delay_s))
    buf = [0.0] * d
    out = [0.0] * n
    pos = 0
    a = math.exp(-TAU * tone / SR)
    y = 0.0
    for i in range(n):
        w = buf[pos]
        out[i] = w
        y = w + a * (y - w)
        buf[pos] = src[i] + y * feedback
        pos += 1
        if pos == d:
            pos = 0
    if loop:
        return out[2 * len(sig):]
    return out


def fade(sig, fade_in=0.002, fade_out=0.01):
    n = len(sig)
    out = list(sig)
    fi, fo = min(ns(fade_in), n // 2), min(ns(fade_out), n // 2)
    for i in range(fi):
        out[i] *= 0.5 - 0.5 * math.cos(math.pi * i / fi)
    for i in range(fo):
        out[n - 1 - i] *= 0.5 - 0.5 * math.cos(math.pi * i / fo)
    return out


def trim_tail(sig, floor_db=-60.0, min_len=0.05):
    """Cut trailing near-silence so clips are no longer than they sound."""
    peak = max((abs(v) for v in sig), default=0.0)
    if peak == 0.0:
        return sig
    thr = peak * 10.0 ** (floor_db / 20.0)
    last = len(sig) - 1
    while last > ns(min_len) and abs(sig[last]) < thr:
        last -= 1
    return sig[: last + ns(0.01)]


def normalise(sig, peak_db=-1.0):
    peak = max((abs(v) for v in sig), default=0.0)
    if peak == 0.0:
        return list(sig)
    g = 10.0 ** (peak_db / 20.0) / peak
    return [v * g for v in sig]


def window_loudness(sig, win=0.05):
    """Loudest short-term RMS (dBFS) over windows of `win` seconds: what the ear judges."""
    w = max(1, ns(win))
    hop = max(1, w // 4)
    acc = 0.0
    sq = [v * v for v in sig]
    best = 0.0
    for i in range(0, max(1, len(sig) - w + 1), hop):
        acc = sum(sq[i:i + w]) / w
        if acc > best:
            best = acc
    return 10.0 * math.log10(best) if best > 0 else -999.0


def limit(sig, ceiling, look=0.0015, release=0.06):
    """Look-ahead peak limiter: the gain dips smoothly just before a peak that would pass the
    ceiling, then recovers; nothing reaches the ceiling and nothing is hard-clipped."""
    n = len(sig)
    a = max(1, ns(look))
    raw = [min(1.0, ceiling / abs(v)) if v else 1.0 for v in sig]
    # the minimum over a window around each sample, then a box average of the same width,
    # keeps the gain below what every sample needs while staying smooth
    mins = [min(raw[max(0, i - a):i + a + 1]) for i in range(n)]
    box = [0.0] * n
    acc = sum(mins[0:a])
    w = 2 * a + 1
    for i in range(n):
        if i + a < n:
            acc += mins[i + a]
        if i - a - 1 >= 0:
            acc -= mins[i - a - 1]
        box[i] = acc / w
    k = 1.0 - math.exp(-1.0 / (release * SR))
    g = 1.0
    out = [0.0] * n
    for i in range(n):
        g = min(box[i], g + (1.0 - g) * k)
        out[i] = sig[i] * g
    return out


def finish(sig, peak_db=-1.0, fade_in=0.002, fade_out=0.015, trim=True, loud=(-14.0, -9.0),
           max_boost_db=6.0):
    """One-shot mastering: rumble below hearing removed, tail trimmed, click-free edges, peak at
    about -1 dBFS, and short-term loudness kept inside `loud` so clips sit together in the mix:
    a dense clip is turned down, a spiky one is lifted under a limiter."""
    s = hp(sig, 35.0)
    if trim:
        s = trim_tail(s)
    s = fade(s, fade_in, fade_out)
    s = normalise(s, peak_db)
    lo, hi = loud
    level = window_loudness(s)
    if level > hi:
        s = [v * 10.0 ** ((hi - level) / 20.0) for v in s]
    elif level < lo:
        boost = min(lo - level, max_boost_db)
        g = 10.0 ** (boost / 20.0)
        ceiling = 10.0 ** (peak_db / 20.0)
        s = limit([v * g for v in s], ceiling * 0.999)
        s = normalise(s, peak_db)
    return s


def finish_loop(sig, peak_db=-1.0, max_rms_db=None):
    """Loop mastering: the signal is one period already; only remove its mean and level it.
    With max_rms_db a dense loop is turned down below the peak target (music under effects)."""
    mean = sum(sig) / len(sig)
    s = normalise([v - mean for v in sig], peak_db)
    if max_rms_db is not None:
        rms = math.sqrt(sum(v * v for v in s) / len(s))
        level = 20.0 * math.log10(rms) if rms > 0 else -999.0
        if level > max_rms_db:
            s = [v * 10.0 ** ((max_rms_db - level) / 20.0) for v in s]
    return s


# ---------------------------------------------------------------- output

def to_pcm16(sig):
    a = array.array("h", (max(-32767, min(32767, int(round(v * 32767.0)))) for v in sig))
    if sys.byteorder == "big":
        a.byteswap()
    return a.tobytes()


def write_wav(path, sig):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(SR)
        w.writeframes(to_pcm16(sig))


def read_wav(path):
    """Returns (rate, channels, sample width, samples as floats)."""
    with wave.open(path, "rb") as w:
        rate, ch, width, n = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(n)
    if width != 2:
        return rate, ch, width, []
    a = array.array("h")
    a.frombytes(raw)
    if sys.byteorder == "big":
        a.byteswap()
    return rate, ch, width, [v / 32767.0 for v in a]
