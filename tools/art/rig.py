"""Skeleton builder and writer for the game's skeleton JSON files.

Bones, slots, skins and clips are collected here and written as
content/skeletons/<Id>.skel.json. Parts come in per-skin variants: a part that
looks the same in every skin is written once and listed in "default"; a part
that changes is written per look and listed in each playable skin (the first
look is also the fallback in "default").
"""
import json
import os

REQUIRED_BONES = ('TayTrai', 'TayPhai', 'ChanTrai', 'ChanPhai', 'Bung')


class Clip:
    """One animation. Rotations are absolute local angles (the writer subtracts the
    set-up pose); translations are offsets in design pixels; scales are factors."""

    def __init__(self, duration, loop=True):
        self.duration = duration
        self.loop = loop
        self.rot = {}
        self.tr = {}
        self.sc = {}
        self.color = {}
        self.att = {}
        self.events = []

    def key(self, t, pose, curve='smooth'):
        """Adds one pose key: {'bone': angle, 'bone@': (dx, dy), 'bone%': (sx, sy)}."""
        for k, v in pose.items():
            if k.endswith('@'):
                self.tr.setdefault(k[:-1], []).append((t, v[0], v[1], curve))
            elif k.endswith('%'):
                v = (v, v) if isinstance(v, (int, float)) else v
                self.sc.setdefault(k[:-1], []).append((t, v[0], v[1], curve))
            else:
                self.rot.setdefault(k, []).append((t, v, curve))
        return self

    def poses(self, seq):
        """Keys every bone that any pose names at every time, so unnamed bones return
        to their set-up value. seq: [(time, pose, curve)]."""
        names = set()
        for _, pose, _ in seq:
            names.update(pose.keys())
        for t, pose, curve in seq:
            full = {}
            for n in names:
                if n in pose:
                    full[n] = pose[n]
                elif n.endswith('@'):
                    full[n] = (0, 0)
                elif n.endswith('%'):
                    full[n] = (1, 1)
                else:
                    full[n] = None  # set-up angle
            self.key(t, full, curve)
        return self

    def slot_color(self, slot, keys):
        self.color.setdefault(slot, []).extend(keys)
        return self

    def slot_att(self, slot, keys):
        self.att.setdefault(slot, []).extend(keys)
        return self

    def event(self, t, name='hit'):
        self.events.append((t, name))
        return self

    def hit_time(self):
        for t, n in self.events:
            if n == 'hit':
                return t
        return None


