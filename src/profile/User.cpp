/*
 * Owns the player's profile and carries its changes: item amounts, settings, heroes, skills,
 * tutorial marks, map wins and the formation. Init loads and repairs the stored record or builds a
 * new one from the merge chains and the skill table. After that a setter changes the record in
 * memory, writes it whole through Save and, where other code has to follow, raises a GameEvent.
 * Gameplay amounts go through SetItem, which also reports gold to analytics. Fixed numbers of
 * heroes and skills stay in their own tables and are looked up by id when asked for.
 */
#include "profile/User.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "battle/characters/CharacterDataManager.h"
#include "board/ContentLoader.h"
#include "board/GridCreator.h"
#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "board/GameEvent.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"
#include "profile/SkillInfo.h"

namespace game {

namespace {

// The two units unlocked here are the ones NewUserData puts into the first formation, so a new
// player can use both at once.
UserHero NewHero(ItemID id) {
    UserHero hero;
    hero.id = id;
    hero.unlocked = id == ItemID::Danh_Xa_1 || id == ItemID::Danh_Gan_1;
    hero.level = User::StartLevel;
    hero.curMaxLevel = User::StartMaxLevel;
    return hero;
}

// Only the id and the first price come from the table; the other fields keep the defaults of
// UserSkill.
UserSkill NewSkill(const SkillInfo& row) {
    UserSkill skill;
    skill.id = row.skill;
    skill.goldUpgrade = row.goldUpgrade;
    return skill;
}

// Serves const and mutable lists alike, because the return type follows the list. The first match
// wins. The pointer is good only until the list grows or is replaced.
template <class List>
auto FindById(List& list, ItemID id) -> decltype(&list.front()) {
    for (auto& record : list)
        if (record.id == id) return &record;
    return nullptr;
}

// The 64-bit parameters widen both amounts before subtracting: 2000000000 minus -2000000000 would
// not fit in int32.
int64_t Diff(int64_t a, int64_t b) {
    return a - b;
}

// The record ranges are the profile's own constants.
static_assert(RecordLimits::heroLevel.min == User::StartLevel && RecordLimits::heroLevel.max == User::AllMaxLevel);
static_assert(RecordLimits::heroMaxLevel.min == User::StartMaxLevel &&
              RecordLimits::heroMaxLevel.max == User::AllMaxLevel);
static_assert(RecordLimits::skillLevel.max == User::MaxSkillLevel);
static_assert(RecordLimits::buyPrice.min == User::BaseGold);

// Which level a tutorial step teaches; -1 for steps not tied to a level.
int32_t TutLevel(TutID id) {
    switch (id) {
        case TutID::Level1: return 0;
        case TutID::Level2: return 1;
        default: return -1;
    }
}

// Callers may pass their own character table; null means the one shared by the process.
const CharacterData* Definition(const UserHero& hero, const CharacterDataManager* units) {
    return (units ? *units : CharacterDataManager::Instance()).Find(hero.id);
}

}  // namespace

// ---------------------------------------------------------------- asset

User& User::Instance() {
    // Built once, on the first call. The object is never deleted because the amount source
    // registered below keeps a pointer to it.
    static User* user = [] {
        auto* u = new User();  // kept for the life of the process
        std::filesystem::path file = ContentLoader::ResolveResource(ContentLoader::Root(), kResourcePath);
        try {
            u->defaultItems = LoadDefaultItems(file);
        } catch (const std::exception& e) {
            // A bad file does not stop the start: defaultItems stays empty, and CheckDefaultItem
            // then adds nothing.
            engine::Log::Error(e.what());
        }
        // Upgrade costs are checked against the player's amounts.
        UpgradeRequire::SetAmountSource([u](ItemID id) { return u->Item(id); });
        return u;
    }();
    return *user;
}

// Reads strictly: the first problem throws with the file and the field named, so a caller never
// receives half a list. Instance catches the exception and logs it.
std::vector<ItemValue> User::LoadDefaultItems(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file.string() + ": not valid JSON: " + e.what());
    }
    // Only builds the exception; the places that use it do the throwing.
    auto fail = [&](const std::string& field, const std::string& reason) {
        return std::runtime_error(file.string() + ": " + field + ": " + reason);
    };
    if (!doc.is_object()) throw fail("(root)", "expected an object");
    // An unknown key is an error, so a misspelled "defaultItems" is reported instead of passing
    // for a file without defaults.
    for (const auto& [key, value] : doc.items())
        if (key != "defaultItems") throw fail(key, "unknown field");
    std::vector<ItemValue> items;
    // An object without the list is valid and means no defaults.
    if (!doc.contains("defaultItems")) return items;
    const auto& list = doc["defaultItems"];
    if (!list.is_array()) throw fail("defaultItems", "expected an array");
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = "defaultItems[" + std::to_string(i) + "]";
        const auto& entry = list[i];
        if (!entry.is_object()) throw fail(at, "expected an object");
        for (const auto& [key, value] : entry.items())
            if (key != "item" && key != "value") throw fail(at + "." + key, "unknown field");
        if (!entry.contains("item")) throw fail(at + ".item", "missing");
        if (!entry.contains("value")) throw fail(at + ".value", "missing");
        // An item may be given by name or by number. A number must also match a defined ItemID,
        // which is why IsDefined is asked after both ways of reading.
        std::optional<ItemID> id;
        if (entry["item"].is_string())
            id = EnumUtil::Parse<ItemID>(entry["item"].get<std::string>());
        else if (entry["item"].is_number_integer())
            id = static_cast<ItemID>(entry["item"].get<int32_t>());
        if (!id || !EnumUtil::IsDefined(*id)) throw fail(at + ".item", "not an ItemID name or number");
        const auto& v = entry["value"];
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
            v.get<int64_t>() > std::numeric_limits<int32_t>::max())
            throw fail(at + ".value", "expected a 32-bit integer");
        // Each item has its own allowed range, which can be narrower than the 32-bit limits tested
        // above.
        ValueRange range = RecordLimits::AmountRange(*id);
        if (!range.Contains(v.get<int64_t>()))
            throw fail(at + ".value", "outside " + std::to_string(range.min) + ".." + std::to_string(range.max) +
                                          " for " + EnumUtil::ToString(*id));
        items.push_back({*id, v.get<int32_t>()});
    }
    return items;
}

