"""Skeletons for the battle-skill objects, the gift crow and the tutorial's hand, in the game's skeleton JSON format.

Coordinates are y up in art pixels, with the root on the ground under the object (the point the game
places). Attachments are centred on their offset, so offsets are computed from each picture's anchors.
"""
import json



PPU = 100


def bone(name, parent=None, x=0, y=0, rotation=0, sx=1, sy=1):
    b = {"name": name}
    if parent:
        b.update({"parent": parent, "x": x, "y": y, "rotation": rotation, "scaleX": sx, "scaleY": sy})
    return b


def att(sprite, doc, pivot, x=0, y=0):
    """Attachment that puts the picture's pivot (SVG pixels, y down) on the bone (x, y)."""
    cx, cy = doc.w / 2, doc.h / 2
    return {"sprite": sprite, "x": round(x + cx - pivot[0], 2), "y": round(y - (cy - pivot[1]), 2),
            "rotation": 0, "scaleX": 1, "scaleY": 1}


def spin(period, turns=1, keys=3):
    """A clockwise turn as several keys so no runtime takes the short way round."""
    n = keys * turns
    return [{"time": round(period * turns * i / n, 4), "angle": round(-360 * turns * i / n, 2)} for i in range(n + 1)]


def skeleton(name, bones, slots, attachments, animations):
    return {"name": name, "pixelsPerUnit": PPU, "bones": bones,
            "slots": [{"name": s, "bone": b, "attachment": a, "color": "FFFFFFFF"} for s, b, a in slots],
            "skins": [{"name": "default", "attachments": attachments}], "animations": animations}


def cab(reg):
    docs, an = reg.docs, reg.anchors
    body, wheel = docs["CAB"], docs["CAB_wheel"]
    wheels = an["skills/CAB"]["wheels"]
    ground = wheels[0][1] + wheel.h / 2 - 3          # tyre bottom, a little sunk
    mid = body.w / 2
    bones = [bone("root"), bone("body", "root", 0, 0)]
    atts = {"body": {"body": att("skills/CAB", body, (mid, ground))}}
    slots = [("body", "body", "body")]
    for i, (wx, wy) in enumerate(wheels):
        n = ("wheel_back", "wheel_front")[i]
        bones.append(bone(n, "root", wx - mid, ground - wy))
        atts[n] = {n: att("skills/CAB_wheel", wheel, an["skills/CAB_wheel"]["pivot"])}
        slots.append((n, n, n))
    anim = {"animation": {"duration": 0.4, "bones": {
        "wheel_back": {"rotate": spin(0.4)}, "wheel_front": {"rotate": spin(0.4)},
        "body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "smooth"}, {"time": 0.2, "x": 0, "y": 2.5, "curve": "smooth"},
                               {"time": 0.4, "x": 0, "y": 0}],
                 "rotate": [{"time": 0, "angle": 0, "curve": "smooth"}, {"time": 0.2, "angle": 1.2, "curve": "smooth"},
                            {"time": 0.4, "angle": 0}]}}}}
    return skeleton("Skill_CAB", bones, slots, atts, anim)


