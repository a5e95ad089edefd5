#!/usr/bin/env python3
"""Writes the game's unit definitions and levels:

  content/units/<Id>.json                     33 definitions (20 chain units, 10 monsters, 3 bosses)
  content/managers/CharacterDataManager.json  the registry lists
  content/managers/GridCreator.json           chains, gold values, level lists, boss list, bonus units
  content/levels/level_NNN.json               the normal levels
  content/levels/bonus_NNN.json               the bonus levels
  content/units/README.md                     the numbers as tables (chain curve, level curve)

    python3 tools/content/generate.py            # write everything
    python3 tools/content/generate.py --check    # exit 1 when the files differ from what it would write
    python3 tools/content/generate.py --report   # print the curves only

Deterministic: the same inputs (the clip timing of the skeletons, see timing.py) give the same
files. Run it again whenever the skeletons or their clips change.
"""

import argparse
import json
import multiprocessing
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import sim  # noqa: E402
import timing as timing_mod  # noqa: E402
import units as units_mod  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
CONTENT = os.path.join(ROOT, "content")

LEVELS = 160
# A bonus board after every boss level.
BONUS_LEVELS = list(range(5, LEVELS, 5))
BOSS_BY_LEVEL = [(4, 14, "Boss_meo_1"), (19, 29, "Boss_meo_2"), (34, 10**9, "Boss_meo_3")]
BASE_GOLD, GOLD_INC = 288, 128
TUTORIAL_LEVELS = 2


def is_boss_level(level):
    return (level + 1) % 5 == 0


def boss_for(level):
    for lo, hi, uid in BOSS_BY_LEVEL:
        if lo <= level <= hi:
            return uid
    return BOSS_BY_LEVEL[-1][2]


