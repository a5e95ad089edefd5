#pragma once
// Fixed classification of identifiers and the merge rules over the chains of the level asset.

#include <cstdint>
#include <string>
#include <vector>

#include "board/GridCreator.h"
#include "board/ItemID.h"
#include "platform/Math.h"

namespace game {

class ItemType {
public:
    // Each set holds the identifiers of its rule in ascending numeric order; built once.
    static const std::vector<ItemID>& meeles();            // Danh_Gan_1 .. Danh_Gan_10
    static const std::vector<ItemID>& ranges();            // Danh_Xa_1 .. Danh_Xa_10
    static const std::vector<ItemID>& characters();        // the enemy character set
    static const std::vector<ItemID>& khungLongs();        // the monster set
    static const std::vector<ItemID>& maps();              // Map_1
    static const std::vector<ItemID>& heros();             // no identifier is a hero
    static const std::vector<ItemID>& IapPacks();          // the five store packs
    static const std::vector<ItemID>& listPackGold();      // pack_gold_1, pack_gold_2
    static const std::vector<ItemID>& collectionSkills();  // CAB, GUN, ICE, BALL
    static const std::vector<ItemID>& listHitFx();         // Attack_fx_1 .. Attack_fx_3
    static const std::vector<ItemID>& listFxFireWorks();   // fireworks_fx1 .. fireworks_fx5

    // The hero a new profile starts with.
    static constexpr ItemID defaultHero = ItemID::Danh_Gan_1;

    static bool IsMeele(ItemID id);
    static bool IsRange(ItemID id);
    static bool IsHero(ItemID id);
    static bool IsIapPack(ItemID id);
    static bool IsPackGold(ItemID id);

    // Whether two units of id merge: a melee or ranged unit that is not the last of its chain.
    // The one-argument forms read the level asset in use.
    static bool CanMerge(ItemID id) { return CanMerge(id, GridCreator::Instance()); }
    static bool CanMerge(ItemID id, const GridCreator& level);
    // What two units of id become; None when they cannot merge.
    static ItemID NextMerge(ItemID id) { return NextMerge(id, GridCreator::Instance()); }
    static ItemID NextMerge(ItemID id, const GridCreator& level);

    // f clamped to 0..1, times 255, truncated.
    static uint8_t ToByte(float f);
    // "#RRGGBB" in upper-case hexadecimal; alpha is ignored.
    static std::string ToRGBHex(const engine::Color& color);
};

}  // namespace game
