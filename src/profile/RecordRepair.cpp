/*
 * Brings decoded records back within the limits the game expects, changing them in place and
 * returning a log of what was changed. Each record type has its own RepairRecord overload, and
 * RepairAnyRecord picks the one for the type held. Lists keyed by id are first reduced to one
 * record per id, then the numbers of the survivors are fitted to their ranges. Values where
 * clamping would give the wrong meaning, such as toggles, start times and the next card, are reset
 * instead. A record with nothing to repair yields a log without lines.
 */
#include "profile/RecordRepair.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string_view>
#include <type_traits>

#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "profile/SkillInfo.h"
#include "board/TutID.h"

namespace game {

// Ties the limit to the board's dimensions: changing one without the other stops the build.
static_assert(RecordLimits::kPlayerCells == GridCreator::Width * GridCreator::Area_Y);

// Past kMaxLines the text is discarded but still counted, so a badly damaged record cannot grow
// the log without bound.
void RepairLog::Add(std::string line) {
    if (lines_.size() < kMaxLines) lines_.push_back(std::move(line));
    ++count_;
}

std::vector<std::string> RepairLog::Lines() const {
    std::vector<std::string> out = lines_;
    // With three repairs beyond the stored lines, the list ends in "... and 3 more repairs".
    if (count_ > lines_.size()) out.push_back("... and " + std::to_string(count_ - lines_.size()) + " more repairs");
    return out;
}

namespace {

std::string Name(ItemID id) {
    return EnumUtil::ToString(id);
}

std::string Cell(int2 c) {
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")";
}

std::string RangeText(ValueRange r) {
    return std::to_string(r.min) + ".." + std::to_string(r.max);
}

// Overloaded on the id type so that OnePerId can name a record of either kind; schedule ids are
// shown as plain numbers.
std::string IdName(ItemID id) {
    return Name(id);
}
std::string IdName(ScheduleID id) {
    return std::to_string(static_cast<int32_t>(id));
}

// Brings one number into its range, with a line naming where + field when it was outside.
// `where` is text, or a function making it (names are only made for a repair).
template <class Where>
void Fit(RepairLog& log, const Where& where, std::string_view field, int32_t& value, ValueRange range) {
    // Leaving before the name is built keeps the common case, a value already in range, free of
    // string work.
    if (range.Contains(value)) return;
    int32_t fixed = range.Clamp(value);
    std::string name;
    if constexpr (std::is_invocable_v<Where>)
        name = where();
    else
        name = std::string(where);
    log.Add(name + std::string(field) + ": " + std::to_string(value) + " is outside " + RangeText(range) +
            "; now " + std::to_string(fixed));
    // Assigned last because the log line above still needs the old value.
    value = fixed;
}

// Keeps the first record of each id, merging later ones into it; a line per id that had more.
template <class List, class Merge>
void OnePerId(RepairLog& log, std::string_view list, List& records, Merge merge) {
    // Survivors keep the order of their first appearance. For ids 5, 7, 5 the result is 5, 7: the
    // third record finds place 0 in the map and is merged into the first.
    List kept;
    kept.reserve(records.size());
    std::map<int64_t, size_t> at;  // id -> place in kept
    std::set<int64_t> reported;
    for (auto& r : records) {
        int64_t key = static_cast<int64_t>(r.id);
        // kept.size() is read before the push below, so it is exactly the place the new record
        // will take.
        auto [it, fresh] = at.try_emplace(key, kept.size());
        if (fresh) {
            kept.push_back(std::move(r));
            continue;
        }
        merge(kept[it->second], r);
        // A third or later copy is still merged, but adds no further line.
        if (reported.insert(key).second)
            log.Add(std::string(list) + ": more than one record for " + IdName(r.id) + "; the first is kept");
    }
    records = std::move(kept);
}

void RepairAmounts(RepairLog& log, std::map<ItemID, int32_t>& items) {
    for (auto& [id, value] : items) {
        ValueRange range = RecordLimits::AmountRange(id);
        if (range.Contains(value)) continue;
        std::string field = "items[" + Name(id) + "]";
        // Toggles must be handled before Fit: clamping a stored 5 to the nearest allowed number
        // could switch on something that read as off.
        if (RecordLimits::IsToggle(id)) {
            // A toggle is on only at 1: whatever else was stored read as off.
            log.Add(field + ": " + std::to_string(value) + " is neither 0 nor 1; now 0 (off, as it read)");
            value = 0;
            continue;
        }
        Fit(log, field, "", value, range);
    }
}

// Only ownership is carried over from a duplicate. A locked hero at level 3 followed by an
// unlocked copy at level 9 becomes an unlocked hero at level 3. Merging runs first, so ranges are
// checked and logged only for the heroes that remain.
void RepairHeroes(RepairLog& log, std::vector<UserHero>& heroes) {
    OnePerId(log, "heroes", heroes, [](UserHero& kept, const UserHero& other) {
        // Ownership bought twice is still owned.
        kept.unlocked = kept.unlocked || other.unlocked;
    });
    for (UserHero& h : heroes) {
        auto at = [&] { return "heroes[" + Name(h.id) + "]."; };
        Fit(log, at, "videoUnlock", h.videoUnlock, RecordLimits::count);
        Fit(log, at, "level", h.level, RecordLimits::heroLevel);
        Fit(log, at, "curMaxLevel", h.curMaxLevel, RecordLimits::heroMaxLevel);
        Fit(log, at, "upStarCount", h.upStarCount, RecordLimits::upStarCount);
        Fit(log, at, "enemyLevelUpCount", h.enemyLevelUpCount, RecordLimits::count);
    }
}

void RepairSkills(RepairLog& log, std::vector<UserSkill>& skills) {
    OnePerId(log, "skills", skills, [](UserSkill& kept, const UserSkill& other) {
        kept.unlocked = kept.unlocked || other.unlocked;
    });
    for (UserSkill& s : skills) {
        auto at = [&] { return "skills[" + Name(s.id) + "]."; };
        Fit(log, at, "skillNext", s.skillNext, RecordLimits::count);
        Fit(log, at, "adsWatched", s.adsWatched, RecordLimits::count);
        Fit(log, at, "currentLevel", s.currentLevel, RecordLimits::skillLevel);
        Fit(log, at, "goldUpgrade", s.goldUpgrade, RecordLimits::price);
    }
}

bool IsUnit(ItemID id) {
    return ItemType::IsMeele(id) || ItemType::IsRange(id);
}

// Cells count from zero, so x equal to Width or y equal to Area_Y is already outside.
bool IsPlayerCell(int2 c) {
    return c.x >= 0 && c.x < GridCreator::Width && c.y >= 0 && c.y < GridCreator::Area_Y;
}

// Entries dropped from the formation for one reason: how many, and the first as an example.
struct Dropped {
    explicit Dropped(const char* reason) : why(reason) {}
    const char* why;
    size_t count = 0;
    std::string first;

