/*
 * Connects the popups to the game scene. Install adds the popup templates, names Build as a scene
 * builder and gives BuyManager its notice for a purchase that can't be paid. Build then runs for a
 * scene: it puts the templates into the content registry, creates the popup manager and sets the
 * callbacks through which the game screen opens notices, cards, the shop and the collection.
 * Uninstall takes back the builder and the BuyManager hook.
 */
#include "ui/Screens.h"

#include "core/Content.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "platform/render/Sprites.h"
#include "profile/BuyManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/CardCellView.h"
#include "ui/Popup.h"
#include "ui/PopupCard.h"
#include "ui/PopupCheat.h"
#include "ui/PopupCollection.h"
#include "ui/PopupManager.h"
#include "ui/PopupNotice.h"
#include "ui/PopupSetting.h"
#include "ui/PopupShop.h"
#include "ui/PopupTemplates.h"
#include "ui/PopupUnlockSkill.h"
#include "ui/SkillCellView.h"

namespace game {

namespace {

// Install and Uninstall must use the same key, or the builder would not be found for removal.
constexpr const char* kScreensBuilder = "PopupManager";

// The loading popup: a dimmed screen with one line, shown while a delayed opening waits.
std::unique_ptr<engine::SceneObject> MakeLoadingTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    // The returned popup is ignored because the loading popup sets no fields of its own; root
    // receives the object that the dim and the label are attached to.
    PopupTemplates::NewRoot<Popup>(PopupID::PopupLoading, root, false);
    auto* dim = engine::SceneObject::Create("dim", root.get())->AddComponent<engine::ui::RectTransform>();
    dim->Stretch();
    auto* img = dim->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find("shapes/square"));
    img->SetColor(engine::Color(0, 0, 0, 0.6f));
    auto* label = engine::SceneObject::Create("txtLoading", root.get())->AddComponent<engine::ui::RectTransform>();
    label->Stretch();
    auto* t = label->gameObject().AddComponent<engine::ui::Text>();
    t->SetText("Loading...");
    t->font = "Fredoka-Bold";
    t->fontSize = 36;
    // The label stretches over the whole screen, so it is taken out of pointer hits and leaves
    // them to what lies beneath.
    t->raycastTarget = false;
    return root;
}

}  // namespace

// The ids that Build opens or prepares, which are loading, card, shop and collection, are among
// those added here; removing one would leave its callback without a template.
void Screens::Install() {
    PopupTemplates::Add(PopupID::PopupLoading, &MakeLoadingTemplate);
    PopupTemplates::Add(PopupID::PopupNotice, &PopupNotice::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupSetting, &PopupSetting::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupCheat, &PopupCheat::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupCard, &PopupCard::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupUnlockSkill, &PopupUnlockSkill::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupShop, &PopupShop::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupCollection, &PopupCollection::MakeTemplate);
    ScreenHooks::AddGameSceneBuilder(kScreensBuilder, &Screens::Build);
    // A purchase the player cannot pay names what is missing.
    BuyManager::Instance().ShowInsufficient = [](ItemID item) { PopupNotice::Show(PopupNotice::Insufficient(item)); };
}

void Screens::Uninstall() {
    ScreenHooks::RemoveGameSceneBuilder(kScreensBuilder);
    BuyManager::Instance().ShowInsufficient = nullptr;
}

// Registers the templates before creating the manager, so they are there when a popup is first
// needed. Without a main registry that step is skipped and the manager is still created; without a
// game screen no callbacks are set.
void Screens::Build(engine::Scene&) {
    if (Content* registry = Content::main()) {
        PopupTemplates::RegisterAll(*registry);
        // The card screen's pooled cells.
        SkillCellView::RegisterTemplate(*registry);
        CardCellView::RegisterTemplate(*registry);
        // The shop's and the collection's pooled cells.
        PopupShop::RegisterCells(*registry);
        PopupCollection::RegisterCells(*registry);
    }
    PopupManager* manager = PopupManager::Create();
    manager->preInstantsPopups = {PopupID::PopupLoading};
    // The game screen's messages (a video that is not available, no connection).
    if (GameScene* screen = GameScene::main()) {
        screen->popups.Notice = [](const std::string& title, const std::string& content) {
            PopupNotice::Show(title, content);
        };
        // The callbacks ask for the manager on each call instead of capturing the one made above,
        // so a press after the manager is gone does nothing.
        screen->popups.Card = [] {
            if (PopupManager* m = PopupManager::Instance()) m->OpenPopup<PopupCard>(PopupID::PopupCard);
        };
        screen->popups.Shop = [] {
            if (PopupManager* m = PopupManager::Instance()) m->OpenPopup<PopupShop>(PopupID::PopupShop);
        };
        screen->popups.Collection = [] {
            if (PopupManager* m = PopupManager::Instance()) m->OpenPopup<PopupCollection>(PopupID::PopupCollection);
        };
    }
}

}  // namespace game