// ---------------------------------------------------------------- lifecycle

void User::Init() {
    Init(GridCreator::Instance());
}

// A profile that cannot be read is treated like a first launch. Stored and new records both end
// with the default items filled in.
void User::Init(const GridCreator& levels) {
    if (std::optional<UserData> stored = DataPersistent::ReadDataExist<UserData>(UserDataPath, true)) {
        userData = std::move(*stored);
        Repair(userData, levels);
    } else {
        userData = NewUserData(levels);
        // The starting gold is entered before the defaults, so a default for Gold does not replace
        // it.
        AddItem(ItemID::Gold, kNewProfileGold);
        Save();
    }
    CheckDefaultItem();
}

void User::CheckDefaultItem() {
    // try_emplace leaves existing amounts alone, even 0: a player who switched the music off keeps
    // it off when the default is 1. Nothing is written here; the additions reach the file with the
    // next Save.
    for (const ItemValue& d : defaultItems) userData.items.try_emplace(d.item, d.value);
}

bool User::Save() {
    return DataPersistent::SaveData(UserDataPath, userData, true);
}

void User::Clear() {
    DataPersistent::ClearData(UserDataPath, true);
}

UserData User::NewUserData(const GridCreator& levels) {
    UserData data;
    // The first CountSession raises this to 0, so a first launch is not taken for a returning
    // player by MarkReturningTutorials.
    data.sessionCount = -1;
    data._goldBuyMeele = BaseGold;
    data._goldBuyRange = BaseGold;
    // Row 0 of the skill table is Skill_None, so the first real card is row 1.
    data.nextSkill = 1;
    for (const auto* chain : {&levels.meelesMergeOrder, &levels.rangesMergeOrder})
        for (ItemID id : *chain) data.heroIDs.push_back(id);
    // One record for each id gathered from the melee chain and then the range chain, in that
    // order.
    for (ItemID id : data.heroIDs) data.heroes.push_back(NewHero(id));
    for (const SkillInfo& row : dictSkillsInfo()) data.skills.push_back(NewSkill(row));
    data.usingHero = ItemType::defaultHero;
    data._usingSkill = ItemID::Skill_None;
    data.doiHinh.quanIDs = {ItemID::Danh_Xa_1, ItemID::Danh_Gan_1};
    // The two formation lists run in parallel: Danh_Xa_1 stands at {4, 0} and Danh_Gan_1 at {2,
    // 0}.
    data.doiHinh.quanSlots = {{4, 0}, {2, 0}};
    return data;
}

