/*
 * Connects the hero screens to the rest of the game through hooks, so that callers need not know
 * the popup classes. Install adds the popup templates, a game-scene builder and the skin lookup
 * for units; Uninstall takes the same things out again. When the builder runs for a scene, it
 * registers the hero cell, creates the pack delivery object and fills the popup hooks of the game
 * screen and the game manager.
 */
#include "ui/HeroScreens.h"

#include "battle/characters/CharacterAnim.h"
#include "core/Content.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "profile/User.h"
#include "ui/PopupBonusLevel.h"
#include "ui/PopupConQua.h"
#include "ui/PopupEvolve.h"
#include "ui/PopupHero.h"
#include "ui/PopupInAppBuyUnit.h"
#include "ui/PopupManager.h"
#include "ui/PopupNewCharacter.h"
#include "ui/PopupTemplates.h"
#include "ui/PopupUpLevelHero.h"

namespace game {

namespace {

// The builder is added and removed under this key, so both calls must use the same one.
constexpr const char* kBuilder = "HeroScreens";

// Without a popup manager the request is dropped silently.
void Open(PopupID id) {
    if (PopupManager* m = PopupManager::Instance()) m->OpenPopup<Popup>(id);
}

}  // namespace

void HeroScreens::Install() {
    PopupTemplates::Add(PopupID::PopupBonusLevel, &PopupBonusLevel::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupConQua, &PopupConQua::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupNewCharacter, &PopupNewCharacter::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupInAppBuyUnit, &PopupInAppBuyUnit::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupHero, &PopupHero::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupUpLevelHero, &PopupUpLevelHero::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupEvolve, &PopupEvolve::MakeTemplate);
    PopupTemplates::Add(PopupID::PopupEvovleDone, &PopupEvovleDone::MakeTemplate);
    ScreenHooks::AddGameSceneBuilder(kBuilder, &HeroScreens::BuildForScene);
    // A player unit on the board wears its hero's evolutions.
    CharacterAnim::heroSkinIndex = [](ItemID id) {
        const UserHero* hero = User::Instance().GetHero(id);
        return hero ? User::SkinIdx(*hero) : -1;
    };
}

void HeroScreens::Uninstall() {
    ScreenHooks::RemoveGameSceneBuilder(kBuilder);
    // This list has to match the templates added in Install: a popup added there but not here
    // would stay registered after Uninstall.
    for (PopupID id : {PopupID::PopupBonusLevel, PopupID::PopupConQua, PopupID::PopupNewCharacter,
                       PopupID::PopupInAppBuyUnit, PopupID::PopupHero, PopupID::PopupUpLevelHero, PopupID::PopupEvolve,
                       PopupID::PopupEvovleDone})
        PopupTemplates::Remove(id);
    CharacterAnim::heroSkinIndex = nullptr;
}

void HeroScreens::BuildForScene(engine::Scene& scene) {
    if (Content* registry = Content::main()) UI_HeroCell::Register(*registry);
    // Created whether or not a game screen or manager is found below.
    engine::SceneObject::Create("UnitPackDelivery")->AddComponent<UnitPackDelivery>();
    if (GameScene* screen = GameScene::main()) {
        screen->popups.ConQua = [] { Open(PopupID::PopupConQua); };
        screen->popups.Hero = [] { Open(PopupID::PopupHero); };
        // The callback passes the unit's data to the popup through SetData as part of opening it.
        screen->popups.InAppBuyUnit = [](const CharacterData& data) {
            if (PopupManager* m = PopupManager::Instance())
                m->OpenPopup<PopupInAppBuyUnit>(PopupID::PopupInAppBuyUnit,
                                                [&data](PopupInAppBuyUnit& p) { p.SetData(data); });
        };
    }
    // The manager may sit anywhere below a root object, inactive ones included. The first match
    // wins, and later roots are no longer searched.
    GameManager* gm = nullptr;
    for (engine::SceneObject* root : scene.GetRootObjects())
        if (!gm) gm = root->GetComponentInChildren<GameManager>(true);
    if (gm)
        gm->screen.OnNewCharacter = [](ItemID id) {
            // The manager is looked up when the hook fires, not when it is set, so the hook holds
            // no pointer to it. The id is captured by value.
            if (PopupManager* m = PopupManager::Instance())
                m->OpenPopup<PopupNewCharacter>(PopupID::PopupNewCharacter,
                                                [id](PopupNewCharacter& p) { p.SetData("New character", id, true); });
        };
}

}  // namespace game
