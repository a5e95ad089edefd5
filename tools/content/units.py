"""The unit catalogue: the two merge chains, the monsters and the bosses, with their numbers,
projectiles, animation tables and sounds. `build_units(timing, sound_hits)` returns one JSON-ready
definition per unit (the fields of the game's CharacterData, in its order).

Numbers follow three rules:
  * a merge step multiplies hit points and damage per second by about 1.45 each, so a unit's power
    (hit points x damage per second) grows about 2.1x per step: a merge eats two units and must be
    worth more than both;
  * damage per attack is damage per second x the unit's real attack cycle (attack clip, played at
    half speed by ranged units, then one idle), so units with slow clips are not weaker;
  * monsters climb the same ladder a little below the chains, bosses sit well above the monsters
    that escort them (the strongest unit of a boss formation is the one drawn enlarged).
"""

import math

MELEE_GROWTH = 1.45
RANGE_GROWTH = 1.45

# Chain steps 1..10: display name, description.
MELEE = [
    ("Club Recruit", "A village recruit with a stout wooden club. Cheap, brave and always first in line."),
    ("Bronze Blade", "Trades the club for a light bronze sword and a quick, clean swing."),
    ("Shield Squire", "Bronze sword and round buckler: takes a blow and answers with two."),
    ("Steel Knight", "Plate of bright steel and a blade that rings on every hit."),
    ("Iron Vanguard", "Heavy steel armour, a broad sword and the nerve to hold the front alone."),
    ("Golden Guard", "Gold-trimmed armour and a blade that hums with a warm glow."),
    ("Gilded Champion", "Swings a golden greatsword wide enough to sweep the front row."),
    ("Crystal Warden", "Crystal armour that catches the light; its strikes chime and shatter."),
    ("Prism Paladin", "A crystal greatblade and a cape of light. Throws bolts of force between swings."),
    ("Radiant Titan", "The champion of the line: a towering blade of living light and a star-bright aura."),
]
RANGED = [
    ("Pebble Slinger", "Whirls a leather sling and lets a pebble fly over the front line."),
    ("Reed Archer", "A short reed bow and quick hands."),
    ("Longbow Scout", "A tall bow with a latch; slow to draw, hard to stop."),
    ("Spark Adept", "An apprentice who flicks sparks of raw magic from a wand."),
    ("Ember Mage", "Hurls fireballs that burst on the first foe they touch."),
    ("Rocket Tinker", "A backpack launcher of homing rockets that weave towards their mark."),
    ("Needle Sharpshooter", "Fires needles of light that pierce every foe in their path."),
    ("Storm Caller", "Calls lightning down on a foe; the blast scorches all around it."),
    ("Beam Sage", "Channels a sweeping beam that burns through the enemy rows."),
    ("Starfire Gunmage", "A cosmic gun-staff that fires three stars at once."),
]

# Projectiles of the ranged chain and the attack task each implies for the unit templates
# (documented in content/units/README.md). The hit-moment rule of each task is in `hit_ratio`.
RANGED_SHOTS = [
    # bulletID, bulletDestroy, tu_skill_fx
    ("Arrow", "None", "None"),
    ("Level2_bullet", "None", "None"),
    ("Level3_bullet", "None", "None"),
    ("Level4_bullet", "None", "None"),
    ("Level5_bullet", "None", "None"),
    ("I_Bullet", "I_Bullet_Destroy", "None"),            # homing rockets
    ("W_Bullet", "SpiderMan_Bullet_Destroy", "None"),    # piercing needles
    ("ThorBullet", "Bullet_Destroy_fx_2", "Thor_Tu_fx"),  # lightning with area damage
    ("LaserLineRenderer", "V_Hit_fx", "Vision_Tu_fx"),   # sweeping beam
    ("JokerBullet", "Loki_Bullet_Destroy", "SpiderMan_Tu_fx"),  # three-way spread
]
RANGED_ULTIMATES = {7: "Level8_bullet", 8: "Level9_bullet", 9: "Level10_Bullet"}
MELEE_SKILL_SHOTS = {7: "Ki_Blast", 8: "Rasengan", 9: "LokiBullet"}
MELEE_ULTIMATES = {7: "Level6_bullet", 8: "Level7_bullet", 9: "U_Bullet"}

