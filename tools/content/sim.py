"""A small model of the game for tuning the levels: a sensible player's gold and board, and a
battle between two formations.

Economy (as the game pays it):
  * a new profile has 512 gold and one melee and one ranged unit of chain step 1;
  * buying a unit costs 288 and every gold purchase of that kind raises its price by 128;
  * a won level L pays (L + 1) x 500 + 800, plus, from level 4 on, a random 0..maxValue-1 hundreds
    (maxValue 5 up to level 10, then 10) - the model takes the average - times the spin's cell;
  * a video buys two units at no price rise.
The model is the autoplay bot with its catch-up paths (see Player), so the level curve is the one
the bot's tries table measures; melee stand in the front rows and ranged behind.

Battle: every unit walks (melee) or stands (ranged) and strikes its nearest living opponent in a
cycle of attack clip + idle; a hit interrupts the struck unit's attack (it plays its hit flinch
and starts the attack again), as the game's task scheduler does. Good enough to rank formations.
"""

import math

BOARD_W, BOARD_H, AREA_Y = 5, 6, 3
CELL_W, CELL_H = 1.45, 1.5
ORIGIN = (-0.2, -0.5)
MIN_X, MAX_X, MIN_Y, MAX_Y = -0.6, 7.0, 0.0, 9.0


def slot_pos(x, y):
    return (ORIGIN[0] + CELL_W * x, ORIGIN[1] + CELL_H * y - 0.2)


# ---------------------------------------------------------------- economy

SPIN_MULTIPLIER = 2  # the smallest cell of the spin, the one the bot's video stops on


def win_reward(level):
    max_value = 5 if level <= 10 else 10
    extra = (max_value - 1) / 2 * 100 if level + 1 > 4 else 0
    return ((level + 1) * 500 + 800 + extra) * SPIN_MULTIPLIER


def loss_reward(level):
    extra = 200 if level > 4 else 0
    return level * 200 + 1000 + extra


class Player:
    """The autoplay bot's gold, prices and board (a list of (kind, step)): it buys melee and ranged
    by turns (the other kind when the turn's kind is too dear) while a slot is free, merges every
    identical pair at once, then watches video_buys videos for units (two units of the turn's kind
    each, no price rise) and takes the spin's video (SPIN_MULTIPLIER) on every win."""

    def __init__(self, video_buys=2):
        self.video_buys = video_buys
        self.gold = 512
        self.price = {"melee": 288, "range": 288}
        self.units = [("melee", 0), ("range", 0)]
        self.bought = {"melee": 1, "range": 1}
        self.next_melee = True

    def merge_all(self):
        changed = True
        while changed:
            changed = False
            seen = {}
            for i, u in enumerate(sorted(self.units, key=lambda u: u[1])):
                if u in seen and u[1] < 9:
                    kind, step = u
                    self.units.remove(u)
                    self.units.remove(u)
                    self.units.append((kind, step + 1))
                    changed = True
                    break
                seen[u] = i

    def free(self):
        return len(self.units) < BOARD_W * AREA_Y

    def shop(self):
        while self.free():
            first = "melee" if self.next_melee else "range"
            second = "range" if self.next_melee else "melee"
            if self.gold >= self.price[first]:
                kind = first
                self.next_melee = not self.next_melee
            elif self.gold >= self.price[second]:
                kind = second
            else:
                break
            self.gold -= self.price[kind]
            self.price[kind] += 128
            self.bought[kind] += 1
            self.units.append((kind, 0))
            self.merge_all()
        for _ in range(self.video_buys):
            if not self.free():
                break
            kind = "melee" if self.next_melee else "range"
            self.next_melee = not self.next_melee
            for _ in range(2):
                if self.free():
                    self.units.append((kind, 0))
                    self.merge_all()

    def formation(self):
        """Board slots of the units: melee fill the front row (2) then row 1, ranged row 0 then 1."""
        melee = sorted([u for u in self.units if u[0] == "melee"], key=lambda u: -u[1])
        ranged = sorted([u for u in self.units if u[0] == "range"], key=lambda u: -u[1])
        free = {(x, y) for x in range(BOARD_W) for y in range(AREA_Y)}
        order_front = [(x, 2) for x in (2, 1, 3, 0, 4)] + [(x, 1) for x in (2, 1, 3, 0, 4)] + \
                      [(x, 0) for x in (2, 1, 3, 0, 4)]
        order_back = [(x, 0) for x in (2, 1, 3, 0, 4)] + [(x, 1) for x in (2, 1, 3, 0, 4)] + \
                     [(x, 2) for x in (2, 1, 3, 0, 4)]
        placed = []
        for group, order in ((melee, order_front), (ranged, order_back)):
            for u in group:
                for s in order:
                    if s in free:
                        free.remove(s)
                        placed.append((u, s))
                        break
        return placed