// Mends values first, then fills gaps left by units or skills the profile does not know yet. The
// result counts the corrections made by RepairRecord, not the later adjustments or the added
// records.
size_t User::Repair(UserData& data, const GridCreator& levels) {
    RepairLog ranges = RepairRecord(data);
    for (const std::string& line : ranges.Lines()) engine::Log::Error("Repaired ", UserDataPath, ": ", line);
    // The star count is worked out again from the level cap, so the two cannot disagree: a cap one
    // MaxLevelUpgrade above StartMaxLevel means one star.
    for (UserHero& hero : data.heroes)
        if (ItemType::IsHero(hero.id))
            hero.upStarCount = (hero.curMaxLevel - StartMaxLevel) / MaxLevelUpgrade;
    for (UserSkill& skill : data.skills) {
        // The skill formulas count from level 1, so level 0 would give less than the base value.
        if (skill.currentLevel == 0) skill.currentLevel = 1;
        if (skill.goldUpgrade == 0)
            if (const SkillInfo* row = FindSkillInfo(skill.id)) skill.goldUpgrade = row->goldUpgrade;
    }
    // Missing units are appended as new heroes; records already there keep their progress and
    // their place.
    for (const auto* chain : {&levels.meelesMergeOrder, &levels.rangesMergeOrder})
        for (ItemID id : *chain)
            if (!FindById(data.heroes, id)) data.heroes.push_back(NewHero(id));
    for (const SkillInfo& row : dictSkillsInfo())
        if (!FindById(data.skills, row.skill)) data.skills.push_back(NewSkill(row));
    return ranges.count();
}

// ---------------------------------------------------------------- amounts

int32_t User::Item(ItemID id) const {
    // An item the profile has never held reads as 0, and asking does not create an entry.
    auto it = userData.items.find(id);
    return it == userData.items.end() ? 0 : it->second;
}

// Stores an amount, saves it and then raises OnItemChanged, so listeners find the new value both
// in memory and on disk. The value is stored as given; AddItem is the path that goes through
// RecordLimits.
void User::SetItem(ItemID id, int32_t value, AdLocation location) {
    auto it = userData.items.find(id);
    if (it != userData.items.end()) {
        // The sign picks the report: gold going from 500 to 300 is a change of -200 and is passed
        // on as 200 spent.
        int64_t change = Diff(value, it->second);
        if (change <= 0)
            Spend(id, -change, location);
        else
            Earn(id, change, location);
        it->second = value;
    } else {
        // With no earlier amount to compare, the whole value counts as earned.
        userData.items.emplace(id, value);
        Earn(id, value, location);
    }
    if (id == ItemID::days_playing) UserProperty("days_playing", value);
    if (id == ItemID::PlayingLevel) UserProperty("level_reach", value);
    Save();
    GameEvent::OnItemChanged.Invoke(id, value);
}

void User::AddItem(ItemID id, int64_t change, AdLocation location) {
    // The change is 64 bits wide, and RecordLimits turns it into the new amount. SetItem then
    // derives what it reports from the old and new amounts, not from the change asked for.
    SetItem(id, RecordLimits::AddAmount(id, Item(id), change), location);
}

void User::Earn(ItemID id, int64_t value, AdLocation location) {
    // Reports need gold, a named location and attached analytics. Callers who leave the location
    // at None change the amount without a report.
    if (id != ItemID::Gold || location == AdLocation::None || !analytics_) return;
    analytics_->earn_virtual_currency(id, value, location);
    UserProperty("total_earn", value);
}

void User::Spend(ItemID id, int64_t value, AdLocation location) {
    if (id != ItemID::Gold || location == AdLocation::None || !analytics_) return;
    analytics_->spend_virtual_currency(id, value, location);
    UserProperty("total_spent", value);
}

void User::UserProperty(std::string_view name, int64_t value) {
    if (analytics_) analytics_->UserProperty(name, std::to_string(value));
}

