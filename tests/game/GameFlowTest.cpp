// The game flow through touches: drags that move, swap and merge units, the saved formation after
// every drop, the can-merge marks, the bonus line merge, the end of a level and its reward.

#include <random>

#include "GameFlowFixture.h"
#include "game/InputManager.h"
#include "board/ItemType.h"
#include "platform/Log.h"
#include "profile/DataPersistent.h"
#include "profile/RecordRepair.h"
#include "platform/render/LineRenderer.h"

namespace boardtest {
namespace {

using namespace game;
using ID = ItemID;

// The expected board is compared entry by entry, so order matters: x rises along each list, and
// (3, 1) comes before (4, 0). One merge of two twins counts 2 in merged, not 1.
struct DropCase {
    const char* name;
    Board start;
    int2 from, to;
    Board after;  // player side, board order
    int merged;   // OnMerge calls
};

// Each case builds and clears its own level inside the loop, because the fixture tears down only
// after the whole test. The result is checked in the slots and in the profile, so a drop that
// moves a unit but skips the save fails.
TEST_F(GameFlowTest, DropsMoveSwapAndMergeAndTheSavedFormationFollowsTheBoard) {
    const ID g1 = ID::Danh_Gan_1, x1 = ID::Danh_Xa_1;
    const ID g2 = ItemType::NextMerge(g1);
    const ID gLast = GridCreator::Instance().meelesMergeOrder.back();
    const DropCase cases[] = {
        {"move to an empty slot", {{g1, {2, 0}}}, {2, 0}, {1, 1}, {{g1, {1, 1}}}, 0},
        {"swap", {{g1, {2, 0}}, {x1, {4, 0}}}, {2, 0}, {4, 0}, {{x1, {2, 0}}, {g1, {4, 0}}}, 0},
        {"merge twins", {{g1, {2, 0}}, {g1, {3, 1}}, {x1, {4, 0}}}, {2, 0}, {3, 1}, {{g2, {3, 1}}, {x1, {4, 0}}}, 2},
        {"end-of-chain twins stay", {{gLast, {0, 0}}, {gLast, {1, 0}}}, {0, 0}, {1, 0},
         {{gLast, {0, 0}}, {gLast, {1, 0}}}, 0},
        {"drop on its own slot", {{g1, {2, 1}}}, {2, 1}, {2, 1}, {{g1, {2, 1}}}, 0},
        {"different units never merge", {{g1, {0, 2}}, {g2, {1, 2}}}, {0, 2}, {1, 2}, {{g2, {0, 2}}, {g1, {1, 2}}}, 0},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartLevel(Formation(c.start));
        Board enemies = OnBoard(CharacterSide::Enemy);
        int merged = 0, saved = 0;
        // Added after StartLevel, so events fired while the board is built do not count. The
        // listeners refer to this pass's counters and must be gone before the pass ends.
        GameEvent::OnMerge.AddListener(this, "count", [&](MainCharacter&) { ++merged; });
        GameEvent::OnDoiHinhChanged.AddListener(this, "count", [&] { ++saved; });

        Drag(c.from, c.to);

        EXPECT_EQ(OnBoard(CharacterSide::Player), c.after);
        EXPECT_EQ(Saved(), c.after);
        EXPECT_EQ(OnBoard(CharacterSide::Enemy), enemies);
        EXPECT_EQ(merged, c.merged);
        // A drop on the unit's own slot saves nothing; each other drop saves once, even for the
        // end-of-chain twins, whose board reads the same before and after.
        EXPECT_EQ(saved, c.from == c.to ? 0 : 1);
        EXPECT_EQ(StrayUnits(), 0);
        EXPECT_FALSE(gm->dragging);
        for (MainCharacter* u : board().GetUnits())  // every unit is back in its cell
            EXPECT_FLOAT_EQ(u->transform().localPosition().y, Slot::kContentOffsetY);
        for (auto& ref : board().allSlots) EXPECT_FALSE(ref->isHighlighted());

        GameEvent::ClearDelegates();
        // Destroyed objects live until the frame ends, so board() can still read through gm on the
        // next line. The Frame() below frees both before the next case starts.
        engine::Destroy(&gm->gameObject());
        engine::Destroy(&board().gameObject());
        ContentPoolable::KillEverything();
        Frame();
    }
}

// Plays 25 drops on one board and checks after each that slots, profile and live units agree. Only
// a merge may lower the count, and it leaves one unit of two, so the six units never run out.
TEST_F(GameFlowTest, AChainOfRandomDropsNeverLosesOrDuplicatesAUnit) {
    StartLevel(Formation({{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Gan_1, {1, 0}}, {ID::Danh_Gan_1, {2, 1}},
                          {ID::Danh_Xa_1, {3, 2}}, {ID::Danh_Xa_1, {4, 0}}, {ID::Danh_Gan_2, {4, 2}}}));
    std::mt19937 rng(5);
    // Gives 0 to n - 1 and needs n above 0. The fixed seed makes the generator yield the same
    // numbers in every run, so a reported drop can be reached again.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 25; ++i) {
        Board before = OnBoard(CharacterSide::Player);
        int2 from = before[pick(static_cast<int>(before.size()))].second;
        int2 to(pick(5), pick(3));
        Drag(from, to);
        Board after = OnBoard(CharacterSide::Player);
        // ASSERT ends the test at the first bad drop, because later drops would start from a board
        // that is already wrong.
        ASSERT_EQ(Saved(), after) << "drop " << i;
        ASSERT_EQ(StrayUnits(), 0) << "drop " << i;
        // A drop keeps the count, or a merge takes exactly one unit away.
        ASSERT_TRUE(after.size() == before.size() || after.size() + 1 == before.size()) << "drop " << i;
    }
}

TEST_F(GameFlowTest, TouchesOutsidePrepareMoveNothing) {
    StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}}));
    gm->SetState(GameState::Playing);
    EXPECT_FALSE(InputManager::Instance()->enable);
    Drag({2, 0}, {0, 0});
    // OnBoard reads each unit's slot and not the place of its object, so a unit that walks during
    // the battle does not upset the comparison.
    EXPECT_EQ(OnBoard(CharacterSide::Player), (Board{{ID::Danh_Gan_1, {2, 0}}}));
}

