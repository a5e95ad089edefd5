"""Poses a skeleton file at a clip time and draws it as SVG: checks the skeletons in previews."""
import math

from svg import f


def mat_mul(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1], a[0] * b[2] + a[2] * b[3],
            a[1] * b[2] + a[3] * b[3], a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


def trs(x, y, deg, sx, sy):
    c, s = math.cos(math.radians(deg)), math.sin(math.radians(deg))  # counter-clockwise in y-up space
    return (c * sx, s * sx, -s * sy, c * sy, x, y)


def sample(keys, t, fields):
    if not keys:
        return None
    if t <= keys[0]["time"]:
        return [keys[0][k] for k in fields]
    for a, b in zip(keys, keys[1:]):
        if a["time"] <= t <= b["time"]:
            u = (t - a["time"]) / ((b["time"] - a["time"]) or 1)
            cv = a.get("curve", "linear")
            if cv == "stepped":
                u = 0
            elif cv == "smooth":
                u = u * u * (3 - 2 * u)
            return [a[k] + (b[k] - a[k]) * u for k in fields]
    return [keys[-1][k] for k in fields]


def pose(skel, docs, clip, t, ox, oy, zoom=1.0, prefix="p"):
    """SVG group of the skeleton with its root at (ox, oy) on the page (y down)."""
    an = skel["animations"].get(clip, {}) if clip else {}
    bt = an.get("bones", {})
    world = {}
    for b in skel["bones"]:
        x, y, r = b.get("x", 0), b.get("y", 0), b.get("rotation", 0)
        sx, sy = b.get("scaleX", 1), b.get("scaleY", 1)
        tl = bt.get(b["name"], {})
        v = sample(tl.get("rotate"), t, ["angle"])
        if v:
            r += v[0]
        v = sample(tl.get("translate"), t, ["x", "y"])
        if v:
            x, y = x + v[0], y + v[1]
        v = sample(tl.get("scale"), t, ["x", "y"])
        if v:
            sx, sy = sx * v[0], sy * v[1]
        m = trs(x, y, r, sx, sy)
        world[b["name"]] = mat_mul(world[b["parent"]], m) if b.get("parent") else m
    page = (zoom, 0, 0, -zoom, ox, oy)
    skin = skel["skins"][0]["attachments"]
    out = []
    for i, s in enumerate(skel["slots"]):
        name = s["attachment"]
        st = an.get("slots", {}).get(s["name"], {})
        for k in st.get("attachment", []):
            if k["time"] <= t:
                name = k["name"]
        alpha = 1.0
        cols = [k for k in st.get("color", []) if True]
        if cols:
            keys = [{"time": k["time"], "a": int(k["color"][6:8], 16) / 255} for k in cols]
            alpha = sample(keys, t, ["a"])[0]
        if not name:
            continue
        a = skin[s["name"]][name]
        doc = docs[a["sprite"]]
        m = mat_mul(page, world[s["bone"]])
        m = mat_mul(m, trs(a.get("x", 0), a.get("y", 0), a.get("rotation", 0), a.get("scaleX", 1), a.get("scaleY", 1)))
        m = mat_mul(m, (1, 0, 0, -1, -doc.w / 2, doc.h / 2))
        out.append(f'<g opacity="{f(alpha)}" transform="matrix({" ".join(f(v) for v in m)})">'
                   + doc.nested(0, 0, prefix=f"{prefix}{i}_") + "</g>")
    return "".join(out)
