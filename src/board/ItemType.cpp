/*
 * Classifies identifiers by numeric range and works out merges from the level asset's chains. Each
 * set is filtered from the ItemID values on first use and then kept, and the membership tests
 * search it. For merging, the sets only select the melee or ranged chain; the order of that chain
 * decides what a unit becomes.
 */
#include "board/ItemType.h"

#include <algorithm>
#include <cstdio>

namespace game {

namespace {

// Only values listed for ItemID are tried, so a number inside a range that has no enumerator never
// enters the set.
template <class Rule>
std::vector<ItemID> Build(Rule rule) {
    std::vector<ItemID> set;
    for (ItemID id : EnumUtil::GetEnumValues<ItemID>())
        if (rule(static_cast<int32_t>(id))) set.push_back(id);
    return set;
}

bool Has(const std::vector<ItemID>& set, ItemID id) {
    return std::find(set.begin(), set.end(), id) != set.end();
}

// The chain an identifier merges along, or null when it is neither melee nor ranged.
const std::vector<ItemID>* ChainOf(ItemID id, const GridCreator& level) {
    if (ItemType::IsMeele(id)) return &level.meelesMergeOrder;
    if (ItemType::IsRange(id)) return &level.rangesMergeOrder;
    return nullptr;
}

}  // namespace

// Each generated function owns its static set. A rule containing a comma needs its own
// parentheses, as the heros rule has, or the preprocessor would read it as two arguments.
#define GL_ITEM_SET(name, rule)                                                        \
    const std::vector<ItemID>& ItemType::name() {                                      \
        static const std::vector<ItemID> set = Build([](int32_t id) { return rule; }); \
        return set;                                                                    \
    }

GL_ITEM_SET(meeles, id >= 1400 && id < 1410)
GL_ITEM_SET(ranges, id >= 1450 && id < 1460)
GL_ITEM_SET(characters, id >= 200 && id < 210)
GL_ITEM_SET(khungLongs, id >= 300 && id < 310)
GL_ITEM_SET(maps, id == 700)
GL_ITEM_SET(heros, (static_cast<void>(id), false))
GL_ITEM_SET(IapPacks, id >= 800 && id <= 804)
GL_ITEM_SET(listPackGold, id == 802 || id == 803)
GL_ITEM_SET(collectionSkills, id >= 1100 && id < 1104)
GL_ITEM_SET(listHitFx, id >= 29 && id < 32)
GL_ITEM_SET(listFxFireWorks, id >= 50 && id <= 54)

#undef GL_ITEM_SET

bool ItemType::IsMeele(ItemID id) {
    return Has(meeles(), id);
}
bool ItemType::IsRange(ItemID id) {
    return Has(ranges(), id);
}
bool ItemType::IsHero(ItemID id) {
    return Has(heros(), id);
}
bool ItemType::IsIapPack(ItemID id) {
    return Has(IapPacks(), id);
}
bool ItemType::IsPackGold(ItemID id) {
    return Has(listPackGold(), id);
}

bool ItemType::CanMerge(ItemID id, const GridCreator& level) {
    const auto* chain = ChainOf(id, level);
    if (chain == nullptr || chain->empty() || chain->back() == id) return false;
    // A unit missing from its chain is an authoring fault: it has no next member, so it must not
    // merge (the merge would consume two units and produce nothing).
    return std::find(chain->begin(), chain->end(), id) != chain->end();
}

// In a chain A, B, C, A gives B, B gives C and C gives None. CanMerge() has already ruled out a
// missing or last unit, so the step to the next element stays inside the chain.
ItemID ItemType::NextMerge(ItemID id, const GridCreator& level) {
    if (!CanMerge(id, level)) return ItemID::None;
    const auto& chain = *ChainOf(id, level);
    return *std::next(std::find(chain.begin(), chain.end(), id));
}

// The range tests come before the cast, because converting an out-of-range float to an integer is
// undefined. 0.5 gives 127.5, which becomes 127.
uint8_t ItemType::ToByte(float f) {
    if (!(f > 0)) return 0;  // NaN too
    if (f >= 1) return 255;
    return static_cast<uint8_t>(f * 255.0f);
}

std::string ItemType::ToRGBHex(const engine::Color& color) {
    // Room for the hash sign, six digits and the terminating null.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", ToByte(color.r), ToByte(color.g), ToByte(color.b));
    return buf;
}

}  // namespace game
