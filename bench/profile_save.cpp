// The profile is rewritten whole after every change, sometimes two or three times in a row, so
// encoding, decoding and the atomic file write of a played profile are what a tap costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "board/GridCreator.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/RecordCodec.h"
#include "profile/User.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

// A profile some weeks into the game: both chains on the roster with levels and stars, every
// skill card touched, a full player formation, tutorial steps and counters.
UserData PlayedProfile() {
    GridCreator chains;
    for (int32_t i = 0; i < 10; ++i) {
        chains.meelesMergeOrder.push_back(static_cast<ItemID>(1400 + i));
        chains.rangesMergeOrder.push_back(static_cast<ItemID>(1450 + i));
    }
    UserData d = User::NewUserData(chains);
    const ItemID amounts[] = {ItemID::Music,       ItemID::Sound,        ItemID::Vibrate,   ItemID::Win,
                              ItemID::WinStreak,   ItemID::Lose,         ItemID::PlayingLevel, ItemID::Ads,
                              ItemID::Gold,        ItemID::RemoveAds,    ItemID::IAP_Count, ItemID::day_of_year,
                              ItemID::days_playing, ItemID::AdsSkillWatched, ItemID::AdConsent,
                              ItemID::ShowedGDPR};
    int32_t v = 1;
    for (ItemID id : amounts) d.items[id] = v++ * 37;
    d.items[ItemID::Gold] = 1'234'567;
    for (size_t i = 0; i < d.heroes.size(); ++i) {
        UserHero& h = d.heroes[i];
        h.unlocked = i % 10 < 6;
        h.level = 1 + static_cast<int32_t>(i % 9);
        h.curMaxLevel = i % 2 ? 10 : 5;
        h.upStarCount = i % 2;
        h.videoUnlock = static_cast<int32_t>(i % 3);
    }
    for (UserSkill& s : d.skills) {
        s.unlocked = true;
        s.currentLevel = 17;
        s.adsWatched = 2;
        s.goldUpgrade += 3000;
    }
    d.winCountMap = {{0, 41}};
    d.doiHinh.quanIDs.clear();
    d.doiHinh.quanSlots.clear();
    for (int32_t c = 0; c < 5; ++c)
        for (int32_t r = 0; r < 3; ++r) {
            d.doiHinh.quanIDs.push_back(static_cast<ItemID>((r == 0 ? 1450 : 1400) + c));
            d.doiHinh.quanSlots.push_back({c, r});
        }
    d.sessionCount = 58;
    d.completedTutID = {0, 6, 7, 1};
    d._goldBuyMeele = 288 + 40 * 128;
    d._goldBuyRange = 288 + 35 * 128;
    d._mapIndex = 4;
    d._usingSkill = ItemID::CAB;
    d.nextSkill = 3;
    d.isOpenPopupCard = true;
    return d;
}

void BM_ProfileEncodeDecode(benchmark::State& state) {
    UserData profile = PlayedProfile();
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> encoded = EncodeRecord(profile);
        Decoded<UserData> back = DecodeRecord<UserData>(encoded);
        if (!back.ok()) state.SkipWithError(back.error.c_str());
        bytes = encoded.size();
        benchmark::DoNotOptimize(back);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProfileEncodeDecode)->Unit(benchmark::kMicrosecond);

// The two halves on their own.
void BM_ProfileEncode(benchmark::State& state) {
    UserData profile = PlayedProfile();
    for (auto _ : state) benchmark::DoNotOptimize(EncodeRecord(profile));
}
BENCHMARK(BM_ProfileEncode)->Unit(benchmark::kMicrosecond);

void BM_ProfileDecode(benchmark::State& state) {
    std::vector<uint8_t> encoded = EncodeRecord(PlayedProfile());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeRecord<UserData>(encoded));
}
BENCHMARK(BM_ProfileDecode)->Unit(benchmark::kMicrosecond);

// User::Save(): encode plus the atomic write (temporary file, flush, fsync, rename) into the data
// folder, here a folder under the system temporary directory.
void BM_ProfileSave(benchmark::State& state) {
    engine::Log::SetStderr(false);
    fs::path dir = fs::temp_directory_path() / ("gl_bench_profile_" + std::to_string(getpid()));
    fs::create_directories(dir);
    engine::DataFolder::SetOverride(dir);
    User user;
    user.userData = PlayedProfile();
    for (auto _ : state)
        if (!user.Save()) state.SkipWithError("the profile could not be written");
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
    engine::Log::SetStderr(true);
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

}  // namespace
