#pragma once
// The player profile: every amount, the hero roster, the skill cards, the saved formation and
// tutorial progress, in one UserData record kept in the file "UserDataPath" of the data folder.
// Every change rewrites the whole file at once (atomically) and most changes are announced on the
// event bus, so screens refresh themselves:
//
//     User& user = User::Instance();            // the asset "Managers/User", loaded once
//     user.Init();                              // read the file, or make and save a new profile
//     user.SetItem(ItemID::Gold, user.Item(ItemID::Gold) + 100, AdLocation::Spin);
//
// Amounts missing from `items` read 0. Gold changes with a placement other than None are reported
// to analytics (SetAnalytics); the sound and vibration toggles are applied through
// SetSettingsTarget. Main thread only; every save completes before the call returns.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "battle/characters/UpgradeData.h"
#include "board/DoiHinh.h"
#include "board/ItemID.h"
#include "board/ItemValue.h"
#include "board/int2.h"
#include "core/AdLocation.h"
#include "profile/UserData.h"
#include "board/TutID.h"

namespace game {

class GridCreator;
class CharacterDataManager;

// Where the profile reports gold changes and user properties (the analytics manager).
class UserAnalytics {
public:
    virtual ~UserAnalytics() = default;
    virtual void earn_virtual_currency(ItemID item, int64_t value, AdLocation location) = 0;
    virtual void spend_virtual_currency(ItemID item, int64_t value, AdLocation location) = 0;
    virtual void UserProperty(std::string_view name, std::string_view value) = 0;
};

// What the settings toggles act on (the audio player and the vibration manager).
class UserSettingsTarget {
public:
    virtual ~UserSettingsTarget() = default;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual void InitVibration() = 0;
};

class User {
public:
    static constexpr std::string_view UserDataPath = "UserDataPath";
    static constexpr std::string_view kResourcePath = "Managers/User";
    static constexpr int32_t BaseGold = 288;
    static constexpr int32_t GoldInc = 128;
    // Hero records.
    static constexpr int32_t StartLevel = 1;
    static constexpr int32_t StartMaxLevel = 5;
    static constexpr int32_t MaxLevelUpgrade = 5;
    static constexpr int32_t AllMaxLevel = 10;
    // Skill levels are kept within 0..MaxSkillLevel.
    static constexpr int32_t MaxSkillLevel = 100;
    // Gold of a new profile.
    static constexpr int32_t kNewProfileGold = 512;

    // Authored amounts that a profile gets when it has none of them.
    std::vector<ItemValue> defaultItems;
    // The stored record; everything the player owns.
    UserData userData;

    User() = default;
    explicit User(std::vector<ItemValue> defaults) : defaultItems(std::move(defaults)) {}

    // The asset of the process, loaded from the content folder on first use. A load failure is
    // logged (file, field, reason) and leaves defaultItems empty.
    static User& Instance();
    // Reads the asset file: {"defaultItems": [{"item": "Music", "value": 1}, ...]} (item by name or
    // number). Throws std::runtime_error naming the file, the field and the reason.
    static std::vector<ItemValue> LoadDefaultItems(const std::filesystem::path& file);

    // ---- lifecycle ----
    // Reads the profile file and repairs it against the chains and the skill table of `levels`
    // (the level asset in use by default); without a readable file makes a new profile and saves
    // it. Then CheckDefaultItem().
    void Init();
    void Init(const GridCreator& levels);
    // Adds every default item whose id has no amount yet (no save, no event).
    void CheckDefaultItem();
    // Writes the whole record; false (logged) when the file could not be written.
    bool Save();
    // Deletes the profile file.
    void Clear();

    // A new profile: heroes for both chains (melee first; only the first of each owned), a card
    // per skill row, the formation Danh_Xa_1 at (4, 0) and Danh_Gan_1 at (2, 0). Gold is not set.
    static UserData NewUserData(const GridCreator& levels);
    // Brings a stored profile into range (RecordRepair.h, one error line logged per repair) and
    // up to the current tables: missing heroes and skill cards are added with their new values,
    // zero skill levels and prices get their start values. Returns the number of range repairs.
    static size_t Repair(UserData& data, const GridCreator& levels);

