#pragma once
// SROptions: the developer's options of the debug panel (F1), one shared instance (`Current`).
// Install() registers every option with the panel under its category; each acts on the live
// game through the same calls the game itself makes:
//
//   "Cheat"              Gold (+999999999 gold), WinGame, LoseGame (end the battle)
//   "Spawn Alphabet"     AlphabetID (the unit to place), SpawnAlphabet (into a free cell)
//   "Cheat Ads"          SkipAdsReward (RemoveAds + 1: no interstitials, no banner)
//   "Unlock Full"        UnlockFull (every hero, ranged chain then melee chain)
//   "Hide UI"            HideUI (the game screen's buttons)
//   "Cheat Level"        Level (PlayingLevel, then the game scene again)
//   "Cheat Level Bonus"  LevelBonus (the bonus level the spin forces; the bonus-level offer)
//
//     SROptions::Install();            // at start-up, when the cheats are on
//     SROptions::Current().SetLevel(4);
//
// Values typed into the panel are brought into range (a log line says so); an option that
// cannot act now (no battle to end, no free cell, not in the game scene) does nothing and says
// why in the log. Each change raises the property-changed notice (DebugOptions::Changed).

#include <cstdint>
#include <string_view>

#include "board/ItemID.h"

namespace game {

class SROptions {
public:
    static SROptions& Current();
    // Registers every option with the debug panel (again: replaces them).
    static void Install();

    static constexpr int32_t kGold = 999999999;
    static constexpr int32_t kMaxLevel = 99999;

    // ---- "Cheat" ----
    void Gold();
    // End the battle in play (Prepare or Playing) as a win or a loss; false when there is none.
    bool WinGame();
    bool LoseGame();

    // ---- "Spawn Alphabet" ----
    ItemID AlphabetID() const { return alphabetID; }
    // Only units are taken; anything else is refused with a log line.
    void SetAlphabetID(ItemID id);
    // Places AlphabetID in a free cell of the board in play and saves it; false when it cannot.
    bool SpawnAlphabet();

    // ---- "Cheat Ads" / "Unlock Full" / "Hide UI" ----
    void SkipAdsReward();
    void UnlockFull();
    bool HideUI() const;
    void SetHideUI(bool hide);

    // ---- "Cheat Level" / "Cheat Level Bonus" ----
    int32_t Level() const { return level; }
    void SetLevel(int32_t value);
    int32_t LevelBonus() const { return levelBonus; }
    void SetLevelBonus(int32_t value);

    ItemID alphabetID = ItemID::Danh_Gan_1;
    int32_t level = 0;
    int32_t levelBonus = -1;

private:
    bool EndGame(bool isWin);
    void OnPropertyChanged(std::string_view name);
};

}  // namespace game