// The two Danh_Gan_1 units get a mark each; Danh_Xa_1 and Danh_Xa_2 differ and get none, which
// gives 2. The drag then merges the twins, so no pair is left to mark.
TEST_F(GameFlowTest, CanMergeMarksStandUnderEveryUnitWithAnIdenticalPartner) {
    StartLevel(Formation({{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Xa_1, {1, 0}}, {ID::Danh_Gan_1, {2, 0}},
                          {ID::Danh_Xa_2, {3, 0}}}));
    EXPECT_EQ(gm->canMergeFxList.size(), 2u);
    Drag({0, 0}, {2, 0});
    EXPECT_TRUE(gm->canMergeFxList.empty());
    // The first level before its tutorial shows no marks.
    GameEvent::ClearDelegates();
    User::Instance().SetItem(ID::PlayingLevel, 0);
    gm->ShowCanMergeFx();
    EXPECT_TRUE(gm->canMergeFxList.empty());
}

}  // namespace
}  // namespace boardtest

namespace boardtest {
namespace {

using namespace game;
using ID = ItemID;

// Puts the health of every unit of a side at 0 (but the listed positions) and reports one death.
void Kill(BoardLayout& board, CharacterSide side, std::vector<int2> spare = {}) {
    for (MainCharacter* u : board.GetUnits(side))
        if (std::find(spare.begin(), spare.end(), *u->slot->position()) == spare.end()) u->data->hp = 0;
    // One event covers the whole call and comes after the loop, so listeners see the side's final
    // health. The tests read the new state right after Kill, with no frame between.
    GameEvent::OnCharacterDie.Invoke(side);
}

TEST_F(GameFlowTest, ALossPaysItsFixedRewardAndKeepsTheLevel) {
    User::Instance().SetItem(ID::PlayingLevel, 2);
    StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}, {ID::Danh_Xa_1, {4, 0}}}));
    int started = 0;
    GameEvent::OnStartGame.AddListener(this, "count", [&] { ++started; });
    gm->StartBattle();
    EXPECT_EQ(gm->state(), GameState::Playing);
    EXPECT_EQ(started, 1);

    Kill(board(), CharacterSide::Player, {{4, 0}});
    EXPECT_EQ(gm->state(), GameState::Playing);  // one player unit still stands
    Kill(board(), CharacterSide::Player);
    EXPECT_EQ(gm->state(), GameState::Lose);
    EXPECT_FALSE(GameManager::isWinning);
    // The reward is checked only after the popup delay. Level 2 pays 2 * 200 + 1000 = 1400, which
    // takes the purse from 512 to 1912.
    Seconds(GameManager::kDelayShowPopup);
    EXPECT_EQ(gm->reward, 2 * 200 + 1000);
    EXPECT_EQ(User::Instance().Item(ID::Gold), 512 + 1400);
    EXPECT_EQ(User::Instance().Item(ID::PlayingLevel), 2);
    EXPECT_TRUE(ILiveContent::GetAll<MainCharacter>().empty());  // the board was cleaned
}

