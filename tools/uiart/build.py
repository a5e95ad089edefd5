#!/usr/bin/env python3
"""Writes the interface kit, board backgrounds and skill objects as SVG under content/art/,
and the skeletons of the skill objects and the gift crow under content/skeletons/.

    python3 tools/uiart/build.py            # write every file, slices.json and anchors.json
    python3 tools/uiart/build.py --check    # fail if a committed file differs from a fresh build
"""
import json
import re
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
CONTENT = os.path.join(ROOT, "content")

import board  # noqa: E402
import skeletons  # noqa: E402
import skills  # noqa: E402
import ui  # noqa: E402
from kit import Registry  # noqa: E402


def registries():
    regs = []
    for folder, mod in (("ui", ui), ("board", board), ("skills", skills)):
        reg = Registry(folder)
        mod.build(reg)
        regs.append(reg)
    return regs


def one_per_line(table):
    """JSON object with one entry per line: readable and diff-friendly."""
    rows = [f" {json.dumps(k)}: {json.dumps(v, separators=(', ', ': '))}" for k, v in sorted(table.items())]
    return "{\n" + ",\n".join(rows) + "\n}\n"


def lint(rel, text):
    """The rules every file keeps: pixel size equal to the viewBox, no bitmaps, no text."""
    m = re.match(r'<svg xmlns="http://www.w3.org/2000/svg" width="([0-9.]+)px" height="([0-9.]+)px" '
                 r'viewBox="0 0 ([0-9.]+) ([0-9.]+)">', text)
    problems = []
    if not m:
        problems.append("root element lacks px width/height and viewBox")
    elif (m.group(1), m.group(2)) != (m.group(3), m.group(4)):
        problems.append("viewBox is not 1:1 with the pixel size")
    for bad in ("<image", "<text", "data:", "<script", "<foreignObject"):
        if bad in text:
            problems.append(f"contains {bad}")
    return [f"{rel}: {p}" for p in problems]


def outputs():
    """Every output file as {path below content/: text}."""
    files = {}
    slices, anchors = {}, {}
    for reg in registries():
        for name, doc in reg.docs.items():
            rel = f"art/{reg.folder}/{name}.svg"
            files[rel] = doc.text()
            problems = lint(rel, files[rel])
            if problems:
                raise SystemExit("\n".join(problems))
        slices.update(reg.slices)
        anchors.update(reg.anchors)
        if reg.folder == "skills":
            for name, text in skeletons.build(reg).items():
                files[f"skeletons/{name}"] = text
    files["art/ui/slices.json"] = one_per_line(slices)
    files["art/anchors.json"] = one_per_line(anchors)
    return files


def main():
    check = "--check" in sys.argv[1:]
    files = outputs()
    bad = 0
    for rel, text in sorted(files.items()):
        p = os.path.join(CONTENT, rel)
        if check:
            try:
                with open(p, encoding="utf-8") as fh:
                    same = fh.read() == text
            except OSError:
                same = False
            if not same:
                print("differs:", rel)
                bad += 1
            continue
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w", encoding="utf-8") as fh:
            fh.write(text)
    if check:
        print(f"{len(files)} files checked, {bad} differ")
        return 1 if bad else 0
    total = sum(len(t.encode()) for t in files.values())
    print(f"wrote {len(files)} files, {total // 1024} KiB")
    return 0


if __name__ == "__main__":
    sys.exit(main())
