// The card screen as a player uses it: opened with the game screen's card button, its tabs list
// the unit cards and the skill cards; skills unlock by videos once their level is near, are
// chosen, and are upgraded with gold or a video; the first close never shows an advertisement.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <string>
#include <vector>

#include "MinorPopupFixture.h"
#include "app/StartUpRun.h"
#include "app/App.h"
#include "platform/DataFolder.h"
#include "platform/render/RenderSystem.h"
#include "battle/characters/CharacterDataManager.h"
#include "core/NumberUtils.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"
#include "profile/SkillInfo.h"
#include "ui/CardCellView.h"
#include "ui/PopupCard.h"
#include "ui/PopupNotice.h"
#include "ui/PopupUnlockSkill.h"
#include "ui/SkillCellView.h"

namespace popuptest {
namespace {

using game::AdLocation;
using game::ItemID;
using game::PopupCard;
using game::PopupCardTab;
using game::PopupID;
using game::SkillCellView;
using game::User;

class PopupCardTest : public MinorPopupTest {
protected:
    void TearDown() override {
        game::services::ShowVideoReward = nullptr;
        game::services::TryToShowInterstitial = nullptr;
        game::GameScene::remoteSettings = nullptr;
        MinorPopupTest::TearDown();
    }
    // A video service that plays every video to its end, counting them.
    void VideosWork() {
        game::services::ShowVideoReward = [this](AdLocation loc, std::function<void()> ok, std::function<void()>) {
            videos.push_back(loc);
            ok();
        };
    }
    PopupCard* OpenCards() {
        Tap(game::GameScene::main()->btnCard);
        Settle();
        return Showing<PopupCard>(PopupID::PopupCard);
    }
    SkillCellView* Cell(PopupCard& p, ItemID skill) {
        for (auto& s : p.skills)
            if (s.Get() && s->skillID == skill) return s.Get();
        return nullptr;
    }
    static bool Shown(const auto& ref) { return ref.Get() && ref->gameObject().activeInHierarchy(); }
    static std::string Text(const engine::Ref<engine::ui::Text>& t) { return t.Get() ? t->text() : "<none>"; }
    static game::UserSkill& Skill(ItemID id) { return *User::Instance().GetSkill(id); }
    void SetLevel(int32_t playingLevel) { User::Instance().SetItem(ItemID::PlayingLevel, playingLevel); }

    std::vector<AdLocation> videos;
};

TEST_F(PopupCardTest, OpensOnTheSkillsInTableOrderAndTheUnitTabsListTheChains) {
    PopupCard* p = OpenCards();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tab(), PopupCardTab::Skill);
    std::vector<ItemID> shown;
    for (auto& s : p->skills) shown.push_back(s->skillID);
    EXPECT_EQ(shown, (std::vector<ItemID>{ItemID::CAB, ItemID::ICE, ItemID::BALL, ItemID::GUN}));
    SkillCellView* cab = Cell(*p, ItemID::CAB);
    EXPECT_EQ(Text(cab->skillNameTxt), "Call CAB to attack enemies in a row");
    EXPECT_EQ(Text(cab->txtLevel), "Level 1");
    EXPECT_EQ(Text(cab->txtPower), "100");
    EXPECT_EQ(Text(cab->txtGoldUpgrade), game::NumberUtils::ToKMB(1000));
    EXPECT_EQ(p->layoutGroup->cellSize.x, SkillCellView::kWidth);
    // The selected tab is drawn white, the others grey.
    EXPECT_EQ(p->btnSkill->gameObject().GetComponent<engine::ui::Image>()->color(), engine::Color::White());
    EXPECT_EQ(p->btnHero->gameObject().GetComponent<engine::ui::Image>()->color(), engine::Color(0.5f, 0.5f, 0.5f, 1));

