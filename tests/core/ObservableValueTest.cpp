/*
 * Checks a value holder that notifies listeners when its value changes, covering copies and
 * listeners that alter the holder during a notification.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ObservableValue.h"

using game::ObservableValue;

TEST(ObservableValue, NotifiesOnChangesOnly) {
    ObservableValue<int> hp(10);
    std::vector<int> heard;
    int id = hp.AddListener([&](const int& v) { heard.push_back(v); });
    hp = 7;
    hp = 7;
    // Goes from 7 to 4 and is heard, while adding 0 leaves 4 in place and is silent.
    hp -= 3;
    hp += 0;
    hp.RemoveListener(id);
    hp = 1;
    EXPECT_EQ(heard, (std::vector<int>{7, 4}));
    EXPECT_EQ(hp.Value(), 1);
}

TEST(ObservableValue, ACopyIsANewHolderWithoutListeners) {
    ObservableValue<int> a(5);
    int heardA = 0;
    a.AddListener([&](const int&) { ++heardA; });
    ObservableValue<int> b(a);
    EXPECT_EQ(b.Value(), 5);
    EXPECT_EQ(b.ListenerCount(), 0u);
    b = 9;
    EXPECT_EQ(a.Value(), 5);
    EXPECT_EQ(heardA, 0);
    a = b;  // assigning is a change of a's value: a's own listeners hear it
    EXPECT_EQ(heardA, 1);
}

TEST(ObservableValue, ListenersMayRemoveOthersAndSetTheValueAgain) {
    ObservableValue<int> v(0);
    std::vector<int> second;
    int secondId = 0;
    v.AddListener([&](const int& x) {
        if (x == 1) v.RemoveListener(secondId);
        if (x == 2) v = 3;  // clamps: the newer round is the one everybody hears last
    });
    secondId = v.AddListener([&](const int& x) { second.push_back(x); });
    // The first listener sets 3 while 2 is being announced. That nested round delivers 3 to both,
    // and the outer round then ends without passing 2 to the second.
    v = 2;
    EXPECT_EQ(v.Value(), 3);
    EXPECT_EQ(second, (std::vector<int>{3})) << "no stale 2 after the newer 3";
    v = 1;
    v = 5;
    EXPECT_EQ(second, (std::vector<int>{3})) << "removed during a notification, never called again";
}
