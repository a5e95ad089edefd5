// The player profile: a new profile, the repair of a stored one, amounts and their reports, the
// properties that raise events, skills, tutorial steps, results and a played profile on disk.

#include <fstream>

#include "UserFixture.h"
#include "battle/characters/CharacterDataManager.h"
#include "profile/SkillInfo.h"

namespace usertest {
namespace {

using V = std::vector<std::string>;

TEST_F(UserTest, NewProfileStartsWithItsValuesAndIsSaved) {
    user.Init(levels);
    const UserData& d = user.userData;

    ASSERT_EQ(d.heroes.size(), 20u);
    ASSERT_EQ(d.heroIDs.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        // The melee chain comes first, then the range chain: index 9 is 1409 and index 10 is 1450.
        // Other tests use these positions, such as heroes[11] for Danh_Xa_2.
        ItemID want = static_cast<ItemID>(i < 10 ? 1400 + i : 1450 + (i - 10));
        EXPECT_EQ(d.heroIDs[i], want);
        const UserHero& h = d.heroes[i];
        EXPECT_EQ(h.id, want);
        EXPECT_EQ(h.unlocked, want == ItemID::Danh_Gan_1 || want == ItemID::Danh_Xa_1) << i;
        EXPECT_EQ(h.level, 1);
        EXPECT_EQ(h.curMaxLevel, 5);
        EXPECT_EQ(h.upStarCount, 0);
        EXPECT_EQ(h.enemyLevelUpCount, 1);
    }
    // The skill records follow the table row by row. Later tests index them by that order: 1 is
    // CAB, 3 is BALL and 4 is GUN.
    auto rows = dictSkillsInfo();
    ASSERT_EQ(d.skills.size(), rows.size());
    EXPECT_EQ(d.skills.front().id, ItemID::Skill_None);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(d.skills[i].id, rows[i].skill);
        EXPECT_EQ(d.skills[i].goldUpgrade, rows[i].goldUpgrade);
        EXPECT_EQ(d.skills[i].currentLevel, 1);
        EXPECT_FALSE(d.skills[i].unlocked);
    }
    EXPECT_EQ(d.usingHero, ItemID::Danh_Gan_1);
    EXPECT_EQ(d._usingSkill, ItemID::Skill_None);
    EXPECT_EQ(d.sessionCount, -1);
    EXPECT_EQ(d._goldBuyMeele, 288);
    EXPECT_EQ(d._goldBuyRange, 288);
    EXPECT_EQ(d.nextSkill, 1);
    EXPECT_EQ(d.map, 0);
    EXPECT_TRUE(d.winCountMap.empty());
    EXPECT_TRUE(d.completedTutID.empty());
    // The formation is two lists matched by index, so Danh_Xa_1 goes with {4, 0} and Danh_Gan_1
    // with {2, 0}.
    EXPECT_EQ(d.doiHinh.quanIDs, (std::vector<ItemID>{ItemID::Danh_Xa_1, ItemID::Danh_Gan_1}));
    EXPECT_EQ(d.doiHinh.quanSlots, (std::vector<int2>{{4, 0}, {2, 0}}));

    // 512 gold through the indexer; the authored defaults never replace it.
    EXPECT_EQ(user.Item(ItemID::Gold), 512);
    EXPECT_EQ(user.Item(ItemID::Music), 1);
    EXPECT_EQ(user.Item(ItemID::Sound), 1);
    // Music and Sound were added from the defaults as well, yet only the gold is announced.
    EXPECT_EQ(events, V{"OnItemChanged Gold 512"});
    EXPECT_TRUE(reports.lines.empty());  // no placement: nothing reported