class Rig:
    def __init__(self, name, s=1.0, ppu=100):
        self.name = name
        self.s = s
        self.ppu = ppu
        self.bones = []
        self.bone_index = {}
        self.slots = []
        self.skin_names = []
        self.att = {'default': {}}
        self.files = {}
        self.clips = {}
        self.meta = {}

    # -- structure
    def bone(self, name, parent=None, x=0.0, y=0.0, rot=0.0, sx=1.0, sy=1.0):
        if name in self.bone_index:
            raise ValueError('%s: bone %s twice' % (self.name, name))
        if parent is not None and parent not in self.bone_index:
            raise ValueError('%s: bone %s has unknown parent %s' % (self.name, name, parent))
        b = {'name': name, 'parent': parent, 'x': x * self.s, 'y': y * self.s,
             'rotation': rot, 'scaleX': sx, 'scaleY': sy}
        self.bone_index[name] = len(self.bones)
        self.bones.append(b)
        return b

    def setup_rot(self, name):
        return self.bones[self.bone_index[name]]['rotation']

    def skins(self, *names):
        self.skin_names = list(names)
        for n in names:
            self.att[n] = {}

    def slot(self, name, bone, variants, att=None, color='FFFFFFFF', extra=False):
        """A slot with its attachment. `variants` is one Part (same in every skin) or a
        list of one Part per playable skin. `extra` adds a further attachment to an
        existing slot (for swaps)."""
        att = att or name
        if bone not in self.bone_index:
            raise ValueError('%s: slot %s on unknown bone %s' % (self.name, name, bone))
        if not extra:
            self.slots.append({'name': name, 'bone': bone, 'attachment': att, 'color': color})
        if not isinstance(variants, (list, tuple)):
            variants = [variants] * len(self.skin_names)
        rendered = [v.svg() for v in variants]
        texts = [r[0] for r in rendered]
        if all(t == texts[0] for t in texts):
            sprite = self._file(att, texts[0])
            self._attach('default', name, att, sprite, rendered[0][1])
            return
        by_text = {}
        for i, (text, centre, _) in enumerate(rendered):
            if text not in by_text:
                by_text[text] = self._file('%s_%s' % (att, self.skin_names[i].lower()), text)
            sprite = by_text[text]
            if i == 0:
                self._attach('default', name, att, sprite, centre)
            self._attach(self.skin_names[i], name, att, sprite, centre)

    def _file(self, base, text):
        rel = 'units/%s/%s' % (self.name, base)
        if rel in self.files and self.files[rel] != text:
            raise ValueError('%s: two different sprites named %s' % (self.name, rel))
        self.files[rel] = text
        return rel

    def _attach(self, skin, slot, att, sprite, centre):
        self.att[skin].setdefault(slot, {})[att] = {
            'sprite': sprite, 'x': r2(centre[0]), 'y': r2(centre[1])}

    def clip(self, name, clip):
        self.clips[name] = clip

    # -- output
    def check(self):
        for b in REQUIRED_BONES:
            if b not in self.bone_index:
                raise ValueError('%s lacks bone %s' % (self.name, b))
        slot_names = {s['name'] for s in self.slots}
        for cname, c in self.clips.items():
            for bn in list(c.rot) + list(c.tr) + list(c.sc):
                if bn not in self.bone_index:
                    raise ValueError('%s/%s: unknown bone %s' % (self.name, cname, bn))
            for sn in list(c.color) + list(c.att):
                if sn not in slot_names:
                    raise ValueError('%s/%s: unknown slot %s' % (self.name, cname, sn))
            for lst in list(c.rot.values()) + list(c.tr.values()) + list(c.sc.values()):
                times = [k[0] for k in lst]
                if times != sorted(times) or times[-1] > c.duration + 1e-6:
                    raise ValueError('%s/%s: keys out of order or past the end' % (self.name, cname))
            for bn, lst in c.rot.items():
                prev = None
                for k in lst:
                    a = self.setup_rot(bn) if k[1] is None else k[1]
                    if prev is not None and abs(a - prev) >= 180:
                        raise ValueError('%s/%s: %s turns %s deg in one step' % (self.name, cname, bn, a - prev))
                    prev = a

    def to_json(self):
        self.check()
        bones = []
        for b in self.bones:
            o = {'name': b['name']}
            if b['parent'] is not None:
                o['parent'] = b['parent']
                o.update(x=r2(b['x']), y=r2(b['y']))
                for k, dflt in (('rotation', 0), ('scaleX', 1), ('scaleY', 1)):
                    if b[k] != dflt:
                        o[k] = r2(b[k])
            bones.append(o)
        skins = [{'name': 'default', 'attachments': self.att['default']}]
        for n in self.skin_names:
            skins.append({'name': n, 'attachments': self.att[n]})
        anims = {}
        for cname, c in self.clips.items():
            anims[cname] = self._clip_json(c)
        return {'name': self.name, 'pixelsPerUnit': self.ppu, 'bones': bones,
                'slots': self.slots, 'skins': skins, 'animations': anims}

    def _clip_json(self, c):
        out = {'duration': r3(c.duration)}
        bones = {}
        for bn, keys in c.rot.items():
            setup = self.setup_rot(bn)
            bones.setdefault(bn, {})['rotate'] = [
                _curve({'time': r3(t), 'angle': r2((setup if a is None else a) - setup)}, cv)
                for t, a, cv in keys]
        for bn, keys in c.tr.items():
            bones.setdefault(bn, {})['translate'] = [
                _curve({'time': r3(t), 'x': r2(x * self.s), 'y': r2(y * self.s)}, cv)
                for t, x, y, cv in keys]
        for bn, keys in c.sc.items():
            bones.setdefault(bn, {})['scale'] = [
                _curve({'time': r3(t), 'x': r3(x), 'y': r3(y)}, cv) for t, x, y, cv in keys]
        if bones:
            out['bones'] = {k: bones[k] for k in sorted(bones, key=lambda n: self.bone_index[n])}
        slots = {}
        for sn, keys in c.color.items():
            slots.setdefault(sn, {})['color'] = [
                _curve({'time': r3(t), 'color': col}, cv) for t, col, cv in keys]
        for sn, keys in c.att.items():
            slots.setdefault(sn, {})['attachment'] = [{'time': r3(t), 'name': n} for t, n in keys]
        if slots:
            out['slots'] = slots
        if c.events:
            out['events'] = [{'time': r3(t), 'name': n} for t, n in sorted(c.events)]
        return out

    def write(self, root):
        for rel, text in self.files.items():
            path = os.path.join(root, 'content', 'art', rel + '.svg')
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w') as f:
                f.write(text)
        path = os.path.join(root, 'content', 'skeletons', self.name + '.skel.json')
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w') as f:
            f.write(dumps(self.to_json()))
            f.write('\n')

    def manifest(self):
        clips = {}
        for cname, c in self.clips.items():
            e = {'duration': r3(c.duration), 'loop': c.loop}
            h = c.hit_time()
            if h is not None:
                e['hit'] = r3(h)
            clips[cname] = e
        out = {'scale': r3(self.s), 'skins': self.skin_names, 'clips': clips}
        out.update(self.meta)
        return out


def _curve(o, cv):
    if cv and cv != 'linear':
        o['curve'] = cv
    return o


def r2(v):
    v = round(float(v), 2)
    return int(v) if v == int(v) else v


def r3(v):
    v = round(float(v), 3)
    return int(v) if v == int(v) else v


def dumps(obj, indent=0, width=110):
    """JSON with short containers kept on one line, so the files stay small and diffable."""
    flat = json.dumps(obj, separators=(', ', ': '))
    if len(flat) + indent <= width or not isinstance(obj, (dict, list)) or not obj:
        return flat
    pad = ' ' * (indent + 1)
    if isinstance(obj, dict):
        items = ['%s%s: %s' % (pad, json.dumps(k), dumps(v, indent + 1, width)) for k, v in obj.items()]
        return '{\n' + ',\n'.join(items) + '\n' + ' ' * indent + '}'
    items = [pad + dumps(v, indent + 1, width) for v in obj]
    return '[\n' + ',\n'.join(items) + '\n' + ' ' * indent + ']'