TEST_F(GameFlowTest, AStoredLevelBelowZeroIsRepairedAndItsBoardOpens) {
    // Such a profile once wrote the progress marks before their array on every launch.
    UserData stored = User::NewUserData(GridCreator::Instance());
    stored.items[ID::PlayingLevel] = -1;
    // The bad level goes through the profile file, since the repair under test happens when Init
    // loads it.
    ASSERT_TRUE(DataPersistent::SaveData(User::UserDataPath, stored, true));
    engine::Log::Capture log;
    User::Instance().Init(GridCreator::Instance());
    EXPECT_TRUE(log.ContainsError("Repaired UserDataPath: items[PlayingLevel]: -1 is outside 0..99999; now 0"));
    // The formation passed in is the repaired profile's own, so the board below shows that the
    // repair kept the new profile's two units.
    StartLevel(User::Instance().doiHinh());
    EXPECT_EQ(User::Instance().Item(ID::PlayingLevel), 0);
    EXPECT_EQ(gm->levelNotes[0].sprite, NoteSprite::Playing);
    EXPECT_EQ(OnBoard(CharacterSide::Player), (Board{{ID::Danh_Gan_1, {2, 0}}, {ID::Danh_Xa_1, {4, 0}}}));
}

TEST_F(GameFlowTest, AWinWithAFullPurseOrAtTheLastLevelStaysInRange) {
    struct Case {
        int32_t level, gold;
        // A wantGold of -1 means the reward itself, whose amount is not fixed: that purse starts
        // at 0 and must end at gm->reward. In the other case only 100 fits below INT32_MAX, less
        // than a win pays.
        int32_t wantLevel, wantGold;
    };
    // A long-played purse stops at the largest amount instead of turning negative; the last
    // level is played again and pays its reward.
    for (const Case& c : {Case{1, INT32_MAX - 100, 2, INT32_MAX},
                          Case{RecordLimits::kMaxPlayingLevel, 0, RecordLimits::kMaxPlayingLevel, -1}}) {
        SCOPED_TRACE(c.level);
        User& user = User::Instance();
        user.SetItem(ID::PlayingLevel, c.level);
        user.SetItem(ID::Gold, c.gold);
        StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}}));
        gm->StartBattle();
        Kill(board(), CharacterSide::Enemy);
        ASSERT_EQ(gm->state(), GameState::Win);
        Seconds(GameManager::kDelayShowPopup);
        EXPECT_EQ(user.Item(ID::PlayingLevel), c.wantLevel);
        EXPECT_GT(gm->reward, 0);
        EXPECT_EQ(user.Item(ID::Gold), c.wantGold >= 0 ? c.wantGold : gm->reward);
        GameEvent::ClearDelegates();
        // The board may already be gone once the battle has ended. It is destroyed before gm
        // because board() reads through gm.
        if (gm->board()) engine::Destroy(&board().gameObject());
        engine::Destroy(&gm->gameObject());
        ContentPoolable::KillEverything();
        Frame();
    }
}

