// Sprite pictures: the shared texture, a copy of a region, and the missing-sprite fallback.

#include <gtest/gtest.h>

#include "core/SpriteExtensions.h"
#include "core/SpineUtils.h"
#include "platform/Log.h"
#include "platform/skeleton/SkeletonDataCache.h"

using namespace game;

// A sprite that covers its whole image returns the shared image itself, so changing that result
// would change the page too. Only a partial region is copied.
TEST(SpriteExtensions, ToTexture2DSharesCopiesOrFallsBack) {
    auto page = std::make_shared<engine::Image>(4, 4, engine::Rgba8{0, 0, 255, 255});
    page->SetPixel(2, 1, {255, 0, 0, 255});
    auto whole = engine::Sprite::FromImage(page, "whole");
    EXPECT_EQ(SpriteExtensions::ToTexture2D(whole), page);

    engine::Sprite part = *whole;
    // The region is x, y, width, height. Pixel (0, 0) of the copy comes from (2, 1) on the page,
    // the red one, and (1, 2) comes from (3, 3), which is blue.
    part.region = {2, 1, 2, 3};
    auto copy = SpriteExtensions::ToTexture2D(&part);
    ASSERT_NE(copy, page);
    EXPECT_EQ(copy->width(), 2);
    EXPECT_EQ(copy->height(), 3);
    EXPECT_EQ(copy->Pixel(0, 0), (engine::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(copy->Pixel(1, 2), (engine::Rgba8{0, 0, 255, 255}));

    engine::Sprite noPixels;
    const engine::Sprite* missingOnes[] = {nullptr, &noPixels};
    for (const engine::Sprite* missing : missingOnes) {
        // A new capture for each sprite makes each of the two cases log its own error.
        engine::Log::Capture log;
        auto blank = SpriteExtensions::ToTexture2D(missing);
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->width(), 100);
        EXPECT_EQ(blank->height(), 100);
        EXPECT_EQ(blank->Pixel(50, 50).a, 0);
        EXPECT_TRUE(log.ContainsError("Thiếu ảnh kiếm tra lại item"));
    }
}

// Names keep the order of the skeleton's bone list, with the root first, and a null skeleton gives
// an empty list instead of failing.
TEST(SpineUtils, GetBoneNamesListsEveryBoneInFileOrder) {
    auto data = engine::SkeletonDataCache::Get("Danh_Gan_1");
    ASSERT_TRUE(data);
    std::vector<std::string> names = SpineUtils::GetBoneNames(*data);
    ASSERT_EQ(names.size(), data->bones().size());
    EXPECT_EQ(names.front(), "root");
    for (const char* bone : {"TayTrai", "TayPhai", "ChanTrai", "ChanPhai", "Bung"})
        EXPECT_NE(std::find(names.begin(), names.end(), bone), names.end()) << bone;
    EXPECT_TRUE(SpineUtils::GetBoneNames(nullptr).empty());
}