    // On disk: the new profile without the defaults (adding them saves nothing).
    std::optional<UserData> stored = Stored();
    ASSERT_TRUE(stored);
    // The copy with its items replaced lets one comparison cover the whole stored record, not just
    // the amounts.
    UserData want = d;
    want.items = {{ItemID::Gold, 512}};
    EXPECT_EQ(*stored, want);
}

TEST_F(UserTest, StoredProfileIsRepairedAgainstTheCurrentTables) {
    UserData old;
    old.items = {{ItemID::Gold, 77}, {ItemID::Music, 0}};
    old.heroIDs = {ItemID::Danh_Gan_1, ItemID::Danh_Gan_2};
    // The heroes are stored in the opposite order to the chain, so a repair that sorted them would
    // fail the checks below.
    old.heroes = {{ItemID::Danh_Gan_2, true, 3, 4, 5, 0, 2}, {ItemID::Danh_Gan_1, true, 0, 2, 5, 0, 1}};
    // The last two values of a skill are its level and its upgrade price. CAB has 0 for both,
    // which is what the repair has to fill in.
    old.skills = {{ItemID::Skill_None, false, false, 1, 0, 1, 0}, {ItemID::CAB, true, false, 1, 1, 0, 0}};
    old.completedTutID = {0, 6};
    ASSERT_TRUE(DataPersistent::SaveData(User::UserDataPath, old, true));
    std::ifstream before(file(), std::ios::binary);
    // The raw bytes are kept so that the end of the test can show Init left the file untouched,
    // not merely equal in meaning.
    std::string bytes{std::istreambuf_iterator<char>(before), {}};
    // Comes after the SaveData above, so that this save is not counted by NewSaves below.
    Reset();

    user.Init(levels);
    const UserData& d = user.userData;
    // Existing records stay as stored, in their order; the missing ones follow in chain order.
    ASSERT_EQ(d.heroes.size(), 20u);
    EXPECT_EQ(d.heroes[0], old.heroes[0]);
    EXPECT_EQ(d.heroes[1], old.heroes[1]);
    EXPECT_EQ(d.heroes[2].id, ItemID::Danh_Gan_3);
    // Two stored heroes and the eight missing melee ones fill indices 0 to 9, so the range chain
    // still starts at 10.
    EXPECT_EQ(d.heroes[10].id, ItemID::Danh_Xa_1);
    EXPECT_TRUE(d.heroes[10].unlocked);  // new-record values
    EXPECT_FALSE(d.heroes[11].unlocked);
    // Only the hero records are completed; the identifier list keeps its two entries.
    EXPECT_EQ(d.heroIDs, old.heroIDs);
    // Skills: a zero level becomes 1, a zero price the row's price (Skill_None's is 0).
    const SkillInfo* cab = FindSkillInfo(ItemID::CAB);
    ASSERT_EQ(d.skills.size(), dictSkillsInfo().size());
    EXPECT_EQ(d.skills[0].goldUpgrade, 0);
    EXPECT_EQ(d.skills[1].currentLevel, 1);
    EXPECT_EQ(d.skills[1].goldUpgrade, cab->goldUpgrade);
    EXPECT_TRUE(d.skills[1].unlocked);
    EXPECT_EQ(d.skills[2].id, dictSkillsInfo()[2].skill);
    // Amounts are never overwritten by defaults; missing ones are added.
    EXPECT_EQ(user.Item(ItemID::Gold), 77);
    EXPECT_EQ(user.Item(ItemID::Music), 0);
    EXPECT_EQ(user.Item(ItemID::Sound), 1);
    EXPECT_EQ(d.completedTutID, old.completedTutID);
    // Reading and repairing write nothing and announce nothing.
    EXPECT_EQ(NewSaves(), 0);
    EXPECT_TRUE(events.empty());
    std::ifstream after(file(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), bytes);
}

TEST_F(UserTest, UnreadableProfilesAreKeptAsideAndReplaced) {
    struct Case {
        const char* name;
        std::function<void()> write;
    };
    for (const Case& c :
         {Case{"empty file", [&] { std::ofstream(file(), std::ios::binary); }},
          Case{"another record", [&] {
                   // A sound record of another type under the profile's name: being readable is
                   // not enough, it must also be a UserData.
                   DataPersistent::SaveData(User::UserDataPath, UserSpinTalent{3, true}, true);
               }}}) {
        // Each case starts with an empty folder, so the file set aside by the case before cannot
        // be counted again.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.write();
        // This User gets no default items from the test. Defaults are added without a save, so
        // with them the file and the memory would differ below.
        User fresh;
        fresh.Init(levels);
        EXPECT_EQ(fresh.Item(ItemID::Gold), 512) << c.name;
        EXPECT_EQ(Stored(), fresh.userData) << c.name;
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir_))
            if (e.path().filename().string().rfind("UserDataPath.corrupt-", 0) == 0) ++aside;
        EXPECT_EQ(aside, 1) << c.name;
    }
}

