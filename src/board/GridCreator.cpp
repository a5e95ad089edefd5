#include "board/GridCreator.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace game {

GridCreator& GridCreator::Instance() {
    static GridCreator asset;
    return asset;
}

int32_t GridCreator::MergeGold(int32_t mergeOrder) {
    // n = 2^12 is the last order whose gold (1,074,659,328) fits in int32.
    if (mergeOrder < 0 || mergeOrder > 12)
        throw std::invalid_argument("mergeOrder " + std::to_string(mergeOrder) +
                                    " is outside 0..12: its gold value does not fit in a 32-bit amount");
    int64_t n = int64_t{1} << mergeOrder;
    return static_cast<int32_t>(BaseGold * n + (GoldInc / 2) * n * (n - 1));
}

void GridCreator::DeriveMergeChains(const std::vector<MergeOrderEntry>& meeles,
                                    const std::vector<MergeOrderEntry>& ranges) {
    auto sorted = [](std::vector<MergeOrderEntry> list) {
        std::stable_sort(list.begin(), list.end(), [](const MergeOrderEntry& a, const MergeOrderEntry& b) {
            return a.mergeOrder < b.mergeOrder;
        });
        return list;
    };
    auto meeleChain = sorted(meeles);
    auto rangeChain = sorted(ranges);
    // Check every order first so a bad entry leaves the asset as it was.
    std::vector<ItemValue> gold = goldMerge;
    for (const auto* chain : {&meeleChain, &rangeChain})
        for (const auto& e : *chain) {
            bool known =
                std::any_of(gold.begin(), gold.end(), [&](const ItemValue& g) { return g.item == e.id; });
            if (!known) gold.push_back({e.id, MergeGold(e.mergeOrder)});
        }
    meelesMergeOrder.clear();
    rangesMergeOrder.clear();
    for (const auto& e : meeleChain) meelesMergeOrder.push_back(e.id);
    for (const auto& e : rangeChain) rangesMergeOrder.push_back(e.id);
    goldMerge = std::move(gold);
}

const ItemValue* GridCreator::FindGoldMerge(ItemID id) const {
    auto it =
        std::find_if(goldMerge.begin(), goldMerge.end(), [&](const ItemValue& g) { return g.item == id; });
    return it == goldMerge.end() ? nullptr : &*it;
}

}  // namespace game