void User::SetEnableMusic(bool on) {
    // The switch is an ordinary item, 1 for on and 0 for off, so listeners of OnItemChanged hear
    // of it too. The running volume follows only when settings are attached.
    SetItem(ItemID::Music, on ? 1 : 0);
    if (settings_) settings_->SetMusicVolume(on ? 1.0f : 0.0f);
    Save();
}

void User::SetEnableSound(bool on) {
    SetItem(ItemID::Sound, on ? 1 : 0);
    if (settings_) settings_->SetSoundVolume(on ? 1.0f : 0.0f);
    Save();
}

void User::SetEnableVibrate(bool on) {
    SetItem(ItemID::Vibrate, on ? 1 : 0);
    if (settings_) settings_->InitVibration();
    Save();
}

// ---------------------------------------------------------------- plain properties

#define GL_USER_SETTER(Name, field, Type) \
    void User::Set##Name(Type v) {        \
        userData.field = v;               \
        Save();                           \
    }
// These setters store the value as given and save at once, with no limit and no event, so callers
// must bring values into range themselves, as the two price raises below do.
GL_USER_SETTER(TutCompleted, tutCompleted, bool)
GL_USER_SETTER(Map, map, int32_t)
GL_USER_SETTER(MapIndex, _mapIndex, int32_t)
GL_USER_SETTER(SpriteBossIndex, _spriteBossIndex, int32_t)
GL_USER_SETTER(GoldBuyMeele, _goldBuyMeele, int32_t)
GL_USER_SETTER(GoldBuyRange, _goldBuyRange, int32_t)
GL_USER_SETTER(SessionCount, sessionCount, int32_t)
GL_USER_SETTER(ThuaSlotRangeAds, thuaSlotRangeAds, int32_t)
GL_USER_SETTER(ThuaSlotMeeleAds, thuaSlotMeeleAds, int32_t)
GL_USER_SETTER(IsWatchAdsBuyUnit, isWatchAdsBuyUnit, bool)
GL_USER_SETTER(IsOpenPopupCard, isOpenPopupCard, bool)
#undef GL_USER_SETTER

void User::RaiseGoldBuyMeele(int32_t by) {
    // Added in 64 bits and then clamped, so a large raise cannot overflow and a negative one stops
    // at BaseGold.
    SetGoldBuyMeele(RecordLimits::buyPrice.Clamp(static_cast<int64_t>(userData._goldBuyMeele) + by));
}

void User::RaiseGoldBuyRange(int32_t by) {
    SetGoldBuyRange(RecordLimits::buyPrice.Clamp(static_cast<int64_t>(userData._goldBuyRange) + by));
}

// ---------------------------------------------------------------- properties with events

void User::SetUsingHero(ItemID id) {
    // Choosing the hero already in use neither saves nor raises the event.
    if (userData.usingHero == id) return;
    userData.usingHero = id;
    GameEvent::OnChangeUsingHero.Invoke(id);
    Save();
}

void User::SetUsingSkill(ItemID id) {
    if (userData._usingSkill == id) return;
    userData._usingSkill = id;
    // Raised before the save, so listeners already read the new skill from the profile while the
    // file still holds the old one.
    GameEvent::OnchangeUsingSkill.Invoke(id);
    Save();
}

void User::SetNextSkill(int32_t v) {
    // Running past the end of the table stores 0, and zero or negative input changes nothing. With
    // five rows, 4 is stored as 4, 5 becomes 0 and -1 is ignored.
    int32_t before = userData.nextSkill;
    if (v >= static_cast<int32_t>(dictSkillsInfo().size()))
        userData.nextSkill = 0;
    else if (v > 0)
        userData.nextSkill = v;
    if (userData.nextSkill != before) Save();
}

// ---------------------------------------------------------------- heroes

UserHero* User::GetHero(ItemID id) {
    return FindById(userData.heroes, id);
}
const UserHero* User::GetHero(ItemID id) const {
    return FindById(userData.heroes, id);
}

void User::UnlockHero(ItemID id) {
    UserHero* hero = GetHero(id);
    if (!hero) {
        engine::Log::Error("UnlockHero: the profile has no hero ", EnumUtil::ToString(id));
        return;
    }
    // This also puts the hero in use. The collection notice follows once the change is complete.
    SetUnlocked(*hero, true);
    GameEvent::OnCollectionNotice.Invoke();
}

