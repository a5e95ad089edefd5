#!/usr/bin/env python3
"""Renders every sound effect and music loop into content/sounds/, plus the sound table
(sounds.json) and the clip list (README.md). Deterministic: each clip has a fixed seed derived
from its name, so running this twice gives byte-identical files.

    python3 tools/sfx/build.py                # everything
    python3 tools/sfx/build.py Coin Battle    # only these clips (table and list are rewritten too)
    python3 tools/sfx/build.py --out /tmp/x   # somewhere else
"""

import argparse
import json
import os
import random
import sys
import time
import zlib
from multiprocessing import Pool

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # keep the tool folder free of caches

import dsp  # noqa: E402
import music  # noqa: E402
import sounds  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
DEFAULT_OUT = os.path.join(ROOT, "content", "sounds")
BASE_SEED = 20261223

# Names the game plays that have more than one clip: one is picked at random per play.
VARIANTS = {
    "Shoot": ["Shoot", "Shoot_2", "Shoot_3"],
    "Death": ["Death", "Death_2", "Death_3"],
    "Coin": ["Coin", "Coin_2"],
    "GUN_Hit": ["GUN_Hit", "GUN_Hit_2"],
}

# Family names for content that wants a random pick among a family.
FAMILIES = {
    "hit": ["hit_1", "hit_2", "hit_3"],
    "die": ["die_1", "die_2", "die_3"],
    "enemy_attack": ["enemy_attack_%d" % k for k in range(1, 6)],
    "enemy_growl": ["enemy_growl_%d" % k for k in range(1, 4)],
    "boss_attack": ["boss_attack_%d" % k for k in range(1, 4)],
    "boss_roar": ["boss_roar_%d" % k for k in range(1, 4)],
}

# A unit's definition names its sound by `characterName`; an empty name defaults to the
# identifier's name, so those are the names given here. A definition with a display name of its
# own needs its entry renamed to match.
MONSTERS = ["Chest_Monster", "Rock_Hurler", "Poison_Spider", "Spider_Lord", "Werewolf",
            "Black_Knight", "Flying_Warrior", "Mad_Queen", "Fire_Demon", "Dark_Dragon"]
MONSTER_VOICE = [1, 3, 1, 2, 2, 2, 1, 2, 3, 3]


def character_sounds():
    out = {}
    for k in range(1, 11):
        out["Danh_Gan_%d" % k] = ["melee_%d_spawn" % k]
        out["Danh_Xa_%d" % k] = ["range_%d_spawn" % k]
    for name, v in zip(MONSTERS, MONSTER_VOICE):
        out[name] = ["enemy_growl_%d" % v]
    for k in range(1, 4):
        out["Boss_meo_%d" % k] = ["boss_roar_%d" % k]
    return out


def seed_for(name):
    return BASE_SEED ^ zlib.crc32(name.encode("utf-8"))


def render(job):
    """Worker: (kind, name, path) -> (name, seconds, samples written, render time)."""
    kind, name, path = job
    t0 = time.time()
    rng = random.Random(seed_for(name))
    if kind == "music":
        sig = dsp.finish_loop(music.MUSIC[name][0](rng), max_rms_db=music.MAX_RMS_DB)
    else:
        c = sounds.CLIPS[name]
        raw = c["fn"](rng)
        sig = dsp.finish_loop(raw) if c["loop"] else dsp.finish(raw)
    dsp.write_wav(path, sig)
    return name, len(sig) / dsp.SR, time.time() - t0


def sound_table():
    """The authored sound list of the audio player: name -> clip files (relative paths)."""
    variant_members = {m for v in VARIANTS.values() for m in v}
    table = []

    def add(name, stems):
        for s in stems:
            if s not in sounds.CLIPS:
                raise KeyError("sound %s refers to unknown clip %s" % (name, s))
        table.append({"name": name, "path": "", "clips": [s + ".wav" for s in stems]})

    for stem in sounds.ORDER:
        if stem in VARIANTS:
            add(stem, VARIANTS[stem])
        elif stem not in variant_members:
            add(stem, [stem])
    for name, stems in FAMILIES.items():
        add(name, stems)
    for name, stems in character_sounds().items():
        add(name, stems)
    names = [e["name"] for e in table]
    dup = {n for n in names if names.count(n) > 1}
    if dup:
        raise ValueError("duplicate sound names: %s" % sorted(dup))
    for i, e in enumerate(table):
        e["id"] = i
    musics = [{"name": m, "path": "", "file": "music/%s.wav" % m, "id": i}
              for i, m in enumerate(music.MUSIC)]
    return {"sampleRate": dsp.SR, "musics": musics, "sounds": table}


def table_json(table):
    """The table as JSON with one entry per line: easy to read and to diff."""
    def block(key):
        rows = [json.dumps(e, separators=(", ", ": ")) for e in table[key]]
        return '  "%s": [\n    %s\n  ]' % (key, ",\n    ".join(rows))
    return '{\n  "sampleRate": %d,\n%s,\n%s\n}\n' % (table["sampleRate"], block("musics"),
                                                      block("sounds"))


GROUP_TITLES = [
    ("ui", "Interface"), ("reward", "Rewards"), ("result", "Battle results"), ("hero", "Heroes"),
    ("board", "Board"), ("skill", "Battle skills"), ("battle", "Battle effects"),
    ("melee", "Melee chain"), ("ranged", "Ranged chain"), ("enemy", "Monsters"),
    ("boss", "Bosses"), ("hit", "Hit flinches (shared)"), ("die", "Deaths (shared)"),
]


