#pragma once
// Stored records are untrusted: after reading, every value is brought into the range the game
// can work with, and every change is reported as one line naming the field:
//
//     RepairLog log = RepairRecord(userData);
//     for (const std::string& line : log.Lines()) engine::Log::Error("UserDataPath: ", line);
//
// The ranges are those the game itself keeps while it plays (the profile's amount changes and
// its level, price and counter steps stop at the same limits), so a record the game wrote never
// needs a repair:
// - amounts 0..int32 max, PlayingLevel 0..kMaxPlayingLevel, day_of_year 0..366, the sound and
//   vibration toggles 0 or 1 (any other value read as off, and stays off);
// - hero level 1..10, level cap 5..10, evolutions 0..10; skill level 0..100; buy prices from 288;
// - map theme 0..kMapCount-1, boss picture 0..kMaxPlayingLevel, owed units 0..15 (the player's
//   cells), nextSkill within the skill table (0 past its end), launch counter from -1;
// - one hero record, skill card, collection, shop pack and schedule per id; tutorial steps that
//   exist; the formation on the player's cells only, one known unit per cell.
// Missing records (heroes, cards, packs, collections of a newer table) are not this file's job:
// their owners add them after this repair.

#include <cstdint>
#include <string>
#include <vector>

#include "profile/RecordFiles.h"

namespace game {

struct ValueRange {
    int32_t min = 0;
    int32_t max = 0;

    constexpr bool Contains(int64_t v) const { return v >= min && v <= max; }
    constexpr int32_t Clamp(int64_t v) const {
        return static_cast<int32_t>(v < min ? min : v > max ? max : v);
    }
};

struct RecordLimits {
    static constexpr int32_t kIntMax = 2147483647;
    // Far beyond any player, and low enough that rewards, prices and texts computed from the
    // level stay inside 32 bits.
    static constexpr int32_t kMaxPlayingLevel = 99'999;
    // Map themes of the board (the game manager's backgrounds).
    static constexpr int32_t kMapCount = 6;
    // The player's cells: 5 columns by rows 0..2.
    static constexpr int32_t kPlayerCells = 15;

    static constexpr ValueRange amount{0, kIntMax};
    static constexpr ValueRange playingLevel{0, kMaxPlayingLevel};
    static constexpr ValueRange dayOfYear{0, 366};
    static constexpr ValueRange toggle{0, 1};
    static constexpr ValueRange heroLevel{1, 10};
    static constexpr ValueRange heroMaxLevel{5, 10};
    static constexpr ValueRange upStarCount{0, 10};
    static constexpr ValueRange count{0, kIntMax};
    static constexpr ValueRange skillLevel{0, 100};
    static constexpr ValueRange buyPrice{288, kIntMax};
    static constexpr ValueRange price{0, kIntMax};
    static constexpr ValueRange mapIndex{0, kMapCount - 1};
    static constexpr ValueRange spriteBossIndex{0, kMaxPlayingLevel};
    static constexpr ValueRange owedUnits{0, kPlayerCells};
    static constexpr ValueRange sessionCount{-1, kIntMax};
    static constexpr ValueRange adsWatchToday{0, 5};
    // DateTime's ticks run from 0001-01-01 to the end of 9999.
    static constexpr int64_t kMaxTicks = 3155378975999999999;

    // The settings toggles, stored as amounts.
    static constexpr bool IsToggle(ItemID id) {
        return id == ItemID::Music || id == ItemID::Sound || id == ItemID::Vibrate;
    }
    // The range an amount of id is kept in.
    static constexpr ValueRange AmountRange(ItemID id) {
        if (IsToggle(id)) return toggle;
        if (id == ItemID::PlayingLevel) return playingLevel;
        if (id == ItemID::day_of_year) return dayOfYear;
        return amount;
    }
    // a + b, held at the limits of the amount of id.
    static constexpr int32_t AddAmount(ItemID id, int32_t a, int64_t b) {
        return AmountRange(id).Clamp(static_cast<int64_t>(a) + b);
    }
};

// The repairs made to one record: a line each, the first kMaxLines kept.
class RepairLog {
public:
    static constexpr size_t kMaxLines = 32;

    void Add(std::string line);
    bool empty() const { return count_ == 0; }
    size_t count() const { return count_; }
    // The kept lines, and a last one counting the rest when some were not kept.
    std::vector<std::string> Lines() const;

private:
    std::vector<std::string> lines_;
    size_t count_ = 0;
};

RepairLog RepairRecord(UserData& data);
RepairLog RepairRecord(ScheduleTaskList& tasks);
RepairLog RepairRecord(UserShopData& shop);
RepairLog RepairRecord(CollectionData& collections);
RepairLog RepairRecord(UserSpinTalent& spin);
RepairLog RepairAnyRecord(AnyRecord& record);

}  // namespace game
