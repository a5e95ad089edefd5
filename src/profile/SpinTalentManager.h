#pragma once
// The talent spin's counters: how many spins were made and whether the free spin is there, in
// the file "SpinTalentManagerPath" of the data folder. Nothing in the game calls Init yet (the
// reward spin does not use talents), so in play the file is never created; the record and its
// file stay defined for when a talent spin arrives.
//
//     SpinTalentManager& talents = SpinTalentManager::Instance();
//     talents.Init();                          // read the file, or make and save a new record
//     talents.SetSpinCount(talents.SpinCount() + 1);
//
// Main thread only; every save completes before the call returns.

#include <cstdint>
#include <string_view>

#include "profile/UserSpinTalent.h"

namespace game {

class SpinTalentManager {
public:
    static constexpr std::string_view Path = "SpinTalentManagerPath";
    static constexpr int32_t maxSpinFree = 1;

    UserSpinTalent userSpinTalent;

    // The manager of the process.
    static SpinTalentManager& Instance();

    // Reads the file (repaired); without a readable one makes a new record (no spins, no free
    // spin) and saves it.
    void Init();
    // False (logged) when the file could not be written.
    bool Save();

    int32_t SpinCount() const { return userSpinTalent.spinCount; }
    // Stores and saves; a negative count is stored as 0.
    void SetSpinCount(int32_t v);
    bool SpinFree() const { return userSpinTalent.spinFree; }
    // Stores and saves.
    void SetSpinFree(bool v);
};

}  // namespace game
