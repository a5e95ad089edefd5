/*
 * Checks the numbers and copies behind a unit without starting an engine: level and star formulas,
 * upgrade tables and costs, attribute bonuses, skin filtering, clip timing and the manager's
 * lookups. Definition() builds one small, known definition that the tests adjust; CreateInstance
 * turns it into a unit's own copy, which is then compared with its source. Many expected values
 * stand in tables of cases. The amount source for upgrade costs is shared by the whole process, so
 * the test that sets it also clears it.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GridCreator.h"
#include "platform/Log.h"

using namespace game;

namespace {

// animEvent and its normal value start equal, since speed changes are worked out from the normal
// one. The flags say for which skins CreateInstance keeps the variant. The id is not set here; an
// instance's variants are expected to carry the id of their table.
AnimData Variant(const char* clip, float length, float hit, bool skin0 = true, bool skin1 = true,
                 bool skin2 = true) {
    AnimData d;
    d.name = clip;
    d.anim = {clip, length};
    d.animEventNormal = d.animEvent = hit;
    d.duration = length;
    d.skin0 = skin0;
    d.skin1 = skin1;
    d.skin2 = skin2;
    return d;
}

// Effects are filtered by their own skin flags, apart from those of the variant holding them, so a
// kept variant can still lose an effect.
AnimEffect Effect(float delay, bool skin0 = true, bool skin1 = true, bool skin2 = true) {
    AnimEffect e;
    e.delay = e.delayNormal = delay;
    e.skin0 = skin0;
    e.skin1 = skin1;
    e.skin2 = skin2;
    e.sounds = {"Shoot"};
    return e;
}

// baseHP 100, rateUpgradeHP 10 as in the documented examples; an Attack table with three
// variants for skins 0/1/2 and an Idle table.
CharacterData Definition(ItemID id = ItemID::Danh_Gan_1, int32_t star = 0) {
    CharacterData d;
    d.id = id;
    // The hero formulas and the skin filter work from the distance between this star and the star
    // asked for.
    d.star = star;
    d.baseHP = 100;
    d.rateUpgradeHP = 10;
    d.baseAtk = 40;
    d.rateUpgradeAtk = 2.5f;
    d.maxHp = 100;
    d.hp.SetValue(100);
    d.baseGoldLevelUp = 1000;
    d.addGoldLevelup = 250;
    d.videoUnlock = 2;
    d.level_unlock_require = 7;
    AnimInfo attack;
    attack.id = AnimID::Attack;
    attack.animDatas.push_back(Variant("attack", 0.8f, 0.4f, true, false, false));   // skin 0 only
    attack.animDatas.push_back(Variant("attack2", 0.8f, 0.4f, false, true, false));  // skin 1 only
    attack.animDatas.push_back(Variant("attack3", 0.8f, 0.4f, false, false, true));  // skin 2 only
    attack.animDatas[0].effects = {Effect(0.1f, true, false, false), Effect(0.2f)};
    attack.animDatas[1].effects = {Effect(0.1f, false, true, false), Effect(0.2f, true, false, true)};
    AnimInfo idle;
    idle.id = AnimID::Idle;
    idle.animDatas.push_back(Variant("idle", 1.4f, 0));
    // Idle comes first, so animInfos[1] is the Attack table wherever a test indexes it directly.
    d.animInfos = {idle, attack};
    d.soLanEvovle = 2;
    d.upgradeDatas = CharacterData::GenerateUpgradeDatas(2);
    d.SetRoots();
    return d;
}

// GetAnimInfo gives null for an id without a table and the result is dereferenced here, so ask
// only for ids the definition holds.
std::vector<std::string> Clips(const CharacterData& d, AnimID id) {
    std::vector<std::string> out;
    for (const auto& v : d.GetAnimInfo(id)->animDatas) out.push_back(v.anim.name);
    return out;
}

}  // namespace

// HP has the same shape as the damage sums below: (100*0.05 + 10*L)*L + 100, plus 50 for one star
// above the definition's 2. Level 5 at star 3 is 55*5 + 100 + 50 = 425, and one star below takes
// 50 off. For enemies L is the stage: level 12 is stage 4, and 45*4 + 100 + 50 = 330. Gold is 1000
// + 6*250 = 2500.
TEST(CharacterDataFormulas, DocumentedExamplesInSinglePrecision) {
    CharacterData d = Definition(ItemID::Danh_Gan_1, 2);
    struct Case {
        const char* what;
        int32_t got;
        int32_t want;
    } cases[] = {
        {"hero HP at its star, level 1", d.GetBaseHeroHP(2, 1), 115},
        {"hero HP one star up, level 5", d.GetBaseHeroHP(3, 5), 425},
        {"hero HP below its star", d.GetBaseHeroHP(1, 0), 50},
        // (40*0.05 + 2.5*4)*4 + 40 = 88, plus 40*0.5*1 = 108
        {"hero damage one star up, level 4", d.GetBaseHeroDamage(3, 4), 108},
        {"enemy HP level 1 (stage 1)", d.GetEnemyHpByLevel(1), 165},
        {"enemy HP level 12 (stage 4)", d.GetEnemyHpByLevel(12), 330},
        {"enemy HP level 30 (stage 10)", d.GetEnemyHpByLevel(30), 1300},
        // stage 10: 40*0.5*3 + (2 + 25)*10 + 40 = 370
        {"enemy damage level 30", d.GetEnemyDmgByLevel(30), 370},
        {"gold of level 6", d.GetBaseGoldUpLevel(9, 6), 2500},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// The stage is the level divided by the step, rounded down and at least 1: 5/3 gives 1, 6/3 gives
// 2 and 0/3 is raised to 1. A step of zero or less gives stage 1 at level 30 too.
TEST(CharacterDataFormulas, EnemyStageIsOneWithoutAPositiveStep) {
    CharacterData d = Definition();
    struct Case {
        int32_t perLevel, level, stage;
    } cases[] = {{3, 0, 1}, {3, 5, 1}, {3, 6, 2}, {3, 30, 10}, {0, 30, 1}, {-2, 30, 1}, {1, 7, 7}};
    for (const auto& c : cases) {
        d.enemyLvUpPerLevel = c.perLevel;
        EXPECT_EQ(d.GetEnemyStage(c.level), c.stage) << c.perLevel << " per stage, level " << c.level;
        if (c.stage == 1) {
            EXPECT_EQ(d.GetEnemyHpByLevel(c.level), 165);
        }
    }
}

TEST(CharacterDataFormulas, HugeNumbersSaturateInsteadOfOverflowing) {
    CharacterData d = Definition();
    d.baseHP = 2000000000;
    // A hundred stars above the definition add 100 * 0.5 * 2000000000, far past the 32-bit range,
    // so the result stops at the largest int32_t.
    EXPECT_EQ(d.GetBaseHeroHP(100, 0), 2147483647);
}

// A count of n evolutions makes n + 1 rows, five levels apart, because the last row only levels up
// and has nothing to evolve into. A count of -1 makes no rows.
TEST(UpgradeTable, GeneratedFromEvolutions) {
    auto rows = CharacterData::GenerateUpgradeDatas(2);
    ASSERT_EQ(rows.size(), 3u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].level, static_cast<int32_t>(5 * (i + 1)));
        const auto* level = rows[i].GetUpLevelRequireData(UpgradeType::Level);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->requires_.empty());
        EXPECT_EQ(level->attributeModifys,
                  (std::vector<AttributeModify>{{ItemID::HP, ModifyType::Percent, 0.1f}}));
        const auto* evolve = rows[i].GetUpLevelRequireData(UpgradeType::Evolve);
        if (i < 2) {
            ASSERT_NE(evolve, nullptr);
            EXPECT_EQ(evolve->requires_, (std::vector<ItemValue>{{ItemID::Ads, 1}}));
            EXPECT_EQ(evolve->attributeModifys,
                      (std::vector<AttributeModify>{{ItemID::Damage, ModifyType::Percent, 0.1f}}));
        } else {
            EXPECT_EQ(evolve, nullptr) << "the last row has no evolve step";
        }
    }
    EXPECT_TRUE(CharacterData::GenerateUpgradeDatas(-1).empty());
}

// Level and Unlock cost 1000 + 250 * level gold: 1750 at level 3, and 2250 plus the authored 75 at
// level 5. Evolve asks for what the row at exactly that level says, so level 5 needs one Ads while
// level 7, which has no row, needs nothing. PlayingLevel stays at -1 except for Unlock, which
// takes 7 from level_unlock_require and the video count from videoUnlock.
TEST(UpgradeRequire, CostsByTypeAndRow) {
    CharacterData d = Definition();
    // An authored extra cost on the level-5 row.
    d.upgradeDatas[0].requires_[0].requires_.push_back({ItemID::Gold, 75});
    using Entries = std::vector<std::pair<ItemID, int32_t>>;
    struct Case {
        int32_t level;
        UpgradeType type;
        Entries want;
        int32_t videos;
    } cases[] = {
        {3,
         UpgradeType::Level,
         {{ItemID::Gold, 1750}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 0}},
         0},
        {5,
         UpgradeType::Level,
         {{ItemID::Gold, 2325}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 0}},
         0},
        {5,
         UpgradeType::Evolve,
         {{ItemID::Gold, 0}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 1}},
         0},
        {7,
         UpgradeType::Evolve,
         {{ItemID::Gold, 0}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 0}},
         0},
        {2,
         UpgradeType::Unlock,
         {{ItemID::Gold, 1500}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, 7}, {ItemID::Ads, 0}},
         2},
        {2,
         UpgradeType::None,
         {{ItemID::Gold, 0}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 0}},
         0},
    };
    for (const auto& c : cases) {
        auto r = d.GetUpgradeRequire(c.level, c.type);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->requires_, c.want) << "level " << c.level << " type " << static_cast<int>(c.type);
        EXPECT_EQ(r->videoUnlock, c.videos);
        EXPECT_EQ(r->heroID, d.id);
        EXPECT_EQ(r->level, c.level);
    }
}

TEST(UpgradeRequire, AnItemOutsideTheEntriesIsLoggedAndLeftOut) {
    CharacterData d = Definition();
    // Row 1 is level 10, and its second requirement is the evolve one. Star is none of the four
    // entries a cost holds, so it must not be appended, and the row's Ads cost still has to count.
    d.upgradeDatas[1].requires_[1].requires_.push_back({ItemID::Star, 3});
    engine::Log::Capture log;
    auto r = d.GetUpgradeRequire(10, UpgradeType::Evolve);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[ItemID::Ads], 1);
    EXPECT_EQ(r->requires_.size(), 4u);
    EXPECT_TRUE(log.ContainsError("Star"));
}

TEST(UpgradeRequire, IsEnoughChecksEveryEntryInOrder) {
    std::map<ItemID, int32_t> held;
    auto amountOf = [&](ItemID id) {
        auto it = held.find(id);
        return it == held.end() ? 0 : it->second;
    };
    // An item that is not held reads as 0, which already meets a need of 0 or -1.
    UpgradeRequire fresh(ItemID::Danh_Gan_1, 5);
    EXPECT_TRUE(fresh.IsEnough(amountOf)) << "defaults are 0 or -1: nothing is needed";

    UpgradeRequire r(ItemID::Danh_Gan_1, 5);
    r[ItemID::Gold] = 500;
    r[ItemID::Ads] = 1;
    std::vector<ItemID> asked;
    auto recording = [&](ItemID id) {
        asked.push_back(id);
        return amountOf(id);
    };
    // Ads is met and Gold is not. Gold comes first, so the source is asked once and Ads is not
    // looked up.
    held[ItemID::Ads] = 1;
    EXPECT_FALSE(r.IsEnough(recording));
    EXPECT_EQ(asked, std::vector<ItemID>{ItemID::Gold}) << "stops at the first unmet entry";
    held[ItemID::Gold] = 500;
    EXPECT_TRUE(r.IsEnough(amountOf));
    held[ItemID::Ads] = 0;
    EXPECT_FALSE(r.IsEnough(amountOf));
}

// IsEnough without an argument asks a static source. With none set it answers no and logs one
// error, rather than taking the cost as paid. The last line clears the source, which would
// otherwise stay set for later tests in the same process.
TEST(UpgradeRequire, ProcessWideSourceIsWhatTheProfilePlugsIn) {
    UpgradeRequire r(ItemID::Danh_Gan_1, 5);
    r[ItemID::Gold] = 10;
    {
        engine::Log::Capture log;
        UpgradeRequire::SetAmountSource(nullptr);
        EXPECT_FALSE(r.IsEnough());
        EXPECT_EQ(log.errorCount(), 1u);
    }
    UpgradeRequire::SetAmountSource([](ItemID id) { return id == ItemID::Gold ? 10 : 0; });
    EXPECT_TRUE(r.IsEnough());
    UpgradeRequire::SetAmountSource(nullptr);
}

// Worked through, the HP bonuses of rows 5, 10 and 15 are 37, 115 and 242, and the damage bonuses
// of rows 5 and 10 are 11 and 31. Level 12 with cap 15 gives 100 + 37 + 115 = 252 HP and 40 + 11 +
// 31 = 82 damage. Level 5 with cap 5 gains HP but no damage, as row 5 is not below the cap. Row 15
// has no evolve step, so even a cap of 99 adds no third damage bonus.
TEST(ApplyAttributeModifys, LevelRowsByLevelEvolveRowsBelowTheCap) {
    // Rows at 5, 10, 15: HP +10% of the level's HP per reached row; damage +10% per row below the
    // cap. At row level L the HP base is trunc((5 + 10L)L + 100) and the damage base
    // trunc((2 + 2.5L)L + 40).
    auto hpBonus = [](int32_t L) {
        return static_cast<int32_t>(0.1f * static_cast<float>((5 + 10 * L) * L + 100));
    };
    auto dmgBonus = [](int32_t L) {
        return static_cast<int32_t>(0.1f *
                                    static_cast<float>(static_cast<int32_t>((2.0f + 2.5f * L) * L + 40)));
    };
    struct Case {
        int32_t level, maxLevel, maxHp, dmg;
    } cases[] = {
        {0, 0, 100, 40},
        {4, 5, 100, 40},
        {5, 5, 100 + hpBonus(5), 40},
        {5, 10, 100 + hpBonus(5), 40 + dmgBonus(5)},
        {12, 15, 100 + hpBonus(5) + hpBonus(10), 40 + dmgBonus(5) + dmgBonus(10)},
        {15, 99, 100 + hpBonus(5) + hpBonus(10) + hpBonus(15), 40 + dmgBonus(5) + dmgBonus(10)},
    };
    for (const auto& c : cases) {
        CharacterData d = Definition();
        // Bonuses change the instance itself, so each case starts from a fresh one.
        auto inst = d.CreateInstance(CharacterSide::Player, 0);
        inst->ApplyAttributeModifys(c.level, c.maxLevel);
        EXPECT_EQ(inst->maxHp, c.maxHp) << "level " << c.level << " cap " << c.maxLevel;
        EXPECT_EQ(inst->hp.Value(), c.maxHp) << "hp is set to the new maximum";
        for (const auto& v : inst->GetAnimInfo(AnimID::Attack)->animDatas) EXPECT_EQ(v.dmg, c.dmg);
        EXPECT_EQ(inst->GetAnimInfo(AnimID::Idle)->animDatas[0].dmg, 40)
            << "only Attack variants gain damage";
    }
}

// Add drops the fraction: 25.9 gives 25 HP and 7.7 gives 7 damage. Unlock, or an attribute such as
// Gold, leaves both stats as they were.
TEST(ApplyAttributeModify, AddAndUnlockAndOtherAttributes) {
    struct Case {
        AttributeModify m;
        int32_t maxHp, dmg;
    } cases[] = {
        {{ItemID::HP, ModifyType::Add, 25.9f}, 125, 40}, {{ItemID::Damage, ModifyType::Add, 7.7f}, 100, 47},
        {{ItemID::HP, ModifyType::Unlock, 50}, 100, 40}, {{ItemID::Damage, ModifyType::Unlock, 50}, 100, 40},
        {{ItemID::Gold, ModifyType::Add, 50}, 100, 40},
    };
    for (const auto& c : cases) {
        auto inst = Definition().CreateInstance(CharacterSide::Enemy, 0);
        inst->ApplyAttributeModify(c.m, 5);
        EXPECT_EQ(inst->maxHp, c.maxHp);
        EXPECT_EQ(inst->GetTotalDmgLevel(), c.dmg);
    }
}

// The distance star - 2 picks the skin: 0 keeps skin 0, 1 keeps skin 1, 2 or more keeps skin 2,
// and a negative distance filters nothing. At star 3 attack2 stays, but its second effect is
// marked for skins 0 and 2 and drops out.
TEST(CreateInstance, SkinFilterByStarsAboveTheDefinition) {
    CharacterData d = Definition(ItemID::Danh_Gan_1, 2);
    struct Case {
        int32_t star;
        std::vector<std::string> attacks;
        std::vector<size_t> effectsPerVariant;
    } cases[] = {
        {1, {"attack", "attack2", "attack3"}, {2, 2, 0}},  // below the definition: nothing removed
        {2, {"attack"}, {2}},                              // skin0: its first effect is skin0 only
        {3, {"attack2"}, {1}},                             // skin1: the skin0/skin2 effect goes
        {7, {"attack3"}, {0}},                             // >= 2 above: skin2
    };
    for (const auto& c : cases) {
        auto inst = d.CreateInstance(CharacterSide::Player, c.star);
        EXPECT_EQ(inst->star, c.star);
        EXPECT_EQ(Clips(*inst, AnimID::Attack), c.attacks) << "star " << c.star;
        const auto& variants = inst->GetAnimInfo(AnimID::Attack)->animDatas;
        for (size_t i = 0; i < variants.size(); ++i) {
            EXPECT_EQ(variants[i].effects.size(), c.effectsPerVariant[i])
                << "star " << c.star << " variant " << i;
            EXPECT_EQ(variants[i].id, AnimID::Attack);
            EXPECT_EQ(variants[i].dmg, 40);
            // The root of a copied variant has to lead to the new instance, not back to the
            // definition.
            EXPECT_EQ(variants[i].root, inst.get());
        }
    }
    EXPECT_EQ(Clips(d, AnimID::Attack).size(), 3u) << "the definition keeps every variant";
}

TEST(CreateInstance, OwnHitPointsAndTablesCarryTheRest) {
    CharacterData d = Definition();
    // The definition gets an odd hp value and a listener, so that either one being carried over
    // into an instance would show.
    d.hp.SetValue(7);
    d.mergeOrder = 3;
    d.characterName = "Club Recruit";
    d.bulletID = ItemID::Arrow;
    int heard = 0;
    d.hp.AddListener([&](int32_t) { ++heard; });

    auto a = d.CreateInstance(CharacterSide::Player, 0);
    auto b = d.CreateInstance(CharacterSide::Enemy, 0);
    EXPECT_EQ(a->hp.Value(), 100) << "an instance starts at baseHP";
    EXPECT_EQ(a->hp.ListenerCount(), 0u) << "listeners of the definition are not copied";
    a->hp -= 30;
    EXPECT_EQ(a->hp.Value(), 70);
    EXPECT_EQ(b->hp.Value(), 100);
    EXPECT_EQ(d.hp.Value(), 7);
    EXPECT_EQ(heard, 0);

    // A speed change rewrites the timing in place, which is why each instance needs its own
    // tables: this attack now lasts 0.4 s while the other unit's stays at 0.8 s.
    a->GetAnimInfo(AnimID::Attack)->animDatas[0].SetTimeScale(2);
    EXPECT_FLOAT_EQ(b->GetAnimInfo(AnimID::Attack)->animDatas[0].duration, 0.8f);
    EXPECT_FLOAT_EQ(d.GetAnimInfo(AnimID::Attack)->animDatas[0].effects[1].delay, 0.2f)
        << "one unit's playback speed never changes another's effect timing";

    EXPECT_EQ(a->mergeOrder, 3);
    EXPECT_EQ(a->characterName, "Club Recruit");
    EXPECT_EQ(a->bulletID, ItemID::Arrow);
    EXPECT_EQ(a->upgradeDatas, d.upgradeDatas);
    EXPECT_EQ(a->maxHp, d.maxHp);
}

// Cases run one after another without a reset. Going from scale 2 to 0.5 must give 1.0 / 0.5 = 2 s
// from the normal length; dividing the current 0.5 s would give 1 s.
TEST(AnimData, TimeScaleRecomputesTimingFromTheNormalValues) {
    AnimData v = Variant("attack", 1.0f, 0.2f);
    v.effects = {Effect(0.3f), Effect(0.0f)};
    struct Case {
        float scale, duration, event, delay;
    } cases[] = {{2, 0.5f, 0.1f, 0.15f}, {0.5f, 2.0f, 0.4f, 0.6f}, {1, 1.0f, 0.2f, 0.3f}};
    for (const auto& c : cases) {
        v.SetTimeScale(c.scale);
        EXPECT_FLOAT_EQ(v.timeScale(), c.scale);
        EXPECT_FLOAT_EQ(v.duration, c.duration) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(v.animEvent, c.event) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(v.effects[0].delay, c.delay) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(v.effects[1].delay, 0.0f);
    }
    engine::Log::Capture log;
    v.SetTimeScale(0);
    EXPECT_FLOAT_EQ(v.timeScale(), 1.0f) << "a zero scale is refused";
    EXPECT_FLOAT_EQ(v.duration, 1.0f);
    EXPECT_EQ(log.errorCount(), 1u);
}

// At scale 0.5 the event sits at 0.2 / 0.5 = 0.4 s, and the clone takes that as its normal value
// at scale 1. Duration differs: the clone first keeps the stretched 2 s, but its next scale change
// starts from the 1 s clip and gives 1 / 2 = 0.5 s.
TEST(AnimData, CloneTakesTheCurrentTimingAsItsNormalTiming) {
    AnimData v = Variant("attack", 1.0f, 0.2f);
    v.effects = {Effect(0.3f)};
    v.SetTimeScale(0.5f);
    AnimData c = v.Clone();
    EXPECT_FLOAT_EQ(c.timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(c.animEventNormal, 0.4f);
    EXPECT_FLOAT_EQ(c.animEvent, 0.4f);
    EXPECT_FLOAT_EQ(c.duration, 2.0f);
    c.SetTimeScale(2);
    EXPECT_FLOAT_EQ(c.animEvent, 0.2f);
    EXPECT_FLOAT_EQ(c.duration, 0.5f) << "duration follows the clip length";
}

// A missing table gives null besides the log line, so a caller has to check the result before
// using it.
TEST(CharacterData, MissingAnimationIsLogged) {
    CharacterData d = Definition();
    engine::Log::Capture log;
    EXPECT_EQ(d.GetAnimInfo(AnimID::Skill), nullptr);
    EXPECT_TRUE(log.ContainsError("Miss anim Skill"));
    EXPECT_NE(d.GetAnimInfo(AnimID::Idle), nullptr);
}

TEST(CharacterData, ValidateFillsNameIdsBonesAndTable) {
    CharacterData d = Definition(ItemID::Danh_Xa_3);
    d.characterName.clear();
    d.upgradeDatas.clear();
    d.soLanEvovle = 1;
    // An id that disagrees with its table is put back to the table's id. The delay edited below
    // becomes the new delayNormal, replacing 0.1, so later speed changes start from 0.45.
    d.animInfos[1].animDatas[1].id = AnimID::Run;
    d.animInfos[1].animDatas[0].effects[0].delay = 0.45f;
    SkeletonSummary skel{"Danh_Xa_3", {"root", "TayPhai", "Bung"}, {"Azure", "Verdant", "Noel"}, {}};
    d.Validate(&skel, nullptr);
    EXPECT_EQ(d.characterName, "Danh_Xa_3");
    EXPECT_EQ(d.upgradeDatas, CharacterData::GenerateUpgradeDatas(1));
    EXPECT_EQ(d.animInfos[1].animDatas[1].id, AnimID::Attack);
    EXPECT_FLOAT_EQ(d.animInfos[1].animDatas[0].effects[0].delayNormal, 0.45f);
    EXPECT_EQ(d.spineData.AllBones, skel.bones);
    EXPECT_EQ(d.spineData.skins, skel.skins);
    EXPECT_EQ(d.animInfos[0].GetBoneNames(), skel.bones);
    EXPECT_TRUE(d.uiSpineData.AllBones.empty()) << "no summary, nothing refilled";
}

namespace {

// Ids count up from 1400 for the melee chain and from 1450 for the ranged one. Base HP grows with
// the position, 100 to 300 and 1000 to 3000, so the value alone tells which definition a lookup
// found. Validate runs after the last Add, when the lists are complete.
CharacterDataManager Registry() {
    CharacterDataManager m;
    for (int i = 0; i < 3; ++i) {
        auto d = std::make_unique<CharacterData>(Definition(static_cast<ItemID>(1400 + i)));
        d->baseHP = 100 * (i + 1);
        m.Add(std::move(d), CharacterDataManager::List::Meele);
        auto r = std::make_unique<CharacterData>(Definition(static_cast<ItemID>(1450 + i)));
        r->baseHP = 1000 * (i + 1);
        r->baseAtk = 10 * (i + 1);
        m.Add(std::move(r), CharacterDataManager::List::Range);
    }
    m.Add(std::make_unique<CharacterData>(Definition(ItemID::Chest_Monster)),
          CharacterDataManager::List::Enemy);
    m.Validate();
    return m;
}

}  // namespace

TEST(CharacterDataManager, LookupsByChainAndValidation) {
    CharacterDataManager m = Registry();
    EXPECT_EQ(m.Get(ItemID::Danh_Gan_2)->baseHP, 200);
    EXPECT_EQ(m.Get(ItemID::Danh_Xa_3)->baseHP, 3000);
    EXPECT_EQ(m.Get(ItemID::Danh_Gan_9), nullptr);
    EXPECT_EQ(m.Get(ItemID::Chest_Monster), nullptr) << "Get knows only the chains";
    EXPECT_EQ(m.Find(ItemID::Chest_Monster)->id, ItemID::Chest_Monster);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.meelesMergerOrder[i]->mergeOrder, static_cast<int32_t>(i));
        EXPECT_EQ(m.rangesMergerOrder[i]->mergeOrder, static_cast<int32_t>(i));
    }
    auto hero = m.GetHeroClone(ItemID::Danh_Gan_3, 1, 4, 10);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->star, 1);
    EXPECT_EQ(hero->hp.Value(), 300);
    EXPECT_EQ(m.GetHeroClone(ItemID::Danh_Xa_1, 0, 1, 1), nullptr) << "heroes come from the melee list only";
}

// The boss takes the base HP and damage of the ranged definition whose mergeOrder is the unit
// count minus 2. Three units give 1, the second definition, with 1000 * 2 HP and 10 * 2 damage.
// When no definition fits, both stats are 1.
TEST(CharacterDataManager, BossStatsFollowTheBonusLevelsPlayerCount) {
    CharacterDataManager m = Registry();
    GridCreator levels;
    levels.listPlayerQuanID = {{5, {ItemID::Danh_Gan_1, ItemID::Danh_Gan_1, ItemID::Danh_Gan_1}},
                               {10, {ItemID::Danh_Gan_1}},
                               {15, {ItemID::Danh_Gan_1, ItemID::Danh_Gan_1}}};
    struct Case {
        int32_t level, hp, dmg;
    } cases[] = {
        {5, 2000, 20},   // 3 units: mergeOrder 1
        {15, 1000, 10},  // 2 units: mergeOrder 0
        {7, 3000, 30},   // no entry: 4 units, mergeOrder 2
        {10, 1, 1},      // 1 unit: no ranged definition has mergeOrder -1
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CharacterData::GetBossHp(c.level, levels, m), c.hp) << "level " << c.level;
        EXPECT_EQ(CharacterData::GetBossDmg(c.level, levels, m), c.dmg) << "level " << c.level;
    }
}
