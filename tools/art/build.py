#!/usr/bin/env python3
"""Writes the unit parts (content/art/units), the effect sprites (content/art/fx),
one skeleton per unit (content/skeletons/<Id>.skel.json) and the clip manifest
content/skeletons/clips.json. With --preview it also renders contact sheets and
clip frames into out/previews/ (needs rsvg-convert).

    python3 tools/art/build.py             # content only
    python3 tools/art/build.py --preview   # content and previews
    python3 tools/art/build.py --preview --only Danh_Gan_1 Boss_meo_2
"""
import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
ROOT = os.path.dirname(os.path.dirname(HERE))

import humanoid  # noqa: E402
import units  # noqa: E402
from look import TEAM, PLAYER_SKINS  # noqa: E402
from rig import dumps  # noqa: E402


def all_rigs(only=None):
    rigs = []
    for d in units.chain_designs():
        if only and d['id'] not in only:
            continue
        rigs.append(humanoid.build_biped(d, PLAYER_SKINS, [TEAM[k] for k in PLAYER_SKINS]))
    try:
        import monsters
    except ImportError:
        monsters = None
    if monsters:
        for r in monsters.build_all(only):
            rigs.append(r)
    return rigs


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--preview', action='store_true')
    ap.add_argument('--only', nargs='*')
    args = ap.parse_args()
    rigs = all_rigs(args.only)
    if not args.only:
        units_dir = os.path.join(ROOT, 'content', 'art', 'units')
        if os.path.isdir(units_dir):
            shutil.rmtree(units_dir)
        # other tools write skeletons into the same folder: touch only our own
        skel_dir = os.path.join(ROOT, 'content', 'skeletons')
        for r in rigs:
            f = os.path.join(skel_dir, r.name + '.skel.json')
            if os.path.exists(f):
                os.remove(f)
    manifest = {}
    for r in rigs:
        r.write(ROOT)
        r.meta.update(units.HINTS.get(r.name, {}))
        manifest[r.name] = r.manifest()
    if not args.only:
        with open(os.path.join(ROOT, 'content', 'skeletons', 'clips.json'), 'w') as f:
            f.write(dumps(manifest, width=140) + '\n')
        try:
            import fx
            fx.write_all(ROOT)
        except ImportError:
            pass
    print('wrote %d skeletons' % len(rigs))
    if args.preview:
        import preview
        out = os.path.join(ROOT, 'out', 'previews')
        os.makedirs(out, exist_ok=True)
        names = [r.name for r in rigs]
        for skin in range(3):
            preview.contact_sheet(ROOT, names, skin, out)
        for n in names:
            preview.frames_sheet(ROOT, n, out)
        print('previews in', out)


if __name__ == '__main__':
    main()
