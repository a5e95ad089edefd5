#!/usr/bin/env python3
"""Writes the seeds of fuzz_content_loader from the authored content: one byte naming the reader,
then the file without spaces, long lists cut to a few entries so that inputs stay small.
Usage: fuzz/make_content_corpus.py [DIR]   (default fuzz/corpus_content)"""
import json
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CONTENT = ROOT / "content"
OUT = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "fuzz" / "corpus_content"

# Reader numbers as in content_loader.cpp.
LEVEL, BONUS, UNIT, SUMMARY, SKELETON, GRID, LISTS = range(7)


def cut(value, keep=3):
    """The value with every list shortened to `keep` entries."""
    if isinstance(value, list):
        return [cut(v, keep) for v in value[:keep]]
    if isinstance(value, dict):
        return {k: cut(v, keep) for k, v in value.items()}
    return value


def seed(name, reader, path, keep=None):
    data = json.loads((CONTENT / path).read_text())
    if keep is not None:
        data = cut(data, keep)
    text = json.dumps(data, separators=(",", ":"), ensure_ascii=False).encode()
    (OUT / name).write_bytes(bytes([reader]) + text)


OUT.mkdir(parents=True, exist_ok=True)
seed("level", LEVEL, "levels/level_001.json")
seed("bonus", BONUS, "levels/bonus_005.json")
seed("unit_melee", UNIT, "units/Danh_Gan_1.json", keep=2)
seed("unit_ranged", UNIT, "units/Danh_Xa_3.json", keep=2)
seed("unit_enemy", UNIT, "units/Chest_Monster.json", keep=2)
seed("summary", SUMMARY, "skeletons/ConQua.skel.json")
seed("skeleton", SKELETON, "skeletons/ConQua.skel.json")
seed("grid", GRID, "managers/GridCreator.json", keep=3)
seed("lists", LISTS, "managers/CharacterDataManager.json", keep=3)