TEST_F(UserTest, AmountChangesAreSavedAnnouncedAndReported) {
    user.Init(levels);
    EXPECT_EQ(user.Item(ItemID::Star), 0);
    EXPECT_FALSE(user.userData.items.count(ItemID::Star));  // reading adds nothing

    struct Case {
        ItemID id;
        int32_t value;
        AdLocation location;
        V reported;
    };
    // The cases build on one another, starting from 512 gold, so their order matters. 812 is 300
    // more and counts as earned; 812 again is a difference of 0, which goes out as a spend of 0;
    // 612 is 200 less and counts as spent. The step to 900 has no placement and is not reported,
    // though it is still stored and announced.
    const Case cases[] = {
        {ItemID::Gold, 812, AdLocation::Spin, {"earn Gold 300 Spin", "property total_earn 300"}},
        {ItemID::Gold, 812, AdLocation::ShopGold, {"spend Gold 0 ShopGold", "property total_spent 0"}},
        {ItemID::Gold, 612, AdLocation::BuyMeele, {"spend Gold 200 BuyMeele", "property total_spent 200"}},
        {ItemID::Gold, 900, AdLocation::None, {}},
        {ItemID::Ads, 3, AdLocation::Spin, {}},  // only gold is reported
        {ItemID::PlayingLevel, 7, AdLocation::None, {"property level_reach 7"}},
        {ItemID::days_playing, 2, AdLocation::None, {"property days_playing 2"}},
        {ItemID::Win, -4, AdLocation::None, {}},
    };
    for (const Case& c : cases) {
        Reset();
        user.SetItem(c.id, c.value, c.location);
        std::string name = EnumUtil::ToString(c.id) + "=" + std::to_string(c.value);
        EXPECT_EQ(user.Item(c.id), c.value) << name;
        EXPECT_EQ(reports.lines, c.reported) << name;
        EXPECT_EQ(events, V{"OnItemChanged " + EnumUtil::ToString(c.id) + " " + std::to_string(c.value)})
            << name;
        // Exactly one save for each change, also when the amount set is the one already held.
        EXPECT_EQ(NewSaves(), 1) << name;
        EXPECT_EQ(Stored()->items.at(c.id), c.value) << name;
    }

    // A never-stored amount counts as earned whole.
    Reset();
    // Erased in the map directly, since setting 0 would leave an entry. The property carries the
    // same number as the earn line, 150, and not a sum with the 300 earned earlier.
    user.userData.items.erase(ItemID::Gold);
    user.SetItem(ItemID::Gold, 150, AdLocation::ConQua);
    EXPECT_EQ(reports.lines, (V{"earn Gold 150 ConQua", "property total_earn 150"}));

    // Extreme amounts do not overflow the reported difference.
    Reset();
    // From 150 down to INT32_MIN is 150 + 2147483648 = 2147483798, and from there up to INT32_MAX
    // is 4294967295. Neither fits in 32 signed bits, so the difference has to be taken in 64.
    user.SetItem(ItemID::Gold, INT32_MIN, AdLocation::Spin);
    user.SetItem(ItemID::Gold, INT32_MAX, AdLocation::Spin);
    EXPECT_EQ(reports.lines, (V{"spend Gold 2147483798 Spin", "property total_spent 2147483798",
                                "earn Gold 4294967295 Spin", "property total_earn 4294967295"}));
}

TEST_F(UserTest, SettingsTogglesStoreApplyAndSave) {
    user.Init(levels);
    Reset();
    user.SetEnableMusic(false);
    user.SetEnableSound(true);
    user.SetEnableVibrate(false);
    EXPECT_FALSE(user.EnableMusic());
    EXPECT_TRUE(user.EnableSound());
    EXPECT_FALSE(user.EnableVibrate());
    // The volumes carry the new state as 0 or 1. InitVibration takes no value, so its line is the
    // same for on and off, and it is called when vibration is switched off too.
    EXPECT_EQ(reports.lines, (V{"music 0", "sound 1", "vibration"}));
    EXPECT_EQ(Stored()->items.at(ItemID::Music), 0);
    EXPECT_EQ(Stored()->items.at(ItemID::Vibrate), 0);
}

