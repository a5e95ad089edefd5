// The game flow through touches: drags that move, swap and merge units, the saved formation after
// every drop, the can-merge marks, the bonus line merge, the end of a level and its reward.

#include <random>

#include "GameFlowFixture.h"
#include "board/InputManager.h"
#include "board/ItemType.h"
#include "platform/render/LineRenderer.h"

namespace boardtest {
namespace {

using namespace game;
using ID = ItemID;

// One drag on a fresh level. The expected board is checked against both the live units and the
// saved formation.
struct DropCase {
    const char* name;
    Board start;
    int2 from, to;
    Board after;  // player side, board order
    // A single merge of twins is expected to count 2 here, so this is not the number of merges.
    int merged;   // OnMerge calls
};

TEST_F(GameFlowTest, DropsMoveSwapAndMergeAndTheSavedFormationFollowsTheBoard) {
    const ID g1 = ID::Danh_Gan_1, x1 = ID::Danh_Xa_1;
    // Taken from the merge order, as is the last unit below, so the expected results follow the
    // data if the chain changes.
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
        // The listeners are added after the level has started, so only what the drag causes is
        // counted.
        GameEvent::OnMerge.AddListener(this, "count", [&](MainCharacter&) { ++merged; });
        GameEvent::OnDoiHinhChanged.AddListener(this, "count", [&] { ++saved; });

        Drag(c.from, c.to);

        EXPECT_EQ(OnBoard(CharacterSide::Player), c.after);
        EXPECT_EQ(Saved(), c.after);
        // A player's drop must leave the enemy side exactly as it was.
        EXPECT_EQ(OnBoard(CharacterSide::Enemy), enemies);
        EXPECT_EQ(merged, c.merged);
        // Each drop on another slot saves once, even the end-of-chain twins, whose board looks the
        // same afterwards. A drop on its own slot saves nothing.
        EXPECT_EQ(saved, c.from == c.to ? 0 : 1);
        EXPECT_EQ(StrayUnits(), 0);
        EXPECT_FALSE(gm->dragging);
        for (MainCharacter* u : board().GetUnits())  // every unit is back in its cell
            EXPECT_FLOAT_EQ(u->transform().localPosition().y, Slot::kContentOffsetY);
        for (auto& ref : board().allSlots) EXPECT_FALSE(ref->isHighlighted());

        // The listeners hold references to merged and saved, which end with this pass of the loop,
        // so they must be removed here.
        GameEvent::ClearDelegates();
        // The next StartLevel needs a scene without this case's manager, board and units; a frame
        // runs after they are destroyed.
        engine::Destroy(&gm->gameObject());
        engine::Destroy(&board().gameObject());
        ContentPoolable::KillEverything();
        Frame();
    }
}

TEST_F(GameFlowTest, AChainOfRandomDropsNeverLosesOrDuplicatesAUnit) {
    StartLevel(Formation({{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Gan_1, {1, 0}}, {ID::Danh_Gan_1, {2, 1}},
                          {ID::Danh_Xa_1, {3, 2}}, {ID::Danh_Xa_1, {4, 0}}, {ID::Danh_Gan_2, {4, 2}}}));
    // The fixed seed repeats the same drops on each run, so a failing drop number can be
    // reproduced.
    std::mt19937 rng(5);
    // n must be above 0. The board keeps that true for the unit pick, since a merge of two units
    // still leaves one.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int i = 0; i < 25; ++i) {
        Board before = OnBoard(CharacterSide::Player);
        int2 from = before[pick(static_cast<int>(before.size()))].second;
        // Covers the 5 by 3 player cells. The target may be empty, taken, or the unit's own cell,
        // so moves, swaps, merges and idle drops can all come up.
        int2 to(pick(5), pick(3));
        Drag(from, to);
        Board after = OnBoard(CharacterSide::Player);
        ASSERT_EQ(Saved(), after) << "drop " << i;
        ASSERT_EQ(StrayUnits(), 0) << "drop " << i;
        // A drop keeps the count, or a merge takes exactly one unit away.
        ASSERT_TRUE(after.size() == before.size() || after.size() + 1 == before.size()) << "drop " << i;
    }
}

// Entering Playing turns the input manager off, so a drag that would move the unit during Prepare
// has no effect.
TEST_F(GameFlowTest, TouchesOutsidePrepareMoveNothing) {
    StartLevel(Formation({{ID::Danh_Gan_1, {2, 0}}}));
    gm->SetState(GameState::Playing);
    EXPECT_FALSE(InputManager::Instance()->enable);
    Drag({2, 0}, {0, 0});
    EXPECT_EQ(OnBoard(CharacterSide::Player), (Board{{ID::Danh_Gan_1, {2, 0}}}));
}

TEST_F(GameFlowTest, CanMergeMarksStandUnderEveryUnitWithAnIdenticalPartner) {
    StartLevel(Formation({{ID::Danh_Gan_1, {0, 0}}, {ID::Danh_Xa_1, {1, 0}}, {ID::Danh_Gan_1, {2, 0}},
                          {ID::Danh_Xa_2, {3, 0}}}));
    // Only the two Danh_Gan_1 units are identical. Danh_Xa_1 and Danh_Xa_2 are different steps of
    // a chain and get no mark.
    EXPECT_EQ(gm->canMergeFxList.size(), 2u);
    Drag({0, 0}, {2, 0});
    // The merge leaves three different units, so no pair remains to be marked.
    EXPECT_TRUE(gm->canMergeFxList.empty());
    // The first level before its tutorial shows no marks.
    GameEvent::ClearDelegates();
    User::Instance().SetItem(ID::PlayingLevel, 0);
    gm->ShowCanMergeFx();
    EXPECT_TRUE(gm->canMergeFxList.empty());
}

}  // namespace
}  // namespace boardtest
