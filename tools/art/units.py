"""Design records of the two merge chains. Each step up the chain is a little
bigger and better equipped: wood, bronze, steel, gold, crystal, then cosmic,
with capes, glows and auras on the top members."""
from look import SKIN_TONES, HAIR


def chain_scale(i):
    return round(0.86 + (i - 1) * (0.24 / 9), 3)


MELEE = [
    # 1: a recruit with a wooden club
    dict(hairstyle='messy', hair=HAIR[0], skin=SKIN_TONES[0], torso='tunic', sleeve='main', legs='deep',
         boots='leather', weapon='club', moves='swing', stance='melee', mouth='grin'),
    # 2: militia with a short bronze sword and a wooden buckler
    dict(hairstyle='short', hair=HAIR[1], skin=SKIN_TONES[2], hat='headband', torso='vest', armor='leather',
         sleeve='main', legs='deep', boots='leather', weapon='sword', wmat='bronze', offhand='buckler', omat='wood',
         moves='swing', stance='melee', mouth='smile'),
    # 3: bronze guard with a spear and a round shield
    dict(hairstyle='short', hair=HAIR[4], skin=SKIN_TONES[1], hat='helm_open', hat_mat='bronze', torso='plate',
         armor='bronze', sleeve='main', legs='deep', boots='leather', weapon='spear', wmat='bronze', pennant=True,
         offhand='round', omat='bronze', moves='thrust', stance='spear', mouth='stern'),
    # 4: steel footman: helm, mail, sword and kite shield
    dict(hairstyle='short', hair=HAIR[2], skin=SKIN_TONES[0], hat='helm_open', hat_mat='steel', torso='plate',
         armor='steel', pauldron='steel', sleeve='main', legs='deep', boots='steel', weapon='sword', wmat='steel',
         guard_mat='steel', offhand='kite', omat='steel', oemblem='chevron', moves='swing', stance='melee', eyes='fierce',
         mouth='stern'),
    # 5: knight in full steel with a plume, longsword and heater shield
    dict(hat='helm_full', hat_mat='steel', plume=True, torso='plate', armor='steel', emblem='star', pauldron='steel',
         gauntlet='steel', sleeve='steel', legs='steel', boots='steel', weapon='longsword', wmat='steel',
         offhand='heater', omat='steel', oemblem='star', moves='swing', stance='melee', eye_col='#9ff3ff'),
    # 6: gold-trimmed axe knight with a short cape
    dict(hairstyle='short', hair=HAIR[3], skin=SKIN_TONES[1], hat='helm_open', hat_mat='gold', plume=True,
         torso='plate', armor='gold', emblem='sun', pauldron='gold', gauntlet='steel', sleeve='deep', legs='steel',
         boots='gold', weapon='axe', wmat='gold', cape=True, cape_len=26, moves='heavy', stance='heavy',
         eyes='fierce', mouth='grin'),
    # 7: paladin: golden armour, winged helm, shining warhammer
    dict(hairstyle='short', hair=HAIR[6], skin=SKIN_TONES[3], hat='helm_winged', hat_mat='gold', torso='plate',
         armor='gold', emblem='sun', pauldron='gold', pauldron_trim='steel', gauntlet='gold', sleeve='gold',
         legs='steel', boots='gold', weapon='hammer', wmat='gold', wglow='#fff1a0', offhand='heater', omat='gold',
         oemblem='star', cape=True, cape_trim='gold', moves='heavy', stance='heavy', eyes='fierce', mouth='stern'),
    # 8: crystal guardian with a glowing crystal greatsword
    dict(hat='helm_full', hat_mat='crystal', crest='gold', torso='plate', armor='crystal', emblem='gem',
         gem='#ff4fa0', pauldron='crystal', pauldron_trim='gold', gauntlet='crystal', sleeve='crystal', legs='steel',
         boots='crystal', weapon='greatsword', wmat='crystal', guard_mat='gold', wglow='#9ff3ff', wgem='#ff4fa0',
         cape=True, cape_trim='gold', aura='#7fe3ff', moves='heavy', stance='heavy', eye_col='#ffffff',
         specials=True, charge_col='#aef6ff'),
    # 9: storm champion: crystal and gold, a lightning glaive
    dict(hairstyle='spiky', hair=HAIR[3], skin=SKIN_TONES[0], hat='helm_winged', hat_mat='crystal', torso='plate',
         armor='gold', emblem='gem', gem='#56e0ff', pauldron='crystal', pauldron_trim='gold', gauntlet='gold',
         sleeve='crystal', legs='gold', boots='crystal', weapon='glaive', wmat='crystal', shaft_mat='gold',
         wglow='#c8f6ff', cape=True, cape_trim='gold', aura='#ffe27a', moves='thrust', stance='spear',
         eyes='fierce', mouth='grin', specials=True, charge_col='#fff3a0'),
    # 10: radiant champion: cosmic plate, wings of light, a great glowing sword
    dict(hairstyle='spiky', hair='#fff1a8', skin=SKIN_TONES[0], hat='helm_winged', hat_mat='cosmic', halo='#ffe27a',
         eyes='fierce', mouth='stern', torso='plate', armor='cosmic',
         emblem='cosmos', pauldron='cosmic', pauldron_trim='gold', gauntlet='gold', sleeve='main', legs='deep',
         boots='gold', weapon='greatsword', blade_len=54, wmat='gold', guard_mat='cosmic', wglow='#fff1a0', wgem='#7fe3ff',
         cape=True, cape_trim='gold', cape_len=40, aura='#c38bff', aura_stars=True, wings='light',
         wing_col='#fff4c2', moves='heavy', stance='heavy', specials=True, charge_col='#fff1a0'),
]