TEST_F(UserTest, HeroChangesRaiseTheirEventsAndSave) {
    user.Init(levels);

    // The hero in use again: no event, no save.
    Reset();
    user.SetUsingHero(ItemID::Danh_Gan_1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(NewSaves(), 0);

    // Unlocking a new hero makes it the one in use.
    Reset();
    user.UnlockHero(ItemID::Danh_Gan_3);
    // The order is part of the check: the hero in use changes first, so a listener to OnUnlockHero
    // already finds the new hero in use.
    EXPECT_EQ(events, (V{"OnChangeUsingHero Danh_Gan_3", "OnUnlockHero Danh_Gan_3", "OnCollectionNotice"}));
    // The unlocked flag and the hero in use go to disk in a single save.
    EXPECT_EQ(NewSaves(), 1);
    EXPECT_TRUE(Stored()->heroes[2].unlocked);
    EXPECT_EQ(Stored()->usingHero, ItemID::Danh_Gan_3);

    // Unlocking it again changes nothing on disk.
    Reset();
    user.UnlockHero(ItemID::Danh_Gan_3);
    EXPECT_EQ(events, (V{"OnUnlockHero Danh_Gan_3", "OnCollectionNotice"}));
    EXPECT_EQ(NewSaves(), 0);

    // The hero in use but not owned: the new flag is saved even though the hero in use stays.
    user.userData.heroes[2].unlocked = false;
    // The flag above was cleared in memory only, so the file still says unlocked. The save count
    // is therefore what proves that the flag was written again.
    Reset();
    user.UnlockHero(ItemID::Danh_Gan_3);
    EXPECT_EQ(NewSaves(), 1);
    EXPECT_TRUE(Stored()->heroes[2].unlocked);

    Reset();
    user.UpLevelHero(ItemID::Danh_Xa_2);
    EXPECT_EQ(user.GetHero(ItemID::Danh_Xa_2)->level, 2);
    EXPECT_EQ(events, V{"OnUpLevelHero Danh_Xa_2"});
    EXPECT_EQ(Stored()->heroes[11].level, 2);

    // Evolving raises the cap by 5 up to 10 and always counts the star.
    struct Case {
        int32_t curMaxLevel, wantMax;
    };
    // The new cap is the smaller of the old one plus 5 and 10: 3 becomes 8, 7 would become 12 and
    // stops at 10, and 10 stays while the star still rises from 1 to 2.
    for (const Case& c : {Case{5, 10}, Case{7, 10}, Case{10, 10}, Case{3, 8}}) {
        // A reference into the hero list, read again after the call; it stays good because
        // UpStarHero changes the record in place.
        UserHero& h = *user.GetHero(ItemID::Danh_Gan_5);
        h.curMaxLevel = c.curMaxLevel;
        h.upStarCount = 1;
        Reset();
        user.UpStarHero(ItemID::Danh_Gan_5);
        EXPECT_EQ(h.curMaxLevel, c.wantMax) << c.curMaxLevel;
        EXPECT_EQ(h.upStarCount, 2) << c.curMaxLevel;
        EXPECT_EQ(events, V{"OnUpStarHero Danh_Gan_5"});
        EXPECT_EQ(Stored()->heroes[4], h);
    }

    // Unknown heroes are refused with an error line.
    Reset();
    // A boss is in neither chain, so the profile has no record for it.
    user.UnlockHero(ItemID::Boss_meo_1);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(log_->ContainsError("no hero Boss_meo_1"));
}

TEST_F(UserTest, SkillCardsUnlockUpgradeAndClamp) {
    user.Init(levels);

    Reset();
    // Skill_None is already the skill in use, so unlocking it raises no event, but its flag must
    // still reach the disk.
    user.UnlockSkill(ItemID::Skill_None);
    EXPECT_TRUE(user.GetSkill(ItemID::Skill_None)->unlocked);
    EXPECT_EQ(user.UsingSkill(), ItemID::Skill_None);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Stored()->skills[0].unlocked);

    Reset();
    user.UnlockSkill(ItemID::BALL);
    EXPECT_EQ(user.UsingSkill(), ItemID::BALL);
    EXPECT_EQ(events, V{"OnchangeUsingSkill BALL"});
    // The flag of the card and the skill in use share one save.
    EXPECT_EQ(NewSaves(), 1);
    EXPECT_TRUE(Stored()->skills[3].unlocked);
    EXPECT_EQ(Stored()->_usingSkill, ItemID::BALL);

    // This reference is used through several calls below, so none of them may add to or reorder
    // the skill list.
    UserSkill& cab = *user.GetSkill(ItemID::CAB);
    struct Level {
        int32_t set, stored;
    };
    // Levels are held within 0 to 100: 150 is stored as 100 and -3 as 0. A 0 set here stays 0; it
    // becomes 1 when a stored profile is repaired by Init.
    for (const Level& c : {Level{150, 100}, Level{-3, 0}, Level{42, 42}, Level{100, 100}}) {
        user.SetCurrentLevel(cab, c.set);
        EXPECT_EQ(cab.currentLevel, c.stored) << c.set;
        EXPECT_EQ(Stored()->skills[1].currentLevel, c.stored) << c.set;
    }
    // The loop left CAB at 100, so the upgrade meets the upper limit and changes nothing.
    user.UpgradeSkill(ItemID::CAB);
    EXPECT_EQ(cab.currentLevel, 100);

    const int32_t rows = static_cast<int32_t>(dictSkillsInfo().size());
    struct Next {
        int32_t start, set, stored;
    };
    // A position at or past the end of the table wraps to 0: with five rows, both 5 and 8 give 0.
    // Setting 0 or less is ignored and the old value 2 stays, so the only way back to 0 is past
    // the end.
    for (const Next& c :
         {Next{1, rows, 0}, Next{1, rows + 3, 0}, Next{2, 0, 2}, Next{2, -1, 2}, Next{1, 3, 3}}) {
        user.userData.nextSkill = c.start;
        // The start value was put in memory directly. Without this save the file would hold the
        // value of the case before, and an ignored set would look wrong on disk.
        user.Save();
        user.SetNextSkill(c.set);
        EXPECT_EQ(user.NextSkill(), c.stored) << c.set;
        EXPECT_EQ(Stored()->nextSkill, c.stored) << c.set;
    }

    user.OneTimeUnlockSkill(ItemID::GUN);
    EXPECT_TRUE(Stored()->skills[4].oneTimeUnlock);
    user.SetAdsWatched(*user.GetSkill(ItemID::GUN), 2);
    user.SetGoldUpgrade(*user.GetSkill(ItemID::GUN), 5000);
    EXPECT_EQ(Stored()->skills[4].adsWatched, 2);
    EXPECT_EQ(Stored()->skills[4].goldUpgrade, 5000);
}