    // The melee tab: the chain in merge order, the units not owned yet greyed and "Locked".
    std::vector<engine::Ref<SkillCellView>> skillCells = p->skills;
    Tap(p->btnHero);
    EXPECT_EQ(p->tab(), PopupCardTab::Melee);
    EXPECT_TRUE(p->skills.empty());
    for (auto& s : skillCells) EXPECT_FALSE(s->isRegistered()) << "back in its pool";
    const auto& melee = game::CharacterDataManager::Instance().meelesMergerOrder;
    ASSERT_EQ(p->cards.size(), melee.size());
    for (size_t i = 0; i < melee.size(); ++i) {
        game::CardCellView* card = p->cards[i].Get();
        EXPECT_EQ(card->shownUnit(), melee[i]->id);
        bool owned = User::Instance().GetHero(melee[i]->id)->unlocked;
        EXPECT_EQ(Text(card->txtName), owned ? melee[i]->characterName : "Locked") << i;
        EXPECT_EQ(card->shownLocked(), !owned);
        EXPECT_EQ(Text(card->txtHP), game::NumberUtils::ToKMB(melee[i]->baseHP));
    }
    Tap(p->btnMonster);
    EXPECT_EQ(p->cards.size(), game::CharacterDataManager::Instance().rangesMergerOrder.size());
    EXPECT_EQ(p->cards[0]->shownUnit(), ItemID::Danh_Xa_1);

    // Back to the skills: the same pooled cells are handed out again.
    Tap(p->btnSkill);
    ASSERT_EQ(p->skills.size(), 4u);
    for (auto& s : p->skills) {
        bool reused = false;
        for (auto& old : skillCells) reused = reused || old.Get() == s.Get();
        EXPECT_TRUE(reused);
    }
}

TEST_F(PopupCardTest, WithShowSkillOffItOpensOnMeleeWithoutASkillTab) {
    game::GameScene::remoteSettings = [] { return game::GameScene::RemoteSettings{false, false}; };
    PopupCard* p = OpenCards();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->tab(), PopupCardTab::Melee);
    EXPECT_FALSE(Shown(p->btnSkill));
    EXPECT_FALSE(p->cards.empty());
}

