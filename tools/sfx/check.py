#!/usr/bin/env python3
"""Checks the rendered sounds: format, level, DC, edges, loop seams, lengths, the sound table,
and (with --regen) that rendering again gives byte-identical files.

    python3 tools/sfx/check.py            # check content/sounds, print a table
    python3 tools/sfx/check.py --regen    # also re-render into a temp folder and compare
Exit status 1 when anything fails.
"""

import argparse
import filecmp
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the tool folder free of caches

import dsp  # noqa: E402
import music  # noqa: E402
import sounds  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_DIR = os.path.join(ROOT, "content", "sounds")

# Every name the game's code plays, and the popups' default opening sound.
GAME_NAMES = [
    "BtnClick", "BtnSelect", "Popup", "Win", "Lose", "SpawnQua", "Wind", "ICE", "BALL", "CAB_Beep",
    "CAB_Run", "GUN_Shoot", "GUN_Hit", "Shoot", "RocketExplosion", "Death", "Coin", "NewHero",
    "UnlockHero", "UpgradeHero", "PopupEvovleDone", "Rewarded", "Spawn", "LuckySpin",
]
EXTRA_NAMES = ["Explosion", "Laser", "Lightning", "Missile", "Merge", "Buy", "Freeze", "Spin_Tick",
               "Claim", "Error", "Victory_Fanfare", "Impact", "Charge", "Skill", "Ultimate"]
UI_MAX_SECONDS = 0.3
MUSIC_MAX_SECONDS = 20.0
TOTAL_MAX_BYTES = 12 * 1024 * 1024
PEAK_DB = (-1.6, -0.5)
LOUD_CAP_DB = -9.0       # dense clips are turned down to this short-term loudness instead
DC_MAX = 0.004           # mean as a fraction of full scale
EDGE_MAX = 0.01          # first and last sample of a one-shot
SILENT_RMS_DB = -45.0    # anything quieter is a broken render


def db(v):
    return 20.0 * math.log10(v) if v > 0 else -999.0


def stats(samples):
    n = len(samples)
    peak = max(abs(v) for v in samples)
    mean = sum(samples) / n
    rms = math.sqrt(sum(v * v for v in samples) / n)
    steps = sorted(abs(samples[i + 1] - samples[i]) for i in range(n - 1))
    p999 = steps[int(0.999 * (len(steps) - 1))]
    seam = abs(samples[0] - samples[-1])
    zc = sum(1 for i in range(n - 1) if (samples[i] < 0.0) != (samples[i + 1] < 0.0))
    return {"n": n, "peak": peak, "mean": mean, "rms": rms, "p999": p999, "seam": seam,
            "first": abs(samples[0]), "last": abs(samples[-1]),
            "full": sum(1 for v in samples if abs(v) >= 0.9999), "zcr": zc / (n / dsp.SR) / 2.0}