TEST(SkillInfo, DerivedNumbers) {
    // Rows like the shipped ones, with round numbers that show the rules.
    SkillInfo cab{ItemID::CAB, 1, 5, "cab", 25, "100", 1000, ItemID::Danh_Gan_1};
    SkillInfo ice{ItemID::ICE, 2, 10, "ice", 0, "500", 2000, ItemID::Danh_Gan_3};
    SkillInfo odd{ItemID::GUN, 2, 25, "gun", 7, "not a number", 333, ItemID::None};
    struct Case {
        const SkillInfo* row;
        int32_t level, dmg, power;
    };
    // Each level above 1 adds 5% of the base, and the fraction is cut at the end. CAB at level 3
    // does 25 + 2 * 1.25 = 27.5, so 27, and at level 100 it does 148.75, so 148. A base damage of
    // 0 adds 5 a level instead: ICE gives 10 at level 3 and -5 at level 0. Power text that is no
    // number counts as 0.
    for (const Case& c :
         {Case{&cab, 1, 25, 100}, Case{&cab, 3, 27, 110}, Case{&cab, 100, 148, 595}, Case{&ice, 1, 0, 500},
          Case{&ice, 3, 10, 550}, Case{&ice, 0, -5, 475}, Case{&odd, 4, 8, 0}}) {
        EXPECT_EQ(c.row->GetSkillDmg(c.level), c.dmg) << c.row->description << " " << c.level;
        EXPECT_EQ(c.row->GetSkillPower(c.level), c.power) << c.row->description << " " << c.level;
    }
    // The gold step is a fifth of the upgrade price, cut to a whole number: 1000 gives 200, and
    // 333 gives 66 from 66.6.
    EXPECT_EQ(cab.GetGoldInc(), 200);
    EXPECT_EQ(odd.GetGoldInc(), 66);
    // One upgrade adds 5% of the base power, the same share GetSkillPower adds per level: 5 of 100
    // and 25 of 500.
    EXPECT_EQ(cab.GetUpgradePower(), 5);
    EXPECT_EQ(ice.GetUpgradePower(), 25);

    // The shipped table, row for row in card order; unlock levels rise, as nextSkill walks it.
    struct Row {
        ItemID skill;
        int32_t ads, level;
        const char* description;
        int32_t dmg;
        const char* power;
        int32_t price;
        ItemID hero;
    };
    // A second copy of the table's values, so a change to the table must be made here as well to
    // pass.
    const Row shipped[] = {
        {ItemID::Skill_None, 0, 0, "", 0, "0", 0, ItemID::None},
        {ItemID::CAB, 1, 5, "Call CAB to attack enemies in a row", 25, "100", 1000, ItemID::Danh_Gan_1},
        {ItemID::ICE, 2, 10, "Freezes random enemies", 0, "500", 2000, ItemID::Danh_Gan_3},
        {ItemID::BALL, 2, 15, "Attacks all enemies for 5 seconds", 150, "1000", 3000, ItemID::Danh_Xa_5},
        {ItemID::GUN, 2, 25, "Shoot enemies in a column", 200, "2000", 4000, ItemID::Danh_Gan_8},
    };
    auto rows = dictSkillsInfo();
    // Must stop the test on a mismatch, because the loop indexes shipped by the table's length and
    // would read past its end.
    ASSERT_EQ(rows.size(), std::size(shipped));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = shipped[i];
        EXPECT_EQ(rows[i].skill, r.skill) << i;
        EXPECT_EQ(rows[i].adsToUnlock, r.ads) << i;
        EXPECT_EQ(rows[i].levelToUnlock, r.level) << i;
        EXPECT_EQ(rows[i].description, r.description) << i;
        EXPECT_EQ(rows[i].baseDmg, r.dmg) << i;
        EXPECT_EQ(rows[i].basePower, r.power) << i;
        EXPECT_EQ(rows[i].goldUpgrade, r.price) << i;
        EXPECT_EQ(rows[i].hero, r.hero) << i;
        // Compares addresses: the lookup has to return the row of the shared table itself, not a
        // copy of it.
        EXPECT_EQ(FindSkillInfo(rows[i].skill), &rows[i]);
        if (i > 0) {
            // Strictly greater, so two cards that unlock at the same level fail as well.
            EXPECT_GT(rows[i].levelToUnlock, rows[i - 1].levelToUnlock) << i;
            EXPECT_EQ(rows[i].GetSkillPower(1), rows[i].BasePower()) << i;
        }
    }
    // What the CAB card shows at level 3.
    EXPECT_EQ(FindSkillInfo(ItemID::CAB)->GetSkillPower(3), 110);
    EXPECT_EQ(FindSkillInfo(ItemID::CAB)->GetSkillDmg(3), 27);
    // The power is a decimal number as text.
    SkillInfo half{ItemID::CAB, 1, 5, "", 25, "100.5", 1000, ItemID::None};
    // The text is read as a decimal and the result is cut, not rounded, so 100.5 shows as 100.
    EXPECT_EQ(half.GetSkillPower(1), 100);
    EXPECT_EQ(half.GetSkillPower(3), 110);  // 100.5 * 0.1 + 100.5 = 110.55
    EXPECT_EQ(FindSkillInfo(ItemID::Gold), nullptr);
    // A card whose identifier has no row in the table does no damage; the missing row is not an
    // error.
    UserSkill noRow{ItemID::Gold};
    EXPECT_EQ(User::GetSkillDmg(noRow), 0);
    UserSkill iceCard{ItemID::ICE, true, false, 1, 0, 4, 0};
    // The card is at level 4 and ICE has a base of 0, so it gains 5 for each of the 3 levels above
    // the first.
    EXPECT_EQ(User::GetSkillDmg(iceCard), FindSkillInfo(ItemID::ICE)->baseDmg + 15);
    EXPECT_EQ(User::AdsToUnlock(iceCard), FindSkillInfo(ItemID::ICE)->adsToUnlock);
    EXPECT_EQ(User::LevelToUnlock(iceCard), FindSkillInfo(ItemID::ICE)->levelToUnlock);
}