RANGED = [
    # 1: slinger in a bandana
    dict(hairstyle='messy', hair=HAIR[2], skin=SKIN_TONES[1], hat='headband', torso='tunic', sleeve='main',
         legs='deep', boots='leather', weapon='sling', offhand='stone', moves='sling', stance='sling', mouth='grin'),
    # 2: hooded archer with a short bow
    dict(hairstyle='short', hair=HAIR[0], skin=SKIN_TONES[0], hat='hood', torso='tunic', sleeve='main',
         legs='leather', boots='leather', weapon='bow', wmat='wood', moves='bow', stance='bow', mouth='smile'),
    # 3: crossbowman in a leather cap and bronze-fitted crossbow
    dict(hairstyle='short', hair=HAIR[1], skin=SKIN_TONES[2], hat='leather_cap', torso='vest', armor='leather',
         sleeve='main', legs='deep', boots='leather', weapon='crossbow', wmat='bronze', moves='crossbow',
         stance='crossbow', mouth='stern', eyes='fierce'),
    # 4: steel-shouldered ranger with a longbow and a short cape
    dict(hairstyle='long', hair=HAIR[3], skin=SKIN_TONES[4], hat='hood', torso='vest', armor='leather',
         pauldron='steel', sleeve='main', legs='deep', boots='steel', weapon='longbow', wmat='steel',
         arrow_mat='steel', cape=True, cape_len=24, cape_key='deep', moves='bow', stance='bow', eyes='fierce',
         mouth='smile'),
    # 5: apprentice mage with a staff and a spell book
    dict(hairstyle='short', hair=HAIR[5], skin=SKIN_TONES[0], hat='wizard', hat_mat='bronze', torso='robe',
         armor='bronze', sleeve='main', legs='deep', boots='leather', weapon='staff', orb='#7fd8ff',
         offhand='book', moves='staff', stance='staff', mouth='smile'),
    # 6: fire mage: a flaming staff throwing spreads of fire
    dict(hairstyle='wild', hair='#e8552a', skin=SKIN_TONES[1], hat='circlet', hat_mat='gold', gem='#ff7a1f', torso='robe',
         armor='gold', pauldron='gold', sleeve='main', legs='deep', boots='gold', weapon='firestaff', shaft_mat='wood',
         wglow='#ffb02e', offhand='fireball_hand', moves='staff', stance='staff', eyes='fierce', mouth='grin',
         charge_col='#ffb02e'),
    # 7: frost sorcerer with a crystal staff of piercing ice
    dict(hairstyle='long', hair=HAIR[6], skin=SKIN_TONES[4], hat='circlet', hat_mat='crystal', gem='#56e0ff',
         torso='robe', armor='crystal', sleeve='main', legs='deep', boots='crystal', weapon='icestaff',
         shaft_mat='steel', wglow='#aef6ff', orb='#aef6ff', cape=True, cape_trim='crystal', moves='staff',
         stance='staff', eyes='fierce', mouth='stern', charge_col='#c8f6ff'),
    # 8: storm wizard with a forked lightning staff
    dict(hairstyle='long', hair=HAIR[6], skin=SKIN_TONES[0], hat='wizard', hat_mat='gold', beard='#f4f4f4',
         torso='robe', armor='gold', sleeve='main', legs='deep', boots='gold', weapon='stormstaff', shaft_mat='gold',
         wglow='#fff7a0', orb='#eaf6ff', cape=True, cape_trim='gold', aura='#9fd8ff', moves='staff',
         stance='staff', eyes='fierce', mouth='stern', specials=True, charge_col='#fff7a0'),
    # 9: arcane gunner with a missile rune cannon
    dict(hairstyle='spiky', hair=HAIR[1], skin=SKIN_TONES[2], hat='goggles', hat_mat='gold', lens='#3dffc8', torso='plate',
         armor='gold', emblem='gem', gem='#3dffc8', pauldron='gold', pauldron_trim='crystal', gauntlet='gold',
         sleeve='deep', legs='deep', boots='gold', weapon='runecannon', wmat='steel', orb='#3dffc8', cape=True,
         cape_trim='gold', aura='#5effd0', moves='gun', stance='gun', eyes='fierce', mouth='grin', specials=True,
         charge_col='#7fffd4'),
    # 10: cosmic gunner-sorcerer with a star cannon and a floating orb
    dict(hairstyle='short', hair='#f4f0ff', skin=SKIN_TONES[3], hat='hood', hood_mat='cosmic', hood_trim='gold',
         torso='plate', armor='cosmic', emblem='cosmos', pauldron='cosmic', pauldron_trim='gold', gauntlet='gold',
         sleeve='main', legs='deep', boots='gold', weapon='starcannon', wmat='gold', orb='#ff8af0',
         offhand='orb', orb2='#ffd86b', cape=True, cape_trim='gold', cape_len=38, aura='#c38bff', aura_stars=True,
         wings='light', wing_col='#e8d4ff', moves='gun', stance='gun', eyes='glow', eye_col='#ffe27a',
         specials=True, charge_col='#ff9af4'),
]