def check_file(path, name, loop, ui, is_music, problems):
    rate, ch, width, samples = dsp.read_wav(path)
    if (rate, ch, width) != (dsp.SR, 1, 2):
        problems.append("%s: format %d Hz, %d ch, %d bytes (want 22050 Hz mono 16-bit)"
                        % (name, rate, ch, width))
        return None
    if not samples:
        problems.append("%s: empty" % name)
        return None
    s = stats(samples)
    secs = s["n"] / rate
    loud = dsp.window_loudness(samples)
    s["loud"] = loud
    if is_music:
        capped = abs(db(s["rms"]) - music.MAX_RMS_DB) < 0.3 and db(s["peak"]) < PEAK_DB[1]
    else:
        capped = not loop and abs(loud - LOUD_CAP_DB) < 0.3 and db(s["peak"]) < PEAK_DB[1]
    if not (PEAK_DB[0] <= db(s["peak"]) <= PEAK_DB[1] or capped):
        problems.append("%s: peak %.2f dBFS outside %s" % (name, db(s["peak"]), PEAK_DB))
    if s["full"]:
        problems.append("%s: %d samples at full scale (clipped)" % (name, s["full"]))
    if abs(s["mean"]) > DC_MAX:
        problems.append("%s: DC offset %.4f" % (name, s["mean"]))
    if db(s["rms"]) < SILENT_RMS_DB:
        problems.append("%s: nearly silent (rms %.1f dBFS)" % (name, db(s["rms"])))
    if loop:
        # the jump from the last sample back to the first must look like any ordinary step
        if s["seam"] > max(s["p999"], 1e-3):
            problems.append("%s: loop seam jump %.4f above the clip's 99.9%% step %.4f"
                            % (name, s["seam"], s["p999"]))
    elif s["first"] > EDGE_MAX or s["last"] > EDGE_MAX:
        problems.append("%s: edges not faded (first %.4f, last %.4f)" % (name, s["first"], s["last"]))
    if ui and secs >= UI_MAX_SECONDS:
        problems.append("%s: interface sound is %.2f s (limit %.2f)" % (name, secs, UI_MAX_SECONDS))
    if is_music and secs > MUSIC_MAX_SECONDS:
        problems.append("%s: music loop is %.1f s (limit %.0f)" % (name, secs, MUSIC_MAX_SECONDS))
    return secs, s


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", default=DEFAULT_DIR)
    ap.add_argument("--regen", action="store_true", help="re-render and compare byte for byte")
    ap.add_argument("-q", "--quiet", action="store_true")
    args = ap.parse_args()
    problems = []
    rows = []

    for m in music.MUSIC:
        p = os.path.join(args.dir, "music", m + ".wav")
        if not os.path.exists(p):
            problems.append("missing music/%s.wav" % m)
            continue
        r = check_file(p, "music/" + m, True, False, True, problems)
        if r:
            rows.append(("music/" + m, r))
    for stem in sounds.ORDER:
        c = sounds.CLIPS[stem]
        p = os.path.join(args.dir, stem + ".wav")
        if not os.path.exists(p):
            problems.append("missing %s.wav" % stem)
            continue
        r = check_file(p, stem, c["loop"], c["group"] == "ui", False, problems)
        if r:
            rows.append((stem, r))

    known = {s + ".wav" for s in sounds.ORDER}
    for f in sorted(os.listdir(args.dir)):
        if f.endswith(".wav") and f not in known:
            problems.append("stray file %s (no recipe renders it)" % f)

    table_path = os.path.join(args.dir, "sounds.json")
    try:
        with open(table_path) as f:
            table = json.load(f)
        names = {e["name"] for e in table["sounds"]}
        for e in table["sounds"]:
            if not e["clips"]:
                problems.append("sound %s has no clips" % e["name"])
            for c in e["clips"]:
                if not os.path.exists(os.path.join(args.dir, c)):
                    problems.append("sound %s: clip %s missing" % (e["name"], c))
        for e in table["musics"]:
            if not os.path.exists(os.path.join(args.dir, e["file"])):
                problems.append("music %s: file %s missing" % (e["name"], e["file"]))
        for n in GAME_NAMES + EXTRA_NAMES:
            if n not in names:
                problems.append("sound table lacks %s" % n)
        for n in ("Menu", "Battle"):
            if n not in {e["name"] for e in table["musics"]}:
                problems.append("music table lacks %s" % n)
    except (OSError, ValueError, KeyError) as e:
        problems.append("sound table %s unreadable: %s" % (table_path, e))

    total = 0
    for dirpath, _, files in os.walk(args.dir):
        total += sum(os.path.getsize(os.path.join(dirpath, f)) for f in files)
    if total > TOTAL_MAX_BYTES:
        problems.append("content/sounds is %.1f MB (limit %.0f MB)" % (total / 1e6, TOTAL_MAX_BYTES / 1e6))

    if args.regen:
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([sys.executable, os.path.join(HERE, "build.py"), "--out", tmp],
                           check=True, stdout=subprocess.DEVNULL)
            for dirpath, _, files in os.walk(tmp):
                for f in files:
                    a = os.path.join(dirpath, f)
                    rel = os.path.relpath(a, tmp)
                    b = os.path.join(args.dir, rel)
                    if not os.path.exists(b) or not filecmp.cmp(a, b, shallow=False):
                        problems.append("%s differs from a fresh render" % rel)

    if not args.quiet:
        print("%-22s %6s %7s %7s %7s %8s %7s %6s"
              % ("clip", "sec", "peak", "rms", "loud", "dc", "zcr", "seam"))
        for name, (secs, s) in rows:
            print("%-22s %6.2f %7.2f %7.1f %7.1f %8.5f %7.0f %6.3f"
                  % (name, secs, db(s["peak"]), db(s["rms"]), s["loud"], s["mean"], s["zcr"],
                     s["seam"]))
        print("total %.2f MB in %d clips" % (total / 1e6, len(rows)))
    for p in problems:
        print("FAIL " + p)
    if problems:
        sys.exit(1)
    print("all checks passed")


if __name__ == "__main__":
    main()