TEST_F(UserTest, TutorialStepsResultsAndTheFormation) {
    user.Init(levels);
    Reset();
    user.SetCompletedTutID(TutID::Level1);
    // Completing a step does not check whether it is listed already. The second call adds another
    // entry, hence the two zeros on disk, 0 being the stored value of Level1.
    user.SetCompletedTutID(TutID::Level1);
    EXPECT_TRUE(log_->Contains("+++++++++++ Complete Tut Level1"));
    EXPECT_TRUE(user.IsCompletedTutID(TutID::Level1));
    EXPECT_FALSE(user.IsCompletedTutID(TutID::Level2));
    EXPECT_EQ(Stored()->completedTutID, (std::vector<int32_t>{0, 0}));

    user.WinRate(true);
    user.WinRate(true);
    user.WinRate(false);
    // The loss before this win sets the streak back to 0, so it ends at 1 although three games
    // were won. PlayingLevel starts at 0 and rises with the loss too, which makes 4 after four
    // results.
    user.WinRate(true);
    EXPECT_EQ(user.Item(ItemID::Win), 3);
    EXPECT_EQ(user.Item(ItemID::Lose), 1);
    EXPECT_EQ(user.Item(ItemID::WinStreak), 1);
    EXPECT_EQ(user.Item(ItemID::PlayingLevel), 4);
    // The profile is on map 0, so the three wins are counted there and the loss is not. A map
    // without an entry reads as 0.
    EXPECT_EQ(user.GetWinMap(0), 3);
    EXPECT_EQ(user.GetWinMap(5), 0);
    EXPECT_EQ(Stored()->winCountMap, (std::map<int32_t, int32_t>{{0, 3}}));

    Reset();
    // The unit and its slot are added at the end of their two lists together, which keeps the
    // lists matched by index.
    user.AddContentDoiHinh(ItemID::Danh_Gan_2, {1, 2});
    EXPECT_EQ(events, V{"OnDoiHinhChanged"});
    EXPECT_EQ(Stored()->doiHinh.quanIDs.back(), ItemID::Danh_Gan_2);
    EXPECT_EQ(Stored()->doiHinh.quanSlots.back(), int2(1, 2));
}