def gun(reg):
    docs, an = reg.docs, reg.anchors
    body, wheel = docs["GUN"], docs["GUN_wheel"]
    a = an["skills/GUN"]
    ground = a["wheels"][0][1] + wheel.h / 2 - 3
    mid = body.w / 2
    bones = [bone("root"), bone("body", "root", 0, 0),
             bone("Sung", "body", a["muzzle"][0] - mid, ground - a["muzzle"][1])]
    atts = {"body": {"body": att("skills/GUN", body, (mid, ground))}}
    slots = [("body", "body", "body")]
    for i, (wx, wy) in enumerate(a["wheels"]):
        n = ("wheel_back", "wheel_front")[i]
        bones.append(bone(n, "root", wx - mid, ground - wy))
        atts[n] = {n: att("skills/GUN_wheel", wheel, an["skills/GUN_wheel"]["pivot"])}
        slots.append((n, n, n))
    move = 0.8
    roll = {"wheel_back": {"rotate": spin(move / 2, 2)}, "wheel_front": {"rotate": spin(move / 2, 2)},
            "body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "smooth"},
                                   {"time": move / 4, "x": 0, "y": 2, "curve": "smooth"},
                                   {"time": move / 2, "x": 0, "y": 0, "curve": "smooth"},
                                   {"time": 3 * move / 4, "x": 0, "y": 2, "curve": "smooth"},
                                   {"time": move, "x": 0, "y": 0}]}}
    # the shot: crouch, fire at 0.725 s, recoil, settle
    shot = {"body": {"scale": [{"time": 0, "x": 1, "y": 1, "curve": "smooth"},
                               {"time": 0.6, "x": 1.06, "y": 0.9, "curve": "stepped"},
                               {"time": 0.725, "x": 0.94, "y": 1.12, "curve": "smooth"},
                               {"time": 0.9, "x": 1.03, "y": 0.96, "curve": "smooth"},
                               {"time": 1.1, "x": 1, "y": 1}],
                     "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.725, "x": 0, "y": 0, "curve": "smooth"},
                                   {"time": 0.8, "x": 0, "y": -4, "curve": "smooth"}, {"time": 1.1, "x": 0, "y": 0}]}}
    anims = {"1": {"duration": move, "bones": roll},
             "2": {"duration": 1.1, "bones": shot, "events": [{"time": 0.725, "name": "hit"}]}}
    return skeleton("Skill_GUN", bones, slots, atts, anims)


def ice_hit(reg):
    doc = reg.docs["ICE_blast"]
    bones = [bone("root"), bone("blast", "root", 0, 0, sx=0.3, sy=0.3)]
    atts = {"blast": {"blast": att("skills/ICE_blast", doc, reg.anchors["skills/ICE_blast"]["pivot"])}}
    anim = {"Hit_skill": {"duration": 1.0, "bones": {"blast": {
        "scale": [{"time": 0, "x": 1, "y": 1, "curve": "smooth"}, {"time": 0.35, "x": 3.6, "y": 3.6, "curve": "smooth"},
                  {"time": 1.0, "x": 4.0, "y": 4.0}],
        "rotate": [{"time": 0, "angle": 0}, {"time": 1.0, "angle": -25}]}},
        "slots": {"blast": {"color": [{"time": 0, "color": "FFFFFFFF"}, {"time": 0.6, "color": "FFFFFFFF"},
                                      {"time": 1.0, "color": "FFFFFF00"}]}},
        "events": [{"time": 0.6, "name": "hit"}]}}
    return skeleton("Skill_ICE_Hit", bones, [("blast", "blast", "blast")], atts, anim)


def ice_block(reg):
    doc = reg.docs["ICE_block"]
    bones = [bone("root"), bone("block", "root", 0, 0)]
    atts = {"block": {"block": att("skills/ICE_block", doc, reg.anchors["skills/ICE_block"]["pivot"])}}
    anims = {
        "Freeze_Start": {"duration": 0.35, "bones": {"block": {"scale": [
            {"time": 0, "x": 0.5, "y": 0.2, "curve": "smooth"}, {"time": 0.2, "x": 1.08, "y": 1.1, "curve": "smooth"},
            {"time": 0.35, "x": 1, "y": 1}]}},
            "slots": {"block": {"color": [{"time": 0, "color": "FFFFFF00"}, {"time": 0.15, "color": "FFFFFFFF"}]}}},
        "Freeze_End": {"duration": 0.8, "bones": {"block": {
            "translate": [{"time": 0, "x": 0, "y": 0}, {"time": 0.08, "x": -3, "y": 0}, {"time": 0.16, "x": 3, "y": 0},
                          {"time": 0.24, "x": -2, "y": 0}, {"time": 0.32, "x": 0, "y": 0}],
            "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 0.4, "x": 1, "y": 1, "curve": "smooth"},
                      {"time": 0.8, "x": 1.15, "y": 1.1}]}},
            "slots": {"block": {"color": [{"time": 0, "color": "FFFFFFFF"}, {"time": 0.4, "color": "FFFFFFFF"},
                                          {"time": 0.8, "color": "FFFFFF00"}]}}},
    }
    return skeleton("Skill_ICE", bones, [("block", "block", "block")], atts, anims)


