/*
 * Keeps the talent spin's two counters in one saved record. Call Init before the setters: each
 * writes the whole record, so without a load first it would replace the stored file with defaults
 * and one change.
 */
#include "profile/SpinTalentManager.h"

#include <algorithm>

#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"

namespace game {

SpinTalentManager& SpinTalentManager::Instance() {
    static SpinTalentManager manager;
    return manager;
}

void SpinTalentManager::Init() {
    userSpinTalent = DataPersistent::ReadOrCreate<UserSpinTalent>(
        Path, [] { return UserSpinTalent{}; },
        [](UserSpinTalent& spin) {
            // The record is repaired in place, and each correction is logged.
            for (const std::string& line : RepairRecord(spin).Lines())
                engine::Log::Error("Repaired ", Path, ": ", line);
        });
}

bool SpinTalentManager::Save() {
    return DataPersistent::SaveData(Path, userSpinTalent, true);
}

void SpinTalentManager::SetSpinCount(int32_t v) {
    userSpinTalent.spinCount = std::max(0, v);
    Save();
}

void SpinTalentManager::SetSpinFree(bool v) {
    userSpinTalent.spinFree = v;
    Save();
}

}  // namespace game
