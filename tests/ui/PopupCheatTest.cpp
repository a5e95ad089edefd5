// The developer's cheat panel, tapped as a developer does: every button does its work on the
// game in play.

#include <gtest/gtest.h>

#include <algorithm>

#include "MinorPopupFixture.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "core/ILiveContent.h"
#include "game/BoardLayout.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "profile/SkillInfo.h"
#include "ui/PopupCheat.h"

namespace popuptest {
namespace {

using game::CharacterSide;
using game::GameManager;
using game::GameScene;
using game::GameState;
using game::ItemID;
using game::MainCharacter;
using game::PopupCheat;
using game::PopupID;
using game::User;

// Each test on this fixture opens the panel through the game scene's own button, taps the panel's
// buttons and checks both what the panel shows and what became of the game behind it. Counts that
// depend on the game in play are read before the tap and compared afterwards.
class PopupCheatTest : public MinorPopupTest {
protected:
    // Settles between the tap and the lookup, so the panel is asked for once its opening has run.
    // The callers assert on the result because their next step follows the pointer.
    PopupCheat* OpenCheats() {
        Tap(GameScene::main()->btnCheat);
        Settle();
        return Showing<PopupCheat>(PopupID::PopupCheat);
    }
    // Counts the live units and not the saved formation, so that the tests can hold one against
    // the other: a spawn adds to both, a clear empties both.
    static int Units(CharacterSide side) {
        return game::ILiveContent::Count<MainCharacter>([side](MainCharacter& u) { return u.characterSide == side; });
    }
    static bool Shown(const auto& ref) { return ref.Get() && ref->gameObject().activeInHierarchy(); }
};

TEST(PopupCheatRules, CameraSizeRoundsToOneDecimalHalvesToEven) {
    struct Case {
        float size, rounded;
    };
    // 0.25 and 0.75 are exact ties, 2.5 and 7.5 tenths, and go to the even 2 and 8. In float,
    // 5.85f + 0.1f lands just below 5.95 and so rounds down to 5.9, while 5.85f - 0.1f is exactly
    // 5.75, a tie that goes to 5.8.
    const Case cases[] = {{0.25f, 0.2f}, {0.75f, 0.8f}, {5.85f + 0.1f, 5.9f}, {5.85f - 0.1f, 5.8f}, {6.04f, 6.0f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PopupCheat::RoundSize(c.size), c.rounded) << c.size;
}

TEST_F(PopupCheatTest, ThemeSelectionStaysWithinItsRangeAndReloadsTheBoardOnTheMap) {
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);
    EXPECT_EQ(cheat->txtThemeIndex->text(), "1");
    // The selection starts at 1 and its top is 2, so the second and third taps must change
    // nothing.
    for (int i = 0; i < 3; ++i) Tap(cheat->btnTangTheme);
    EXPECT_EQ(cheat->themeNumber, 2);
    EXPECT_EQ(cheat->txtThemeIndex->text(), "2");
    for (int i = 0; i < 4; ++i) Tap(cheat->btnGiamTheme);
    EXPECT_EQ(cheat->themeNumber, 0);
    Tap(cheat->btnTangTheme);
    Tap(cheat->btnTangTheme);
    // Kept only for its address: the reload replaces the scene, so nothing is read through this
    // pointer, or through the panel, after the select tap.
    GameScene* before = GameScene::main();
    Tap(cheat->btnSelectTheme);
    engine_->RunFrames(2);
    EXPECT_EQ(User::Instance().MapIndex(), 2);
    EXPECT_NE(GameScene::main(), before);  // a new game scene
    ASSERT_NE(GameManager::Instance(), nullptr);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Prepare);
}

TEST_F(PopupCheatTest, UnitsAreChosenWithinTheirChainsAndPlacedIntoTheFormation) {
    const auto& units = game::CharacterDataManager::Instance();
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);
    EXPECT_EQ(cheat->txtMeleeID->text(), "Danh_Gan_1");
    Tap(cheat->btnPreIdMelee);  // already the first
    EXPECT_EQ(cheat->meleeIdx, 0);
    Tap(cheat->btnNextIdMelee);
    EXPECT_EQ(cheat->txtMeleeID->text(), game::EnumUtil::ToString(units.meelesMergerOrder[1]->id));
    // From index 0, n - 1 taps reach the last of n units; the three left over show that the index
    // stops there.
    for (size_t i = 0; i < units.rangesMergerOrder.size() + 2; ++i) Tap(cheat->btnNextIdRanger);
    EXPECT_EQ(cheat->rangerIdx, static_cast<int>(units.rangesMergerOrder.size()) - 1);
    ItemID lastRanged = units.rangesMergerOrder.back()->id;
    EXPECT_EQ(cheat->txtRangerID->text(), game::EnumUtil::ToString(lastRanged));

    int players = Units(CharacterSide::Player);
    size_t saved = User::Instance().doiHinh().quanIDs.size();
    Tap(cheat->btnSpawnMelee);
    Tap(cheat->btnSpawnRanger);
    EXPECT_EQ(Units(CharacterSide::Player), players + 2);
    const auto& ids = User::Instance().doiHinh().quanIDs;
    // New units go to the end in the order of the taps, so with 3 saved the melee unit is at 3 and
    // the ranged one at 4. The size is asserted because the next lines index up to saved + 1.
    ASSERT_EQ(ids.size(), saved + 2);
    EXPECT_EQ(ids[saved], units.meelesMergerOrder[1]->id);
    EXPECT_EQ(ids[saved + 1], lastRanged);
    // Each stands on the board where the formation says.
    game::BoardLayout* board = GameManager::Instance()->board();
    // quanSlots runs parallel to quanIDs: the same index gives a unit's identifier in one and its
    // board slot in the other.
    MainCharacter* placed = board->GetSlot(User::Instance().doiHinh().quanSlots[saved + 1])->content();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->id, lastRanged);
}

