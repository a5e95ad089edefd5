"""Clip timing of every unit skeleton: length and hit moment of each clip, and the skeleton's bone
and skin names. Read from content/skeletons/clips.json (the art generator's manifest) when it is
there, else from the skeleton files themselves, else from the defaults below (the clip lengths the
art is drawn to), so the unit tables can be written before the art exists and rewritten when it
lands.
"""

import json
import os

# Default clip set and timing (seconds) by unit kind.
DEFAULTS = {
    "melee": {"idle": (1.4, None), "attack": (0.75, 0.45), "run": (0.6, None), "hit": (0.3, None),
              "die": (0.8, None), "victory": (1.0, None), "ui": (1.6, None),
              "skill": (1.0, 0.6), "ultimate": (1.4, 0.85)},
    "range": {"idle": (1.4, None), "idle2": (1.6, None), "attack": (0.7, 0.42), "run": (0.6, None),
              "hit": (0.3, None), "die": (0.8, None), "victory": (1.0, None), "ui": (1.6, None),
              "skill": (1.0, 0.6), "ultimate": (1.4, 0.85)},
    "enemy": {"idle": (1.3, None), "attack": (0.8, 0.5), "run": (0.7, None), "walk": (0.9, None),
              "hit": (0.3, None), "die": (0.8, None), "victory": (1.0, None), "ui": (1.6, None)},
    "boss": {"idle": (1.6, None), "attack": (1.0, 0.6), "run": (0.8, None), "walk": (1.0, None),
             "hit": (0.3, None), "die": (1.0, None), "victory": (1.2, None), "ui": (1.8, None),
             "skill": (1.2, 0.7), "ultimate": (1.6, 1.0)},
}
DEFAULT_BONES = ["root", "hip", "body", "head", "TayTrai", "TayPhai", "ChanTrai", "ChanPhai", "Bung"]


def kind_of(uid):
    if uid.startswith("Danh_Gan_"):
        return "melee"
    if uid.startswith("Danh_Xa_"):
        return "range"
    if uid.startswith("Boss_"):
        return "boss"
    return "enemy"


def _from_skeleton(path):
    with open(path) as f:
        j = json.load(f)
    out = {}
    for name, clip in (j.get("animations") or {}).items():
        last = [0.0]

        def scan(v):
            if isinstance(v, dict):
                if isinstance(v.get("time"), (int, float)):
                    last[0] = max(last[0], float(v["time"]))
                for c in v.values():
                    if isinstance(c, (dict, list)):
                        scan(c)
            elif isinstance(v, list):
                for c in v:
                    scan(c)

        scan(clip)
        hit = None
        for e in clip.get("events", []):
            if e.get("name") == "hit":
                hit = float(e["time"])
                break
        out[name] = {"duration": float(clip.get("duration", last[0])), "hit": hit}
    out["_bones"] = [b["name"] for b in j.get("bones", [])]
    out["_skins"] = [s["name"] for s in j.get("skins", []) if s.get("name") != "default"]
    return out


def _from_manifest(entry):
    clips = entry.get("clips", entry)
    out = {}
    for name, c in clips.items():
        if isinstance(c, dict) and "duration" in c:
            out[name] = {"duration": float(c["duration"]), "hit": c.get("hit")}
    return out


def load(content_dir, unit_ids):
    """timing[uid] = {clip: {"duration": s, "hit": s or None}, "_bones": [...], "_skins": [...],
    "_source": "manifest" | "skeleton" | "defaults"}"""
    skel_dir = os.path.join(content_dir, "skeletons")
    manifest = {}
    mpath = os.path.join(skel_dir, "clips.json")
    if os.path.exists(mpath):
        with open(mpath) as f:
            m = json.load(f)
        manifest = m.get("units", m) if isinstance(m, dict) else {}
    timing = {}
    for uid in unit_ids:
        spath = os.path.join(skel_dir, uid + ".skel.json")
        t = None
        if os.path.exists(spath):
            # The skeleton file is what the game plays; its bones and skins are always taken from it.
            t = _from_skeleton(spath)
            t["_source"] = "skeleton"
            if uid in manifest:
                for name, c in _from_manifest(manifest[uid]).items():
                    t.setdefault(name, c)
                t["_muzzle"] = manifest[uid].get("muzzle")
        elif uid in manifest:
            t = _from_manifest(manifest[uid])
            t["_source"] = "manifest"
            t["_bones"], t["_skins"] = [], []
        if t is None:
            t = {name: {"duration": d, "hit": h} for name, (d, h) in DEFAULTS[kind_of(uid)].items()}
            t["_source"] = "defaults"
            t["_bones"], t["_skins"] = [], []
        # A clip the tables need but the skeleton lacks falls back to its default so the numbers stay
        # defined; the game's content check then names the missing clip.
        for name, (d, h) in DEFAULTS[kind_of(uid)].items():
            if name not in t and not (name == "run" and "walk" in t) and not (name == "walk"):
                t[name] = {"duration": d, "hit": h, "missing": True}
        timing[uid] = t
    return timing


def sound_hits(content_dir):
    """"hit at" of each sound clip, from the sound list content/sounds/README.md."""
    hits = {}
    path = os.path.join(content_dir, "sounds", "README.md")
    if not os.path.exists(path):
        return hits
    with open(path) as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) >= 3:
                try:
                    float(cells[1])
                except ValueError:
                    continue
                if cells[2]:
                    try:
                        hits[cells[0]] = float(cells[2])
                    except ValueError:
                        pass
    return hits
