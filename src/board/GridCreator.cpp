/*
 * Serves level lookups from one process-wide asset and rebuilds the lists derived from its
 * records. Instance() loads the asset on the first call and keeps a load error in a separate
 * static string, which InstanceError() returns. Lookups by level are linear scans, and the
 * pointers they return lead into the asset's own vectors, so they hold only until those vectors
 * change. Validate() derives the merge chains before it checks the levels, because the formation
 * check accepts identifiers it finds in those chains.
 */
#include "board/GridCreator.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "board/ContentLoader.h"
#include "core/CollectionUtil.h"
#include "platform/Log.h"
#include "platform/Settings.h"

namespace game {

namespace {

// Held outside the asset, since a failed load yields an empty GridCreator with no field for the
// message.
std::string& InstanceErrorText() {
    static std::string error;
    return error;
}

// Works for any record type with a level field. When two records share a level, the first in the
// list is returned.
template <class T>
const T* FindLevel(const std::vector<T>& list, int32_t lvl) {
    auto it = std::find_if(list.begin(), list.end(), [&](const T& d) { return d.level == lvl; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

GridCreator& GridCreator::Instance() {
    // A function-local static is initialised exactly once, even when threads race on the first
    // call. The loader must not call Instance() itself, because re-entering this initialisation is
    // undefined behaviour.
    static GridCreator asset = [] {
        auto loaded = ContentLoader::LoadGridCreator(ContentLoader::Root());
        // Skipped levels are logged before the result is tested, so they are reported whether or
        // not the load as a whole succeeds.
        for (const auto& skipped : loaded.skipped) engine::Log::Error(skipped.error, " (that level is left out)");
        if (!loaded) {
            InstanceErrorText() = loaded.error;
            engine::Log::Error(loaded.error);
            return GridCreator{};
        }
        return std::move(*loaded.value);
    }();
    return asset;
}

const std::string& GridCreator::InstanceError() {
    // Forces the load first; otherwise the text would still be empty before the asset's first use.
    Instance();
    return InstanceErrorText();
}

const LevelData* GridCreator::GetLevelData(int32_t lvl) const {
    return FindLevel(levelDatas, lvl);
}

const LevelData* GridCreator::GetRandomLevelData() const {
    return CollectionUtil::GetRandom(levelDatas);
}

const LevelBonusData* GridCreator::GetLevelBonusData(int32_t lvl) const {
    return FindLevel(levelBonusDatas, lvl);
}

const LevelBonusData* GridCreator::GetRandomLevelBonusData() const {
    return CollectionUtil::GetRandom(levelBonusDatas);
}

bool GridCreator::IsLevelBoss(int32_t lvl) const {
    // Asks the stored list, not IsBossLevelNumber(), so a level whose number fits the boss rule
    // but has no record in the list gives false.
    return FindLevel(newListLevelBoss, lvl) != nullptr;
}

std::string GridCreator::BossLevelKey(int32_t lvl) {
    return "BossLevel" + std::to_string(lvl);
}

bool GridCreator::GetLevelBossComplete(int32_t lvl) {
    // An exact match with 1, so any other stored number reads as not offered.
    return engine::Settings::GetInt(BossLevelKey(lvl)) == 1;
}

void GridCreator::SetLevelBossComplete(int32_t lvl) {
    engine::Settings::SetInt(BossLevelKey(lvl), 1);
}

std::vector<ItemID> GridCreator::FindPlayerQuanID(const LevelBonusDoiHinh& doiHinh) {
    std::vector<ItemID> ids;
    // ValidateLevels() reports lists of unequal length but still passes them here, so only the
    // common part is read. With 4 identifiers and 3 slots, the fourth identifier is ignored.
    size_t n = std::min(doiHinh.quanIDs.size(), doiHinh.quanSlots.size());
    for (size_t i = 0; i < n; ++i)
        if (doiHinh.quanSlots[i].y < Area_Y) ids.push_back(doiHinh.quanIDs[i]);
    return ids;
}

const GridCreator::PlayerQuanID* GridCreator::FindPlayerQuanIDEntry(int32_t lvl) const {
    return FindLevel(listPlayerQuanID, lvl);
}

std::vector<std::string> GridCreator::ValidateLevels(const IsPlaceable& placeable, bool log) {
    std::vector<std::string> problems;
    auto report = [&](std::string text) {
        if (log) engine::Log::Error(text);
        problems.push_back(std::move(text));
    };
    auto known = [&](ItemID id) {
        auto inChain = [&](const std::vector<ItemID>& chain) {
            return std::find(chain.begin(), chain.end(), id) != chain.end();
        };
        // The callback is tested before it is called, because calling an empty std::function
        // throws. Without a callback only chain members are accepted.
        return inChain(meelesMergeOrder) || inChain(rangesMergeOrder) || (placeable && placeable(id));
    };
    auto check = [&](const std::vector<ItemID>& ids, size_t slots, int32_t lvl, const char* sizeText,
                     const char* idText) {
        if (ids.size() != slots) report(sizeText + std::to_string(lvl));
        for (ItemID id : ids)
            if (!known(id)) report(idText + std::to_string(lvl));
    };

    // Cleared first so that repeated runs do not pile up duplicates. Among levels 0 to 14 the rule
    // picks 4, 9 and 14.
    newListLevelBoss.clear();
    for (const auto& d : levelDatas)
        if (IsBossLevelNumber(d.level)) newListLevelBoss.push_back(d);
    for (const auto& b : levelBonusDatas)
        check(b.levelBonusDoiHinh.quanIDs, b.levelBonusDoiHinh.quanSlots.size(), b.level, "Sai bonus level ",
              "Sai quan ID bonus level ");
    for (const auto& d : levelDatas)
        check(d.doiHinh.quanIDs, d.doiHinh.quanSlots.size(), d.level, "Sai level ", "Sai quan ID level ");
    // Gets one entry per bonus record, including records reported above, so it stays parallel to
    // levelBonusDatas.
    listPlayerQuanID.clear();
    for (const auto& b : levelBonusDatas)
        listPlayerQuanID.push_back({b.level, FindPlayerQuanID(b.levelBonusDoiHinh)});
    return problems;
}

std::vector<std::string> GridCreator::Validate(const std::vector<MergeOrderEntry>& meeles,
                                               const std::vector<MergeOrderEntry>& ranges,
                                               const IsPlaceable& placeable, bool log) {
    DeriveMergeChains(meeles, ranges);
    return ValidateLevels(placeable, log);
}

// A member of order k is made of n = 2^k bought units, priced 288, 416, 544 and so on. For order
// 2, n is 4 and the gold is 288 * 4 + 64 * 4 * 3 = 1920, the same as 288 + 416 + 544 + 672.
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
    // Takes the list by value, so the caller's order is untouched. Entries with equal mergeOrder
    // keep the order they were given in.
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
            // The search runs over the growing copy, so an identifier that appears twice gets one
            // entry, priced by its first appearance in chain order.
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
