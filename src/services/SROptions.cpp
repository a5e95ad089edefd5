/*
 * Wires the debug panel to one shared SROptions object: Install hands the panel small callbacks
 * that look the object up through Current() when they run, and those act on the profile, the
 * running GameManager and the scene loader. The number setters follow one order: bring the value
 * into range, store it, raise the change notice, then hand it to the game. Actions that need a
 * battle check its state first and return false, with nothing changed, when it does not fit.
 */
#include "services/SROptions.h"

#include <algorithm>
#include <string>
#include <vector>

#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "board/Slot.h"
#include "core/EnumUtil.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "platform/Log.h"
#include "platform/debug/DebugOptions.h"
#include "platform/scene/SceneManager.h"
#include "profile/Services.h"
#include "profile/User.h"

namespace game {

namespace {

constexpr const char* kGameScene = "GameScene";

bool IsUnit(ItemID id) {
    return ItemType::IsMeele(id) || ItemType::IsRange(id);
}

// Every unit of the merge chains, melee first, by name: the choices of AlphabetID.
std::vector<std::string> UnitNames() {
    // The order here is the order of the choices: the whole melee chain, then the whole ranged
    // chain, each from its first merge step on.
    std::vector<std::string> out;
    const GridCreator& grid = GridCreator::Instance();
    for (const auto* chain : {&grid.meelesMergeOrder, &grid.rangesMergeOrder})
        for (ItemID id : *chain) out.push_back(EnumUtil::ToString(id));
    return out;
}

// Returns the nearest allowed value and logs when that differs from the one given: a Level of
// 120000 becomes 99999, a LevelBonus of -5 becomes -1, while 4 passes silently.
int32_t InRange(std::string_view option, int32_t value, int32_t min, int32_t max) {
    int32_t kept = std::clamp(value, min, max);
    if (kept != value)
        engine::Log::Error("Debug option ", option, ": ", value, " is out of ", min, " to ", max, "; ", kept, " is used");
    return kept;
}

}  // namespace

SROptions& SROptions::Current() {
    // Built on the first call and kept until the program ends, so the chosen unit and levels
    // outlast scene loads.
    static SROptions options;
    return options;
}

void SROptions::OnPropertyChanged(std::string_view name) {
    engine::DebugOptions::Changed(name);
}

void SROptions::Install() {
    using engine::DebugOptions;
    DebugOptions::AddButton("Cheat", "Gold", [] { Current().Gold(); });
    DebugOptions::AddButton("Cheat", "WinGame", [] { Current().WinGame(); });
    DebugOptions::AddButton("Cheat", "LoseGame", [] { Current().LoseGame(); });
    // UnitNames is handed over as a function, not called here, so registering does not read the
    // merge chains. The chosen name travels back as text: a name that does not parse leaves the
    // current unit in place, and one that parses still has to pass the unit check in
    // SetAlphabetID.
    DebugOptions::AddChoice(
        "Spawn Alphabet", "AlphabetID", UnitNames, [] { return EnumUtil::ToString(Current().AlphabetID()); },
        [](const std::string& name) {
            if (auto id = EnumUtil::Parse<ItemID>(name)) Current().SetAlphabetID(*id);
            else engine::Log::Error("Debug option AlphabetID: no unit '", name, "'");
        });
    // The button drops the bool result; the panel user learns of a refusal from the log.
    DebugOptions::AddButton("Spawn Alphabet", "SpawnAlphabet", [] { Current().SpawnAlphabet(); });
    DebugOptions::AddButton("Cheat Ads", "SkipAdsReward", [] { Current().SkipAdsReward(); });
    DebugOptions::AddButton("Unlock Full", "UnlockFull", [] { Current().UnlockFull(); });
    DebugOptions::AddBool("Hide UI", "HideUI", [] { return Current().HideUI(); },
                          [](bool hide) { Current().SetHideUI(hide); });
    DebugOptions::AddInt("Cheat Level", "Level", [] { return Current().Level(); },
                         [](int32_t v) { Current().SetLevel(v); });
    DebugOptions::AddInt("Cheat Level Bonus", "LevelBonus", [] { return Current().LevelBonus(); },
                         [](int32_t v) { Current().SetLevelBonus(v); });
}

// ---- "Cheat" ----

void SROptions::Gold() {
    User::Instance().AddItem(ItemID::Gold, kGold, AdLocation::None);
}

bool SROptions::EndGame(bool isWin) {
    GameManager* gm = GameManager::Instance();
    // Only a level in play ends: a second end would pay the level twice.
    if (!gm || (gm->state() != GameState::Prepare && gm->state() != GameState::Playing)) {
        engine::Log::Info("Debug option ", isWin ? "WinGame" : "LoseGame", ": no level in play to end");
        return false;
    }
    gm->SetState(isWin ? GameState::Win : GameState::Lose);
    return true;
}

bool SROptions::WinGame() {
    return EndGame(true);
}

bool SROptions::LoseGame() {
    return EndGame(false);
}

// ---- "Spawn Alphabet" ----

void SROptions::SetAlphabetID(ItemID id) {
    // Refusing here, before the field is written, keeps the last good unit for SpawnAlphabet and
    // raises no change notice.
    if (!IsUnit(id)) {
        engine::Log::Error("Debug option AlphabetID: ", EnumUtil::ToString(id), " is not a unit; ",
                           EnumUtil::ToString(alphabetID), " is kept");
        return;
    }
    alphabetID = id;
    OnPropertyChanged("AlphabetID");
}

bool SROptions::SpawnAlphabet() {
    GameScene* screen = GameScene::main();
    GameManager* gm = GameManager::Instance();
    // A null manager gives a null board, so the test below also covers gm before its state is
    // read. Placing is limited to Prepare, unlike ending a level, which Playing allows too.
    BoardLayout* board = gm ? gm->board() : nullptr;
    if (!screen || !board || gm->state() != GameState::Prepare) {
        engine::Log::Info("Debug option SpawnAlphabet: no board to place a unit on");
        return false;
    }
    Slot* slot = screen->GetAvailableSlot();
    // The slot's position can be missing as well, so it is tested before it is dereferenced below.
    if (!slot || !slot->position()) {
        engine::Log::Info("Debug option SpawnAlphabet: no free cell for ", EnumUtil::ToString(alphabetID));
        return false;
    }
    int2 pos = *slot->position();
    if (!board->SpawnContent(alphabetID, pos, 1)) return false;  // the board says why
    // Saved only after the board has taken the unit, with the same cell, so a refused spawn leaves
    // no entry in the profile.
    User::Instance().AddContentDoiHinh(alphabetID, pos);
    return true;
}

// ---- "Cheat Ads" / "Unlock Full" / "Hide UI" ----

void SROptions::SkipAdsReward() {
    // Adds to the amount, so each press raises RemoveAds by one more.
    User::Instance().AddItem(ItemID::RemoveAds, 1);
    // A banner already up goes at once; interstitials read RemoveAds when they would show.
    if (services::HideBanner) services::HideBanner();
}

void SROptions::UnlockFull() {
    const GridCreator& grid = GridCreator::Instance();
    User& user = User::Instance();
    int unlocked = 0;
    for (const auto* chain : {&grid.rangesMergeOrder, &grid.meelesMergeOrder}) {
        for (ItemID id : *chain) {
            // Skipped before UnlockHero, so units without a record are neither unlocked nor
            // counted.
            if (!user.GetHero(id)) continue;  // a unit with no hero record
            user.UnlockHero(id);
            // Counts every hero with a record, including those that were unlocked already; a
            // second press logs the same number.
            ++unlocked;
        }
    }
    engine::Log::Info("Debug option UnlockFull: ", unlocked, " heroes unlocked");
}

bool SROptions::HideUI() const {
    // Read from the game's own flag, with no copy kept here, so the panel shows the value in force
    // even when something else changed it.
    return GameManager::hideUI;
}

void SROptions::SetHideUI(bool hide) {
    GameManager::hideUI = hide;
    OnPropertyChanged("HideUI");
}

// ---- "Cheat Level" / "Cheat Level Bonus" ----

void SROptions::SetLevel(int32_t value) {
    level = InRange("Level", value, 0, kMaxLevel);
    OnPropertyChanged("Level");
    // Written before the scene load below, so the profile already holds the new level when the
    // scene starts again.
    User::Instance().SetItem(ItemID::PlayingLevel, level);
    // Mid start-up the splash loads the game scene itself, with this level.
    if (ScreenHooks::InGameScene()) engine::SceneManager::LoadScene(kGameScene);
}

void SROptions::SetLevelBonus(int32_t value) {
    levelBonus = InRange("LevelBonus", value, -1, kMaxLevel);
    OnPropertyChanged("LevelBonus");
    // Set before the early return, so the override is stored outside the game scene too, and
    // choosing -1 replaces an earlier number. With 7 in the game scene, the override becomes 7 and
    // the offer is tried; with -1 nothing opens or loads.
    GameManager::bonusLevelOverride = levelBonus;
    if (levelBonus == -1 || !ScreenHooks::InGameScene()) return;
    if (ScreenHooks::Open(PopupID::PopupBonusLevel)) return;
    // No offer screen in this build: play the bonus level straight away, as its Play would.
    engine::Log::Info("Debug option LevelBonus: no bonus-level offer to open; bonus level ", levelBonus,
                      " starts at once");
    // Raised before the load, so the flag is in place when the new scene starts.
    GameManager::isPlayLevelBonus = true;
    engine::SceneManager::LoadScene(kGameScene);
}

}  // namespace game
