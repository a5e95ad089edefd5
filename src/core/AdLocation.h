/*
 * Gives each source a fixed number and a text name. Since the numbers are written out, enumerators
 * can be reordered without changing a value, but a new source needs an unused number and its own
 * row in the table below.
 */
#pragma once
// Where a rewarded video or an amount change comes from. The name goes to the ad service and to
// analytics; changes with `None` are not reported.

#include <cstdint>

#include "core/EnumUtil.h"

namespace game {

enum class AdLocation : int32_t {
    // Being zero, this is also what a value-initialised AdLocation holds.
    None = 0,
    BuyHero = 1,
    BuyMeele = 2,
    Spin = 3,
    ConQua = 4,
    GoldUpLevelHero = 5,
    RemoveAds = 6,
    PopupNewCharacter = 7,
    UnlockSkill = 8,
    PackBuyUnit = 9,
    ShopGold = 10,
    AdsUpgradeSkill = 11,
};

template <>
struct EnumTraits<AdLocation> {
    // The array takes its length from its rows, so an enumerator left out here still compiles and
    // simply has no name in the table.
    static constexpr EnumEntry<AdLocation> entries[] = {{AdLocation::None, "None"},
                                                        {AdLocation::BuyHero, "BuyHero"},
                                                        {AdLocation::BuyMeele, "BuyMeele"},
                                                        {AdLocation::Spin, "Spin"},
                                                        {AdLocation::ConQua, "ConQua"},
                                                        {AdLocation::GoldUpLevelHero, "GoldUpLevelHero"},
                                                        {AdLocation::RemoveAds, "RemoveAds"},
                                                        {AdLocation::PopupNewCharacter, "PopupNewCharacter"},
                                                        {AdLocation::UnlockSkill, "UnlockSkill"},
                                                        {AdLocation::PackBuyUnit, "PackBuyUnit"},
                                                        {AdLocation::ShopGold, "ShopGold"},
                                                        {AdLocation::AdsUpgradeSkill, "AdsUpgradeSkill"}};
};

}  // namespace game
