// libFuzzer target for the save-file reader: the bytes go to the generic NRBF reader, to the
// record decoding of any record and of each of the five record files, and a decoded record goes
// through the repair that follows every read. Besides the sanitizers it checks that the three
// ways of reading agree, that a decoded record writes back to a stream that decodes to the same
// bytes again, and that after the repair every value is one the game can work with (checked
// here field by field, not with the repair's own code), so a reader or a repair that lets
// nonsense through shows up as well.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "board/ItemType.h"
#include "profile/RecordFiles.h"
#include "profile/RecordRepair.h"
#include "profile/SkillInfo.h"
#include "profile/nrbf/NrbfReader.h"

namespace {

using game::AnyRecord;
using game::DecodedAny;
using game::RecordFiles;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "nrbf_reader: %s\n", what);
    std::abort();
}

// Which of the five files a record belongs in, by its type.
std::string_view FileOf(const AnyRecord& record) {
    return RecordFiles::all[record.index()];
}

void CheckDecoded(const DecodedAny& d) {
    if (d.ok() != d.error.empty()) Broken("a result has both a record and an error, or neither");
}

void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

template <class List>
bool OnePerId(const List& records) {
    std::set<int64_t> ids;
    for (const auto& r : records)
        if (!ids.insert(static_cast<int64_t>(r.id)).second) return false;
    return true;
}

bool IsUnit(game::ItemID id) {
    return game::ItemType::IsMeele(id) || game::ItemType::IsRange(id);
}

constexpr int64_t kInt32Max = 2147483647;

// What the game does with a repaired record must fit: the values themselves, and the sums the
// game makes of them (level rewards, the gift crow's gold, boss marks, the level text).
void CheckRepaired(const game::UserData& d) {
    using game::ItemID;
    for (const auto& [id, v] : d.items) {
        if (id == ItemID::Music || id == ItemID::Sound || id == ItemID::Vibrate)
            Check(v == 0 || v == 1, "a toggle is neither 0 nor 1 after the repair");
        else
            Check(v >= 0, "an amount is negative after the repair");
    }
    auto level = d.items.find(ItemID::PlayingLevel);
    if (level != d.items.end()) {
        int64_t l = level->second;
        Check(l <= game::RecordLimits::kMaxPlayingLevel, "the level is beyond the last one after the repair");
        Check((l + 1) * 500 + 10 * 100 + 800 <= kInt32Max, "a win's reward overflows");
        Check(l * 1000 + 10 * 200 + 1600 <= kInt32Max, "a bonus level's reward overflows");
        Check((l * 200 + 1000) * 4 <= kInt32Max, "the gift crow's gold overflows");
    }
    auto day = d.items.find(ItemID::day_of_year);
    if (day != d.items.end()) Check(day->second <= 366, "the day of the year is past 366");

    Check(OnePerId(d.heroes), "two records of one hero");
    for (const game::UserHero& h : d.heroes) {
        Check(h.level >= 1 && h.level <= 10, "a hero level is outside 1..10");
        Check(h.curMaxLevel >= 5 && h.curMaxLevel <= 10, "a hero's level cap is outside 5..10");
        Check(h.upStarCount >= 0 && h.upStarCount <= 10, "a hero's evolutions are outside 0..10");
        Check(h.videoUnlock >= 0 && h.enemyLevelUpCount >= 0, "a hero counter is negative");
    }
    Check(IsUnit(d.usingHero), "the hero in use is no unit");
    Check(d.map >= 0, "the map number is negative");
    for (const auto& [map, wins] : d.winCountMap) Check(wins >= 0, "a win count is negative");

    const game::DoiHinh& f = d.doiHinh;
    Check(f.quanIDs.size() == f.quanSlots.size(), "the formation's lists differ in length");
    Check(f.quanIDs.size() <= 15, "the formation holds more units than the player has cells");
    std::set<std::pair<int32_t, int32_t>> cells;
    for (size_t i = 0; i < f.quanIDs.size() && i < f.quanSlots.size(); ++i) {
        game::int2 c = f.quanSlots[i];
        Check(IsUnit(f.quanIDs[i]), "the formation holds an id that is no unit");
        Check(c.x >= 0 && c.x < 5 && c.y >= 0 && c.y < 3, "the formation holds a cell off the player's side");
        Check(cells.insert({c.x, c.y}).second, "the formation holds two units on one cell");
    }

    Check(d.sessionCount >= -1, "the launch counter is below -1");
    for (int32_t t : d.completedTutID) Check(t >= -1 && t <= 7, "a completed tutorial step does not exist");
    Check(d._goldBuyMeele >= 288 && d._goldBuyRange >= 288, "a buy price is below the first price");
    Check(d._mapIndex >= 0 && d._mapIndex < 6, "the map theme is outside the backgrounds");
    Check(d._spriteBossIndex >= 0 && int64_t{d._spriteBossIndex} * 7 + 7 <= kInt32Max,
          "the boss picture index overflows the boss marks");
    Check(d.thuaSlotMeeleAds >= 0 && d.thuaSlotMeeleAds <= 15 && d.thuaSlotRangeAds >= 0 && d.thuaSlotRangeAds <= 15,
          "more units owed than the player has cells");
    Check(game::FindSkillInfo(d._usingSkill) != nullptr, "the skill in use is no card");
    Check(OnePerId(d.skills), "two records of one skill card");
    for (const game::UserSkill& s : d.skills) {
        Check(s.currentLevel >= 0 && s.currentLevel <= 100, "a skill level is outside 0..100");
        Check(s.goldUpgrade >= 0 && s.adsWatched >= 0 && s.skillNext >= 0, "a skill counter is negative");
    }
    Check(d.nextSkill >= 0 && d.nextSkill < static_cast<int32_t>(game::dictSkillsInfo().size()),
          "the next skill card is outside the table");
}