TEST_F(PopupCheatTest, ClearingOwnUnitsEmptiesTheBoardAndTheSavedFormation) {
    User::Instance().SetCompletedTutID(game::TutID::Level2);  // past the tutorial: marks are shown
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);
    Tap(cheat->btnSpawnMelee);  // a twin of the first melee unit: the pair gets can-merge marks
    // Without marks at this point, finding the list empty after the clear would prove nothing.
    ASSERT_FALSE(GameManager::Instance()->canMergeFxList.empty());
    Tap(cheat->btnClearQuanMinh);
    EXPECT_EQ(Units(CharacterSide::Player), 0);
    EXPECT_GT(Units(CharacterSide::Enemy), 0);
    EXPECT_TRUE(GameManager::Instance()->canMergeFxList.empty());
    EXPECT_TRUE(User::Instance().doiHinh().quanIDs.empty());
    EXPECT_TRUE(User::Instance().doiHinh().quanSlots.empty());
    Relaunch();  // the emptied formation was saved
    EXPECT_TRUE(User::Instance().doiHinh().quanIDs.empty());
    EXPECT_EQ(Units(CharacterSide::Player), 0);
}

TEST_F(PopupCheatTest, ClearingTheEnemyWinsTheLevel) {
    int32_t level = User::Instance().Item(ItemID::PlayingLevel);
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);
    Tap(cheat->btnClearEnemy);
    EXPECT_EQ(Units(CharacterSide::Enemy), 0);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Win);
    Settle();
    EXPECT_FALSE(cheat->isShown());
    // The end of the level follows: the next level is played.
    engine_->RunUntil([&] { return User::Instance().Item(ItemID::PlayingLevel) == level + 1; }, 600);
    EXPECT_EQ(User::Instance().Item(ItemID::PlayingLevel), level + 1);
}

TEST_F(PopupCheatTest, FightClosesThePanelAndStartsTheBattle) {
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);
    Tap(cheat->btnFight);
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
    EXPECT_TRUE(GameScene::main()->isPlaying);
    Settle();
    EXPECT_FALSE(cheat->isShown());
    // Asked again once the panel is gone: closing a popup can put the state to Prepare, which must
    // not undo the start of the battle.
    EXPECT_EQ(GameManager::Instance()->state(), GameState::Playing);
    EXPECT_FALSE(Shown(GameScene::main()->btnCheat));
}

TEST_F(PopupCheatTest, HideUICameraAndSkillButtons) {
    PopupCheat* cheat = OpenCheats();
    ASSERT_NE(cheat, nullptr);

    Tap(cheat->btnHideUI);
    EXPECT_TRUE(GameManager::hideUI);
    EXPECT_EQ(GameScene::main()->btnGroup->alpha, 0.0f);
    EXPECT_TRUE(Shown(GameScene::main()->btnCheat));  // the way back stays
    Tap(cheat->btnHideUI);
    EXPECT_FALSE(GameManager::hideUI);
    EXPECT_EQ(GameScene::main()->btnGroup->alpha, 1.0f);

    engine::Camera* camera = engine::Camera::main();
    float size = camera->orthographicSize;
    Tap(cheat->btnTangSizeCam);
    EXPECT_FLOAT_EQ(camera->orthographicSize, PopupCheat::RoundSize(size + 0.1f));
    EXPECT_EQ(cheat->txtSizeCam->text(), "5.9");
    // Each step starts from the rounded size, so from 5.9 two steps down give 5.8 and 5.7, not the
    // size the camera began with.
    Tap(cheat->btnGiamSizeCam);
    Tap(cheat->btnGiamSizeCam);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 5.7f);
    EXPECT_EQ(cheat->txtSizeCam->text(), "5.7");

    auto rows = game::dictSkillsInfo();
    ASSERT_GE(rows.size(), 2u);
    Tap(cheat->btnSkillLeft);  // off the start: back to 0
    EXPECT_EQ(cheat->skillIndex, 0);
    // Unlike themes and units, which stop at their ends, a skill index that leaves the list goes
    // to 0 from either end. Hence exactly n - 1 taps: with 5 rows, 0 to 4, and one more would
    // start over.
    for (size_t i = 0; i + 1 < rows.size(); ++i) Tap(cheat->btnSkillRight);
    EXPECT_EQ(cheat->skillIndex, static_cast<int>(rows.size()) - 1);
    EXPECT_EQ(cheat->txtUnlockSkill->text(), game::EnumUtil::ToString(rows.back().skill));
    const game::UserSkill* last = User::Instance().GetSkill(rows.back().skill);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->unlocked);
    Tap(cheat->unlockSkill);
    EXPECT_TRUE(User::Instance().GetSkill(rows.back().skill)->unlocked);
    Tap(cheat->btnSkillRight);  // off the end: back to 0
    EXPECT_EQ(cheat->skillIndex, 0);
    EXPECT_EQ(cheat->txtUnlockSkill->text(), game::EnumUtil::ToString(rows[0].skill));
}

}  // namespace
}  // namespace popuptest