def merge_gold(order):
    n = 2 ** order
    return BASE_GOLD * n + (GOLD_INC // 2) * n * (n - 1)


# ---------------------------------------------------------------- battle stats of a definition

def fighter_stats(d, t):
    """The model's view of a definition: hit points, damage per strike and its timing."""
    kind = timing_mod.kind_of(d["id"])
    unit_kind = "range" if kind == "range" else ("melee" if kind == "melee" else "enemy")
    bullet = d["bulletID"]
    attack = next(i for i in d["animInfos"] if i["id"] == "Attack")["animDatas"][0]
    ts = units_mod.attack_time_scale(unit_kind, bullet)
    clip_hit = attack["animEventNormal"] / units_mod.hit_ratio(unit_kind, bullet)
    hit = next(i for i in d["animInfos"] if i["id"] == "Hit")["animDatas"][0]
    splash = 1.5 if bullet == "ThorBullet" and unit_kind == "range" else 0.0
    pierce = bullet == "W_Bullet" and unit_kind == "range"
    # The model strikes one foe: the spread and the beam count with their average damage.
    single = 1.0 if splash or pierce else units_mod.spread(unit_kind, bullet)
    return {
        "hp": d["baseHP"],
        "atk": d["baseAtk"] * single,
        "cycle": units_mod.attack_cycle(unit_kind, bullet, t),
        "hit_at": clip_hit / ts,
        "flinch": hit["anim"]["duration"],
        "reach": attack["attackRange"],
        "moves": unit_kind != "range",
        "speed": 3.0,
        "splash": splash,
        "pierce": pierce,
    }


# ---------------------------------------------------------------- levels

# Levels the autoplay bot's tries table showed as walls: the margin is raised by this much there.
# Keep it short; a long list means the model (sim.py) has drifted from the bot.
MARGIN_EASE = {8: 0.1, 9: 0.25, 11: 0.05, 13: 0.05, 14: 0.05, 16: 0.1, 19: 0.3, 38: 0.1, 39: 0.3, 40: 0.05,
               45: 0.05, 59: 0.1, 64: 0.15, 69: 0.15, 71: 0.1, 76: 0.05}


def margin_target(level):
    """Share of the model player's hit points it should still have after the win. The model is
    the bot's economy but not its skills or its real battle, so the margin is its safety."""
    if is_boss_level(level):
        # Bosses strike rows at once, which the model's one-target battle undercounts.
        base = 0.4
    elif level < 3:
        base = 0.65
    elif level < 12:
        base = 0.65 - (level - 3) * (0.2 / 9)
    else:
        base = 0.45
    return min(0.9, base + MARGIN_EASE.get(level, 0.0))


def tier_cap(level):
    """The strongest enemy tier a level may field. Each new tier comes early in its band of levels
    (Rock_Hurler on level 3, Poison_Spider on level 6, ...), the last monster by level 30; from
    level 45 on the cat bosses of the first bands escort the boss of a boss level (a boss stands
    only on boss levels, where the game marks and enlarges it)."""
    if level < 30:
        return min(9, (level + 1) // 3)
    if level < 45:
        return 9
    if level < 70:
        return 10
    if level < 100:
        return 11
    return 12


def enemy_layout(ids, defs, rng, boss=None):
    """Slots for the enemy units: short reach in the front row (3), long reach behind, the boss in
    the middle of row 4."""
    front = [x for x in (2, 1, 3, 0, 4)]
    slots = []
    free = {(x, y) for x in range(5) for y in range(3, 6)}
    placed = []
    if boss:
        free.remove((2, 4))
        placed.append((boss, (2, 4)))
    rows_short = [(x, 3) for x in front] + [(x, 4) for x in front] + [(x, 5) for x in front]
    rows_long = [(x, 4) for x in front] + [(x, 5) for x in front] + [(x, 3) for x in front]
    for uid in ids:
        reach = next(i for i in defs[uid]["animInfos"] if i["id"] == "Attack")["animDatas"][0]["attackRange"]
        order = rows_long if reach >= 2.0 else rows_short
        for s in order:
            if s in free:
                free.remove(s)
                placed.append((uid, s))
                break
    # A little variety: swap two enemies of the same row now and then.
    if len(placed) > 3 and rng.random() < 0.5:
        i, j = rng.sample(range(len(placed)), 2)
        if placed[i][1][1] == placed[j][1][1] and placed[i][0] != boss and placed[j][0] != boss:
            placed[i], placed[j] = (placed[i][0], placed[j][1]), (placed[j][0], placed[i][1])
    slots.extend(placed)
    return slots


def run_battle(player, enemy_slots, defs, timing):
    enemies = [(fighter_stats(defs[uid], timing[uid]), sim.slot_pos(*s)) for uid, s in enemy_slots]
    return sim.battle(player, enemies)


def player_fighters(placed, defs, timing):
    out = []
    for (kind, step), slot in placed:
        uid = units_mod.chain_ids(kind)[step]
        out.append((fighter_stats(defs[uid], timing[uid]), sim.slot_pos(*slot)))
    return out


def candidates(tier, max_units, min_units, monster_ids, defs):
    """Formations of one main tier with companions of the tier below, ordered weakest first."""
    main = monster_ids[tier]
    comp = monster_ids[tier - 1] if tier > 0 else None
    alt = monster_ids[tier - 2] if tier > 1 else None

    def strength(uid):
        return (defs[uid]["baseHP"] * defs[uid]["baseAtk"]) ** 0.5

    out = []
    for n_main in range(1, max_units + 1):
        for n_comp in range(0, max_units - n_main + 1):
            if n_comp and comp is None:
                break
            if n_main + n_comp < min_units:
                continue
            ids = [main] * n_main
            # Companions alternate between the two tiers below for variety.
            for k in range(n_comp):
                ids.append(comp if (alt is None or k % 2 == 0) else alt)
            out.append((sum(strength(u) for u in ids), ids))
    out.sort(key=lambda c: c[0])
    return out


def search_formation(level, player, defs, timing, monster_ids, rng, boss=None, max_units=15, target=None):
    """The formation the player beats with the smallest margin still at or above the target, from
    the strongest monster tier that allows one."""
    target = margin_target(level) if target is None else target
    min_units = 1 if level < 3 else (2 if level < 8 else 3)
    room = max_units - (1 if boss else 0)
    top = tier_cap(level) if boss else min(tier_cap(level), len(units_mod.MONSTERS) - 1)
    for tier in range(top, -1, -1):
        best = None
        if boss and defs[monster_ids[tier]]["baseAtk"] >= defs[boss]["baseAtk"]:
            continue  # the game enlarges the hardest hitter: the escort must hit softer than the boss
        for i, (_, ids) in enumerate(candidates(tier, room, 0 if boss else min_units, monster_ids, defs)):
            slots = enemy_layout(ids, defs, random.Random(level * 7919 + i), boss)
            won, secs, left, _ = run_battle(player, slots, defs, timing)
            if won and left >= target and (best is None or left < best[2]):
                best = (ids, slots, left, secs)
        if best:
            return best
    if boss:
        # No escort fits: the boss alone.
        slots = enemy_layout([], defs, rng, boss)
        won, secs, left, _ = run_battle(player, slots, defs, timing)
        if won and left >= target:
            return [], slots, left, secs
    # Nothing is beaten with the margin: the lightest formation there is.
    ids = [] if boss else [monster_ids[0]]
    slots = enemy_layout(ids, defs, rng, boss)
    won, secs, left, _ = run_battle(player, slots, defs, timing)
    print("warning: level %d: the player cannot beat even %s with the target margin (left %.2f)"
          % (level, boss or monster_ids[0], left), file=sys.stderr)
    return ids, slots, left, secs


def formation_json(slots):
    return {"quanIDs": [uid for uid, _ in slots], "quanSlots": [{"x": s[0], "y": s[1]} for _, s in slots]}


def enemy_roster():
    """Enemy tiers, weakest first: the monsters, then the bosses as elites of late levels."""
    return [m[0] for m in units_mod.MONSTERS] + [b[0] for b in units_mod.BOSSES]


def level_job(job):
    level, placed, defs, timing = job
    fighters = player_fighters(placed, defs, timing)
    rng = random.Random(1000 + level)
    boss = boss_for(level) if is_boss_level(level) else None
    ids, slots, left, secs = search_formation(level, fighters, defs, timing, enemy_roster(), rng, boss)
    if boss:
        # The game enlarges the unit with the highest baseAtk: that must be the boss.
        escort = max((defs[u]["baseAtk"] for u in ids), default=0)
        if escort >= defs[boss]["baseAtk"]:
            raise SystemExit("level %d: an escort hits as hard as %s; raise the boss's damage" % (level, boss))
    return ids, slots, left, secs


def bonus_job(job):
    level, placed, defs, timing = job
    return build_bonus(level, defs, timing, enemy_roster())


def build_levels(defs, timing):
    # The model player's board on each level comes first (it does not depend on the enemies: the
    # model wins every level); the formation searches then run side by side.
    player = sim.Player()
    # The tutorial's levels are for a new player who watches no video yet.
    plain = sim.Player(video_buys=0)
    boards, first_seen = [], {}
    for level in range(LEVELS):
        player.shop()
        placed = player.formation()
        if level < TUTORIAL_LEVELS:
            plain.shop()
            placed = plain.formation()
            plain.gold += sim.win_reward(level) / sim.SPIN_MULTIPLIER
        for (kind, step), _ in placed:
            first_seen.setdefault(units_mod.chain_ids(kind)[step], level)
        boards.append((player.gold, placed))
        player.gold += sim.win_reward(level)
    jobs = [(level, placed, defs, timing) for level, (_, placed) in enumerate(boards)]
    workers = max(1, min(3, os.cpu_count() or 1))
    with multiprocessing.Pool(workers) as pool:
        found = pool.map(level_job, jobs, chunksize=4)
        bonus = pool.map(bonus_job, [(b, None, defs, timing) for b in BONUS_LEVELS if b < LEVELS])
    levels, curve = [], []
    for level, ((gold, placed), (ids, slots, left, secs)) in enumerate(zip(boards, found)):
        levels.append({"level": level, "doiHinh": formation_json(slots)})
        army = sorted(((k, s) for (k, s), _ in placed), key=lambda u: (u[0], -u[1]))
        curve.append({"level": level, "gold_before": gold, "army": army, "enemies": [u for u, _ in slots],
                      "left": left, "seconds": secs, "boss": boss_for(level) if is_boss_level(level) else None})
    return levels, curve, first_seen, bonus


BOSS_FIRST_MARGIN = 0.4


def calibrate_bosses(timing, hits):
    """Scales each boss so the model player of its first boss level beats it alone with
    BOSS_FIRST_MARGIN of its hit points left; later boss levels add escorts."""
    scale = {}
    defs, _ = units_mod.build_units(timing, hits)
    player = sim.Player()
    armies = {}
    for level in range(LEVELS):
        player.shop()
        armies[level] = player_fighters(player.formation(), defs, timing)
        player.gold += sim.win_reward(level)
    for lo, _, uid in BOSS_BY_LEVEL:
        if lo >= LEVELS:
            continue
        a, b = 0.05, 20.0
        for _ in range(30):
            mid = (a * b) ** 0.5
            d, _ = units_mod.build_units(timing, hits, boss_scale={uid: mid})
            won, _, left, _ = run_battle(armies[lo], [(uid, (2, 4))], d, timing)
            if won and left >= BOSS_FIRST_MARGIN:
                a = mid
            else:
                b = mid
        scale[uid] = round(a, 3)
    return scale


def build_bonus(level, defs, timing, monster_ids):
    """A bonus board for `level`: a group of identical step-1 units to link (linking n makes the
    chain member of merge order n - 1), a smaller second group, and enemies the best link beats."""
    rng = random.Random(5000 + level)
    index = BONUS_LEVELS.index(level)
    kind = "melee" if index % 2 == 0 else "range"
    other = "range" if kind == "melee" else "melee"
    n_main = min(8, 4 + index // 4)
    n_other = 3
    chain_main = units_mod.chain_ids(kind)
    chain_other = units_mod.chain_ids(other)
    cells = [(x, y) for y in range(3) for x in range(5)]
    rng.shuffle(cells)
    player_slots = [(chain_main[0], cells[i]) for i in range(n_main)]
    player_slots += [(chain_other[0], cells[n_main + i]) for i in range(n_other)]
    # The battle after the best link: the merged unit plus the unlinked group.
    merged_step = n_main - 1
    merged_cell = player_slots[n_main - 1][1]
    fighters = [(fighter_stats(defs[chain_main[merged_step]], timing[chain_main[merged_step]]),
                 sim.slot_pos(*merged_cell))]
    for uid, cell in player_slots[n_main:]:
        fighters.append((fighter_stats(defs[uid], timing[uid]), sim.slot_pos(*cell)))
    ids, slots, left, secs = search_formation(level, fighters, defs, timing, monster_ids, rng, None,
                                              max_units=10, target=0.3)
    board = player_slots + slots
    return {"level": level, "isLevelBoss": False,
            "levelBonusDoiHinh": formation_json(board),
            "_summary": {"link": "%d x %s -> %s" % (n_main, chain_main[0], chain_main[merged_step]),
                         "enemies": ids, "left": left}}


# ---------------------------------------------------------------- files

def dumps(obj):
    return json.dumps(obj, indent=2, ensure_ascii=False) + "\n"


def all_files():
    unit_ids = units_mod.chain_ids("melee") + units_mod.chain_ids("range") + \
        [m[0] for m in units_mod.MONSTERS] + [b[0] for b in units_mod.BOSSES]
    timing = timing_mod.load(CONTENT, unit_ids)
    hits = timing_mod.sound_hits(CONTENT)
    boss_scale = calibrate_bosses(timing, hits)
    defs, lists = units_mod.build_units(timing, hits, boss_scale=boss_scale)
    levels, curve, first_seen, bonus = build_levels(defs, timing)
    # Unlock levels: where the sensible player first owns each unit; later steps every 8 levels on.
    unlock = {}
    for kind in ("melee", "range"):
        last = 0
        for step, uid in enumerate(units_mod.chain_ids(kind)):
            last = first_seen.get(uid, last + 8)
            unlock[uid] = 0 if step == 0 else last
    defs, lists = units_mod.build_units(timing, hits, unlock, boss_scale)

    files = {}
    for uid, d in defs.items():
        files["units/%s.json" % uid] = dumps(d)
    files["managers/CharacterDataManager.json"] = dumps(lists)
    level_names = ["level_%03d" % lv["level"] for lv in levels]
    bonus_names = ["bonus_%03d" % b["level"] for b in bonus]
    for name, lv in zip(level_names, levels):
        files["levels/%s.json" % name] = dumps(lv)
    for name, b in zip(bonus_names, bonus):
        files["levels/%s.json" % name] = dumps({k: v for k, v in b.items() if not k.startswith("_")})
    meeles, ranges = lists["meelesMergerOrder"], lists["rangesMergerOrder"]
    gold = [{"item": uid, "value": merge_gold(i)} for chain in (meeles, ranges) for i, uid in enumerate(chain)]
    player_quan = []
    for b in bonus:
        f = b["levelBonusDoiHinh"]
        player_quan.append({"level": b["level"],
                            "quanIDs": [u for u, s in zip(f["quanIDs"], f["quanSlots"]) if s["y"] < sim.AREA_Y]})
    files["managers/GridCreator.json"] = dumps({
        "meelesMergeOrder": meeles,
        "rangesMergeOrder": ranges,
        "allSlots": ["Slot_0", "Slot_1", "Slot_2"],
        "allMeeles": meeles,
        "allRanges": ranges,
        "slotPrefab": "Slot_0",
        "unitPrefabSprite": "",
        "unitPrefab": "",
        "unitEditModeOn": False,
        "dataPath": "content/managers/",
        "level": 0,
        "levelDatas": level_names,
        "newListLevelBoss": [lv["level"] for lv in levels if is_boss_level(lv["level"])],
        "goldMerge": gold,
        "listPlayerQuanID": player_quan,
        "bonusLevel": 0,
        "levelBonusDatas": bonus_names,
    })
    files["units/README.md"] = readme(defs, lists, timing, curve, bonus)
    return files, curve, bonus, timing


def army_text(army):
    parts = {}
    for kind, step in army:
        key = ("M" if kind == "melee" else "R") + str(step + 1)
        parts[key] = parts.get(key, 0) + 1
    order = sorted(parts, key=lambda k: (k[0], -int(k[1:])))
    return " ".join("%s%s" % (k, "" if parts[k] == 1 else "x%d" % parts[k]) for k in order)


def enemies_text(ids):
    parts = {}
    for uid in ids:
        parts[uid] = parts.get(uid, 0) + 1
    return ", ".join("%s%s" % (k, "" if v == 1 else " x%d" % v) for k, v in parts.items())


def readme(defs, lists, timing, curve, bonus):
    out = ["# Unit definitions and levels", "",
           "Written by `tools/content/generate.py`; do not edit by hand (edit the tool and run it again).", "",
           "## Files", "",
           "- `<Id>.json`: one definition each, the fields of `CharacterData` in order. Enumerations by name.",
           "  Variants of an animation kind bind skeleton clips by name (`anim.name`) with the clip length;",
           "  `animEventNormal` is the hit moment the unit's attack task waits for (see below).",
           "- `../managers/CharacterDataManager.json`: the chains in merge order and the enemy and boss",
           "  definitions the levels place.",
           "- `../managers/GridCreator.json` and `../levels/`: the level asset.",
           "",
           "## Attack task by projectile",
           "",
           "The unit templates pick the attack task from the definition's `bulletID`; the hit moment of the",
           "attack variants is authored for that task so its wait lands on the clip's `hit` event:",
           "",
           "| bulletID | attack task | clip speed | `animEventNormal` |",
           "|---|---|---|---|",
           "| (melee, monsters, bosses) | standard | 1 | clip hit |",
           "| Arrow, Level2..5_bullet | standard ranged | 0.5 | clip hit / 2 |",
           "| I_Bullet | homing missile | 1 | clip hit |",
           "| W_Bullet | piercing shot | 1 | clip hit |",
           "| ThorBullet | lightning strike | 1 | clip hit / 3 |",
           "| LaserLineRenderer | sweeping beam | 1 | clip hit |",
           "| JokerBullet | three-way spread | 0.5 | clip hit / 2 |",
           "",
           "Skill and Ultimate variants (the top three of each chain and the bosses) play at speed 1 and",
           "wait the clip's hit. Effect delays are at time scale 1 and place each attack sound so its own",
           "\"hit at\" (content/sounds/README.md) meets the clip's hit.",
           "",
           "Clip timing source: " + ", ".join(sorted({t["_source"] for t in timing.values()})) + ".",
           "",
           "## Chains",
           "",
           "Power = hit points x damage per second; a merge step multiplies both by about 1.45 (about",
           "2.1x power: a merge consumes two units). baseAtk is the damage of one attack, so it covers the",
           "unit's own attack cycle, and for the special attacks (spread, lightning, piercing shot, beam)",
           "how their damage is spent; dmg/s is the average.",
           "",
           "| unit | name | baseHP | baseAtk | dmg/s | power x prev | bullet |",
           "|---|---|---|---|---|---|---|"]
    for key in ("meelesMergerOrder", "rangesMergerOrder"):
        prev = None
        for uid in lists[key]:
            d = defs[uid]
            kind = "range" if key.startswith("ranges") else "melee"
            dps = units_mod.dps_of(d, timing[uid], kind)
            ratio = "" if prev is None else "%.2f" % (units_mod.power(d, timing[uid], kind) /
                                                      units_mod.power(prev, timing[prev["id"]], kind))
            out.append("| %s | %s | %d | %d | %.0f | %s | %s |" % (uid, d["characterName"], d["baseHP"], d["baseAtk"],
                                                                   dps, ratio, d["bulletID"]))
            prev = d
    out += ["", "## Monsters and bosses", "",
            "| unit | name | baseHP | baseAtk | reach |", "|---|---|---|---|---|"]
    for uid in lists["enemyDatas"]:
        d = defs[uid]
        reach = next(i for i in d["animInfos"] if i["id"] == "Attack")["animDatas"][0]["attackRange"]
        out.append("| %s | %s | %d | %d | %.1f |" % (uid, d["characterName"], d["baseHP"], d["baseAtk"], reach))
    out += ["", "## Level curve", "",
            "The model player (tools/content/sim.py) plays as the autoplay bot does: it buys melee and",
            "ranged by turns with all its gold, merges every pair, watches two videos for units and takes",
            "the spin's video (x2) on every win. Each level fields the strongest formation that player still",
            "beats with the margin shown (share of its hit points left). A new enemy comes early in each",
            "band (Rock_Hurler on level 3, Poison_Spider on 6, ... Dark_Dragon by 27; from level 50 the",
            "earlier cat bosses escort the boss). Every fifth level (5, 10, 15, ... counted from 1) puts a boss in the",
            "middle of the second enemy row. Once the board is full of distinct units it cannot grow any",
            "more, and the curve levels off with it. `tools/content/curve.py` measures the bot's tries.",
            "",
            "| level | gold left | player board | enemies | hp left | battle s |",
            "|---|---|---|---|---|---|"]
    for c in curve:
        out.append("| %d%s | %d | %s | %s | %.2f | %.0f |" % (c["level"], " (boss)" if c["boss"] else "", c["gold_before"],
                                                            army_text(c["army"]), enemies_text(c["enemies"]), c["left"],
                                                            c["seconds"]))
    out += ["", "## Bonus levels", "",
            "Offered when the level of the same number comes up after a boss level; the player links one",
            "group of identical units (n linked units become the chain member of merge order n - 1).", "",
            "| level | best link | enemies | hp left |", "|---|---|---|---|"]
    for b in bonus:
        s = b["_summary"]
        out.append("| %d | %s | %s | %.2f |" % (b["level"], s["link"], enemies_text(s["enemies"]), s["left"]))
    return "\n".join(out) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--check", action="store_true", help="exit 1 when the files differ from what would be written")
    ap.add_argument("--report", action="store_true", help="print the level curve, write nothing")
    args = ap.parse_args()
    files, curve, bonus, timing = all_files()
    if args.report:
        print(files["units/README.md"])
        return 0
    stale = []
    for rel, text in sorted(files.items()):
        path = os.path.join(CONTENT, rel)
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            stale.append(rel)
            if not args.check:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as f:
                    f.write(text)
    # Level files no longer generated.
    level_dir = os.path.join(CONTENT, "levels")
    if os.path.isdir(level_dir):
        for name in sorted(os.listdir(level_dir)):
            if name.endswith(".json") and "levels/" + name not in files:
                stale.append("levels/" + name + " (not generated)")
                if not args.check:
                    os.remove(os.path.join(level_dir, name))
    if args.check:
        for rel in stale:
            print("stale: content/" + rel)
        return 1 if stale else 0
    print("wrote %d of %d files (%d levels, %d bonus levels)" % (len(stale), len(files), LEVELS, len(bonus)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