void User::UpLevelHero(ItemID id) {
    // At the top level the clamp keeps the level where it is, but the save and the level event
    // still happen.
    if (UserHero* hero = GetHero(id))
        SetLevel(*hero, RecordLimits::heroLevel.Clamp(static_cast<int64_t>(hero->level) + 1));
    else
        engine::Log::Error("UpLevelHero: the profile has no hero ", EnumUtil::ToString(id));
}

void User::UpStarHero(ItemID id) {
    UserHero* hero = GetHero(id);
    if (!hero) {
        engine::Log::Error("UpStarHero: the profile has no hero ", EnumUtil::ToString(id));
        return;
    }
    // The star and the level cap move together, which is the relation Repair relies on. The event
    // waits until both are stored.
    SetUpStarCount(*hero, RecordLimits::upStarCount.Clamp(static_cast<int64_t>(hero->upStarCount) + 1));
    SetCurMaxLevel(*hero, RecordLimits::heroMaxLevel.Clamp(static_cast<int64_t>(hero->curMaxLevel) + MaxLevelUpgrade));
    GameEvent::OnUpStarHero.Invoke(id);
}

void User::SetUnlocked(UserHero& hero, bool v) {
    bool changed = hero.unlocked != v;
    hero.unlocked = v;
    ItemID id = hero.id;  // raising events may reach code that changes the roster
    // Unlocking also selects the hero. If the selection changes, SetUsingHero writes the file with
    // the new flag already in it; otherwise the save below runs only when the flag changed.
    // OnUnlockHero is raised in each case, also when v is false.
    if (v) {
        bool usingChanges = userData.usingHero != id;
        SetUsingHero(id);
        if (usingChanges) changed = false;  // already saved
    }
    if (changed) Save();
    GameEvent::OnUnlockHero.Invoke(id);
}

void User::SetLevel(UserHero& hero, int32_t v) {
    hero.level = v;
    // Copied first because a listener may change the hero list and leave the reference dangling.
    ItemID id = hero.id;
    Save();
    GameEvent::OnUpLevelHero.Invoke(id);
}

#define GL_HERO_SETTER(Name, field)                   \
    void User::Set##Name(UserHero& hero, int32_t v) { \
        hero.field = v;                               \
        Save();                                       \
    }
// The hero passed in must be a record of this profile, as returned by GetHero: Save writes
// userData, so a change to a copy would be lost.
GL_HERO_SETTER(VideoUnlock, videoUnlock)
GL_HERO_SETTER(EnemyLevelUpCount, enemyLevelUpCount)
GL_HERO_SETTER(UpStarCount, upStarCount)
GL_HERO_SETTER(CurMaxLevel, curMaxLevel)
#undef GL_HERO_SETTER

UpgradeType User::GetUpgradeType(const UserHero& hero) {
    // The order of the tests matters. At level 4 with a cap of 5 the next step is a level; at
    // level 5 the cap is reached and the hero must evolve, unless the next level is already at
    // AllMaxLevel or beyond.
    if (!hero.unlocked) return UpgradeType::Unlock;
    if (hero.curMaxLevel >= hero.level + 1) return UpgradeType::Level;
    if (hero.level + 1 >= AllMaxLevel) return UpgradeType::None;
    return UpgradeType::Evolve;
}

bool User::CanUpLevel(const UserHero& hero, const CharacterDataManager* units) const {
    if (!hero.unlocked) return false;
    const CharacterData* def = Definition(hero, units);
    if (!def) return false;
    // The price is the one for the level to be reached. It is checked against this profile's
    // amounts, not through the shared amount source, so it also holds for a User other than
    // Instance.
    std::optional<UpgradeRequire> cost = def->GetUpgradeRequire(hero.level + 1, UpgradeType::Level);
    return cost && cost->IsEnough([this](ItemID id) { return Item(id); });
}