TEST_F(PopupCardTest, SkillsUnlockByVideosOnceTheirLevelIsNear) {
    // Level 1: every skill is far away.
    PopupCard* p = OpenCards();
    ASSERT_NE(p, nullptr);
    SkillCellView* cab = Cell(*p, ItemID::CAB);
    EXPECT_TRUE(Shown(cab->lockText));
    EXPECT_EQ(Text(cab->lockText), "Unlock At Level 5");
    EXPECT_FALSE(Shown(cab->btnAds));
    EXPECT_FALSE(Shown(cab->progressBarParent));
    EXPECT_FALSE(Shown(cab->btnUpgrade));
    Tap(p->btnClose);
    Settle();

    // One level before CAB's: its video button; ICE is still far.
    SetLevel(4);
    p = OpenCards();
    ASSERT_NE(p, nullptr);
    cab = Cell(*p, ItemID::CAB);
    EXPECT_FALSE(Shown(cab->lockText));
    EXPECT_TRUE(Shown(cab->btnAds));
    EXPECT_EQ(Text(cab->progressText), "0/1");
    EXPECT_TRUE(Shown(Cell(*p, ItemID::ICE)->lockText));

    // No video service: the retry notice, nothing changes.
    Tap(cab->btnAds);
    Settle();
    auto* notice = Showing<game::PopupNotice>(PopupID::PopupNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(Text(notice->txtTitle), "RETRY");
    EXPECT_EQ(Text(notice->txtContent), "Video Ads not available");
    EXPECT_EQ(Skill(ItemID::CAB).adsWatched, 0);
    EXPECT_FALSE(Skill(ItemID::CAB).unlocked);
    Tap(notice->btnClose);
    Settle();

    // One watched video unlocks CAB: it is the skill in use and the unlock popup shows it.
    VideosWork();
    int32_t next = User::Instance().NextSkill();
    Tap(cab->btnAds);
    EXPECT_EQ(videos, std::vector<AdLocation>{AdLocation::UnlockSkill});
    EXPECT_TRUE(Skill(ItemID::CAB).unlocked);
    EXPECT_EQ(Skill(ItemID::CAB).adsWatched, 1);
    EXPECT_EQ(User::Instance().UsingSkill(), ItemID::CAB);
    EXPECT_EQ(User::Instance().NextSkill(), next + 1);
    Settle();
    auto* unlocked = Showing<game::PopupUnlockSkill>(PopupID::PopupUnlockSkill);
    ASSERT_NE(unlocked, nullptr);
    EXPECT_EQ(unlocked->id, ItemID::CAB);
    EXPECT_EQ(Text(unlocked->txtDmg), "100");
    Tap(unlocked->btnCool);
    Settle();
    EXPECT_TRUE(Shown(cab->btnUpgrade));
    EXPECT_TRUE(Shown(cab->selectedIcon));
    EXPECT_FALSE(Shown(cab->progressBarParent));
    EXPECT_FALSE(cab->btnSelectSkill->IsInteractable());

    // ICE wants two videos.
    Tap(p->btnClose);
    Settle();
    SetLevel(9);
    p = OpenCards();
    SkillCellView* ice = Cell(*p, ItemID::ICE);
    Tap(ice->btnAds);
    EXPECT_FALSE(Skill(ItemID::ICE).unlocked);
    EXPECT_EQ(Text(ice->progressText), "1/2");
    Tap(ice->btnAds);
    EXPECT_TRUE(Skill(ItemID::ICE).unlocked);
    EXPECT_EQ(User::Instance().UsingSkill(), ItemID::ICE);
    Settle();
    Tap(Showing<game::PopupUnlockSkill>(PopupID::PopupUnlockSkill)->btnCool);
    Settle();

    // Choosing CAB again: its select button goes off, ICE's comes on.
    cab = Cell(*p, ItemID::CAB);
    EXPECT_TRUE(cab->btnSelectSkill->IsInteractable());
    Tap(cab->btnSelectSkill);
    EXPECT_EQ(User::Instance().UsingSkill(), ItemID::CAB);
    EXPECT_FALSE(cab->btnSelectSkill->IsInteractable());
    EXPECT_TRUE(ice->btnSelectSkill->IsInteractable());
    EXPECT_TRUE(Shown(cab->selectedIcon));
    EXPECT_FALSE(Shown(ice->selectedIcon));
}

TEST_F(PopupCardTest, UpgradesTakeGoldOrAVideoAndStopAtLevelOneHundred) {
    User& user = User::Instance();
    user.UnlockSkill(ItemID::CAB);
    user.SetItem(ItemID::Gold, 2500);
    PopupCard* p = OpenCards();
    ASSERT_NE(p, nullptr);
    SkillCellView* cab = Cell(*p, ItemID::CAB);
    EXPECT_TRUE(Shown(cab->txtGoldUpgrade));
    EXPECT_FALSE(Shown(cab->textAds));

    // Gold: one level, the price up by a fifth of the first price.
    Tap(cab->btnUpgrade);
    EXPECT_EQ(user.Item(ItemID::Gold), 1500);
    EXPECT_EQ(Skill(ItemID::CAB).currentLevel, 2);
    EXPECT_EQ(Skill(ItemID::CAB).goldUpgrade, 1200);
    Tap(cab->btnUpgrade);
    EXPECT_EQ(user.Item(ItemID::Gold), 300);
    // CAB at level 3: power 110, battle damage 27.
    EXPECT_EQ(Text(cab->txtLevel), "Level 3");
    EXPECT_EQ(Text(cab->skillDmgTxt), "110");
    EXPECT_EQ(Text(cab->txtPlusPower), " +5");
    EXPECT_EQ(User::GetSkillDmg(Skill(ItemID::CAB)), 27);
    EXPECT_EQ(Text(cab->txtGoldUpgrade), game::NumberUtils::ToKMB(1400));

    // Short of gold: the button offers a video; without a service nothing is taken or given.
    EXPECT_TRUE(Shown(cab->textAds));
    EXPECT_FALSE(Shown(cab->txtGoldUpgrade));
    Tap(cab->btnUpgrade);
    Settle();
    ASSERT_NE(Showing<game::PopupNotice>(PopupID::PopupNotice), nullptr);
    EXPECT_EQ(Skill(ItemID::CAB).currentLevel, 3);
    EXPECT_EQ(user.Item(ItemID::Gold), 300);
    Tap(Showing<game::PopupNotice>(PopupID::PopupNotice)->btnClose);
    Settle();

    // A video: ten levels, the same price.
    VideosWork();
    Tap(cab->btnUpgrade);
    EXPECT_EQ(videos, std::vector<AdLocation>{AdLocation::AdsUpgradeSkill});
    EXPECT_EQ(Skill(ItemID::CAB).currentLevel, 13);
    EXPECT_EQ(Skill(ItemID::CAB).goldUpgrade, 1400);
    EXPECT_EQ(user.Item(ItemID::Gold), 300);

    // From 95 a video ends at 100: the maximum text, no upgrade button, the plain power.
    user.SetCurrentLevel(Skill(ItemID::CAB), 95);
    cab->RefreshProgress();
    Tap(cab->btnUpgrade);
    EXPECT_EQ(Skill(ItemID::CAB).currentLevel, 100);
    EXPECT_TRUE(Shown(cab->maxLevelText));
    EXPECT_FALSE(Shown(cab->btnUpgrade));
    EXPECT_FALSE(Shown(cab->skillDmgTxt));
    EXPECT_TRUE(Shown(cab->txtPower));
    EXPECT_EQ(Text(cab->txtPower), std::to_string(game::FindSkillInfo(ItemID::CAB)->GetSkillPower(100)));
}

TEST_F(PopupCardTest, OnlyCloseAfterTheFirstAsksForAnInterstitial) {
    std::vector<std::string> asked;
    game::services::TryToShowInterstitial = [&](const std::string& place, std::function<void()>,
                                                std::function<void()>) {
        asked.push_back(place);
        return false;
    };
    EXPECT_FALSE(PopupCard::GetCloseWithoutInter(PopupCard::levelShowPopupCard));
    PopupCard* p = OpenCards();
    ASSERT_NE(p, nullptr);
    Tap(p->btnClose);
    Settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(engine::Settings::GetInt("Level Show Popup4", 0), 1);

    // The back key closes it too; a second Close while it closes asks nothing more.
    p = OpenCards();
    ASSERT_NE(p, nullptr);
    engine::Input::InjectBack();
    engine_->RunFrames(2);
    p->Close();
    Settle();
    EXPECT_EQ(asked, std::vector<std::string>{"PopupCard"});
    EXPECT_EQ(game::GameManager::Instance()->state(), game::GameState::Prepare);
}

}  // namespace
}  // namespace popuptest

