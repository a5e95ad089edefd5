// The collection and shop records: new records, claims kept across restarts, and stored records
// from an older table gaining the entries they lack.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "DataFolderFixture.h"
#include "platform/DataFolder.h"
#include "platform/Log.h"
#include "profile/CollectionManager.h"
#include "profile/DataPersistent.h"
#include "profile/ShopManager.h"
#include "profile/User.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

class CollectionShopTest : public profiletest::DataFolderTest {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        DataFolderTest::SetUp();
    }
    void TearDown() override {
        DataFolderTest::TearDown();
        engine::Log::SetStderr(true);
    }
};

TEST_F(CollectionShopTest, ClaimsNeedTheUnitAndSurviveARestart) {
    CollectionManager collections;
    collections.Init();
    ASSERT_TRUE(fs::exists(dir_ / "CollectionManagerPath"));
    ASSERT_EQ(collections.collectionData.userCollections.size(), CollectionManager::listWordsCollections().size());
    User user;
    user.userData.heroes = {UserHero{ItemID::Danh_Gan_3, false}};
    EXPECT_FALSE(collections.HasClaimable(user));
    user.userData.heroes[0].unlocked = true;
    EXPECT_TRUE(collections.HasClaimable(user));
    collections.SetClaimedCollection(ItemID::Danh_Gan_3);
    EXPECT_FALSE(collections.HasClaimable(user));

    CollectionManager restarted;
    restarted.Init();
    ASSERT_NE(restarted.GetUserCollection(ItemID::Danh_Gan_3), nullptr);
    EXPECT_TRUE(restarted.GetUserCollection(ItemID::Danh_Gan_3)->isClaimed);
    EXPECT_FALSE(restarted.HasClaimable(user));
}

TEST_F(CollectionShopTest, OlderRecordsGainTheMissingEntries) {
    CollectionData oldCollections{{{ItemID::Danh_Gan_3, true}}};
    ASSERT_TRUE(DataPersistent::SaveData(CollectionManager::Path, oldCollections, true));
    CollectionManager collections;
    collections.Init();
    ASSERT_EQ(collections.collectionData.userCollections.size(), CollectionManager::listWordsCollections().size());
    EXPECT_TRUE(collections.collectionData.userCollections[0].isClaimed);
    EXPECT_FALSE(collections.collectionData.userCollections.back().isClaimed);

    UserShopData oldShop{3, {{ItemID::pack_gold_1}}};
    ASSERT_TRUE(DataPersistent::SaveData(ShopManager::Path, oldShop, true));
    ShopManager shop;
    shop.Init();
    EXPECT_EQ(shop.AdsWatchToday(), 3);
    EXPECT_NE(shop.GetPack(ItemID::pack_gold_2), nullptr);
    shop.SetAdsWatchToday(5);
    ShopManager restarted;
    restarted.Init();
    EXPECT_EQ(restarted.AdsWatchToday(), 5);
    EXPECT_EQ(restarted.GetPack(ItemID::pack_gold_3), nullptr);
}

}  // namespace