bool User::CanEvolve(const UserHero& hero, const CharacterDataManager* units) const {
    // Evolving is open only to ids that ItemType counts as heroes, and only once the level has
    // reached its current cap.
    if (!hero.unlocked || !ItemType::IsHero(hero.id) || hero.level < hero.curMaxLevel) return false;
    const CharacterData* def = Definition(hero, units);
    if (!def) return false;
    std::optional<UpgradeRequire> cost = def->GetUpgradeRequire(hero.curMaxLevel, UpgradeType::Evolve);
    // The number filed under Gold is compared with the amount held of the hero's own item, not
    // with the player's gold. A price without that entry means no evolving.
    const int32_t* gold = cost ? cost->Find(ItemID::Gold) : nullptr;
    return gold && Item(hero.id) >= *gold;
}

int32_t User::Star(const UserHero& hero, const CharacterDataManager* units) {
    const CharacterData* def = Definition(hero, units);
    return def ? def->star + hero.upStarCount : 0;
}

int32_t User::SkinIdx(const UserHero& hero, const CharacterDataManager* units) {
    const CharacterData* def = Definition(hero, units);
    int32_t skins = def ? static_cast<int32_t>(def->spineData.skins.size()) : 0;
    // Each star moves one skin on until the last: with 3 skins, 5 stars give index 2. Without
    // skins the inner result is -1, and the outer max makes it 0.
    return std::max(0, std::min(hero.upStarCount, skins - 1));
}

int32_t User::EnemyLevelUp(const UserHero& hero, const CharacterDataManager* units) {
    const CharacterData* def = Definition(hero, units);
    // Multiplied in 64 bits and then held to the general amount range, so a high count cannot
    // overflow.
    return def ? RecordLimits::amount.Clamp(static_cast<int64_t>(def->enemyLvUpPerLevel) * hero.enemyLevelUpCount)
               : 0;
}

// ---------------------------------------------------------------- skills

UserSkill* User::GetSkill(ItemID id) {
    return FindById(userData.skills, id);
}
const UserSkill* User::GetSkill(ItemID id) const {
    return FindById(userData.skills, id);
}

void User::UnlockSkill(ItemID id) {
    UserSkill* skill = GetSkill(id);
    if (!skill) {
        engine::Log::Error("UnlockSkill: the profile has no skill ", EnumUtil::ToString(id));
        return;
    }
    skill->unlocked = true;
    // Skill_None can be unlocked but is not put in use here. A skill already in use needs the
    // direct save, because SetUsingSkill would return without writing.
    if (id != ItemID::Skill_None && userData._usingSkill != id)
        SetUsingSkill(id);  // saves the flag with it
    else
        Save();
}

void User::OneTimeUnlockSkill(ItemID id) {
    UserSkill* skill = GetSkill(id);
    // An unknown skill is passed over without a log line, and a flag already set is not written
    // again.
    if (!skill || skill->oneTimeUnlock) return;
    skill->oneTimeUnlock = true;
    Save();
}

void User::UpgradeSkill(ItemID id) {
    // Adds one level up to MaxSkillLevel. The price in goldUpgrade is not touched here.
    if (UserSkill* skill = GetSkill(id))
        SetCurrentLevel(*skill, RecordLimits::skillLevel.Clamp(static_cast<int64_t>(skill->currentLevel) + 1));
    else
        engine::Log::Error("UpgradeSkill: the profile has no skill ", EnumUtil::ToString(id));
}

void User::SetCurrentLevel(UserSkill& skill, int32_t v) {
    // Level 0 is accepted here, although Repair turns a stored 0 into 1 at the next load.
    skill.currentLevel = std::clamp(v, 0, MaxSkillLevel);
    Save();
}

void User::SetAdsWatched(UserSkill& skill, int32_t v) {
    skill.adsWatched = v;
    Save();
}

void User::SetGoldUpgrade(UserSkill& skill, int32_t v) {
    skill.goldUpgrade = v;
    Save();
}

// This and the skill lookups below read the table on each call, so a changed row also reaches
// existing profiles. A skill without a row gives 0.
int32_t User::AdsToUnlock(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    return row ? row->adsToUnlock : 0;
}

int32_t User::LevelToUnlock(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    return row ? row->levelToUnlock : 0;
}

int32_t User::GetGoldInc(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    return row ? row->GetGoldInc() : 0;
}

int32_t User::GetSkillDmg(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    // The table brings the base and the profile brings the level: a base of 25 at level 3 gives
    // 27.
    return row ? row->GetSkillDmg(skill.currentLevel) : 0;
}

int32_t User::GetSkillPower(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    return row ? row->GetSkillPower(skill.currentLevel) : 0;
}

