// The bouncing ball in its arena.

#include "SkillFixture.h"

using namespace battletest;

TEST_F(SkillTest, Ball_ClosesTheArenaBouncesInsideHalvesItsDamageAndLeaves) {
    // Left, bottom, width and height: the arena spans x from -1 to 7.8 and y from -1 to 9.5.
    const engine::Rect inside{-1, -1, 8.8f, 10.5f};
    game::SkillArena& arena = game::SkillArena::Create(inside);
    engine::SceneObject& bottom = *arena.gameObject().GetChild(0);
    // Enemies across the board: the ball strikes what it rolls through, never a player unit.
    auto& tmpl = UnitTemplate();
    std::vector<game::MainCharacter*> enemies;
    for (float x : {0.5f, 3.0f, 5.5f})
        for (float y : {4.0f, 6.0f, 8.0f}) enemies.push_back(&Spawn(tmpl, CharacterSide::Enemy, {x, y, 0}));
    game::MainCharacter& own = Spawn(tmpl, CharacterSide::Player, {3, 1, 0});

    struct Launch {
        engine::Vec3 from, to;
    };
    // Both launches start below the arena, so the bottom wall must be inactive to let the ball in.
    // The first aims at the right wall, x = 7.8, the second at the left, x = -1.
    const Launch launches[] = {{{0, -10, 0}, {7.8f, 4.2f, 0}}, {{6, -10, 0}, {-1, 5.5f, 0}}};
    for (const auto& l : launches) {
        SCOPED_TRACE(l.from.x);
        auto* ball = game::SkillUtil::Emit(ItemID::BALL)->gameObject().GetComponent<game::Skill_BALL>();
        engine::Ref<game::Skill_BALL> ref(ball);
        ball->transform().SetPosition(l.from);
        float wait = 0;
        // SetData finds the arena by itself and writes the time to wait, 3, into its last
        // argument.
        ball->SetData(100, l.to, wait);
        EXPECT_FLOAT_EQ(wait, 3);
        ASSERT_EQ(ball->mapColliderParent.Get(), &arena.gameObject());
        EXPECT_FALSE(bottom.activeSelf());

        std::vector<int32_t> damageAfterWall;
        bool strayed = false;
        int lastBounce = 0;
        ASSERT_TRUE(RunUntil(
            [&] {
                game::Skill_BALL* b = ref.Get();
                if (!b || !b->isRegistered()) return true;
                if (b->bounce != lastBounce) {
                    lastBounce = b->bounce;
                    // The first wall leaves the damage whole and each later one halves it in whole
                    // numbers: 100, 50, 25, then 12.
                    damageAfterWall.push_back(b->dmg);
                    // Closed from the first wall on, open again from the fourth.
                    EXPECT_EQ(bottom.activeSelf(), b->bounce < b->bounceTime - 1) << "wall " << b->bounce;
                }
                engine::Vec3 p = b->transform().position();
                // The position counts only while the ball is active and the arena closed, with a
                // margin of 0.05 on each side; after the fourth wall the ball is meant to leave.
                if (b->isActive && b->bounce < b->bounceTime - 1 &&
                    !engine::Rect{inside.x - 0.05f, inside.y - 0.05f, inside.w + 0.1f, inside.h + 0.1f}.Contains(
                        {p.x, p.y}))
                    strayed = true;
                return false;
            },
            14));
        EXPECT_FALSE(strayed) << "the ball left the closed arena";
        // Must stop the test when there are fewer walls, as the next check reads four entries.
        ASSERT_GE(damageAfterWall.size(), 4u);
        EXPECT_EQ(std::vector<int32_t>(damageAfterWall.begin(), damageAfterWall.begin() + 4),
                  (std::vector<int32_t>{100, 50, 25, 12}));
        EXPECT_FALSE(bottom.activeSelf());
        EXPECT_FALSE(ref->isRegistered());
    }
    int struck = 0;
    for (auto* e : enemies) struck += Hp(*e) < 1000;
    EXPECT_GT(struck, 0);
    EXPECT_EQ(Hp(own), 1000);
    // One kept copy after two launches shows that the second reused the first ball.
    EXPECT_EQ(Kept(ItemID::BALL), 1u);
}