    // ---- amounts ----
    int32_t Item(ItemID id) const;
    // Stores value as the amount of id: the difference counts as earned or spent (the whole value
    // is earned when the id had no amount), the level and day counters set their user properties,
    // the profile is saved and OnItemChanged(id, value) is raised.
    void SetItem(ItemID id, int32_t value, AdLocation location = AdLocation::None);
    // SetItem with the amount plus change, held at the amount's limits (RecordLimits::AmountRange):
    // gold stops at the largest 32-bit value instead of wrapping round to a negative amount.
    void AddItem(ItemID id, int64_t change, AdLocation location = AdLocation::None);

    // Settings toggles: on when the amount is 1. Setting one stores 1 or 0, applies it and saves.
    bool EnableMusic() const { return Item(ItemID::Music) == 1; }
    bool EnableSound() const { return Item(ItemID::Sound) == 1; }
    bool EnableVibrate() const { return Item(ItemID::Vibrate) == 1; }
    void SetEnableMusic(bool on);
    void SetEnableSound(bool on);
    void SetEnableVibrate(bool on);

    // ---- plain properties (a write saves) ----
    bool TutCompleted() const { return userData.tutCompleted; }
    void SetTutCompleted(bool v);
    int32_t Map() const { return userData.map; }
    void SetMap(int32_t v);
    int32_t MapIndex() const { return userData._mapIndex; }
    void SetMapIndex(int32_t v);
    int32_t SpriteBossIndex() const { return userData._spriteBossIndex; }
    void SetSpriteBossIndex(int32_t v);
    int32_t GoldBuyMeele() const { return userData._goldBuyMeele; }
    void SetGoldBuyMeele(int32_t v);
    int32_t GoldBuyRange() const { return userData._goldBuyRange; }
    void SetGoldBuyRange(int32_t v);
    // The price plus by, held at the largest 32-bit value; saved.
    void RaiseGoldBuyMeele(int32_t by);
    void RaiseGoldBuyRange(int32_t by);
    int32_t SessionCount() const { return userData.sessionCount; }
    void SetSessionCount(int32_t v);
    int32_t ThuaSlotRangeAds() const { return userData.thuaSlotRangeAds; }
    void SetThuaSlotRangeAds(int32_t v);
    int32_t ThuaSlotMeeleAds() const { return userData.thuaSlotMeeleAds; }
    void SetThuaSlotMeeleAds(int32_t v);
    bool IsWatchAdsBuyUnit() const { return userData.isWatchAdsBuyUnit; }
    void SetIsWatchAdsBuyUnit(bool v);
    bool IsOpenPopupCard() const { return userData.isOpenPopupCard; }
    void SetIsOpenPopupCard(bool v);
    // The saved formation. Code that edits its lists calls Save() itself.
    DoiHinh& doiHinh() { return userData.doiHinh; }
    const DoiHinh& doiHinh() const { return userData.doiHinh; }

    // ---- properties with events ----
    ItemID UsingHero() const { return userData.usingHero; }
    // A different hero is stored, OnChangeUsingHero raised and saved; the same one does nothing.
    void SetUsingHero(ItemID id);
    ItemID UsingSkill() const { return userData._usingSkill; }
    void SetUsingSkill(ItemID id);
    int32_t NextSkill() const { return userData.nextSkill; }
    // At or beyond the table's size stores 0; above 0 stores it; 0 or less changes nothing. A
    // change is saved (a crash before the next save would otherwise lose it).
    void SetNextSkill(int32_t v);

    // ---- heroes ----
    UserHero* GetHero(ItemID id);
    const UserHero* GetHero(ItemID id) const;
    // Owns the hero (see SetUnlocked), then raises OnCollectionNotice.
    void UnlockHero(ItemID id);
    void UpLevelHero(ItemID id);
    // One more evolution; the level cap rises by 5 up to 10; then OnUpStarHero.
    void UpStarHero(ItemID id);
    // Stores the flag; an owned hero becomes the hero in use; raises OnUnlockHero. Saved when the
    // flag changed, even if the hero already was the one in use.
    void SetUnlocked(UserHero& hero, bool v);
    // Stores, saves and raises OnUpLevelHero.
    void SetLevel(UserHero& hero, int32_t v);
    void SetVideoUnlock(UserHero& hero, int32_t v);
    void SetEnemyLevelUpCount(UserHero& hero, int32_t v);
    void SetUpStarCount(UserHero& hero, int32_t v);
    void SetCurMaxLevel(UserHero& hero, int32_t v);