int32_t User::GetUpgradePower(const UserSkill& skill) {
    const SkillInfo* row = FindSkillInfo(skill.id);
    return row ? row->GetUpgradePower() : 0;
}

// ---------------------------------------------------------------- tutorial

bool User::IsCompletedTutID(TutID tutID) const {
    const auto& done = userData.completedTutID;
    return std::find(done.begin(), done.end(), static_cast<int32_t>(tutID)) != done.end();
}

void User::SetCompletedTutID(TutID tutID) {
    engine::Log::Info("+++++++++++ Complete Tut ", EnumUtil::ToString(tutID));
    // Adds without looking for an earlier mark, so a caller who may repeat a step should ask
    // IsCompletedTutID first.
    userData.completedTutID.push_back(static_cast<int32_t>(tutID));
    Save();
}

bool User::IsTutStepDone(TutID tutID) const {
    if (IsCompletedTutID(tutID)) return true;
    int32_t level = TutLevel(tutID);
    // A step tied to a level also counts as done once the player is past that level: Level1
    // belongs to level 0 and is done from PlayingLevel 1. Other steps need their own mark.
    return level >= 0 && Item(ItemID::PlayingLevel) > level;
}

int32_t User::Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_yday starts at 0, so adding 1 gives 1 to 366 and leaves 0 free to mean that no day is
    // stored.
    return local.tm_yday + 1;
}

void User::StartSession() {
    StartSession(Today());
}

// The session is counted first because the tutorial marks depend on the new count.
void User::StartSession(int32_t dayOfYear) {
    CountSession();
    MarkReturningTutorials();
    UpdateDayCounters(dayOfYear);
}

void User::CountSession() {
    SetSessionCount(RecordLimits::sessionCount.Clamp(static_cast<int64_t>(userData.sessionCount) + 1));
}

// The count is 0 on the first launch and 1 on the second, so from then on both level steps are
// marked, whether or not the player finished them.
void User::MarkReturningTutorials() {
    // Marked once: a mark every launch would only grow the list.
    if (userData.sessionCount >= 1)
        for (TutID step : {TutID::Level1, TutID::Level2})
            if (!IsCompletedTutID(step)) SetCompletedTutID(step);
}

// ---------------------------------------------------------------- results and the formation

void User::WinRate(bool iswin) {
    if (iswin) {
        AddItem(ItemID::Win, 1);
        AddItem(ItemID::WinStreak, 1);
        // Wins are also kept per map, under the map that is current at this moment.
        SetWinMap(userData.map, RecordLimits::count.Clamp(static_cast<int64_t>(GetWinMap(userData.map)) + 1));
    } else {
        AddItem(ItemID::Lose, 1);
        SetItem(ItemID::WinStreak, 0);
    }
    // The playing level rises after a loss as well. It goes last, so listeners to that change
    // already find the result counted.
    AddItem(ItemID::PlayingLevel, 1);
}

int32_t User::GetWinMap(int32_t map) const {
    // Looking up with find keeps maps without a win out of the record.
    auto it = userData.winCountMap.find(map);
    return it == userData.winCountMap.end() ? 0 : it->second;
}

void User::SetWinMap(int32_t map, int32_t winCount) {
    userData.winCountMap[map] = winCount;
    Save();
}

void User::AddContentDoiHinh(ItemID content, int2 pos) {
    // Unit and slot are matched by position in the two lists, so both must grow together.
    userData.doiHinh.quanIDs.push_back(content);
    userData.doiHinh.quanSlots.push_back(pos);
    Save();
    GameEvent::OnDoiHinhChanged.Invoke();
}

void User::UpdateDayCounters(int32_t dayOfYear) {
    // Day 0 marks a profile that has no day yet and starts days_playing at 0. Afterwards a
    // different day adds one, however long the gap: going from day 100 to 103 counts one more day,
    // not three. A second launch on the same day changes nothing.
    int32_t stored = Item(ItemID::day_of_year);
    if (stored == 0) {
        SetItem(ItemID::day_of_year, dayOfYear);
        SetItem(ItemID::days_playing, 0);
    } else if (stored != dayOfYear) {
        SetItem(ItemID::day_of_year, dayOfYear);
        AddItem(ItemID::days_playing, 1);
    }
}

}  // namespace game
