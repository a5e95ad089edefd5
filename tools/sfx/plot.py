#!/usr/bin/env python3
"""Draws a waveform and a spectrogram of clips into PNG files (for eyeballing the renders).

    python3 tools/sfx/plot.py Coin Battle           # out/sfx/Coin.png, out/sfx/Battle.png
    python3 tools/sfx/plot.py --all --sheet         # one contact sheet of every clip
"""

import argparse
import cmath
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the tool folder free of caches

import dsp  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def png(path, w, h, rows):
    """rows: list of h bytearrays of w*3 RGB bytes."""
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(t, data):
        c = struct.pack(">I", len(data)) + t + data
        return c + struct.pack(">I", zlib.crc32(t + data) & 0xFFFFFFFF)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def fft(a):
    n = len(a)
    if n == 1:
        return a
    even, odd = fft(a[0::2]), fft(a[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(-2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def heat(v):
    """0..1 to a dark-blue -> yellow ramp."""
    v = max(0.0, min(1.0, v))
    return (int(255 * min(1, 1.8 * v * v)), int(255 * min(1, max(0, 1.6 * v - 0.3))),
            int(255 * max(0.0, 0.55 - abs(v - 0.35))))


def draw(samples, w=600, wave_h=100, spec_h=160):
    """Image rows: waveform (min/max per column) on top, log-frequency spectrogram below."""
    n = len(samples)
    rows = [bytearray(b"\x18\x18\x20" * w) for _ in range(wave_h + spec_h)]
    for x in range(w):
        a, b = n * x // w, max(n * (x + 1) // w, n * x // w + 1)
        seg = samples[a:b] or [0.0]
        lo, hi = min(seg), max(seg)
        y0 = int((1 - hi) * 0.5 * (wave_h - 1))
        y1 = int((1 - lo) * 0.5 * (wave_h - 1))
        for y in range(y0, y1 + 1):
            rows[y][3 * x:3 * x + 3] = b"\x60\xd0\x90"
        rows[wave_h // 2][3 * x:3 * x + 3] = b"\x50\x50\x60"
    size = 512
    win = [0.5 - 0.5 * math.cos(2 * math.pi * i / (size - 1)) for i in range(size)]
    fmin, fmax = 50.0, dsp.NYQ
    bins = [min(size // 2 - 1, int(fmin * (fmax / fmin) ** (1 - y / (spec_h - 1)) / dsp.SR * size))
            for y in range(spec_h)]
    cols = []
    for x in range(w):
        c = n * x // w
        frame = samples[max(0, c - size // 2):max(0, c - size // 2) + size]
        frame = frame + [0.0] * (size - len(frame))
        spec = fft([complex(v * wv) for v, wv in zip(frame, win)])
        cols.append([abs(spec[k]) for k in bins])
    top = max(max(c) for c in cols) or 1.0
    for x, col in enumerate(cols):
        for y, m in enumerate(col):
            # 60 dB of range below the loudest bin of the whole clip
            v = (20 * math.log10(m / top + 1e-9) + 60) / 60.0
            rows[wave_h + y][3 * x:3 * x + 3] = bytes(heat(v))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--dir", default=os.path.join(ROOT, "content", "sounds"))
    ap.add_argument("--out", default=os.path.join(ROOT, "out", "sfx"))
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--sheet", action="store_true", help="one image with small plots of all")
    ap.add_argument("--width", type=int, default=600)
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    names = args.names
    if args.all:
        names = sorted(f[:-4] for f in os.listdir(args.dir) if f.endswith(".wav"))
        names = ["music/" + f[:-4] for f in sorted(os.listdir(os.path.join(args.dir, "music")))] + names
    if args.sheet:
        cols, cw, wh, sh = 4, 300, 40, 60
        tiles = []
        for nm in names:
            _, _, _, s = dsp.read_wav(os.path.join(args.dir, nm + ".wav"))
            tiles.append(draw(s, cw, wh, sh))
        gap = 4
        rows_n = (len(tiles) + cols - 1) // cols
        W = cols * (cw + gap)
        H = rows_n * (wh + sh + gap)
        img = [bytearray(b"\x00\x00\x00" * W) for _ in range(H)]
        for i, t in enumerate(tiles):
            ox, oy = (i % cols) * (cw + gap), (i // cols) * (wh + sh + gap)
            for y, r in enumerate(t):
                img[oy + y][3 * ox:3 * ox + len(r)] = r
        path = os.path.join(args.out, "sheet.png")
        png(path, W, H, img)
        print(path, "(row-major order):", ", ".join(names))
        return
    for nm in names:
        p = os.path.join(args.dir, nm + ".wav") if not nm.endswith(".wav") else nm
        _, _, _, s = dsp.read_wav(p)
        rows = draw(s, args.width)
        out = os.path.join(args.out, os.path.basename(nm) + ".png")
        png(out, args.width, len(rows), rows)
        print(out)


if __name__ == "__main__":
    main()