# ---------------------------------------------------------------- battle

class Fighter:
    __slots__ = ("side", "x", "y", "hp", "max_hp", "atk", "cycle", "hit_at", "flinch", "reach", "moves",
                 "speed", "t", "busy", "target", "splash", "pierce")

    def __init__(self, side, pos, stats):
        self.side = side
        self.x, self.y = pos
        self.hp = self.max_hp = float(stats["hp"])
        self.atk = float(stats["atk"])
        self.cycle = stats["cycle"]
        self.hit_at = stats["hit_at"]
        self.flinch = stats["flinch"]
        self.reach = stats["reach"]
        self.moves = stats["moves"]
        self.speed = stats.get("speed", 3.0)
        self.splash = stats.get("splash", 0.0)
        self.pierce = stats.get("pierce", False)
        self.t = 0.0
        self.busy = 0.0
        self.target = None


def battle(player_units, enemy_units, dt=0.05, limit=90.0):
    """Each list holds (stats, (x, y)). Returns (player_won, seconds, player hp fraction left,
    enemy hp fraction left)."""
    fighters = [Fighter(0, p, s) for s, p in player_units] + [Fighter(1, p, s) for s, p in enemy_units]
    sides = ([f for f in fighters if f.side == 0], [f for f in fighters if f.side == 1])
    total = [sum(f.max_hp for f in s) or 1.0 for s in sides]
    time = 0.0

    def nearest(f, foes):
        best, bd = None, 1e18
        for o in foes:
            if o.hp > 0:
                d = (o.x - f.x) ** 2 + (o.y - f.y) ** 2
                if d < bd:
                    best, bd = o, d
        return best

    def strike(src, dst, foes):
        targets = [dst]
        if src.splash > 0:
            targets = [o for o in foes if o.hp > 0 and math.hypot(o.x - dst.x, o.y - dst.y) <= src.splash]
        elif src.pierce:
            # Everything within half a cell of the line from the shooter through the target.
            dx, dy = dst.x - src.x, dst.y - src.y
            length = math.hypot(dx, dy) or 1.0
            targets = []
            for o in foes:
                if o.hp <= 0:
                    continue
                ox, oy = o.x - src.x, o.y - src.y
                along = (ox * dx + oy * dy) / length
                off = abs(ox * dy - oy * dx) / length
                if along > 0 and off < 0.5:
                    targets.append(o)
            if dst not in targets:
                targets.append(dst)
        for o in targets:
            o.hp -= src.atk / (2 if src.pierce else (1.5 if src.splash > 0 else 1))
            # The struck unit flinches: its attack starts over after the flinch.
            o.busy = o.flinch
            o.t = 0.0

    while time < limit:
        alive = [any(f.hp > 0 for f in s) for s in sides]
        if not all(alive):
            break
        for f in fighters:
            if f.hp <= 0:
                continue
            foes = sides[1 - f.side]
            if f.target is None or f.target.hp <= 0:
                f.target = nearest(f, foes)
                f.t = 0.0
            tgt = f.target
            if tgt is None:
                continue
            if f.busy > 0:
                f.busy -= dt
                continue
            dist = math.hypot(tgt.x - f.x, tgt.y - f.y)
            if dist > f.reach:
                if not f.moves:
                    f.target = None
                    continue
                step = min(f.speed * dt, dist - (f.reach - 0.5))
                if step > 0:
                    f.x += (tgt.x - f.x) / dist * step
                    f.y += (tgt.y - f.y) / dist * step
                f.t = 0.0
                continue
            before = f.t
            f.t += dt
            if before < f.hit_at <= f.t:
                strike(f, tgt, foes)
            if f.t >= f.cycle:
                f.t = 0.0
        time += dt
    left = [sum(max(0.0, f.hp) for f in s) / total[i] for i, s in enumerate(sides)]
    won = left[1] <= 0 and left[0] > 0
    return won, time, left[0], left[1]