// The map has 7 levels, 0 to 6, so a win at 6 must move the level to 7, the map index to 1 and the
// playing mark back to the first place.
TEST_F(GameFlowTest, AWinAtTheLastLevelOfAMapAdvancesTheMapAndResetsTheMarks) {
    User::Instance().SetItem(ID::PlayingLevel, 6);
    StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}}));
    ASSERT_EQ(gm->soLevelsInMap, 7);
    EXPECT_EQ(gm->levelNotes[6].sprite, NoteSprite::Playing);
    EXPECT_EQ(gm->levelNotes[5].sprite, NoteSprite::Completed);
    bool ended = false;
    // Takes the event's argument, so it turns true only if the event fires and reports a win.
    GameEvent::OnEndGame.AddListener(this, "end", [&](bool win) { ended = win; });
    gm->StartBattle();
    Kill(board(), CharacterSide::Enemy);
    EXPECT_EQ(gm->state(), GameState::Win);
    EXPECT_TRUE(ended);
    Seconds(GameManager::kDelayShowPopup);

    User& user = User::Instance();
    EXPECT_EQ(user.Item(ID::PlayingLevel), 7);
    EXPECT_EQ(user.MapIndex(), 1);
    EXPECT_EQ(user.SpriteBossIndex(), 1);
    // The base is 7 * 500 + 800 = 4300. Up to 400 more comes in steps of 100, so the reward is one
    // of five amounts from 4300 to 4700.
    int32_t base = 7 * 500 + 800;
    EXPECT_TRUE(gm->reward >= base && gm->reward <= base + 400 && gm->reward % 100 == 0) << gm->reward;
    EXPECT_EQ(user.Item(ID::Gold), 512 + gm->reward);
    EXPECT_EQ(gm->levelNotes[0].sprite, NoteSprite::Playing);
    for (int i = 1; i < 7; ++i) EXPECT_NE(gm->levelNotes[i].sprite, NoteSprite::Completed) << i;
}

TEST_F(GameFlowTest, BossLevelsOfTheMapShowTheirStrongestUnitOnTheirMark) {
    StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}}));
    // Level 4 is the first boss level: mark 4 of the first map.
    const LevelData* boss = GridCreator::Instance().GetLevelData(4);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(gm->levelNotes[4].sprite, NoteSprite::Boss);
    EXPECT_EQ(gm->levelNotes[4].bossIcon, FindStrongestID(boss->doiHinh.quanIDs, CharacterDataManager::Instance()));
    // SetUp leaves PlayingLevel at 1, so mark 0 is completed and mark 1 is being played.
    EXPECT_EQ(gm->levelNotes[1].sprite, NoteSprite::Playing);
    EXPECT_EQ(gm->levelNotes[0].sprite, NoteSprite::Completed);
}

// The drag from (0, 0) to (4, 2) runs over (2, 1), its midpoint, and so links three units of one
// kind. They become the third entry of the merge order, standing where the line ended.
TEST_F(GameFlowTest, LinkingThreeTwinsOnABonusBoardMergesThemAllAndStartsTheBattle) {
    LevelBonusData bonus{9999, false, {}};
    for (auto [id, pos] : Board{{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Gan_1, {2, 1}}, {ID::Danh_Gan_1, {4, 2}},
                                {ID::Danh_Xa_1, {1, 0}}, {ID::Zombie, {2, 4}}}) {
        bonus.levelBonusDoiHinh.quanIDs.push_back(id);
        bonus.levelBonusDoiHinh.quanSlots.push_back(pos);
    }
    auto& bonuses = GridCreator::Instance().levelBonusDatas;
    // The shared list outlives the test, so the entry is taken out right after StartLevel and
    // ahead of the first ASSERT, whose failure would end the test and leave it behind.
    bonuses.push_back(bonus);
    GameManager::isPlayLevelBonus = true;
    bonusOverride = 9999;
    StartLevel({});
    bonuses.pop_back();
    ASSERT_TRUE(gm->isLevelBonus);
    EXPECT_FALSE(GameManager::isPlayLevelBonus);
    int merged = 0;
    GameEvent::OnMerge.AddListener(this, "count", [&](MainCharacter&) { ++merged; });

    Drag({0, 0}, {4, 2});

    const ID third = GridCreator::Instance().meelesMergeOrder[2];
    EXPECT_EQ(OnBoard(CharacterSide::Player), (Board{{ID::Danh_Xa_1, {1, 0}}, {third, {4, 2}}}));
    EXPECT_EQ(merged, 3);
    EXPECT_FLOAT_EQ(SlotAt({4, 2})->content()->transform().localScale().x, 1.2f);
    EXPECT_EQ(gm->mergeLine->positionCount(), 0u);
    EXPECT_EQ(StrayUnits(), 0);
    EXPECT_EQ(gm->state(), GameState::Prepare);
    Seconds(GameManager::kDelayBonusStart);
    EXPECT_EQ(gm->state(), GameState::Playing);
}

