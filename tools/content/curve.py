#!/usr/bin/env python3
"""The level curve as the autoplay bot meets it: tries per level, one column per seed.

    python3 tools/content/curve.py                       # levels 1-150, seeds 1 2 3, a table
    python3 tools/content/curve.py --levels 40 --seeds 7
    python3 tools/content/curve.py --svg docs/level-curve.svg --markdown out.md

Each seed is a fresh profile in its own data folder, played headless by the bot with videos that
fill (`--ads fill`: spin multiplier, gift, video buys and skill videos all in play) and no
tutorial, until it has won the last level asked for. A try is one battle of a level; a level won
at the first battle took 1 try. Runs go side by side (at most 4 processes), niced, on the Release
build. Exit 1 when a run failed or any level took more than --max-tries.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LINE = re.compile(r"^level (\d+): (win|lose) ")


def play(binary, seed, levels, folder):
    """Runs the bot for one seed; returns ({level: tries}, error text or None)."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    data = os.path.join(folder, "seed-%d" % seed)
    os.makedirs(data, exist_ok=True)
    # Every try is a report line; a level needs at most a few, so the cap is only a safety net.
    cmd = ["nice", "-n", "10", binary, "--headless", "--autoplay", "--levels", str(levels * 10),
           "--frames", "2000000000", "--ads", "fill", "--skip-tutorial", "--seed", str(seed), "--data-dir", data]
    tries = {}
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env,
                            cwd=ROOT)
    error = None
    try:
        for line in proc.stdout:
            if line.startswith("autoplay:"):
                error = line.strip()
                break
            m = LINE.match(line)
            if not m:
                continue
            level, won = int(m.group(1)), m.group(2) == "win"
            tries[level] = tries.get(level, 0) + 1
            if won and level >= levels:
                break
    finally:
        if proc.poll() is None:
            proc.terminate()
        proc.wait()
    if error is None and not (tries.get(levels) and len(tries) >= levels):
        error = "seed %d: the run ended after level %d" % (seed, max(tries, default=0))
    return tries, error


def svg(curves, levels, max_tries):
    """A line of tries per level for each seed, with the allowed maximum dashed."""
    w, h, left, right, top, bottom = 900, 300, 50, 20, 30, 40
    top_y = max(max_tries + 1, max((max(c.values(), default=1) for c in curves.values()), default=1))
    pw, ph = w - left - right, h - top - bottom

    def x(level):
        return left + (level - 1) / max(1, levels - 1) * pw

    def y(t):
        return top + ph - t / top_y * ph

    colours = ["#d9534f", "#2b7bb9", "#3c9d4e", "#b8860b"]
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d" '
           'font-family="sans-serif" font-size="12">' % (w, h, w, h),
           '<rect width="100%" height="100%" fill="white"/>',
           '<text x="%d" y="18" font-size="14">Autoplay bot: tries per level (videos fill)</text>' % left]
    for t in range(0, top_y + 1):
        out.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#ddd"/>' % (left, w - right, y(t), y(t)))
        out.append('<text x="%d" y="%.1f" text-anchor="end">%d</text>' % (left - 6, y(t) + 4, t))
    out.append('<line x1="%d" x2="%d" y1="%.1f" y2="%.1f" stroke="#999" stroke-dasharray="6 4"/>'
               % (left, w - right, y(max_tries), y(max_tries)))
    for level in range(10, levels + 1, 10):
        out.append('<text x="%.1f" y="%d" text-anchor="middle">%d</text>' % (x(level), h - bottom + 16, level))
    out.append('<text x="%.1f" y="%d" text-anchor="middle">level</text>' % (left + pw / 2, h - 6))
    for i, (seed, tries) in enumerate(sorted(curves.items())):
        colour = colours[i % len(colours)]
        pts = " ".join("%.1f,%.1f" % (x(lv), y(tries.get(lv, 0))) for lv in range(1, levels + 1))
        out.append('<polyline fill="none" stroke="%s" stroke-width="1.5" points="%s"/>' % (colour, pts))
        out.append('<text x="%d" y="%d" fill="%s">seed %d</text>' % (w - right - 70 * (len(curves) - i), 18, colour,
                                                                      seed))
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--levels", type=int, default=150, help="play levels 1..N (default 150)")
    ap.add_argument("--seeds", type=int, nargs="+", default=[1, 2, 3], help="one run per seed (default 1 2 3)")
    ap.add_argument("--jobs", type=int, default=3, help="runs side by side, at most 4 (default 3)")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "rel", "gridlegion"),
                    help="the game (default build/rel/gridlegion, a Release build)")
    ap.add_argument("--max-tries", type=int, default=3, help="exit 1 when a level takes more (default 3)")
    ap.add_argument("--svg", help="also write the curve as an SVG picture to this file")
    ap.add_argument("--markdown", help="also write the table and its summary to this file")
    args = ap.parse_args()
    if args.levels < 1 or not args.seeds:
        ap.error("--levels must be at least 1 and --seeds name one seed or more")
    if not os.access(args.binary, os.X_OK):
        ap.error("%s is not an executable; build it first (cmake -S . -B build/rel -DCMAKE_BUILD_TYPE=Release)"
                 % args.binary)
    jobs = max(1, min(4, args.jobs))
    folder = tempfile.mkdtemp(prefix="gl-curve-")
    try:
        with ThreadPoolExecutor(jobs) as pool:
            results = dict(zip(args.seeds, pool.map(lambda s: play(args.binary, s, args.levels, folder), args.seeds)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    curves = {seed: tries for seed, (tries, _) in results.items()}
    errors = [err for _, err in results.values() if err]

    seeds = sorted(curves)
    rows = ["| level | " + " | ".join("seed %d" % s for s in seeds) + " | most |",
            "|---|" + "---|" * (len(seeds) + 1)]
    most = {}
    for level in range(1, args.levels + 1):
        cells = [curves[s].get(level) for s in seeds]
        most[level] = max((c for c in cells if c), default=0)
        rows.append("| %d | %s | %d |" % (level, " | ".join("-" if c is None else str(c) for c in cells), most[level]))
    one = sum(1 for v in most.values() if v == 1)
    worst = max(most.values(), default=0)
    walls = [lv for lv, v in most.items() if v > args.max_tries]
    summary = ["", "levels 1-%d, seeds %s: at most %d tries; %d of %d levels in 1 try on every seed%s"
               % (args.levels, " ".join(map(str, seeds)), worst, one, args.levels,
                  "; over %d tries: %s" % (args.max_tries, ", ".join(map(str, walls))) if walls else "")]
    text = "\n".join(rows + summary + ["" + e for e in errors]) + "\n"
    sys.stdout.write(text)
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(text)
    if args.svg:
        with open(args.svg, "w", encoding="utf-8") as f:
            f.write(svg(curves, args.levels, args.max_tries))
    return 1 if errors or walls else 0


if __name__ == "__main__":
    sys.exit(main())
