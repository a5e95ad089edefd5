/*
 * Exercises the collection helpers on vectors, sets, maps and null pointers, then the Utils
 * helpers that draw from a generator passed in. Most lookups answer a miss with nullptr, -1 or
 * false, while requests that have no meaningful result throw, and the tests pin which is which.
 * The CollectionUtil random helpers take no generator, so the tests that draw from them call
 * SeedRandom first, whereas the Utils tests build a fresh URandom wherever they need the same draw
 * again.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CollectionUtil.h"
#include "core/Utils.h"

using game::CollectionUtil;
using game::URandom;
using game::Utils;

TEST(CollectionUtil, MissingCollections) {
    const std::vector<int>* none = nullptr;
    std::vector<int> five{1, 2, 3, 4, 5};
    EXPECT_TRUE(CollectionUtil::IsNullOrEmpty(none));
    EXPECT_TRUE(CollectionUtil::IsNullOrEmpty(std::vector<int>{}));
    EXPECT_FALSE(CollectionUtil::IsNullOrEmpty(five));
    EXPECT_EQ(CollectionUtil::Count(none, [](int) { return true; }), 0);
    EXPECT_FALSE(CollectionUtil::Contains(none, [](int) { return true; }));
    // FAIL() returns without a value, so it fits only in a void lambda; the callback must not run
    // at all for a null collection.
    CollectionUtil::ForEach(none, [](int) { FAIL(); });
    EXPECT_EQ(CollectionUtil::GetRandom(none), nullptr);
    try {
        // A null collection throws here, although a bad index into a real list only yields
        // nullptr.
        CollectionUtil::Get(none, 0);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Collection is null");
    }
    try {
        CollectionUtil::Swap(none, 0, 1);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Collection is null");
    }
    try {
        // IndexOf treats null and empty alike, hence a message that differs from the other two; a
        // value absent from a non-empty list gives -1 instead.
        CollectionUtil::IndexOf(none, 1);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Array is null or empty");
    }
    EXPECT_THROW(CollectionUtil::IndexOf(std::vector<int>{}, 1), std::invalid_argument);
}

TEST(CollectionUtil, ListQueries) {
    std::vector<int> five{1, 2, 3, 4, 5};
    EXPECT_EQ(CollectionUtil::Get(five, 5), nullptr);
    EXPECT_EQ(CollectionUtil::Get(five, -1), nullptr);
    *CollectionUtil::Get(five, 4) = 50;  // a pointer into the list
    EXPECT_EQ(five[4], 50);
    EXPECT_EQ(CollectionUtil::Count(five, [](int v) { return v % 2 == 1; }), 2);  // 1 and 3
    EXPECT_TRUE(CollectionUtil::Contains(&five, [](int v) { return v == 3; }));
    EXPECT_EQ(CollectionUtil::IndexOf(five, 3), 2);
    EXPECT_EQ(CollectionUtil::IndexOf(five, 9), -1);
    std::string order;
    CollectionUtil::ForEach(five, [&](int v) { order += std::to_string(v); });
    // The fifth element is now 50, so the text is "1234" followed by "50".
    EXPECT_EQ(order, "123450");
    EXPECT_EQ(CollectionUtil::Swap(five, 0, 4), (std::vector<int>{50, 2, 3, 4, 1}));
    EXPECT_EQ(five[0], 1);  // Swap copies
    EXPECT_THROW(CollectionUtil::Swap(five, 0, 5), std::out_of_range);
    EXPECT_EQ(CollectionUtil::Join(std::vector<std::string>{"a", "b", "c"}, ", "), "a, b, c");
    EXPECT_EQ(CollectionUtil::Join(std::vector<std::string>{}, ","), "");
}

TEST(CollectionUtil, MaxAndMinTakeTheFirstStrictlyBest) {
    struct U {
        int id;
        int hp;
        float dist;
    };
    std::vector<U> units{{1, 5, 2.0f}, {2, 9, 1.0f}, {3, 9, 1.0f}, {4, 1, 3.0f}};
    // Units 2 and 3 tie at hp 9; only a strictly larger value replaces the running best, so the
    // earlier one stays.
    EXPECT_EQ(CollectionUtil::GetMax(units, [](const U& u) { return u.hp; })->id, 2);
    EXPECT_EQ(CollectionUtil::GetMin(units, [](const U& u) { return u.hp; })->id, 4);
    EXPECT_EQ(CollectionUtil::GetMin(units, [](const U& u) { return u.dist; })->id, 2);
    EXPECT_EQ(CollectionUtil::GetMax(units, [](const U& u) { return u.dist; })->id, 4);
    EXPECT_EQ(CollectionUtil::GetMax(std::vector<U>{}, [](const U& u) { return u.hp; }), nullptr);
    // The running best starts at int32 min, so a measure at or below it never wins.
    std::vector<float> low{-3e9f, -4e9f};
    // Int32 min is about -2.1e9, so neither -3e9 nor -4e9 beats it and a non-empty list still
    // gives nullptr. Callers have to check the result even when they know the list has elements.
    EXPECT_EQ(CollectionUtil::GetMax(low, [](float v) { return v; }), nullptr);
}

TEST(CollectionUtil, Dictionaries) {
    std::map<std::string, int> d{{"a", 1}, {"b", 2}};
    EXPECT_EQ(*CollectionUtil::Get(d, "a"), 1);
    EXPECT_EQ(CollectionUtil::Get(d, "z"), nullptr);
    // A missing key is inserted with value 0 and returned by reference, so adding 5 leaves 5 in
    // the map.
    CollectionUtil::GetAndAdd(d, "c") += 5;
    EXPECT_EQ(d.at("c"), 5);
    CollectionUtil::Set(d, "a", 10);
    // Existing keys are overwritten, so b goes from 2 to 20, and e is new.
    CollectionUtil::AddPairs(d, std::map<std::string, int>{{"b", 20}, {"e", 7}});
    EXPECT_EQ(d, (std::map<std::string, int>{{"a", 10}, {"b", 20}, {"c", 5}, {"e", 7}}));
    // The result holds the entries that fail the predicate: 10 and 20 exceed 9 and drop out, 5 and
    // 7 remain.
    auto kept = CollectionUtil::RemoveAll(d, [](const std::string&, int v) { return v > 9; });
    EXPECT_EQ(kept, (std::map<std::string, int>{{"c", 5}, {"e", 7}}));
    // Key 2 occurs twice and the later pair wins, so 'z' replaces 'x'.
    auto copy = CollectionUtil::ToDictionary(std::vector<std::pair<int, char>>{{2, 'x'}, {1, 'y'}, {2, 'z'}});
    EXPECT_EQ(copy, (std::map<int, char>{{1, 'y'}, {2, 'z'}}));
    EXPECT_EQ(CollectionUtil::ToList(std::set<int>{3, 1}), (std::vector<int>{1, 3}));
}

TEST(CollectionUtil, RandomPicks) {
    CollectionUtil::SeedRandom(3);
    std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::set<int> seen;
    // With even draws, the chance that 300 of them miss a given value is 0.9^300, about 2e-14.
    for (int i = 0; i < 300; ++i) seen.insert(*CollectionUtil::GetRandom(ten));
    EXPECT_EQ(seen.size(), 10u);
    for (int count : {0, 1, 4, 10}) {
        auto pick = CollectionUtil::GetRandom(ten, count);
        ASSERT_EQ(static_cast<int>(pick.size()), count);
        EXPECT_TRUE(std::is_sorted(pick.begin(), pick.end()));  // collection order, distinct
        EXPECT_EQ(std::set<int>(pick.begin(), pick.end()).size(), pick.size());
    }
    EXPECT_THROW(CollectionUtil::GetRandom(ten, 11), std::invalid_argument);
    // The upper bound is exclusive, yet equal bounds return that bound instead of failing.
    EXPECT_EQ(CollectionUtil::RandomInt(4, 4), 4);
    EXPECT_THROW(CollectionUtil::RandomInt(5, 4), std::invalid_argument);
    for (int i = 0; i < 100; ++i) {
        int v = CollectionUtil::RandomInt(-2, 2);
        ASSERT_TRUE(v >= -2 && v <= 1);
    }
}

TEST(CollectionUtil, ShuffleAndUnsortPermute) {
    CollectionUtil::SeedRandom(11);
    // Two elements have just one arrangement in which neither keeps its place, so every draw must
    // give {2, 1}.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(CollectionUtil::Unsort(std::vector<int>{1, 2}), (std::vector<int>{2, 1}));
    std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int round = 0; round < 50; ++round) {
        auto u = CollectionUtil::Unsort(ten);
        // Each value in ten equals its index, so u[i] == i would mean an element that had not
        // moved.
        for (int i = 0; i < 10; ++i) ASSERT_NE(u[i], i);  // one cycle: nothing stays
        std::sort(u.begin(), u.end());
        ASSERT_EQ(u, ten);
    }
    auto pairs = CollectionUtil::Unsort(std::map<int, int>{{1, 10}, {2, 20}, {3, 30}});
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_NE(pairs[0].first, 1);
    auto shuffled = ten;
    CollectionUtil::Shuffle(shuffled);
    // Shuffle works in place and only has to permute; unlike with Unsort, an element may stay
    // where it was.
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), ten.begin()));
    EXPECT_TRUE(CollectionUtil::Unsort(std::vector<int>{}).empty());
}

TEST(Utils, URandomOverloadsAreReproducible) {
    std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    URandom a(12), b(12);
    EXPECT_EQ(*Utils::GetRandom(ten, a), 2);  // floor(10 * 0.2407)
    EXPECT_EQ(*Utils::GetRandom(ten, b), 2);
    // Drawing advances a generator, so the comparison needs two with the same seed rather than one
    // used twice.
    URandom c(40), d(40);
    EXPECT_EQ(Utils::Unsort(ten, c), Utils::Unsort(ten, d));
    URandom e(12);
    // The first draw for seed 12 picks floor(3 * 0.2407) = 0, the first entry.
    EXPECT_EQ(Utils::ValueRange(e, {'x', 'y', 'z'}), 'x');
    EXPECT_EQ(Utils::ValueRange<char>(e, {}), std::nullopt);
    URandom f(12);
    EXPECT_EQ(Utils::GetRandom(ten, 3, f).size(), 3u);
}