TEST_F(UserTest, DayCounters) {
    user.Init(levels);
    struct Case {
        int32_t today, dayOfYear, daysPlaying;
    };
    // First start, same day, next day, a year later on an earlier day.
    for (const Case& c : {Case{40, 40, 0}, Case{40, 40, 0}, Case{41, 41, 1}, Case{3, 3, 2}}) {
        user.UpdateDayCounters(c.today);
        EXPECT_EQ(user.Item(ItemID::day_of_year), c.dayOfYear) << c.today;
        EXPECT_EQ(user.Item(ItemID::days_playing), c.daysPlaying) << c.today;
    }
}

TEST_F(UserTest, APlayedProfileSurvivesTheFile) {
    user.Init(levels);
    user.SetItem(ItemID::Gold, 123456, AdLocation::Spin);
    user.SetItem(ItemID::PlayingLevel, 17);
    // Also makes Danh_Xa_4 the hero in use, as unlocking CAB below does for the skill; the last
    // checks rely on both.
    user.UnlockHero(ItemID::Danh_Xa_4);
    user.UpLevelHero(ItemID::Danh_Xa_4);
    user.UpStarHero(ItemID::Danh_Gan_1);
    user.UnlockSkill(ItemID::CAB);
    user.UpgradeSkill(ItemID::CAB);
    user.SetCompletedTutID(TutID::Level2);
    user.SetGoldBuyMeele(288 + 5 * 128);
    user.SetGoldBuyRange(288 + 2 * 128);
    user.SetMapIndex(2);
    user.SetSpriteBossIndex(1);
    user.SetThuaSlotMeeleAds(1);
    user.SetIsWatchAdsBuyUnit(true);
    user.SetIsOpenPopupCard(true);
    user.SetSessionCount(12);
    user.SetTutCompleted(true);
    user.SetMap(0);
    user.SetWinMap(0, 9);
    user.AddContentDoiHinh(ItemID::Danh_Gan_4, {0, 2});
    // Writes the whole profile once more, so the comparison below does not depend on each setter
    // having saved by itself.
    user.Save();

    // Has no default items set by the test. Music and Sound must come from the file, where the
    // saves after Init have put them.
    User again;
    again.Init(levels);
    EXPECT_EQ(again.userData, user.userData);
    EXPECT_EQ(again.GoldBuyMeele(), 928);
    EXPECT_EQ(again.GetHero(ItemID::Danh_Xa_4)->level, 2);
    EXPECT_EQ(again.UsingHero(), ItemID::Danh_Xa_4);
    EXPECT_EQ(again.UsingSkill(), ItemID::CAB);
}

TEST(UserAsset, DefaultItemsLoadOrNameTheirFault) {
    std::vector<ItemValue> shipped =
        User::LoadDefaultItems(fs::path(GL_CONTENT_DIR) / "managers" / "User.json");
    EXPECT_FALSE(shipped.empty());

    // The process id in the name keeps test runs at the same time from writing to one file.
    fs::path f = fs::temp_directory_path() / ("gl_user_asset_" + std::to_string(getpid()) + ".json");
    struct Case {
        const char* json;
        const char* fault;  // empty: loads
    };
    // An item may be given by name or by number; 3 is read as Vibrate. The other cases each break
    // one rule, and the fault text gives the place down to the entry and field, as in
    // defaultItems[0].value.
    for (const Case& c :
         {Case{R"({"defaultItems": [{"item": "Gold", "value": 5}, {"item": 3, "value": 1}]})", ""},
          Case{R"({"defaultItem": []})", "defaultItem: unknown field"},
          Case{R"({"defaultItems": [{"item": "Gould", "value": 5}]})", "defaultItems[0].item: not an ItemID"},
          Case{R"({"defaultItems": [{"item": "Gold"}]})", "defaultItems[0].value: missing"},
          Case{R"({"defaultItems": [{"item": "Gold", "value": 1.5}]})",
               "defaultItems[0].value: expected a 32-bit integer"},
          Case{R"({"defaultItems": [)", "not valid JSON"}}) {
        { std::ofstream(f) << c.json; }
        if (*c.fault == 0) {
            EXPECT_EQ(User::LoadDefaultItems(f),
                      (std::vector<ItemValue>{{ItemID::Gold, 5}, {ItemID::Vibrate, 1}}));
            continue;
        }
        try {
            User::LoadDefaultItems(f);
            // Reached only if the faulty file loaded without an exception.
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error& e) {
            std::string what = e.what();
            // The message must name the file as well as the fault, so that a bad asset can be
            // found from the text alone.
            EXPECT_NE(what.find(f.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.fault), std::string::npos) << what;
        }
    }
    fs::remove(f);
}

}  // namespace
}  // namespace usertest