def readme(durations, table):
    lines = [
        "# Sounds",
        "",
        "Generated by `tools/sfx/build.py` (see tools/sfx/README.md); do not edit these files by hand.",
        "All clips are 16-bit mono WAV at 22050 Hz with click-free edges, peak about -1 dBFS (dense clips",
        "and the music a little lower so nothing jumps out of the mix; see tools/sfx/README.md).",
        "",
        "## Naming",
        "",
        "- A clip's file is `<name>.wav`; names the game plays directly keep the game's spelling",
        "  (`BtnClick`, `PopupEvovleDone`, `CAB_Run`, ...).",
        "- Extra takes of a name are `<name>_2.wav`, `<name>_3.wav`; the sound table lists all takes",
        "  under the one name and the audio player picks one at random.",
        "- Unit clips: `melee_<step>_attack`, `melee_<step>_spawn`, `range_<step>_attack`,",
        "  `range_<step>_spawn` for chain steps 1-10 (1 = the bought unit, 10 = the top);",
        "  `enemy_attack_<n>`, `enemy_growl_<n>`, `boss_attack_<n>`, `boss_roar_<n>`;",
        "  shared `hit_1..3` and `die_1..3`.",
        "- Music: `music/Menu.wav` and `music/Battle.wav`, seamless loops.",
        "",
        "\"hit at\" is where an attack clip lands its blow or lets its projectile go, in seconds",
        "from the clip's start: give the animation effect that plays it a delay of (the",
        "animation's hit moment - hit at) so the two meet.",
        "",
        "`sounds.json` is the sound table: `musics` (name, path, file, id) and `sounds` (name, path,",
        "clips, id). Besides one entry per clip it has family entries (`hit`, `die`, `enemy_attack`,",
        "`enemy_growl`, `boss_attack`, `boss_roar`) and one entry per unit named by the identifier",
        "(`Danh_Gan_1`, `Danh_Xa_3`, `Boss_meo_2`, ...), which is the unit's `characterName` when its",
        "definition leaves that empty.",
        "",
        "## Music",
        "",
        "| file | seconds | description |",
        "|---|---|---|",
    ]
    for m, (_, desc) in music.MUSIC.items():
        lines.append("| music/%s.wav | %.1f | %s |" % (m, durations.get(m, 0.0), desc))
    for group, title in GROUP_TITLES:
        stems = [s for s in sounds.ORDER if sounds.CLIPS[s]["group"] == group]
        if not stems:
            continue
        lines += ["", "## " + title, "", "| clip | seconds | hit at | description |",
                  "|---|---|---|---|"]
        for s in stems:
            c = sounds.CLIPS[s]
            desc = c["desc"] + (" (seamless loop)" if c["loop"] else "")
            hit = "" if c["hit"] is None else "%.2f" % c["hit"]
            lines.append("| %s | %.2f | %s | %s |" % (s, durations.get(s, 0.0), hit, desc))
    lines += ["", "## Names with several clips", "", "| name | clips |", "|---|---|"]
    multi = [e for e in table["sounds"] if len(e["clips"]) > 1]
    for e in multi:
        lines.append("| %s | %s |" % (e["name"], ", ".join(c[:-4] for c in e["clips"])))
    lines += ["", "## Unit sounds by identifier", "", "| name | clip |", "|---|---|"]
    for name, stems in character_sounds().items():
        lines.append("| %s | %s |" % (name, ", ".join(stems)))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("names", nargs="*", help="only render these clips / music tracks")
    ap.add_argument("--out", default=DEFAULT_OUT, help="output folder (default content/sounds)")
    ap.add_argument("-j", "--jobs", type=int, default=min(8, os.cpu_count() or 1))
    args = ap.parse_args()

    every = list(sounds.ORDER) + list(music.MUSIC)
    wanted = args.names or every
    unknown = [n for n in wanted if n not in sounds.CLIPS and n not in music.MUSIC]
    if unknown:
        sys.exit("unknown clip(s): " + ", ".join(unknown))
    os.makedirs(os.path.join(args.out, "music"), exist_ok=True)

    jobs = []
    for n in wanted:
        if n in music.MUSIC:
            jobs.append(("music", n, os.path.join(args.out, "music", n + ".wav")))
        else:
            jobs.append(("sfx", n, os.path.join(args.out, n + ".wav")))
    # longest first keeps the workers busy to the end
    jobs.sort(key=lambda j: 0 if j[0] == "music" else 1)
    t0 = time.time()
    with Pool(max(1, args.jobs)) as pool:
        for name, secs, took in pool.imap_unordered(render, jobs):
            print("%-22s %6.2f s  (%.1f s)" % (name, secs, took))

    # durations for the list come from the files, so a partial run still lists everything
    durations = {}
    for n in every:
        p = os.path.join(args.out, "music", n + ".wav") if n in music.MUSIC else \
            os.path.join(args.out, n + ".wav")
        if os.path.exists(p):
            rate, _, _, samples = dsp.read_wav(p)
            durations[n] = len(samples) / rate
    table = sound_table()
    with open(os.path.join(args.out, "sounds.json"), "w") as f:
        f.write(table_json(table))
    with open(os.path.join(args.out, "README.md"), "w") as f:
        f.write(readme(durations, table))
    print("done in %.1f s" % (time.time() - t0))


if __name__ == "__main__":
    main()