# Monsters, weakest first (tier = list index): name, description, reach (attack range),
# role factors (hit points, damage), attack sound, growl.
MONSTERS = [
    ("Chest_Monster", "Grinning Chest", "A treasure chest with teeth. It bites whoever reaches for the gold.",
     1.3, 1.0, 1.0, "enemy_attack_3"),
    ("Rock_Hurler", "Boulder Brute", "A hulking brute that heaves rocks from the second row.",
     3.5, 0.8, 1.1, "enemy_attack_2"),
    ("Poison_Spider", "Venom Spinner", "A skittering spider that spits venom from afar.",
     3.0, 0.75, 1.15, "enemy_attack_4"),
    ("Spider_Lord", "Web Tyrant", "A spider the size of a cart, armoured in black chitin.",
     1.4, 1.15, 0.95, "enemy_attack_3"),
    ("Werewolf", "Moon Howler", "Fast claws and a faster temper.",
     1.3, 1.0, 1.05, "enemy_attack_1"),
    ("Black_Knight", "Dusk Knight", "A hollow suit of dark armour that never tires.",
     1.5, 1.25, 0.9, "enemy_attack_2"),
    ("Flying_Warrior", "Sky Raider", "Dives from the clouds on leathery wings.",
     1.6, 0.95, 1.1, "enemy_attack_1"),
    ("Mad_Queen", "Thorn Queen", "A wicked queen who lashes out with thorned magic.",
     3.5, 0.8, 1.2, "enemy_attack_4"),
    ("Fire_Demon", "Cinder Fiend", "A fiend of embers whose breath scorches the front line.",
     2.5, 1.0, 1.1, "enemy_attack_5"),
    ("Dark_Dragon", "Night Wyrm", "An ancient wyrm of the night sky, scaled in obsidian.",
     3.0, 1.2, 1.1, "enemy_attack_5"),
]
MONSTER_GROWTH = 1.22
MONSTER_HP0 = 330
MONSTER_DPS0 = 17

# Bosses: name, description, hit points, damage per second, attack sound, roar, projectiles.
BOSSES = [
    ("Boss_meo_1", "Whisker Warlord", "A cat warlord in a dented helm, twice the size of any soldier.",
     5200, 150, "boss_attack_1", "boss_roar_1", "Boss1_Bullet"),
    ("Boss_meo_2", "Claw Marshal", "A scarred cat marshal in spiked plate who swats whole rows aside.",
     30000, 700, "boss_attack_2", "boss_roar_2", "Boss2_Bullet"),
    ("Boss_meo_3", "Shadowpaw Emperor", "The last cat emperor, wrapped in a cloak of living shadow.",
     110000, 2400, "boss_attack_3", "boss_roar_3", "Boss3_Bullet"),
]

MELEE_HP0, MELEE_DPS0 = 380, 22
RANGE_HP0, RANGE_DPS0 = 230, 26

MELEE_RANGE = 1.3       # melee units stand attackRange - 0.5 in front of their target
RANGED_RANGE = 14.0     # covers the whole battlefield from any slot
HAND = "TayPhai"
BONES = ["TayTrai", "TayPhai", "ChanTrai", "ChanPhai", "Bung"]


def hit_ratio(kind, bullet):
    """animEventNormal = clip hit x this ratio, so the task's hit wait lands on the clip's hit.

    The standard ranged attack plays at half speed and waits twice the (doubled) hit moment; the
    spread does the same; the lightning waits three hit moments at full speed; every other attack
    waits one hit moment at full speed."""
    if kind != "range":
        return 1.0
    if bullet == "ThorBullet":
        return 1.0 / 3.0
    if bullet in ("I_Bullet", "W_Bullet", "LaserLineRenderer"):
        return 1.0
    return 0.5


# Damage an attack deals per baseAtk, on average, by attack task: the spread's side shots and the
# lightning's blast often catch a second foe; the piercing shot deals half to each foe on its path;
# the beam ticks dmg / 3 about three times.
ATTACK_SPREAD = {"JokerBullet": 1.6, "ThorBullet": 1.5, "W_Bullet": 1.0, "LaserLineRenderer": 1.0}


