/*
 * Checks the small stateless helpers with tables of inputs and expected results: number formatting
 * and rounding, name tables, directions, enum reflection and plane geometry. Most rows sit at a
 * limit where the rule changes, so the tables also serve as the description of those rules. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/GameState.h"
#include "core/Direction.h"
#include "core/EnumUtil.h"
#include "core/GeometryUtil.h"
#include "core/NameTables.h"
#include "core/NumberUtils.h"

using namespace game;

// Numbers below 100000 in magnitude stay plain. Above that, K keeps up to one decimal, M two and B
// three, with trailing zeros dropped. The unit is chosen before rounding, so 999999 becomes 1000K
// and not 1M.
TEST(NumberUtils, ToKMB) {
    struct Case {
        int64_t num;
        const char* text;
    } cases[] = {
        {0, "0"},
        {99999, "99999"},
        {-99999, "-99999"},
        {100000, "100K"},
        {150000, "150K"},
        {123456, "123.5K"},
        {-123449, "-123.4K"},
        {999999, "1000K"},
        {1000000, "1M"},
        {1234567, "1.23M"},
        {1235000, "1.24M"},
        {-1500000, "-1.5M"},
        {999999999, "1000M"},
        {1000000000, "1B"},
        {2147483647, "2.147B"},
        {-1234567890, "-1.235B"},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberUtils::ToKMB(c.num), c.text) << c.num;
}

// Magnitudes below 10000 are unchanged. Larger ones round up to a step of 10000 for five digits,
// 100000 for six and 1000000 from seven on: 123456 gives 200000. Up means towards positive
// infinity, so -12345 gives -10000. The result needs 64 bits, as 2147483647 becomes 2148000000.
TEST(NumberUtils, Rounding) {
    struct Case {
        int32_t num;
        int64_t rounded;
    } cases[] = {
        {0, 0},           {9999, 9999},       {-9999, -9999},     {10000, 10000},
        {10001, 20000},   {12345, 20000},     {-12345, -10000},   {99999, 100000},
        {123456, 200000}, {-100001, -100000}, {1000001, 2000000}, {2147483647, 2148000000},
    };
    for (const auto& c : cases) EXPECT_EQ(NumberUtils::Rounding(c.num), c.rounded) << c.num;
}

TEST(NameTables, NamesAndOrders) {
    EXPECT_EQ(MyTag::Get(TagID::Untagged), "Untagged");
    EXPECT_EQ(MyTag::Get(TagID::Pet), MyTag::Pet);
    EXPECT_EQ(MyLayer::Get(LayerID::Enemy), "Enemy");
    EXPECT_EQ(MySortingLayer::Get(SortingLayerID::Foreground), "Foreground");
    EXPECT_EQ(static_cast<int>(EnumUtil::Max<TagID>()), 6);
    // The drawing orders are compared at compile time, so a wrong order stops the build instead of
    // failing a test.
    static_assert(MySortingLayer::CharacterBackOrder < MySortingLayer::CharacterNormalOrder &&
                  MySortingLayer::CharacterAttackOrder < MySortingLayer::SkillFrontPlayerOrder &&
                  MySortingLayer::ForegroundEffectOrder == 100);
}

// Not a true inverse: only Right and Left swap, and every other direction listed also gives Right.
TEST(DirectionUtil, OppositeIsRightExceptForRight) {
    EXPECT_EQ(DirectionUtil::Opposite(Direction::Right), Direction::Left);
    for (Direction d : {Direction::Len, Direction::Xuong, Direction::Left, Direction::Both})
        EXPECT_EQ(DirectionUtil::Opposite(d), Direction::Right);
}

// Parse accepts an exact name or its number, so "3" and "Lose" agree, but it is case-sensitive and
// returns nullopt for anything unknown here. ToString writes a value without a name as its digits.
TEST(EnumUtil, ValuesNamesAndParse) {
    auto values = EnumUtil::GetEnumValues<GameState>();
    EXPECT_EQ(std::vector<GameState>(values.begin(), values.end()),
              (std::vector<GameState>{GameState::Prepare, GameState::Playing, GameState::Win, GameState::Lose,
                                      GameState::Popup}));
    EXPECT_EQ(EnumUtil::Max<Direction>(), Direction::Both);
    EXPECT_EQ(EnumUtil::ToString(GameState::Popup), "Popup");
    EXPECT_EQ(EnumUtil::ToString(static_cast<GameState>(9)), "9");
    EXPECT_EQ(EnumUtil::Parse<GameState>("Lose"), GameState::Lose);
    EXPECT_EQ(EnumUtil::Parse<GameState>("3"), GameState::Lose);
    EXPECT_EQ(EnumUtil::Parse<GameState>("lose"), std::nullopt);
    EXPECT_EQ(EnumUtil::Parse<GameState>(""), std::nullopt);
    EXPECT_FALSE(EnumUtil::IsDefined(static_cast<GameState>(9)));
}

// Both comparisons are strict, so a length of exactly 5 against 5 is neither more nor less. The 3D
// vector has length 3, between the limits 2.9 and 3.1.
TEST(GeometryUtil, DistancesAngleRotate) {
    struct Case {
        engine::Vec2 v;
        float max;
        bool more, less;
    } cases[] = {
        {{3, 4}, 5, false, false},  // exactly max is neither
        {{3, 4}, 5.01f, false, true}, {{3, 4}, 4.99f, true, false},
        {{6, 0}, 5, true, false},  // rejected by the larger axis
        {{0, 0}, 0.1f, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GeometryUtil::DistanceIsMoreThen(c.v, c.max), c.more)
            << c.v.x << "," << c.v.y << " " << c.max;
        EXPECT_EQ(GeometryUtil::DistanceIsLessThen(c.v, c.max), c.less)
            << c.v.x << "," << c.v.y << " " << c.max;
    }
    EXPECT_TRUE(GeometryUtil::DistanceIsMoreThen(engine::Vec3{1, 2, 2}, 2.9f));
    EXPECT_TRUE(GeometryUtil::DistanceIsLessThen(engine::Vec3{1, 2, 2}, 3.1f));

    // Angles run counterclockwise from the x axis and stay positive, so straight down is 270 and
    // not -90. A nearly zero vector gives 0.
    struct AngleCase {
        engine::Vec2 v;
        float deg;
    } angles[] = {{{1, 0}, 0},    {{0, 1}, 90},   {{-1, 0}, 180},
                  {{0, -2}, 270}, {{1, -1}, 315}, {{1e-20f, 0}, 0}};
    for (const auto& a : angles) EXPECT_NEAR(GeometryUtil::Angle(a.v), a.deg, 1e-4) << a.v.x << "," << a.v.y;

    engine::Vec2 r = GeometryUtil::Rotate({1, 0}, 90);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    EXPECT_EQ(GeometryUtil::Scale(engine::Vec3{1, 2, 3}, engine::Vec3{2, 3, 4}), (engine::Vec3{2, 6, 12}));
}

// To2D drops the axis outside the plane and To3D fills it with the last argument, here 9. Only the
// flat points can therefore be compared after a round trip. With swap, the XZ point of (1, 2, 3)
// is (3, 1).
TEST(GeometryUtil, PlaneMappingRoundTrips) {
    engine::Vec3 p{1, 2, 3};
    struct Case {
        Plane plane;
        bool swap;
        engine::Vec2 flat;
    } cases[] = {{Plane::XY, false, {1, 2}},
                 {Plane::XZ, false, {1, 3}},
                 {Plane::YZ, false, {2, 3}},
                 {Plane::XZ, true, {3, 1}}};
    for (const auto& c : cases) {
        EXPECT_EQ(GeometryUtil::To2D(p, c.plane, c.swap), c.flat);
        engine::Vec3 back = GeometryUtil::To3D(c.flat, c.plane, c.swap, 9);
        EXPECT_EQ(GeometryUtil::To2D(back, c.plane, c.swap), c.flat);
    }
    EXPECT_EQ(GeometryUtil::To3D({1, 3}, Plane::XZ, false, 9), (engine::Vec3{1, 9, 3}));
}
