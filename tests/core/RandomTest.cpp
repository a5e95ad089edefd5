/*
 * Pins down the random generator and the two range types with exact numbers. An unkeyed draw
 * advances the generator's last state and Value scales that state to a fraction, while a keyed
 * draw works from the key and leaves the state alone. Ranges, chances and weighted picks are built
 * on Value, so many expectations trace back to the first draws of seed 12: 0.2407, 0.3670 and
 * 0.0360. Adding or removing a draw in a method therefore shifts the results of the calls after
 * it.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "core/URandom.h"

using game::FloatRange;
using game::IntRange;
using game::URandom;

// Reference values computed independently from the step's definition.
TEST(URandom, UnkeyedSequenceFollowsTheStepExactly) {
    URandom r(12);
    EXPECT_EQ(r.Evaluate(r.last), 1033878523);
    EXPECT_EQ(r.Evaluate(r.last), 1576304926);
    EXPECT_EQ(r.last, 1576304926);
    URandom v(12);
    EXPECT_FLOAT_EQ(v.Value(), 0.24071860313415527f);
    EXPECT_FLOAT_EQ(v.Value(), 0.367012083530426f);
    // A negative state keeps its sign through the remainder; Value takes the magnitude.
    URandom n(-1000000);
    EXPECT_EQ(n.Evaluate(n.last), -1358752225);
    EXPECT_EQ(n.Evaluate(n.last), -2089915150);
    URandom nv(-1000000);
    EXPECT_FLOAT_EQ(nv.Value(), 0.31635916233062744f);
}

TEST(URandom, KeyCodesAndKeyedDraws) {
    struct Case {
        const char* key;
        int64_t code;
    } cases[] = {
        {"", 1013904223},
        {"abc", 557691012},
        {"\xC3\xA9", 594079850},            // é, one UTF-16 unit
        {"a\xF0\x9F\x98\x80", 2628155743},  // a surrogate pair counts as two units
    };
    for (const auto& c : cases) EXPECT_EQ(URandom::GetCode(c.key), c.code) << c.key;
    // A zero character counts as -1, so the code can turn negative.
    EXPECT_EQ(URandom::GetCode(std::string_view("a\0b", 3)), -3730590431);

    URandom r(12);
    EXPECT_EQ(r.Evaluate(r.last, "abc"), 1286448079);
    // The 64-bit products wrap instead of overflowing.
    URandom big((int64_t{1} << 40) + 7);
    EXPECT_EQ(big.Evaluate(0, "hero"), -2772792145);
}

TEST(URandom, KeyedDrawsIgnoreTheSequence) {
    URandom r(77);
    float keyed = r.Value("spin");
    int64_t last = r.last;
    EXPECT_EQ(r.last, 77);  // a keyed draw does not advance
    // Five unkeyed draws move the state, yet the same key still gives the value taken before them.
    for (int i = 0; i < 5; ++i) r.Value();
    EXPECT_NE(r.last, last);
    EXPECT_EQ(r.Value("spin"), keyed);
}

TEST(URandom, SameSeedSameSequence) {
    URandom a(99), b(99);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(a.Range(0, 1000), b.Range(0, 1000));
    // NewRandom seeds the child with what Seed returns: twins c and d take one draw each, and the
    // child starts with that number as both its seed and its state.
    URandom c(99);
    URandom child = c.NewRandom();
    URandom d(99);
    int64_t s = d.Seed();
    EXPECT_EQ(child.seed, s);
    EXPECT_EQ(child.last, s);
}

// Bounds may come in either order and both ends are included for integers: Range(5, 2) must yield
// exactly 2, 3, 4 and 5 over the 400 rounds.
TEST(URandom, RangesCoverBothOrders) {
    URandom r(5);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        int v = r.Range(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        seen.insert(v);
        float f = r.Range(3.0f, -1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 3.0f);
    }
    EXPECT_EQ(seen, (std::set<int>{2, 3, 4, 5}));
    URandom ref(12);
    EXPECT_EQ(ref.Range(IntRange(2, 5)), 2);  // floor(2 + 4 * 0.2407)
    // The second draw gives floor(2 + 4 * 0.3670) = floor(3.468) = 3.
    EXPECT_EQ(ref.Range(2, 5), 3);
}

TEST(URandom, SignChanceAndValueRange) {
    URandom r(12);  // draws 0.2407, 0.3670, 0.0360
    EXPECT_EQ(r.Sign(), -1);
    EXPECT_TRUE(r.Chance(0.5f));
    EXPECT_FALSE(r.Chance(0.03f));
    URandom v(12);
    // An empty list gives no value and takes no draw. If it took one, the next line would use
    // 0.3670 and pick index 1, which is 20.
    EXPECT_EQ(v.ValueRange<int>(std::nullopt, {}), std::nullopt);
    EXPECT_EQ(v.ValueRange(std::nullopt, {10, 20, 30}), 10);  // index floor(3 * 0.2407)
}

// The draw is scaled by the sum of the weights, then each weight is subtracted in list order until
// the rest reaches zero or less. For the three entries, 0.84 - 0.5 leaves 0.34, and subtracting 2
// goes below zero at 'b'. Null and empty lists return nullptr without moving the state.
TEST(URandom, ValueByProbabilityWalksInOrder) {
    using E = URandom::Event<char>;
    URandom r(12);  // first Value 0.2407
    std::vector<E> none;
    EXPECT_EQ(r.ValueByProbability(none), nullptr);
    EXPECT_EQ(r.ValueByProbability<char>(nullptr), nullptr);
    std::vector<E> one{{'x', 0.0f}};
    EXPECT_EQ(*r.ValueByProbability(one), 'x');
    EXPECT_EQ(r.last, 12);  // a single entry takes no draw
    std::vector<E> three{{'a', 0.5f}, {'b', 2}, {'c', 1}};
    EXPECT_EQ(*r.ValueByProbability(three), 'b');  // 3.5 * 0.2407 = 0.84 -> past 'a'
    std::vector<E> zeros{{'a', 0}, {'b', 0}};
    URandom z(12);
    EXPECT_EQ(*z.ValueByProbability(zeros), 'a');  // 0 - 0 reaches 0 at once
}

// The order of the checks matters: a null collection throws first, an empty one returns nullptr
// even without a weight function, and only then does a missing weight function throw. Each message
// names the argument at fault.
TEST(URandom, ValueByWeightArgumentErrors) {
    URandom r(12);
    std::function<float(const int&)> weight = [](const int& v) { return static_cast<float>(v); };
    try {
        r.ValueByWeight<int>(nullptr, weight);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("collection"), std::string::npos);
    }
    std::vector<int> empty, values{1, 6, 3};
    EXPECT_EQ(r.ValueByWeight(empty, nullptr), nullptr);  // empty is checked before the weight
    try {
        r.ValueByWeight(values, nullptr);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("getWeight"), std::string::npos);
    }
    EXPECT_EQ(*r.ValueByWeight(values, weight), 6);  // 10 * 0.2407 = 2.4 -> past 1
}

TEST(URandom, InvokeCaseRunsTheChosenAction) {
    URandom r(12);
    std::string ran;
    // The weights add up to 3.5, so the first draw lands at 0.84, past the 0.5 of the first
    // action. An empty case runs nothing.
    URandom::Case outcome{{{[&] { ran += "a"; }, 0.5f}, {[&] { ran += "b"; }, 3.0f}}};
    r.InvokeCase(outcome);
    r.InvokeCase(URandom::Case{});
    EXPECT_EQ(ran, "b");
}

// A reversed pair still enumerates upwards from its minimum. The interval is the difference, 3,
// while count includes both ends, 4. Lerp clamps its factor to 0 and 1 and rounds halves to the
// even number.
TEST(IntRange, BoundsLerpAndEnumeration) {
    IntRange r(5, 2);
    EXPECT_EQ(r.Min(), 2);
    EXPECT_EQ(r.Max(), 5);
    EXPECT_EQ(r.interval(), 3);
    EXPECT_EQ(r.count(), 4);
    EXPECT_TRUE(r.IsInRange(2));
    EXPECT_FALSE(r.IsInRange(6));
    std::vector<int> all(r.begin(), r.end());
    EXPECT_EQ(all, (std::vector<int>{2, 3, 4, 5}));
    struct Case {
        IntRange range;
        float t;
        int expected;
    } cases[] = {
        {{5, 2}, 0.5f, 4},  // 3.5 -> even 4
        {{0, 5}, 0.5f, 2},  // 2.5 -> even 2
        {{0, 10}, 0.26f, 3}, {{0, 10}, -1.0f, 0}, {{0, 10}, 7.0f, 10},
    };
    for (const auto& c : cases) EXPECT_EQ(c.range.Lerp(c.t), c.expected) << c.range.ToString() << " " << c.t;
    EXPECT_EQ(IntRange(7), IntRange(7, 7));
    EXPECT_EQ(IntRange(3, 7).ToString(), "(3,7)");
    IntRange full(INT32_MIN, INT32_MAX);
    // The full int range holds 2^32 values, one reason count must be wider than 32 bits.
    EXPECT_EQ(full.count(), int64_t{1} << 32);
}

// Text around the match is ignored and the first pair wins. A float may omit the digits before its
// point, but not those after it, as the rejection of "(1.,2)" in the next test shows.
TEST(Ranges, ParseFindsTheFirstMatch) {
    EXPECT_EQ(IntRange::Parse("(2,9)"), IntRange(2, 9));
    EXPECT_EQ(IntRange::Parse("x(2,9)y(4,5)"), IntRange(2, 9));
    EXPECT_EQ(FloatRange::Parse("(1.5,.25)"), FloatRange(1.5f, 0.25f));
    EXPECT_EQ(FloatRange::Parse("a(3,10.75)"), FloatRange(3.0f, 10.75f));
    EXPECT_EQ(FloatRange(1.5f, 2.0f).ToString(), "(1.5,2)");
    EXPECT_EQ(FloatRange::Parse(FloatRange(0.1f, 7.25f).ToString()), FloatRange(0.1f, 7.25f));
}

TEST(Ranges, ParseRejectsOtherShapes) {
    for (const char* raw : {"(-1,3)", "(2, 9)", "2,9", "(2;9)", ""}) {
        try {
            IntRange::Parse(raw);
            FAIL() << raw;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), "Can't to parse \"" + std::string(raw) +
                                    "\" to IntRange format. It must have next format: (int,int)");
        }
    }
    try {
        FloatRange::Parse("(1.,2)");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(
            e.what(),
            "Can't to parse \"(1.,2)\" to FloatRange format. It must have next format: (float,float)");
    }
    // The shape is right but the number exceeds a 32-bit int, so the error is out_of_range, which
    // a handler for invalid_argument does not catch.
    EXPECT_THROW(IntRange::Parse("(99999999999,1)"), std::out_of_range);
}

TEST(FloatRange, BoundsAndLerp) {
    FloatRange r(4.0f, 2.0f);
    EXPECT_EQ(r.Min(), 2.0f);
    EXPECT_EQ(r.interval(), 2.0f);
    EXPECT_TRUE(r.IsInRange(3.0f));
    // Lerp starts at the first bound given, not the smaller one: 4 + (2 - 4) * 0.25 = 3.5. A
    // factor of 3 is clamped to 1 and gives the second bound, 2.
    EXPECT_FLOAT_EQ(r.Lerp(0.25f), 3.5f);  // from min to max as given
    EXPECT_FLOAT_EQ(r.Lerp(3.0f), 2.0f);
}