PLAIN_MIN, PLAIN_MAX = 1.95, 2.2


def comparable(kind, bullet, prev_bullet):
    """Whether two neighbouring chain units attack the same way (their damage per attack compares):
    every melee unit, and ranged units with the standard shot."""
    if kind != "range":
        return True
    standard = ("Arrow", "Level2_bullet", "Level3_bullet", "Level4_bullet", "Level5_bullet")
    return bullet in standard and prev_bullet in standard


def spread(kind, bullet):
    return ATTACK_SPREAD.get(bullet, 1.0) if kind == "range" else 1.0


def attack_time_scale(kind, bullet):
    """The time scale the attack task plays the attack clip at."""
    if kind != "range":
        return 1.0
    return 0.5 if bullet not in ("I_Bullet", "W_Bullet", "LaserLineRenderer", "ThorBullet") else 1.0


def recovery_idle_scale(kind, bullet):
    """The time scale of the idle played after each attack (homing: 2, beam: 0.5, others 1)."""
    if kind == "range" and bullet == "I_Bullet":
        return 2.0
    if kind == "range" and bullet == "LaserLineRenderer":
        return 0.5
    return 1.0


def attack_cycle(kind, bullet, t):
    """Seconds from one attack's start to the next at full health (attack, then one idle)."""
    attack = t["attack"]["duration"] / attack_time_scale(kind, bullet)
    if kind == "range" and bullet == "LaserLineRenderer":
        attack = 2 * t["attack"]["duration"]  # the beam runs two attack lengths
    return attack + t["idle"]["duration"] / recovery_idle_scale(kind, bullet)


def r3(v):
    return round(float(v), 3)


def effect(delay, fx=(), sounds=(), bone="", follow=False, always=True, skins=None):
    e = {}
    if skins:
        e.update(skins)
    e.update({"alwayPlay": always, "followBone": follow, "bone": bone, "delay": r3(max(0.0, delay)),
              "fxItems": list(fx), "sounds": list(sounds)})
    return e


def variant(clip, t, direction="Len", hit=None, attack_range=1.0, effects=(), skins=None, name=None):
    c = t[clip]
    d = {}
    if skins:
        d.update(skins)
    d.update({"direction": direction, "name": name or clip, "anim": {"name": clip, "duration": r3(c["duration"])},
              "animEventNormal": r3(hit if hit is not None else 0.0), "attackRange": r3(attack_range),
              "effects": list(effects)})
    return d


def sound_delay(real_hit, sound_hit, time_scale):
    """An effect delay (at time scale 1) that starts a sound so its own hit lands on real_hit."""
    return max(0.0, (real_hit - sound_hit) * time_scale)


