// What ends up on top when two sprites overlap: layer, order, depth, groups, submission.

#include "RenderFixture.h"

using namespace rendertest;

namespace {

// Defaults leave a sprite outside any group, on the default layer. With group 0 the two group keys
// have no effect: one case expects an ungrouped blue on Character to cover a group on Character,
// though its groupLayer is still Default.
struct Item {
    int layer = SortingLayers::kDefault;
    int order = 0;
    float z = 0;
    uint32_t group = 0;
    int groupLayer = SortingLayers::kDefault;
    int groupOrder = 0;
};

struct Case {
    const char* name;
    Item red, blue;  // red is submitted first
    Rgba8 top;
};

class RenderSorting : public RenderFixture, public ::testing::WithParamInterface<Case> {};

// Both sprites start from the same World() placement, so only the sorting keys can decide which
// one shows.
DrawParams Params(const Item& it) {
    DrawParams p = World();
    p.layer = it.layer;
    p.order = it.order;
    p.z = it.z;
    p.group = {it.group, it.groupLayer, it.groupOrder, 0};
    return p;
}

// The cases compare layers, not fixed indices, and need Background < Default < Character <
// Foreground < UI to hold.
const int kUI = SortingLayers::IndexOf("UI"), kBack = SortingLayers::IndexOf("Background"),
          kChar = SortingLayers::IndexOf("Character"), kFore = SortingLayers::IndexOf("Foreground");

}  // namespace

// Red goes in first, so a tie shows blue. A case expecting red proves its key beats submission;
// those expecting blue give red a higher own order, except the plain tie.
TEST_P(RenderSorting, DecidesThePixelOnTop) {
    const Case& c = GetParam();
    auto red = Solid(kRed), blue = Solid(kBlue);
    list.AddSprite(red.get(), Params(c.red));
    list.AddSprite(blue.get(), Params(c.blue));
    Image frame = Frame();
    EXPECT_EQ(frame.Pixel(50, 50), c.top) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderSorting,
    ::testing::Values(
        Case{"same key: later submission on top", {}, {}, kBlue},
        Case{"higher layer wins over submission", {.layer = kUI}, {.layer = kFore}, kRed},
        Case{"background under default", {.layer = SortingLayers::kDefault}, {.layer = kBack}, kRed},
        Case{"higher order in the same layer", {.order = 5}, {.order = 0}, kRed},
        Case{"layer beats order",
             {.layer = kChar, .order = -10},
             {.layer = SortingLayers::kDefault, .order = 99},
             kRed},
        Case{"nearer depth on top", {.z = -1}, {.z = 2}, kRed},
        Case{"group order beats the member's own order",
             {.layer = kChar, .order = 100, .group = 7, .groupLayer = kChar, .groupOrder = 0},
             {.layer = kChar, .order = 1},
             kBlue},
        Case{"group layer beats the member's own layer",
             {.layer = kBack, .group = 7, .groupLayer = kFore},
             {.layer = kChar, .order = 50},
             kRed},
        Case{"own order decides inside a group", {.order = 2, .group = 3}, {.order = 1, .group = 3}, kRed},
        Case{"groups with equal keys keep submission order",
             {.order = 9, .group = 1},
             {.order = 0, .group = 2},
             kBlue}),
    [](const ::testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

// A grouped pair draws as one unit: an outside sprite sorted between the members' own orders
// still lands above or below both.
TEST_F(RenderFixture, SortingGroupMembersStayTogether) {
    // Around the centre, green covers 20 to 80, red 30 to 70 and blue 40 to 60, so each probe
    // below knows which sprites lie under it.
    auto red = Solid(kRed, 40, 40), blue = Solid(kBlue, 20, 20), green = Solid(kGreen, 60, 60);
    DrawParams a = World(), b = World(), outside = World();
    a.group = b.group = {5, SortingLayers::kDefault, 0, 0};
    a.order = 0;
    b.order = 10;
    outside.order = 5;  // between the members' orders, above the group's order
    list.AddSprite(red.get(), a);
    list.AddSprite(blue.get(), b);
    list.AddSprite(green.get(), outside);
    Image frame = Frame();
    // Were the members sorted singly, blue at order 10 would cover green at 5 here.
    EXPECT_EQ(frame.Pixel(50, 50), kGreen);
    EXPECT_EQ(frame.Pixel(30, 30), kGreen);

    // Emptied first, so that the earlier green at order 5 can't cover the second picture.
    list.Clear();
    outside.order = -1;  // below the group: both members show, blue over red
    list.AddSprite(red.get(), a);
    list.AddSprite(blue.get(), b);
    list.AddSprite(green.get(), outside);
    frame = Frame();
    EXPECT_EQ(frame.Pixel(50, 50), kBlue);
    // x = 33 is inside red but left of blue, and x = 22 is inside green alone.
    EXPECT_EQ(frame.Pixel(33, 50), kRed);
    EXPECT_EQ(frame.Pixel(22, 50), kGreen);
}
