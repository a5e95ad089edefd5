/*
 * Pins down the item identifiers, the sets and merge rules built on them, and the derivation of
 * merge chains and gold values. Identifiers must keep their numbers and round-trip through their
 * names. The merge tests hand a GridCreator to ItemType, because the successor of a unit comes
 * from the chain stored there and not from its number. The shared GridCreator instance is touched
 * in one place, where it is saved first and put back afterwards.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "board/GridCreator.h"
#include "board/ItemID.h"
#include "board/ItemType.h"

using namespace game;

namespace {

// Builds consecutive identifiers by casting plain numbers, so Ids(29, 3) holds 29, 30 and 31. A
// count of 0 gives an empty list.
std::vector<ItemID> Ids(int32_t from, int32_t count) {
    std::vector<ItemID> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(static_cast<ItemID>(from + i));
    return v;
}

// A level asset with both chains in identifier order.
GridCreator Level() {
    GridCreator g;
    // Ten entries from 1400 end at Danh_Gan_10 (1409), which leaves the marker Danh_Gan_End (1410)
    // outside the chain. The ranged chain likewise stops at 1459, before Danh_Xa_End (1460).
    g.meelesMergeOrder = Ids(1400, 10);
    g.rangesMergeOrder = Ids(1450, 10);
    return g;
}

}  // namespace

TEST(ItemID, NumbersAndNamesAreFixed) {
    struct Case {
        ItemID id;
        int32_t number;
        const char* name;
    } cases[] = {
        {ItemID::None, 0, "None"},
        {ItemID::Gold, 10, "Gold"},
        {ItemID::CanMerge_fx, 34, "CanMerge_fx"},
        {ItemID::mapBg_6, 71, "mapBg_6"},
        {ItemID::Slot2D, 103, "Slot2D"},
        {ItemID::Char_End, 210, "Char_End"},
        {ItemID::Khung_Long_End, 310, "Khung_Long_End"},
        {ItemID::Boss3_Bullet, 428, "Boss3_Bullet"},
        {ItemID::Melee_End, 512, "Melee_End"},
        {ItemID::Range_End, 611, "Range_End"},
        {ItemID::Hero_1, 702, "Hero_1"},
        {ItemID::pack_gold_3, 804, "pack_gold_3"},
        {ItemID::V_Hit_fx, 903, "V_Hit_fx"},
        {ItemID::SpiderMan_Tu_fx, 1002, "SpiderMan_Tu_fx"},
        {ItemID::Collection_Skill_End, 1104, "Collection_Skill_End"},
        {ItemID::Skill_None, 1202, "Skill_None"},
        {ItemID::APPLE, 1306, "APPLE"},
        {ItemID::Danh_Gan_10, 1409, "Danh_Gan_10"},
        {ItemID::Danh_Gan_End, 1410, "Danh_Gan_End"},
        {ItemID::Danh_Xa_1, 1450, "Danh_Xa_1"},
        {ItemID::Danh_Xa_End, 1460, "Danh_Xa_End"},
        {ItemID::Boss_end, 1503, "Boss_end"},
        {ItemID::AdConsent, 999999, "AdConsent"},
        {ItemID::ShowedGDPR, 1000000, "ShowedGDPR"},
    };
    // ToString and ParseItemID must be inverses for these entries, since content files refer to
    // items by name.
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int32_t>(c.id), c.number) << c.name;
        EXPECT_EQ(ToString(c.id), c.name);
        EXPECT_EQ(ParseItemID(c.name), c.id);
    }
    auto values = EnumUtil::GetEnumValues<ItemID>();
    // Adding or removing an enumerator changes this count, so it has to be updated together with
    // the enum.
    EXPECT_EQ(values.size(), 212u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(EnumUtil::Max<ItemID>(), ItemID::ShowedGDPR);
    // A number without an enumerator prints as its digits. Parsing is case-sensitive: "gold" finds
    // nothing although "Gold" exists.
    EXPECT_EQ(ToString(static_cast<ItemID>(555)), "555");
    EXPECT_EQ(ParseItemID("gold"), std::nullopt);
}

TEST(ItemType, Sets) {
    EXPECT_EQ(ItemType::meeles(), Ids(1400, 10));
    EXPECT_EQ(ItemType::ranges(), Ids(1450, 10));
    EXPECT_EQ(ItemType::characters(), Ids(200, 10));
    EXPECT_EQ(ItemType::khungLongs(), Ids(300, 10));
    EXPECT_EQ(ItemType::maps(), (std::vector<ItemID>{ItemID::Map_1}));
    // Empty even though Hero_1 is a valid identifier; the loop below confirms that IsHero rejects
    // the whole enum.
    EXPECT_TRUE(ItemType::heros().empty());
    EXPECT_EQ(ItemType::IapPacks(), Ids(800, 5));
    // pack_gold_3 is left out here but belongs to the IAP packs, so the two predicates give
    // different answers for it below.
    EXPECT_EQ(ItemType::listPackGold(), (std::vector<ItemID>{ItemID::pack_gold_1, ItemID::pack_gold_2}));
    EXPECT_EQ(ItemType::collectionSkills(), Ids(1100, 4));
    EXPECT_EQ(ItemType::listHitFx(), Ids(29, 3));
    EXPECT_EQ(ItemType::listFxFireWorks(), Ids(50, 5));
    EXPECT_FALSE(ItemType::IsPackGold(ItemID::pack_gold_3));
    EXPECT_TRUE(ItemType::IsIapPack(ItemID::pack_gold_3));
    for (ItemID id : EnumUtil::GetEnumValues<ItemID>()) ASSERT_FALSE(ItemType::IsHero(id)) << ToString(id);
    EXPECT_FALSE(ItemType::IsMeele(ItemID::A));
    EXPECT_FALSE(ItemType::IsRange(ItemID::Danh_Xa_End));
    EXPECT_EQ(ItemType::defaultHero, ItemID::Danh_Gan_1);
}

TEST(ItemType, MergeRules) {
    GridCreator level = Level();
    // The chain runs 1, 3, 2 so that a lookup by number + 1 would give a wrong answer. The ranged
    // chain keeps its identifier order.
    level.meelesMergeOrder = {ItemID::Danh_Gan_1, ItemID::Danh_Gan_3, ItemID::Danh_Gan_2};
    EXPECT_TRUE(ItemType::CanMerge(ItemID::Danh_Gan_1, level));
    EXPECT_EQ(ItemType::NextMerge(ItemID::Danh_Gan_1, level),
              ItemID::Danh_Gan_3);  // the chain, not the number
    EXPECT_EQ(ItemType::NextMerge(ItemID::Danh_Gan_3, level), ItemID::Danh_Gan_2);
    // Danh_Gan_2 and Danh_Xa_10 end their chains, Danh_Gan_5 is absent from this shortened one,
    // and the rest belong to neither. For all of them CanMerge and NextMerge must agree: false and
    // None.
    struct Case {
        ItemID id;
    } cannot[] = {{ItemID::Danh_Gan_2}, {ItemID::Danh_Xa_10}, {ItemID::A},      {ItemID::Enemy_Cung},
                  {ItemID::Boss_meo_1}, {ItemID::Gold},       {ItemID::Zombie}, {ItemID::Danh_Gan_5}};
    for (const auto& c : cannot) {
        EXPECT_FALSE(ItemType::CanMerge(c.id, level)) << ToString(c.id);
        EXPECT_EQ(ItemType::NextMerge(c.id, level), ItemID::None) << ToString(c.id);
    }
    EXPECT_EQ(ItemType::NextMerge(ItemID::Danh_Xa_9, level), ItemID::Danh_Xa_10);
    EXPECT_FALSE(ItemType::CanMerge(ItemID::Danh_Gan_1, GridCreator{}));  // no chains loaded

    // The one-argument NextMerge reads the shared instance. A full copy is kept and written back
    // so that later tests in the same process see the original chains.
    GridCreator saved = GridCreator::Instance();
    GridCreator::Instance() = Level();
    EXPECT_EQ(ItemType::NextMerge(ItemID::Danh_Gan_1), ItemID::Danh_Gan_2);
    GridCreator::Instance() = saved;
}

TEST(ItemType, ColourTexts) {
    struct Case {
        float f;
        // Input is clamped to 0..1, scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so
        // 127, 0.999 gives 254.7 and so 254.
        int byte;
    } cases[] = {{-0.5f, 0}, {0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.7f, 255}, {0.999f, 254}};
    for (const auto& c : cases) EXPECT_EQ(ItemType::ToByte(c.f), c.byte) << c.f;
    EXPECT_EQ(ItemType::ToRGBHex(engine::Color::Red()), "#FF0000");
    // 0.0392 * 255 is 9.996, which becomes 9 and is padded to "09". The alpha of 0 leaves no trace
    // in the text.
    EXPECT_EQ(ItemType::ToRGBHex(engine::Color(0.0f, 0.5f, 0.0392f, 0.0f)), "#007F09");
}

TEST(GridCreator, DerivesChainsAndGold) {
    // The five values fit 2^(order + 5) * (7 + 2^(order + 1)); order 2 gives 128 * 15 = 1920.
    // Order 13 would come to 4296802304, more than an int32_t holds, which is why 12 is the last
    // order accepted.
    struct Case {
        int order;
        int32_t gold;
    } golds[] = {{0, 288}, {1, 704}, {2, 1920}, {3, 5888}, {12, 1074659328}};
    for (const auto& c : golds) EXPECT_EQ(GridCreator::MergeGold(c.order), c.gold) << c.order;
    EXPECT_THROW(GridCreator::MergeGold(13), std::invalid_argument);
    EXPECT_THROW(GridCreator::MergeGold(-1), std::invalid_argument);

    GridCreator g;
    g.goldMerge = {{ItemID::Danh_Gan_2, 1}};  // an authored entry is kept as it is
    // The pairs are unit and merge order, given unsorted on purpose. Danh_Gan_3 and Danh_Gan_4
    // share order 2, so their input order decides.
    g.DeriveMergeChains(
        {{ItemID::Danh_Gan_3, 2}, {ItemID::Danh_Gan_1, 0}, {ItemID::Danh_Gan_2, 1}, {ItemID::Danh_Gan_4, 2}},
        {{ItemID::Danh_Xa_2, 1}, {ItemID::Danh_Xa_1, 0}});
    EXPECT_EQ(g.meelesMergeOrder,
              (std::vector<ItemID>{ItemID::Danh_Gan_1, ItemID::Danh_Gan_2, ItemID::Danh_Gan_3,
                                   ItemID::Danh_Gan_4}));  // stable for equal orders
    EXPECT_EQ(g.rangesMergeOrder, (std::vector<ItemID>{ItemID::Danh_Xa_1, ItemID::Danh_Xa_2}));
    // The authored entry stays first with its value 1 instead of 704. Derived entries follow in
    // chain order, melee before ranged.
    EXPECT_EQ(g.goldMerge, (std::vector<ItemValue>{{ItemID::Danh_Gan_2, 1},
                                                   {ItemID::Danh_Gan_1, 288},
                                                   {ItemID::Danh_Gan_3, 1920},
                                                   {ItemID::Danh_Gan_4, 1920},
                                                   {ItemID::Danh_Xa_1, 288},
                                                   {ItemID::Danh_Xa_2, 704}}));
    EXPECT_EQ(g.FindGoldMerge(ItemID::Danh_Xa_2)->value, 704);
    // An item without a merge value gives a null pointer, so callers have to test the result
    // before reading value.
    EXPECT_EQ(g.FindGoldMerge(ItemID::Gold), nullptr);

    // Order 40 is beyond the last accepted order and makes the derivation throw. Comparing with
    // the copy shows that the chain and the gold list are not left half updated.
    GridCreator before = g;
    EXPECT_THROW(g.DeriveMergeChains({{ItemID::Danh_Gan_5, 40}}, {}), std::invalid_argument);
    EXPECT_EQ(g.meelesMergeOrder, before.meelesMergeOrder);  // a bad entry changes nothing
    EXPECT_EQ(g.goldMerge, before.goldMerge);
}