// The line ends on the empty cell (1, 1) and holds only the unit it starts from. That unit must
// stay, while on a normal board the same drop would move it.
TEST_F(GameFlowTest, ALineOfOneUnitMergesNothing) {
    LevelBonusData bonus{9998, false, {{ID::Danh_Gan_1, ID::Danh_Gan_1}, {{0, 0}, {4, 2}}}};
    auto& bonuses = GridCreator::Instance().levelBonusDatas;
    bonuses.push_back(bonus);
    GameManager::isPlayLevelBonus = true;
    bonusOverride = 9998;
    StartLevel({});
    bonuses.pop_back();
    Drag({0, 0}, {1, 1});
    EXPECT_EQ(OnBoard(CharacterSide::Player), (Board{{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Gan_1, {4, 2}}}));
    EXPECT_FALSE(gm->mergeLine->gameObject().activeSelf());
    Seconds(1);
    EXPECT_EQ(gm->state(), GameState::Prepare);
}

// Index 5 still has a background and index 6 has none. In these cases the Noel picture shows only
// at index 0; at 1 and 5 that theme gives a numbered one.
TEST_F(GameFlowTest, TheBackgroundFollowsTheMapIndexAndTheTheme) {
    struct Case {
        int32_t mapIndex;
        Theme theme;
        ID want;  // None: no background
    } cases[] = {{0, Theme::Normal, ID::mapBG_1}, {0, Theme::Noel, ID::mapBG_Noel}, {1, Theme::Noel, ID::mapBG_1},
                 {4, Theme::Normal, ID::mapBg_5}, {5, Theme::Noel, ID::mapBg_6},    {6, Theme::Normal, ID::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapIndex);
        User::Instance().SetMapIndex(c.mapIndex);
        // Set through the fixture, because StartLevel writes this field over BaseScene::theme
        // before its frame.
        theme = c.theme;
        StartLevel(Formation({}));
        std::vector<Item*> backgrounds = ILiveContent::GetAll<Item>([](Item& i) {
            return i.id == ID::mapBG_1 || i.id == ID::mapBG_2 || i.id == ID::mapBG_3 || i.id == ID::mapBG_4 ||
                   i.id == ID::mapBg_5 || i.id == ID::mapBg_6 || i.id == ID::mapBG_Noel;
        });
        if (c.want == ID::None) {
            EXPECT_TRUE(backgrounds.empty());
        } else {
            ASSERT_EQ(backgrounds.size(), 1u);
            EXPECT_EQ(backgrounds[0]->id, c.want);
            EXPECT_EQ(backgrounds[0]->transform().position(), GameManager::kBackgroundPosition);
        }
        GameEvent::ClearDelegates();
        engine::Destroy(&gm->gameObject());
        engine::Destroy(&board().gameObject());
        ContentPoolable::KillEverything();
        Frame();
    }
}

// Height over width is 2.33 for 1080x2520, which is long, but 2.17 for 450x975, which is not. Both
// 1536x2048 and 750x1000 give 1.33 and count as tablets.
TEST(GameManagerScreen, LongAndTabletScreensByRoundedRatio) {
    struct Case {
        float w, h;
        bool isLong, isTablet;
    } cases[] = {{1080, 2520, true, false}, {1536, 2048, false, true}, {450, 975, false, false},
                 {1080, 1920, false, false}, {750, 1000, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameManager::IsLongScene(c.w, c.h), c.isLong) << c.w << "x" << c.h;
        EXPECT_EQ(GameManager::IsTablet(c.w, c.h), c.isTablet) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace boardtest
