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


def main():
    if not shutil.which("rsvg-convert"):
        sys.exit("rsvg-convert not found: run scripts/install-deps.sh")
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
    if "zoom" in want or not want:
        print(render("ui_icons_2x", sheet(groups["ui_icons"][:24], cols=8, cell=130), zoom=2.0))


if __name__ == "__main__":
    main()