    void Add(ItemID id, int2 cell) {
        // The test uses the count before it is raised, so only the first entry is turned into
        // text.
        if (count++ == 0) first = Name(id) + " at " + Cell(cell);
    }
    void Report(RepairLog& log) const {
        if (count == 0) return;
        log.Add("doiHinh: " + std::to_string(count) + (count == 1 ? " unit " : " units ") + why +
                " dropped (first: " + first + ")");
    }
};

void RepairFormation(RepairLog& log, DoiHinh& f) {
    // Ids and cells are paired by index, so only the shorter length has complete pairs. With 5 ids
    // and 3 cells, n is 3 and the last 2 ids are dropped.
    size_t n = std::min(f.quanIDs.size(), f.quanSlots.size());
    if (f.quanIDs.size() != f.quanSlots.size()) {
        log.Add("doiHinh: " + std::to_string(f.quanIDs.size()) + " unit ids but " +
                std::to_string(f.quanSlots.size()) + " cells; the " +
                std::to_string(std::max(f.quanIDs.size(), f.quanSlots.size()) - n) +
                " entries without a partner are dropped");
    }
    Dropped unknown("with an id that is no melee or ranged unit");
    Dropped offBoard("off the player's cells");
    Dropped taken("on a cell already taken");
    DoiHinh kept;
    for (size_t i = 0; i < n; ++i) {
        ItemID id = f.quanIDs[i];
        int2 cell = f.quanSlots[i];
        // The checks run in a fixed order and an entry is counted under the first one it fails, so
        // the reported counts never overlap.
        if (!IsUnit(id)) {
            unknown.Add(id, cell);
        } else if (!IsPlayerCell(cell)) {
            // Compared with the kept cells only: a unit dropped earlier does not block its cell
            // for a later one. Kept cells are distinct and on the player's board, which also
            // bounds this search.
            offBoard.Add(id, cell);
        } else if (std::find(kept.quanSlots.begin(), kept.quanSlots.end(), cell) != kept.quanSlots.end()) {
            taken.Add(id, cell);
        } else {
            kept.quanIDs.push_back(id);
            kept.quanSlots.push_back(cell);
        }
    }
    unknown.Report(log);
    offBoard.Report(log);
    taken.Report(log);
    f = std::move(kept);
}

// Keeps the known steps in their stored order and leaves repeated ones alone.
void RepairTutorial(RepairLog& log, std::vector<int32_t>& done) {
    size_t before = done.size();
    int32_t first = 0;
    auto unknown = [&](int32_t v) { return !EnumUtil::IsDefined(static_cast<TutID>(v)); };
    auto it = std::find_if(done.begin(), done.end(), unknown);
    if (it == done.end()) return;
    // The example must be copied before remove_if runs, since that overwrites the elements it
    // removes.
    first = *it;
    done.erase(std::remove_if(done.begin(), done.end(), unknown), done.end());
    log.Add("completedTutID: " + std::to_string(before - done.size()) + " values that are no tutorial step dropped (first: " +
            std::to_string(first) + ")");
}

}  // namespace

RepairLog RepairRecord(UserData& d) {
    RepairLog log;
    RepairAmounts(log, d.items);
    RepairHeroes(log, d.heroes);
    if (!IsUnit(d.usingHero)) {
        log.Add("usingHero: " + Name(d.usingHero) + " is no unit; now " + Name(ItemType::defaultHero));
        d.usingHero = ItemType::defaultHero;
    }
    // Only a lower bound applies here, so this is a plain test rather than a Fit with a range.
    if (d.map < 0) {
        log.Add("map: " + std::to_string(d.map) + " is below 0; now 0");
        d.map = 0;
    }
    for (auto& entry : d.winCountMap)
        Fit(log, [&] { return "winCountMap[" + std::to_string(entry.first) + "]"; }, "", entry.second,
            RecordLimits::count);
    RepairFormation(log, d.doiHinh);
    // An empty prefix makes the log name a top-level field by its bare name.
    Fit(log, "", "sessionCount", d.sessionCount, RecordLimits::sessionCount);
    RepairTutorial(log, d.completedTutID);
    Fit(log, "", "_goldBuyMeele", d._goldBuyMeele, RecordLimits::buyPrice);
    Fit(log, "", "_goldBuyRange", d._goldBuyRange, RecordLimits::buyPrice);
    Fit(log, "", "_mapIndex", d._mapIndex, RecordLimits::mapIndex);
    Fit(log, "", "_spriteBossIndex", d._spriteBossIndex, RecordLimits::spriteBossIndex);
    Fit(log, "", "thuaSlotRangeAds", d.thuaSlotRangeAds, RecordLimits::owedUnits);
    Fit(log, "", "thuaSlotMeeleAds", d.thuaSlotMeeleAds, RecordLimits::owedUnits);
    if (!FindSkillInfo(d._usingSkill)) {
        log.Add("_usingSkill: " + Name(d._usingSkill) + " is no skill card; now Skill_None");
        d._usingSkill = ItemID::Skill_None;
    }
    RepairSkills(log, d.skills);
    // Past the table's end the next card is 0, as the profile's setter stores it.
    int32_t rows = static_cast<int32_t>(dictSkillsInfo().size());
    // Valid indexes run from 0 to rows - 1. With 10 rows a stored 10 becomes 0, while Fit would
    // have clamped it to 9, the last card.
    if (d.nextSkill < 0 || d.nextSkill >= rows) {
        log.Add("nextSkill: " + std::to_string(d.nextSkill) + " is outside 0.." + std::to_string(rows - 1) + "; now 0");
        d.nextSkill = 0;
    }
    return log;
}

RepairLog RepairRecord(ScheduleTaskList& tasks) {
    RepairLog log;
    // The merge does nothing: later tasks with the same id are discarded whole.
    OnePerId(log, "tasks", tasks, [](ScheduleTask&, const ScheduleTask&) {});
    for (ScheduleTask& t : tasks) {
        auto at = [&] { return "tasks[" + IdName(t.id) + "]."; };
        if (t.startTime < 0 || t.startTime > RecordLimits::kMaxTicks) {
            log.Add(at() + "startTime: " + std::to_string(t.startTime) + " is no date; now 0 (not started)");
            t.startTime = 0;
            // Cleared together with the time, so that no task is left marked as started without a
            // start.
            t.started = false;
        }
        Fit(log, at, "usedPeriodCount", t.usedPeriodCount, RecordLimits::count);
        // The finite test is needed besides the sign test: NaN compares false with everything, so
        // "< 0" alone would let it through, as it would positive infinity.
        if (!std::isfinite(t.onlineSeconds) || t.onlineSeconds < 0) {
            log.Add(at() + "onlineSeconds: " + std::to_string(t.onlineSeconds) + " is no duration; now 0");
            t.onlineSeconds = 0;
        }
    }
    return log;
}

RepairLog RepairRecord(UserShopData& shop) {
    RepairLog log;
    Fit(log, "", "adsWatchToday", shop.adsWatchToday, RecordLimits::adsWatchToday);
    // As with tasks, the first item of an id wins and nothing is taken from later ones.
    OnePerId(log, "listUserShopItem", shop.listUserShopItem, [](UserShopItem&, const UserShopItem&) {});
    return log;
}

RepairLog RepairRecord(CollectionData& collections) {
    RepairLog log;
    // If the first copy is unclaimed and a later one claimed, the kept one ends up claimed.
    OnePerId(log, "userCollections", collections.userCollections, [](UserCollection& kept, const UserCollection& other) {
        // A reward claimed once is not paid again.
        kept.isClaimed = kept.isClaimed || other.isClaimed;
    });
    return log;
}

RepairLog RepairRecord(UserSpinTalent& spin) {
    RepairLog log;
    Fit(log, "", "spinCount", spin.spinCount, RecordLimits::count);
    return log;
}

// Visits by non-const reference, so the record inside the variant is itself repaired. A type added
// to AnyRecord needs its own RepairRecord overload or this will not compile.
RepairLog RepairAnyRecord(AnyRecord& record) {
    return std::visit([](auto& r) { return RepairRecord(r); }, record);
}

}  // namespace game