def build_definition(uid, kind, name, description, hp, atk, t, *, step=None, tier=None, bullet="None",
                     destroy="None", tu="None", ultimate="None", reach=1.0, attack_sound=None, sound_hits=None,
                     special=False, evolutions=0, unlock_level=0, videos=0, gold_base=1000, gold_add=0,
                     move_speed=3.0, hand_fx=None):
    """One definition in the field order of the game's CharacterData."""
    sound_hits = sound_hits or {}
    ranged = kind == "range"
    ratio = hit_ratio(kind, bullet)
    ts = attack_time_scale(kind, bullet)

    def strike(clip, attack_range):
        c = t[clip]
        clip_hit = c.get("hit")
        if clip_hit is None:
            clip_hit = 0.6 * c["duration"]
        event = clip_hit * (ratio if clip == "attack" or clip == "attack2" else 1.0)
        real_hit = clip_hit / (ts if clip in ("attack", "attack2") else 1.0)
        scale = ts if clip in ("attack", "attack2") else 1.0
        effects = []
        if hand_fx:
            # The glow starts just before the strike at the weapon hand (or the muzzle of a ranged weapon).
            bone = t.get("_muzzle") or HAND
            if t.get("_bones") and bone not in t["_bones"]:
                bone = HAND
            effects.append(effect(max(0.0, real_hit - 0.15) * scale, fx=[hand_fx], bone=bone, follow=True,
                                  always=False))
        snd = attack_sound if clip in ("attack", "attack2") else ("Skill" if clip == "skill" else "Ultimate")
        if snd:
            effects.append(effect(sound_delay(real_hit, sound_hits.get(snd, 0.0), scale), sounds=[snd]))
        return variant(clip, t, hit=event, attack_range=attack_range, effects=effects)

    infos = []
    idle = [variant("idle", t)]
    if ranged:
        idle.append(variant("idle2", t, name="idle2"))
    infos.append({"id": "Idle", "animDatas": idle})
    attack_range = RANGED_RANGE if ranged else reach
    attacks = [strike("attack", attack_range)]
    if "attack2" in t and special:
        attacks.append(strike("attack2", attack_range))
    infos.append({"id": "Attack", "animDatas": attacks})
    infos.append({"id": "Die", "animDatas": [variant("die", t)]})
    if not ranged:
        run_clip = "run" if "run" in t else "walk"
        infos.append({"id": "Run", "animDatas": [variant(run_clip, t)]})
    infos.append({"id": "Hit", "animDatas": [variant("hit", t, effects=[effect(0.0, sounds=["hit"])])]})
    if special:
        infos.append({"id": "Skill", "animDatas": [strike("skill", attack_range)]})
        infos.append({"id": "Ultimate", "animDatas": [strike("ultimate", attack_range)]})
    infos.append({"id": "Victory", "animDatas": [variant("victory", t)]})
    if "ui" in t:
        infos.append({"id": "UI", "animDatas": [variant("ui", t)]})

    spine = {"dataAsset": uid, "skeletonMaterial": "", "skins": t.get("_skins", []), "AllBones": t.get("_bones", []),
             "boneDatas": [{"id": b, "name": b} for b in BONES]}
    base_hp = int(round(hp))
    base_atk = max(1, int(round(atk)))
    return {
        "id": uid,
        "bulletID": bullet,
        "ultimateBullet": ultimate,
        "bulletDestroy": destroy,
        "tu_skill_fx": tu,
        "characterName": name,
        "star": 0,
        "mergeOrder": step if step is not None else 0,
        "hp": base_hp,
        "maxHp": base_hp,
        "moveSpeed": move_speed,
        "description": description,
        "baseHP": base_hp,
        "rateUpgradeHP": max(1, int(round(base_hp * (0.02 if tier is None else 0.1)))),
        "baseAtk": base_atk,
        "rateUpgradeAtk": r3(max(0.1, base_atk * (0.02 if tier is None else 0.1))),
        "enemyLvUpPerLevel": 3,
        "spineData": spine,
        "uiSpineData": dict(spine),
        "animInfos": infos,
        "soLanEvovle": evolutions,
        "level_unlock_require": unlock_level,
        "videoUnlock": videos,
        "baseGoldLevelUp": gold_base,
        "addGoldLevelup": gold_add,
        "upgradeDatas": upgrade_table(evolutions),
    }


def upgrade_table(evolutions):
    """The table the game's validation generates from soLanEvovle."""
    rows = []
    for i in range(1, evolutions + 2):
        reqs = [{"type": "Level", "requires": [], "attributeModifys": [
            {"attribute": "HP", "modifyType": "Percent", "value": 0.1}]}]
        if i <= evolutions:
            reqs.append({"type": "Evolve", "requires": [{"item": "Ads", "value": 1}], "attributeModifys": [
                {"attribute": "Damage", "modifyType": "Percent", "value": 0.1}]})
        rows.append({"level": 5 * i, "requires": reqs})
    return rows


def chain_ids(kind):
    return [("Danh_Gan_%d" if kind == "melee" else "Danh_Xa_%d") % (i + 1) for i in range(10)]


