#pragma once
// A unit's upgrade table: rows by level, each with requirements of a type (level-up, evolve,
// unlock) that cost items and change attributes; and UpgradeRequire, the cost of one step built
// on demand and checked against the player's amounts.
//
// The lists the data calls "requires" are `requires_` here: `requires` is a C++ keyword.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "board/ItemID.h"
#include "board/ItemValue.h"
#include "core/EnumUtil.h"

namespace game {

enum class UpgradeType { Level = 0, Evolve = 1, Unlock = 2, None = 3 };
enum class ModifyType { Percent = 0, Add = 1, Unlock = 2 };

template <>
struct EnumTraits<UpgradeType> {
    static constexpr EnumEntry<UpgradeType> entries[] = {{UpgradeType::Level, "Level"},
                                                         {UpgradeType::Evolve, "Evolve"},
                                                         {UpgradeType::Unlock, "Unlock"},
                                                         {UpgradeType::None, "None"}};
};

template <>
struct EnumTraits<ModifyType> {
    static constexpr EnumEntry<ModifyType> entries[] = {
        {ModifyType::Percent, "Percent"}, {ModifyType::Add, "Add"}, {ModifyType::Unlock, "Unlock"}};
};

// One change of an upgrade step; only HP and Damage have an effect.
struct AttributeModify {
    ItemID attribute = ItemID::None;
    ModifyType modifyType = ModifyType::Percent;
    float value = 0;

    AttributeModify Clone() const { return *this; }
    bool operator==(const AttributeModify&) const = default;
};

struct UpgradeRequireData {
    UpgradeType type = UpgradeType::None;
    std::vector<ItemValue> requires_;               // extra items the step costs
    std::vector<AttributeModify> attributeModifys;  // what the step changes

    bool operator==(const UpgradeRequireData&) const = default;
};

struct UpgradeData {
    int32_t level = 0;
    std::vector<UpgradeRequireData> requires_;

    // The first requirement of that type in this row, or null.
    const UpgradeRequireData* GetUpLevelRequireData(UpgradeType type) const;
    bool operator==(const UpgradeData&) const = default;
};

// The player's current amount of an item (a missing one reads 0). The profile provides it.
using ItemAmountLookup = std::function<int32_t(ItemID)>;

class UpgradeRequire {
public:
    ItemID heroID = ItemID::None;
    int32_t level = 0;
    int32_t videoUnlock = 0;

    UpgradeRequire(ItemID hero, int32_t lvl);

    // Ordered entries; a new requirement holds Gold 0, Evolve 0, PlayingLevel -1, Ads 0.
    std::vector<std::pair<ItemID, int32_t>> requires_;

    // The entry of an item, or null when the item is not one of the entries.
    int32_t* Find(ItemID item);
    const int32_t* Find(ItemID item) const;
    // Reads or writes the entry of an item. Only the four default items have entries; asking for
    // another is a programmer error: it is logged and a scratch value is handed out.
    int32_t& operator[](ItemID item);

    // Whether the player holds at least every entry's amount, checked in entry order.
    bool IsEnough(const ItemAmountLookup& amountOf) const;
    // The same against the process-wide source (the profile plugs itself in); false, with an error
    // logged, while no source is set.
    bool IsEnough() const;
    static void SetAmountSource(ItemAmountLookup source);

private:
    int32_t scratch_ = 0;
};

}  // namespace game