def crow(reg):
    docs, an = reg.docs, reg.anchors
    body = docs["ConQua_body"]
    wp = an["skills/ConQua_body"]["wingPivot"]
    # root in the middle of the picture: the crow flies, it has no ground
    mid = (body.w / 2, body.h / 2)
    bones = [bone("root"), bone("body", "root", 0, 0), bone("wing", "body", wp[0] - mid[0], mid[1] - wp[1])]
    atts = {"body": {"body": att("skills/ConQua_body", body, mid)},
            "wing": {n: att(f"skills/ConQua_{n}", docs[f"ConQua_{n}"], an[f"skills/ConQua_{n}"]["pivot"])
                     for n in ("wing_up", "wing_down")}}
    slots = [("body", "body", "body"), ("wing", "wing", "wing_up")]
    fly = {"duration": 0.4,
           "bones": {"body": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "smooth"},
                                            {"time": 0.2, "x": 0, "y": 5, "curve": "smooth"},
                                            {"time": 0.4, "x": 0, "y": 0}]},
                     "wing": {"rotate": [{"time": 0, "angle": 0, "curve": "smooth"},
                                         {"time": 0.1, "angle": 10, "curve": "smooth"},
                                         {"time": 0.2, "angle": 0, "curve": "smooth"},
                                         {"time": 0.3, "angle": -8, "curve": "smooth"},
                                         {"time": 0.4, "angle": 0}]}},
           "slots": {"wing": {"attachment": [{"time": 0, "name": "wing_up"}, {"time": 0.2, "name": "wing_down"}]}}}
    return skeleton("ConQua", bones, slots, atts, {"fly": fly, "idle": fly})


# The tutorial's pointing hand: the picture ui/hand (96 x 96) with its fingertip on the root, so
# the game places the skeleton's origin where the hand points.
HAND_SIZE = 96
HAND_TIP = (26, 13)  # SVG pixels, y down: the tip of the raised finger
# How far "meger" (up) and "meger2" (right) carry the hand; the game scales the hand so this
# distance matches the drag it shows.
HAND_TRAVEL = 160


def hand(_reg):
    class Doc:
        w = h = HAND_SIZE
    bones = [bone("root"), bone("hand", "root", 0, 0)]
    atts = {"hand": {"hand": att("ui/hand", Doc, HAND_TIP)}}
    press = [{"time": 0, "x": 1, "y": 1}, {"time": 0.2, "x": 0.86, "y": 0.86}, {"time": 1.15, "x": 0.86, "y": 0.86},
             {"time": 1.3, "x": 1, "y": 1}]
    # Seen from the first frame, gone after the drop, back at the start for the next loop.
    fade = [{"time": 0, "color": "FFFFFFFF"}, {"time": 1.35, "color": "FFFFFFFF"}, {"time": 1.6, "color": "FFFFFF00"},
            {"time": 1.8, "color": "FFFFFF00"}]

    def drag(dx, dy):
        return {"duration": 1.8,
                "bones": {"hand": {"translate": [{"time": 0, "x": 0, "y": 0},
                                                 {"time": 0.25, "x": 0, "y": 0, "curve": "smooth"},
                                                 {"time": 1.05, "x": dx, "y": dy},
                                                 {"time": 1.8, "x": dx, "y": dy}],
                                   "scale": press}},
                "slots": {"hand": {"color": fade}}}

    click = {"duration": 0.9,
             "bones": {"hand": {"translate": [{"time": 0, "x": 14, "y": -18, "curve": "smooth"},
                                              {"time": 0.35, "x": 0, "y": 0},
                                              {"time": 0.5, "x": 0, "y": 0, "curve": "smooth"},
                                              {"time": 0.9, "x": 14, "y": -18}],
                                "scale": [{"time": 0, "x": 1, "y": 1}, {"time": 0.35, "x": 1, "y": 1},
                                          {"time": 0.42, "x": 0.86, "y": 0.86}, {"time": 0.55, "x": 1, "y": 1}]}}}
    anims = {"click": click, "meger": drag(0, HAND_TRAVEL), "meger2": drag(HAND_TRAVEL, 0)}
    return skeleton("Hand", bones, [("hand", "hand", "hand")], atts, anims)


def build(skills_reg):
    """{file name: JSON text} for content/skeletons/."""
    out = {}
    for fn in (cab, gun, ice_hit, ice_block, crow, hand):
        sk = fn(skills_reg)
        out[f"{sk['name']}.skel.json"] = json.dumps(sk, indent=1) + "\n"
    return out
