// Board generation, slot content rules and the look-ups over a board.

#include <string>

#include "BoardFixture.h"
#include "board/RectangularSquareGridGenerator.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/scene/Layers.h"

namespace boardtest {
namespace {

using game::BoardLayout;
using game::CharacterSide;
using game::int2;
using game::ItemID;
using game::MainCharacter;
using game::Slot;

// Pins the default layout that coordinates in the other tests rest on: five columns of six cells,
// built under a CellGrid object, one world unit apart.
TEST_F(BoardTest, BoardHasThirtySlotsColumnByColumnWithPlayerRowsBelow) {
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    ASSERT_EQ(board->allSlots.size(), 30u);
    EXPECT_EQ(board->gameObject().name(), "Map Prefab");
    ASSERT_NE(board->cellGrid(), nullptr);
    EXPECT_EQ(board->cellGrid()->name(), "CellGrid");
    ASSERT_NE(board->units(), nullptr);
    EXPECT_EQ(board->units()->name(), "Units");

    int slotLayer = engine::Layers::NameToLayer("Slot");
    for (size_t i = 0; i < board->allSlots.size(); ++i) {
        Slot* s = board->allSlots[i].Get();
        ASSERT_NE(s, nullptr);
        // allSlots fills a column from bottom to top before it moves to the next, so i / 6 is the
        // column and i % 6 the row. Index 8 gives column 1, row 2, named Slot_1x2.
        int c = static_cast<int>(i) / 6, r = static_cast<int>(i) % 6;
        ASSERT_TRUE(s->position().has_value());
        EXPECT_EQ(*s->position(), int2(c, r)) << i;
        EXPECT_EQ(s->gameObject().name(), "Slot_" + std::to_string(c) + "x" + std::to_string(r));
        // Rows 0 to 2 lie below Slot::Area_Y and belong to the player, rows 3 to 5 to the enemy.
        // The side follows from the row alone.
        EXPECT_EQ(s->side(), r < Slot::Area_Y ? CharacterSide::Player : CharacterSide::Enemy) << i;
        EXPECT_EQ(s->gameObject().parent(), board->cellGrid());
        EXPECT_EQ(s->gameObject().layer(), slotLayer);
        engine::Vec3 p = s->transform().position();
        EXPECT_FLOAT_EQ(p.x, static_cast<float>(c));
        EXPECT_FLOAT_EQ(p.y, static_cast<float>(r));
        EXPECT_FALSE(s->isHighlighted());
    }

    // The player slots, in the order their positions were set.
    ASSERT_EQ(Slot::allPlayerSlots.size(), 15u);
    // Only three rows per column are listed here, so the divisor is 3 where the full board uses 6:
    // index 7 is column 2, row 1.
    for (size_t i = 0; i < 15; ++i) {
        int2 want(static_cast<int>(i) / 3, static_cast<int>(i) % 3);
        EXPECT_EQ(*Slot::allPlayerSlots[i]->position(), want) << i;
    }
}

TEST_F(BoardTest, CellSpacingFollowsTheSlotBounds) {
    // The template must be kept before Build runs, because Build receives only its id and has to
    // find the object by it.
    Keep(Slot::MakeTemplate(ItemID::Slot_1, {1.5f, 0.75f, 0}));
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab", ItemID::Slot_1);
    Slot* s = board->GetSlot({3, 4});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, ItemID::Slot_1);
    engine::Vec3 b = s->GetBounds();
    EXPECT_FLOAT_EQ(b.x, 1.5f);
    EXPECT_FLOAT_EQ(b.y, 0.75f);
    // Spacing is index times the slot's bounds on each axis: 3 * 1.5 = 4.5 across and 4 * 0.75 =
    // 3.0 up.
    EXPECT_FLOAT_EQ(s->transform().position().x, 4.5f);
    EXPECT_FLOAT_EQ(s->transform().position().y, 3.0f);
}

TEST_F(BoardTest, CellsDrawTheirSideAndTakeTheSpritesSize) {
    // Four bytes per pixel fill the buffer. At 100 pixels to a unit, 150 by 80 pixels become the
    // 1.5 by 0.8 bounds expected below.
    engine::Sprites::Add(
        engine::Sprite::FromPixels(150, 80, std::vector<uint8_t>(150 * 80 * 4, 255), "test/slot_wide", 100));
    engine::Sprites::Add(engine::Sprite::FromPixels(150, 80, std::vector<uint8_t>(150 * 80 * 4, 128),
                                                    "test/slot_wide_enemy", 100));
    auto tmpl = Slot::MakeTemplate(ItemID::Slot_2);
    game::SlotModel* look = tmpl->GetComponentInChildren<game::SlotModel>(true);
    // Both names are set on the template before it is moved into Keep, so every slot built from it
    // knows the sprite for either side.
    look->playerSprite = "test/slot_wide";
    look->enemySprite = "test/slot_wide_enemy";
    Keep(std::move(tmpl));
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab", ItemID::Slot_2);
    struct Case {
        int2 pos;
        const char* sprite;
    };
    // The cases take the outer and inner rows of both halves: rows 0 and 2 draw the player sprite,
    // rows 3 and 5 the enemy one.
    for (const Case& c : {Case{{0, 0}, "test/slot_wide"}, Case{{4, 2}, "test/slot_wide"},
                          Case{{1, 3}, "test/slot_wide_enemy"}, Case{{3, 5}, "test/slot_wide_enemy"}}) {
        Slot* s = board->GetSlot(c.pos);
        auto* cell = s->model->GetComponent<engine::SpriteRenderer>();
        ASSERT_TRUE(cell && cell->sprite);
        EXPECT_EQ(cell->sprite->name, c.sprite);
        engine::Vec3 b = s->GetBounds();
        EXPECT_FLOAT_EQ(b.x, 1.5f);
        EXPECT_FLOAT_EQ(b.y, 0.8f);
        // The sprite's size also sets the spacing: cell (4, 2) stands at 6.0, 1.6.
        EXPECT_FLOAT_EQ(s->transform().position().x, 1.5f * static_cast<float>(c.pos.x));
        EXPECT_FLOAT_EQ(s->transform().position().y, 0.8f * static_cast<float>(c.pos.y));
    }
}

TEST_F(BoardTest, ATemplateThatIsNoSlotPlacesNothing) {
    auto plain = engine::SceneObject::CreateDetached("NotASlot");
    // The object carries the requested id but only a plain Item component, so the look-up by id
    // can succeed and the refusal has to come from the type check.
    plain->AddComponent<game::Item>()->id = ItemID::Slot2D;
    Keep(std::move(plain));
    engine::SceneObject* parent = engine::SceneObject::Create("CellGrid");
    game::RectangularSquareGridGenerator grid{parent, ItemID::Slot2D, 2, 2};
    EXPECT_TRUE(grid.GenerateGrid().empty());
    EXPECT_TRUE(log().ContainsError("is not a Slot"));
    // A refused template must leave nothing half done: no child under the parent, and no entry in
    // the static list of player slots.
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_TRUE(Slot::allPlayerSlots.empty());
}

TEST_F(BoardTest, PuttingAUnitIntoASlotMovesItAndGivesItTheSlotsSide) {
    UnitTemplates({ItemID::Danh_Gan_1});
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    Slot* enemySlot = board->GetSlot({1, 4});
    Slot* playerSlot = board->GetSlot({2, 0});
    // Row 4 is an enemy row, so the spawned unit takes the enemy side and layer from its slot; the
    // caller passes neither. The last argument is the unit's scale.
    MainCharacter* unit = board->SpawnContent(ItemID::Danh_Gan_1, {1, 4}, 1.5f);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(enemySlot->content(), unit);
    EXPECT_EQ(unit->characterSide, CharacterSide::Enemy);
    EXPECT_EQ(unit->gameObject().layer(), Slot::kEnemyUnitLayer);

    // One call on the new slot does the whole move. It also clears the old slot's content, so a
    // unit never stands in two slots at once.
    playerSlot->SetContent(unit);
    EXPECT_EQ(enemySlot->content(), nullptr);
    EXPECT_EQ(playerSlot->content(), unit);
    EXPECT_EQ(unit->slot.Get(), playerSlot);
    EXPECT_EQ(unit->characterSide, CharacterSide::Player);
    EXPECT_EQ(unit->gameObject().layer(), Slot::kPlayerUnitLayer);
    EXPECT_EQ(unit->gameObject().parent(), &playerSlot->gameObject());
    // The unit is now a child of the slot, so its place is measured from the slot: centred across
    // and 0.2 below the slot's origin.
    engine::Vec3 local = unit->transform().localPosition();
    EXPECT_FLOAT_EQ(local.x, 0);
    EXPECT_FLOAT_EQ(local.y, -0.2f);
    EXPECT_FLOAT_EQ(unit->transform().localScale().x, 1.5f);  // a move keeps the unit's size

    // Emptying a slot leaves the unit's own back-reference alone.
    playerSlot->SetContent(nullptr);
    EXPECT_EQ(playerSlot->content(), nullptr);
    EXPECT_EQ(unit->slot.Get(), playerSlot);
}

TEST_F(BoardTest, AUnitBackInThePoolNoLongerStandsInItsSlot) {
    UnitTemplates({ItemID::Danh_Xa_1});
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    MainCharacter* unit = board->SpawnContent(ItemID::Danh_Xa_1, {0, 0}, 1);
    ASSERT_NE(unit, nullptr);
    // Nobody calls SetContent(nullptr) here. The slot has to notice by itself that its unit has
    // gone back to the pool.
    unit->Kill();
    EXPECT_EQ(board->GetSlot({0, 0})->content(), nullptr);
    // The pool hands the same copy out again for another slot; the first slot stays empty.
    MainCharacter* again = board->SpawnContent(ItemID::Danh_Xa_1, {4, 2}, 1);
    // Getting the same pointer back is what gives the next check its worth: a slot that merely
    // remembered the pointer would show the unit again once it is in use elsewhere.
    ASSERT_EQ(again, unit);
    EXPECT_EQ(board->GetSlot({0, 0})->content(), nullptr);
    EXPECT_EQ(board->GetSlot({4, 2})->content(), unit);
}

TEST_F(BoardTest, SpawningWithoutSlotOrTemplateIsRefusedAndLogged) {
    UnitTemplates({ItemID::Danh_Gan_1});
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    // Columns run from 0 to 4, so column 5 is the first one past the edge.
    EXPECT_EQ(board->SpawnContent(ItemID::Danh_Gan_1, {5, 0}, 1), nullptr);
    EXPECT_TRUE(log().ContainsError("No slot at 5,0"));
    // The position is valid this time; only Danh_Gan_1 has a template, so the id is what fails.
    EXPECT_EQ(board->SpawnContent(ItemID::Danh_Gan_2, {0, 0}, 1), nullptr);
    EXPECT_TRUE(log().ContainsError("No unit template for Danh_Gan_2"));
    EXPECT_TRUE(board->GetUnits().empty());
}

TEST_F(BoardTest, LookUps) {
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    EXPECT_EQ(board->GetSlot({3, 5})->gameObject().name(), "Slot_3x5");
    // A position off the board yields null, not a clamped slot, so callers must check the result.
    EXPECT_EQ(board->GetSlot({-1, 0}), nullptr);

    struct Case {
        engine::Vec3 point;
        int2 nearest;
    };
    // Only player slots compete, and points off the board go to the closest edge: (2, 5) lies over
    // the enemy half and falls back to row 2, while x = 9 ends in column 4. A depth of 7 does not
    // change the answer.
    for (const Case& c : {Case{{3.2f, 1.9f, 0}, {3, 2}}, Case{{0.4f, 0.4f, 7}, {0, 0}},
                          Case{{2, 5, 0}, {2, 2}}, Case{{-3, -3, 0}, {0, 0}}, Case{{9, 1.2f, 0}, {4, 1}}}) {
        Slot* s = Slot::GetNearestPlayerSlot(c.point);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(*s->position(), c.nearest) << c.point.x << "," << c.point.y;
    }

    game::DoiHinh saved;
    saved.quanIDs = {ItemID::Danh_Xa_1, ItemID::Danh_Gan_1, ItemID::Danh_Gan_1};
    saved.quanSlots = {{4, 0}, {2, 0}, {1, 4}};  // the last is no player slot
    std::vector<Slot*> free = board->GetFreePlayerSlots(saved);
    // Of 15 player slots the formation takes (4, 0) and (2, 0). Its third entry is in enemy row 4
    // and takes none away, which leaves 13.
    ASSERT_EQ(free.size(), 13u);
    EXPECT_EQ(*free.front()->position(), int2(0, 0));
    for (Slot* s : free) {
        EXPECT_NE(*s->position(), int2(4, 0));
        EXPECT_NE(*s->position(), int2(2, 0));
        EXPECT_EQ(s->side(), CharacterSide::Player);
    }

    // A new scene forgets the player slots.
    Slot::InitAll();
    // With the list empty there is no nearest slot, so the answer is null and not a slot of the
    // old board.
    EXPECT_EQ(Slot::GetNearestPlayerSlot({0, 0, 0}), nullptr);
}

TEST_F(BoardTest, HighlightShowsAndHides) {
    BoardLayout* board = BoardLayout::Build<BoardLayout>("Map Prefab");
    Slot* s = board->GetSlot({1, 1});
    s->Highlight(true);
    EXPECT_TRUE(s->isHighlighted());
    // activeInHierarchy also needs every parent to be active, so this proves the marker can really
    // be seen, not just that a flag was set.
    EXPECT_TRUE(s->highlight->activeInHierarchy());
    s->Highlight(false);
    EXPECT_FALSE(s->isHighlighted());
}

TEST(Int2, EqualityByValueAndAbsence) {
    EXPECT_EQ(int2(2, 0), int2(2, 0));
    // The same numbers in swapped order are a different cell.
    EXPECT_NE(int2(2, 0), int2(0, 2));
    std::optional<int2> none, alsoNone, some = int2(2, 0);
    // Two absent positions count as equal, and an absent one differs from any present one, so
    // optional positions can be compared without a check first.
    EXPECT_EQ(none, alsoNone);
    EXPECT_NE(none, some);
    EXPECT_EQ(some, std::optional<int2>(int2(2, 0).Clone()));
}

}  // namespace
}  // namespace boardtest