namespace popuptest {
namespace {

struct Shot {
    int w, h;
};

class PopupCardLook : public ::testing::TestWithParam<Shot> {};

// Every tab on a phone and a tablet screen, as a player opens them: the card button, then the
// tabs. Every label fits its rectangle. Set GL_SHOT_DIR to keep the pictures.
TEST_P(PopupCardLook, EveryTabOnThePanelWithTextsThatFit) {
    Shot s = GetParam();
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gl-cards-" + std::to_string(std::random_device{}()));
    std::string data = (dir / "data").string(), size = std::to_string(s.w) + "x" + std::to_string(s.h);
    engine::Log::SetStderr(false);
    game::App app;
    app.SetCaptureLastFrame(true);
    apptest::StartUpRun run;
    // The run ends on the frame of the last picture (the ranged tab's, below).
    run.framesAfter = 311;
    std::vector<std::pair<std::string, engine::Image>> shots;
    std::vector<std::string> overflow;
    auto tapAt = [](engine::ui::Button* b) {
        auto r = engine::ui::RectTransformUtility::ScreenRect(*engine::ui::RectTransform::Of(b->gameObject()));
        if (r) engine::Input::InjectTap({r->x + r->w / 2, r->y + r->h / 2});
    };
    auto measureTexts = [&](PopupCard& p, const std::string& tab) {
        auto* rs = engine::Engine::TryCurrent()->GetSystem<engine::RenderSystem>();
        p.gameObject().ForEachInTree([&](engine::SceneObject& o) {
            auto* t = o.GetComponent<engine::ui::Text>();
            if (!t || !o.activeInHierarchy() || t->text().empty()) return;
            auto* rt = engine::ui::RectTransform::Of(o);
            engine::Rect rr = rt->rect();
            engine::Vec2 box{rr.w, rr.h};
            engine::Vec2 need = rs->renderer().MeasureText(t->text(), t->style(), t->wrap ? box.x : 0);
            if (need.x > box.x + 1 || need.y > box.y + 4)
                overflow.push_back(tab + ": \"" + t->text() + "\" needs " + std::to_string(need.x) + "x" +
                                   std::to_string(need.y) + " in " + std::to_string(box.x) + "x" +
                                   std::to_string(box.y));
        });
    };
    int64_t ready = 0;
    run.eachFrame = [&](int64_t frame) {
        if (!run.readyFrame) return;
        if (!ready) ready = frame;
        int64_t t = frame - ready;
        game::GameScene* screen = game::GameScene::main();
        auto* m = game::PopupManager::Instance();
        auto* p = m ? dynamic_cast<PopupCard*>(m->GetPopup(PopupID::PopupCard)) : nullptr;
        auto* rs = engine::Engine::TryCurrent()->GetSystem<engine::RenderSystem>();
        if (t == 1) {
            // Every state a skill card has: CAB owned and upgradable, ICE within reach, the rest far.
            game::User& user = game::User::Instance();
            user.SetItem(ItemID::PlayingLevel, 9);
            user.SetItem(ItemID::Gold, 1500);
            user.UnlockSkill(ItemID::CAB);
        }
        if (t == 5 && screen) tapAt(screen->btnCard.Get());
        if (!p) return;
        const std::pair<int64_t, PopupCardTab> steps[] = {
            {90, PopupCardTab::Skill}, {200, PopupCardTab::Melee}, {310, PopupCardTab::Range}};
        for (auto [at, tab] : steps) {
            std::string name = tab == PopupCardTab::Skill ? "skills" : tab == PopupCardTab::Melee ? "melee" : "ranged";
            if (t == at - 30 && tab == PopupCardTab::Melee) tapAt(p->btnHero.Get());
            if (t == at - 30 && tab == PopupCardTab::Range) tapAt(p->btnMonster.Get());
            if (t == at) {
                EXPECT_EQ(p->tab(), tab) << name;
                measureTexts(*p, name);
                rs->DrawNow();  // a headless run draws only the frames it is asked for
                shots.emplace_back(name, rs->ReadPixels());
            }
        }
    };
    EXPECT_EQ(run.Main({"--headless", "--skip-tutorial", "--size", size, "--frames", "4000", "--data-dir", data}, &app), 0);
    ASSERT_EQ(shots.size(), 3u);
    for (const std::string& o : overflow) ADD_FAILURE() << o;
    for (auto& [name, img] : shots) {
        if (const char* keep = std::getenv("GL_SHOT_DIR")) img.SavePng(fs::path(keep) / ("cards_" + name + "_" + size + ".png"));
        // The red title ribbon across the panel's top, above the tabs.
        bool ribbon = false;
        for (int y = 20; y < s.h / 6; y += 2) {
            engine::Rgba8 px = img.Pixel(s.w / 2 - 70, y);
            ribbon = ribbon || (px.r > 170 && px.g < 90 && px.b < 90);
        }
        EXPECT_TRUE(ribbon) << name;
    }
    engine::Log::SetStderr(true);
    engine::DataFolder::SetOverride({});
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PopupCardLook, ::testing::Values(Shot{450, 975}, Shot{768, 1024}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

}  // namespace
}  // namespace popuptest