    // Values from the hero's definition (in units, the process's definitions by default).
    // Unlock when not owned; Level while below the cap; None at the last level; else Evolve.
    static UpgradeType GetUpgradeType(const UserHero& hero);
    // Owned, a level-up cost exists for the next level and the player holds all of it.
    bool CanUpLevel(const UserHero& hero, const CharacterDataManager* units = nullptr) const;
    // Owned, a hero (the hero list is empty in this game, so always false), at its cap, with an evolve
    // cost for the cap and at least its gold held under the hero's own identifier.
    bool CanEvolve(const UserHero& hero, const CharacterDataManager* units = nullptr) const;
    // The definition's star plus the evolutions done (0 without a definition).
    static int32_t Star(const UserHero& hero, const CharacterDataManager* units = nullptr);
    // The skin shown: the evolutions done, at most the last skin of the hero's skeleton.
    static int32_t SkinIdx(const UserHero& hero, const CharacterDataManager* units = nullptr);
    // The definition's enemy level-up per level times the hero's multiplier.
    static int32_t EnemyLevelUp(const UserHero& hero, const CharacterDataManager* units = nullptr);

    // ---- skills ----
    UserSkill* GetSkill(ItemID id);
    const UserSkill* GetSkill(ItemID id) const;
    // Owns the card; any card but Skill_None also becomes the skill in use. Saved.
    void UnlockSkill(ItemID id);
    // Saved when the flag changes.
    void OneTimeUnlockSkill(ItemID id);
    void UpgradeSkill(ItemID id);
    // Clamped to 0..100, saved.
    void SetCurrentLevel(UserSkill& skill, int32_t v);
    void SetAdsWatched(UserSkill& skill, int32_t v);
    void SetGoldUpgrade(UserSkill& skill, int32_t v);
    // Numbers from the card's row of dictSkillsInfo (0 without a row).
    static int32_t AdsToUnlock(const UserSkill& skill);
    static int32_t LevelToUnlock(const UserSkill& skill);
    static int32_t GetGoldInc(const UserSkill& skill);
    static int32_t GetSkillDmg(const UserSkill& skill);
    static int32_t GetSkillPower(const UserSkill& skill);
    static int32_t GetUpgradePower(const UserSkill& skill);

    // ---- tutorial ----
    bool IsCompletedTutID(TutID tutID) const;
    // Logs "+++++++++++ Complete Tut <name>", appends (duplicates kept) and saves.
    void SetCompletedTutID(TutID tutID);
    // Whether the step no longer applies: completed, or the player's level is past the level it
    // teaches (Level1 is level 0, Level2 level 1). Placement and marks follow this, not the list
    // alone, so a player past those levels is never led back into them.
    bool IsTutStepDone(TutID tutID) const;
    // The start of a session, once per launch after Init: counts the launch (saved); from the
    // second launch on marks Level1 and Level2 completed (each once; the tutorial runs only in
    // the first launch); then the day counters with today's local day of the year.
    void StartSession();
    void StartSession(int32_t dayOfYear);
    // The parts of StartSession, for a start-up that runs them a step at a time: one more launch
    // (saved); Level1 and Level2 marked completed from the second launch on, each once.
    void CountSession();
    void MarkReturningTutorials();
    // Today's local day of the year (1..366).
    static int32_t Today();

    // ---- results and the formation ----
    // Win: Win, WinStreak and the current map's wins + 1; loss: Lose + 1, WinStreak 0; then
    // PlayingLevel + 1.
    void WinRate(bool iswin);
    int32_t GetWinMap(int32_t map) const;
    void SetWinMap(int32_t map, int32_t winCount);
    // Appends a unit to the formation, saves and raises OnDoiHinhChanged.
    void AddContentDoiHinh(ItemID content, int2 pos);
    // Once per start, with today's local day of the year (1..366): a new day counts one more
    // day played; the first start sets the day and 0 days.
    void UpdateDayCounters(int32_t dayOfYear);

    // ---- services ----
    // Non-owning; the manager clears it before it goes away. Null: nothing is reported.
    void SetAnalytics(UserAnalytics* analytics) { analytics_ = analytics; }
    UserAnalytics* analytics() const { return analytics_; }
    void SetSettingsTarget(UserSettingsTarget* target) { settings_ = target; }

private:
    void Earn(ItemID id, int64_t value, AdLocation location);
    void Spend(ItemID id, int64_t value, AdLocation location);
    void UserProperty(std::string_view name, int64_t value);

    UserAnalytics* analytics_ = nullptr;
    UserSettingsTarget* settings_ = nullptr;
};

}  // namespace game