def build_units(timing, sound_hits, unlock_levels=None, boss_scale=None):
    """Every definition by id, plus the lists of the registry. boss_scale multiplies a boss's hit
    points and damage (the generator calibrates it against the player of the boss's first level)."""
    unlock_levels = unlock_levels or {}
    boss_scale = boss_scale or {}
    units = {}
    for kind, table, hp0, dps0, growth in (("melee", MELEE, MELEE_HP0, MELEE_DPS0, MELEE_GROWTH),
                                           ("range", RANGED, RANGE_HP0, RANGE_DPS0, RANGE_GROWTH)):
        prev_bullet = None
        for step, uid in enumerate(chain_ids(kind)):
            name, desc = table[step]
            t = timing[uid]
            if kind == "range":
                bullet, destroy, tu = RANGED_SHOTS[step]
                ultimate = RANGED_ULTIMATES.get(step, "None")
                sound = "range_%d_attack" % (step + 1)
            else:
                bullet = MELEE_SKILL_SHOTS.get(step, "None")
                destroy, tu = "None", "None"
                ultimate = MELEE_ULTIMATES.get(step, "None")
                sound = "melee_%d_attack" % (step + 1)
            special = step >= 7
            hp = hp0 * growth ** step
            dps = dps0 * growth ** step
            atk = dps * attack_cycle(kind, bullet, t) / spread(kind, bullet)
            if step > 0 and comparable(kind, bullet, prev_bullet):
                # Keep the plain figure (hit points x damage per attack) in 1.95-2.2 per step too:
                # clip lengths differ a little from unit to unit.
                prev = units[chain_ids(kind)[step - 1]]
                base = prev["baseHP"] * prev["baseAtk"]
                ratio = round(hp) * atk / base
                if ratio > PLAIN_MAX:
                    atk = PLAIN_MAX * base / round(hp) - 0.5
                elif ratio < PLAIN_MIN:
                    atk = PLAIN_MIN * base / round(hp) + 0.5
            prev_bullet = bullet
            units[uid] = build_definition(
                uid, kind, name, desc, hp, atk, t, step=step, bullet=bullet, destroy=destroy, tu=tu,
                ultimate=ultimate, reach=MELEE_RANGE + 0.05 * step, attack_sound=sound, sound_hits=sound_hits,
                special=special, evolutions=2 + step // 4, unlock_level=unlock_levels.get(uid, 0),
                videos=0 if step == 0 else 1 + (step - 1) // 3, gold_base=1000 + 500 * step,
                gold_add=250 + 150 * step, move_speed=3.0,
                hand_fx=None if step == 0 else ("Lv%d_Tay_fx" % (step + 1)))
    for tier, (uid, name, desc, reach, hpf, dmgf, sound) in enumerate(MONSTERS):
        t = timing[uid]
        hp = MONSTER_HP0 * MONSTER_GROWTH ** tier * hpf
        dps = MONSTER_DPS0 * MONSTER_GROWTH ** tier * dmgf
        atk = dps * attack_cycle("enemy", "None", t)
        units[uid] = build_definition(uid, "enemy", name, desc, hp, atk, t, tier=tier, reach=reach,
                                      attack_sound=sound, sound_hits=sound_hits, move_speed=2.5 + 0.1 * tier)
    for i, (uid, name, desc, hp, dps, sound, roar, shot) in enumerate(BOSSES):
        t = timing[uid]
        k = boss_scale.get(uid, 1.0)
        hp, dps = hp * k, dps * k
        atk = dps * attack_cycle("enemy", "None", t)
        d = build_definition(uid, "enemy", name, desc, hp, atk, t, tier=10 + i, bullet=shot, ultimate=shot,
                             destroy="Bullet_Destroy_fx_1", reach=2.0, attack_sound=sound, sound_hits=sound_hits,
                             special=True, move_speed=2.0)
        # Victory roar.
        for info in d["animInfos"]:
            if info["id"] == "Victory":
                info["animDatas"][0]["effects"] = [effect(0.1, sounds=[roar])]
        units[uid] = d
    lists = {
        "meelesMergerOrder": chain_ids("melee"),
        "rangesMergerOrder": chain_ids("range"),
        "enemyDatas": [m[0] for m in MONSTERS] + [b[0] for b in BOSSES],
    }
    return units, lists


def power(d, t, kind):
    """Hit points x damage per second: the figure the merge rule scales."""
    return d["baseHP"] * dps_of(d, t, kind)


def dps_of(d, t, kind):
    """Average damage per second over the unit's own attack cycle."""
    bullet = d["bulletID"]
    return d["baseAtk"] * spread(kind, bullet) / attack_cycle(kind, bullet, t)


def isclose(a, b):
    return math.isclose(a, b, rel_tol=1e-6)