namespace usertest {
namespace {

TEST_F(UserTest, HeroValuesFromTheDefinition) {
    CharacterDataManager units;
    auto def = std::make_unique<CharacterData>();
    def->id = ItemID::Danh_Gan_4;
    def->star = 1;
    def->enemyLvUpPerLevel = 3;
    def->spineData.skins = {"a", "b", "c"};
    def->baseGoldLevelUp = 1000;
    def->addGoldLevelup = 100;
    // The manager takes ownership of the definition. def is empty from here on, and d stays usable
    // only while units exists.
    const CharacterData& d = units.Add(std::move(def), CharacterDataManager::List::Meele);
    user.Init(levels);

    struct Case {
        bool unlocked;
        int32_t level, curMaxLevel;
        UpgradeType type;
    };
    // A locked hero can only be unlocked. An owned one below its cap can gain a level, as at 4 of
    // 5. At the cap it evolves while the cap is 8 or less, and at 9 or 10 nothing is left to do.
    for (const Case& c : {Case{false, 1, 5, UpgradeType::Unlock}, Case{true, 1, 5, UpgradeType::Level},
                          Case{true, 4, 5, UpgradeType::Level}, Case{true, 5, 5, UpgradeType::Evolve},
                          Case{true, 8, 8, UpgradeType::Evolve}, Case{true, 9, 9, UpgradeType::None},
                          Case{true, 10, 10, UpgradeType::None}}) {
        UserHero h{ItemID::Danh_Gan_4, c.unlocked, 0, c.level, c.curMaxLevel, 0, 1};
        EXPECT_EQ(User::GetUpgradeType(h), c.type) << c.unlocked << " " << c.level << "/" << c.curMaxLevel;
    }

    // Levelling up needs the whole cost of the next level.
    UserHero& h = *user.GetHero(ItemID::Danh_Gan_4);
    user.SetUnlocked(h, true);
    h.level = 3;
    // The cost is asked for level 4, the level that h at 3 would reach, not the one it has.
    int32_t gold = *d.GetUpgradeRequire(4, UpgradeType::Level)->Find(ItemID::Gold);
    ASSERT_GT(gold, 0);
    // One gold short is refused, while the exact cost is enough, so the comparison includes
    // equality.
    user.SetItem(ItemID::Gold, gold - 1);
    EXPECT_FALSE(user.CanUpLevel(h, &units));
    user.SetItem(ItemID::Gold, gold);
    EXPECT_TRUE(user.CanUpLevel(h, &units));
    // The gold is still held here, so the refusal comes from the hero being locked.
    h.unlocked = false;
    EXPECT_FALSE(user.CanUpLevel(h, &units));
    h.unlocked = true;
    EXPECT_FALSE(user.CanUpLevel(*user.GetHero(ItemID::Danh_Gan_5), &units));  // no definition

    // No unit of this game is a hero, so none evolves, whatever is held.
    h.level = h.curMaxLevel = 5;
    // At level 5 of 5 GetUpgradeType answers Evolve, so the level is not what stops it. Large
    // amounts of the unit itself and of Ads rule out a shortage of these.
    user.SetItem(ItemID::Danh_Gan_4, 1'000'000);
    user.SetItem(ItemID::Ads, 100);
    EXPECT_FALSE(user.CanEvolve(h, &units));

    struct Skin {
        int32_t upStarCount, skin, star;
    };
    // The star is the definition's 1 plus the stars gained, without a limit here: 5 gives 6. The
    // skin index is the same count, but stops at the last of the three skins, so 5 gives 2.
    for (const Skin& c : {Skin{0, 0, 1}, Skin{1, 1, 2}, Skin{2, 2, 3}, Skin{5, 2, 6}}) {
        h.upStarCount = c.upStarCount;
        EXPECT_EQ(User::SkinIdx(h, &units), c.skin) << c.upStarCount;
        EXPECT_EQ(User::Star(h, &units), c.star) << c.upStarCount;
    }
    // Two enemy level-ups at 3 levels each, from enemyLvUpPerLevel, make 6.
    h.enemyLevelUpCount = 2;
    EXPECT_EQ(User::EnemyLevelUp(h, &units), 6);
    // No definition was added for this unit, so both lookups fall back to 0.
    UserHero unknown{ItemID::Danh_Xa_9};
    EXPECT_EQ(User::Star(unknown, &units), 0);
    EXPECT_EQ(User::SkinIdx(unknown, &units), 0);
}

}  // namespace
}  // namespace usertest
