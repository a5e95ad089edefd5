/*
 * Finds upgrade requirements by type and holds the cost of one step as a short list of item
 * amounts, checked against what the player has. Lookups scan their list in order, so the first
 * match wins. The check without an argument needs SetAmountSource to have run earlier.
 */
#include "battle/characters/UpgradeData.h"

#include "core/EnumUtil.h"
#include "platform/Log.h"

namespace game {

namespace {

ItemAmountLookup& AmountSource() {
    static ItemAmountLookup source;
    return source;
}

}  // namespace

const UpgradeRequireData* UpgradeData::GetUpLevelRequireData(UpgradeType type) const {
    for (const auto& r : requires_)
        if (r.type == type) return &r;
    return nullptr;
}

UpgradeRequire::UpgradeRequire(ItemID hero, int32_t lvl)
    : heroID(hero),
      level(lvl),
      requires_{{ItemID::Gold, 0}, {ItemID::Evolve, 0}, {ItemID::PlayingLevel, -1}, {ItemID::Ads, 0}} {}

int32_t* UpgradeRequire::Find(ItemID item) {
    for (auto& [id, amount] : requires_)
        if (id == item) return &amount;
    return nullptr;
}

const int32_t* UpgradeRequire::Find(ItemID item) const {
    return const_cast<UpgradeRequire*>(this)->Find(item);
}

int32_t& UpgradeRequire::operator[](ItemID item) {
    if (int32_t* amount = Find(item)) return *amount;
    engine::Log::Error("UpgradeRequire of ", EnumUtil::ToString(heroID), ": no entry for ",
                       EnumUtil::ToString(item));
    // Reset on every miss, so a value written through one failed lookup is not read back by the
    // next.
    scratch_ = 0;
    return scratch_;
}

bool UpgradeRequire::IsEnough(const ItemAmountLookup& amountOf) const {
    // A new requirement passes even when every amount reads 0: 0 meets the three zero entries and
    // exceeds PlayingLevel's -1.
    for (const auto& [id, amount] : requires_)
        if (amountOf(id) < amount) return false;
    return true;
}

bool UpgradeRequire::IsEnough() const {
    if (!AmountSource()) {
        engine::Log::Error("UpgradeRequire.IsEnough: no source of the player's amounts is set");
        return false;
    }
    return IsEnough(AmountSource());
}

void UpgradeRequire::SetAmountSource(ItemAmountLookup source) {
    AmountSource() = std::move(source);
}

}  // namespace game
