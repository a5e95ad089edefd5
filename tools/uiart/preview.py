#!/usr/bin/env python3
"""Contact sheets and a mock game screen, rendered to PNG with rsvg-convert into out/previews-ui/.

    python3 tools/uiart/preview.py          # all sheets
Previews are for looking at only; they are not committed.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import build  # noqa: E402
import mock  # noqa: E402
from svg import f  # noqa: E402

OUT_DIR = os.path.join(build.ROOT, "out", "previews-ui")


def sheet(items, cell=150, cols=6, bg="#7d8fb3", scale_up=False, label=True, max_scale=1.0):
    rows = (len(items) + cols - 1) // cols
    lab = 18 if label else 0
    W, H = cols * cell, rows * (cell + lab)
    parts = [f'<rect width="{W}" height="{H}" fill="{bg}"/>']
    for i, (name, doc) in enumerate(items):
        cx, cy = (i % cols) * cell, (i // cols) * (cell + lab)
        parts.append(f'<rect x="{cx + 3}" y="{cy + 3}" width="{cell - 6}" height="{cell - 6}" rx="8" '
                     f'fill="#ffffff" fill-opacity="0.12"/>')
        s = min((cell - 16) / doc.w, (cell - 16) / doc.h)
        s = min(s, max_scale) if not scale_up else s
        w, h = doc.w * s, doc.h * s
        parts.append(doc.nested(cx + (cell - w) / 2, cy + (cell - h) / 2, w, h, prefix=f"s{i}_"))
        if label:
            parts.append(f'<text x="{cx + cell / 2}" y="{cy + cell + 12}" font-family="DejaVu Sans" '
                         f'font-size="11" text-anchor="middle" fill="#10152a">{name}</text>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            + "".join(parts) + "</svg>")


def render(name, text, zoom=1.0):
    os.makedirs(OUT_DIR, exist_ok=True)
    svgp = os.path.join(OUT_DIR, name + ".svg")
    with open(svgp, "w", encoding="utf-8") as fh:
        fh.write(text)
    png = os.path.join(OUT_DIR, name + ".png")
    subprocess.run(["rsvg-convert", "-z", f(zoom), "-o", png, svgp], check=True)
    return png


def skeleton_frames(regs):
    """Frames of every skill skeleton clip, posed from the written skeleton files."""
    import json
    import poser
    docs = {f"{folder}/{n}": d for folder, r in regs.items() for n, d in r.docs.items()}
    rows = [("Skill_CAB", "animation", [0, 0.1, 0.2, 0.3], 130),
            ("Skill_GUN", "1", [0, 0.2, 0.4], 160), ("Skill_GUN", "2", [0.3, 0.6, 0.725, 0.8, 1.1], 160),
            ("Skill_ICE_Hit", "Hit_skill", [0.05, 0.2, 0.35, 0.7, 0.9], 150),
            ("Skill_ICE", "Freeze_Start", [0, 0.1, 0.2, 0.35], 130), ("Skill_ICE", "Freeze_End", [0.1, 0.5, 0.7], 130),
            ("ConQua", "fly", [0, 0.1, 0.2, 0.3], 130)]
    W, y, parts = 1100, 10, []
    for name, clip, times, hgt in rows:
        with open(os.path.join(build.CONTENT, "skeletons", name + ".skel.json"), encoding="utf-8") as fh:
            sk = json.load(fh)
        parts.append(f'<text x="8" y="{y + 14}" font-family="DejaVu Sans" font-size="12">{name} {clip}</text>')
        zoom = 0.5 if name == "Skill_ICE_Hit" else 1.0
        for i, t in enumerate(times):
            ox = 130 + i * 200
            gy = y + hgt - 10 if name not in ("ConQua", "Skill_ICE_Hit") else y + hgt / 2
            parts.append(f'<path d="M{ox - 90} {gy} H{ox + 90}" stroke="#445" stroke-width="1"/>')
            parts.append(poser.pose(sk, docs, clip, t, ox, gy, zoom, prefix=f"k{len(parts)}_"))
            parts.append(f'<text x="{ox}" y="{y + 14}" font-family="DejaVu Sans" font-size="11" '
                         f'text-anchor="middle">t={t}</text>')
        y += hgt + 10
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{y}"><rect width="{W}" height="{y}" '
            f'fill="#9aa9c8"/>' + "".join(parts) + "</svg>")


def main():
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert not found: run scripts/install-deps.sh tools")
    want = set(sys.argv[1:])
    regs = {r.folder: r for r in build.registries()}
    ui = list(regs["ui"].docs.items())
    groups = {
        "ui_controls": [x for x in ui if not x[0].startswith(("icon_", "Hero", "rank", "skill_", "gold_pack",
                                                               "spin", "banner", "star", "coin", "gem"))],
        "ui_icons": [x for x in ui if x[0].startswith(("icon_", "skill_", "gold_pack", "star", "coin", "gem"))]
        + [x for x in ui if x[0] in ("lock", "check", "close", "arrow", "hand", "gift_box", "unit_pack",
                                       "notice_dot")],
        "ui_big": [x for x in ui if x[0].startswith(("Hero", "rank", "spin", "banner"))],
        "skills": list(regs["skills"].docs.items()),
        "board_tiles": [x for x in regs["board"].docs.items() if not x[0].lower().startswith("mapbg")],
    }
    for name, items in groups.items():
        if want and name not in want:
            continue
        cols = 8 if name == "ui_icons" else 6
        print(render(name, sheet(items, cols=cols, cell=130 if name == "ui_icons" else 170)))
    bgs = [x for x in regs["board"].docs.items() if x[0].lower().startswith("mapbg")]
    if bgs and (not want or "boards" in want):
        print(render("boards", sheet(bgs, cell=300, cols=4, scale_up=True), zoom=1.0))
        for n, doc in bgs:
            if want and n not in want:
                continue
    if not want or "mock" in want:
        for name in mock.MAPS:
            print(render(f"mock_{name}", mock.screen(regs, name), zoom=1.0))
    if not want or "assembled" in want:
        print(render("assembled", mock.assembled(regs)))
    if not want or "popup" in want:
        print(render("popup", mock.popup(regs)))
    if not want or "skeletons" in want:
        print(render("skeletons", skeleton_frames(regs)))
    if "zoom" in want or not want:
        print(render("ui_icons_2x", sheet(groups["ui_icons"][:24], cols=8, cell=130), zoom=2.0))


if __name__ == "__main__":
    main()