def chain_designs():
    out = []
    for i, d in enumerate(MELEE, 1):
        d = dict(d)
        d.update(id='Danh_Gan_%d' % i, s=chain_scale(i), kind='melee', tier=i)
        out.append(d)
    for i, d in enumerate(RANGED, 1):
        d = dict(d)
        d.update(id='Danh_Xa_%d' % i, s=chain_scale(i), kind='ranged', tier=i)
        out.append(d)
    return out


# What each unit's look was drawn for: the projectile sprite (content/art/fx) and the kind of
# attack its weapon suggests. Written into clips.json for whoever authors the unit definitions.
HINTS = {
    'Danh_Xa_1': {'projectile': 'sling_stone', 'attackStyle': 'shot'},
    'Danh_Xa_2': {'projectile': 'arrow', 'attackStyle': 'shot'},
    'Danh_Xa_3': {'projectile': 'crossbow_bolt', 'attackStyle': 'shot'},
    'Danh_Xa_4': {'projectile': 'arrow', 'attackStyle': 'shot'},
    'Danh_Xa_5': {'projectile': 'magic_bolt', 'attackStyle': 'shot'},
    'Danh_Xa_6': {'projectile': 'fireball', 'attackStyle': 'spread'},
    'Danh_Xa_7': {'projectile': 'piercing_bolt', 'attackStyle': 'piercing'},
    'Danh_Xa_8': {'projectile': 'lightning_strike', 'attackStyle': 'lightning', 'ultimateProjectile': 'ultimate_strike'},
    'Danh_Xa_9': {'projectile': 'homing_missile', 'attackStyle': 'homing', 'ultimateProjectile': 'ultimate_strike'},
    'Danh_Xa_10': {'projectile': 'laser_segment', 'attackStyle': 'laser', 'skillProjectile': 'cosmic_orb',
                   'ultimateProjectile': 'ultimate_strike'},
    'Danh_Gan_8': {'skillProjectile': 'ice_shard', 'ultimateProjectile': 'ultimate_strike'},
    'Danh_Gan_9': {'skillProjectile': 'spread_pellet', 'ultimateProjectile': 'lightning_strike'},
    'Danh_Gan_10': {'skillProjectile': 'cosmic_orb', 'ultimateProjectile': 'ultimate_strike'},
    'Rock_Hurler': {'projectile': 'rock', 'attackStyle': 'shot'},
    'Poison_Spider': {'projectile': 'poison_spit', 'attackStyle': 'shot'},
    'Mad_Queen': {'projectile': 'magic_bolt', 'attackStyle': 'shot'},
    'Fire_Demon': {'projectile': 'fireball', 'attackStyle': 'shot'},
    'Boss_meo_1': {'skillProjectile': 'boss_bullet_1', 'ultimateProjectile': 'ultimate_strike'},
    'Boss_meo_2': {'skillProjectile': 'boss_bullet_2', 'ultimateProjectile': 'ultimate_strike'},
    'Boss_meo_3': {'projectile': 'boss_bullet_3', 'attackStyle': 'shot', 'skillProjectile': 'boss_bullet_3',
                   'ultimateProjectile': 'ultimate_strike'},
}