void CheckRepaired(const game::ScheduleTaskList& tasks) {
    Check(OnePerId(tasks), "two schedules of one id");
    for (const game::ScheduleTask& t : tasks) {
        Check(t.startTime >= 0 && t.startTime <= game::RecordLimits::kMaxTicks, "a schedule starts at no date");
        Check(t.usedPeriodCount >= 0, "a schedule's period count is negative");
        Check(std::isfinite(t.onlineSeconds) && t.onlineSeconds >= 0, "a schedule's online time is no duration");
    }
}

void CheckRepaired(const game::UserShopData& shop) {
    Check(shop.adsWatchToday >= 0 && shop.adsWatchToday <= 5, "today's shop videos are outside 0..5");
    Check(OnePerId(shop.listUserShopItem), "two shop records of one pack");
}

void CheckRepaired(const game::CollectionData& c) {
    Check(OnePerId(c.userCollections), "two records of one collection");
}

void CheckRepaired(const game::UserSpinTalent& spin) {
    Check(spin.spinCount >= 0, "the spin count is negative");
}

// The repair after reading: afterwards every value fits, a second repair finds nothing, a record
// that needed none is unchanged, and the repaired record is one the writer can store.
void CheckRepair(const AnyRecord& read) {
    AnyRecord repaired = read;
    game::RepairLog log = game::RepairAnyRecord(repaired);
    Check(log.Lines().size() <= game::RepairLog::kMaxLines + 1, "the repair wrote more lines than it keeps");
    std::visit([](const auto& r) { CheckRepaired(r); }, repaired);
    AnyRecord again = repaired;
    Check(game::RepairAnyRecord(again).empty(), "a repaired record needed another repair");
    if (log.empty()) Check(repaired == read, "a record that needed no repair was changed");
    std::vector<uint8_t> written = game::EncodeAnyRecord(repaired);
    DecodedAny back = game::DecodeRecordFile(FileOf(repaired), written);
    Check(back.ok() && *back.value == repaired, "a repaired record does not read back as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);

    game::nrbf::ReadResult read = game::nrbf::Read(bytes);
    if (read.ok() != read.error.empty()) Broken("the reader gave both a graph and an error, or neither");
    if (read.ok() && read.graph->root >= read.graph->objects.size()) Broken("the root is outside the graph");

    DecodedAny any = game::DecodeAnyRecord(bytes);
    CheckDecoded(any);
    if (any.ok() && !read.ok()) Broken("a record decoded from a stream the reader rejects");

    for (std::string_view file : RecordFiles::all) {
        DecodedAny d = game::DecodeRecordFile(file, bytes);
        CheckDecoded(d);
        bool belongs = any.ok() && FileOf(*any.value) == file;
        if (d.ok() != belongs) Broken("a record file and the any-record decoding disagree");
        if (d.ok() && d.value->index() != any.value->index()) Broken("a record file decoded another type");
    }

    if (any.ok()) {
        // What we accept we can write, and what we write reads back to itself.
        std::vector<uint8_t> written = game::EncodeAnyRecord(*any.value);
        DecodedAny again = game::DecodeRecordFile(FileOf(*any.value), written);
        if (!again.ok()) Broken("a decoded record wrote a stream that does not read back");
        if (game::EncodeAnyRecord(*again.value) != written) Broken("a record changed on its way back");
        (void)game::AnyRecordJson(*any.value).dump();
        CheckRepair(*any.value);
    }
    return 0;
}
