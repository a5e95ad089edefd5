#include "game/GameSceneSetup.h"

#include <memory>
#include <vector>

#include "battle/attacks/AttackContent.h"
#include "game/SkillLauncher.h"
#include "battle/attacks/SkillTemplates.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "battle/characters/UnitTemplates.h"
#include "game/BoardLayout.h"
#include "game/BoardTemplates.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/InputManager.h"
#include "game/ScreenHooks.h"
#include "board/Slot.h"
#include "core/Content.h"
#include "board/ContentPoolable.h"
#include "board/GameEvent.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {

// Templates live for the process; every load of the scene registers them with its new registry.
std::vector<engine::SceneObject*>& Templates() {
    static std::vector<engine::SceneObject*> all = [] {
        std::vector<engine::SceneObject*> t;
        t.push_back(&Content::KeepTemplate(Slot::MakeTemplate(ItemID::Slot_0)));
        for (const auto& d : CharacterDataManager::Instance().definitions()) {
            std::unique_ptr<engine::SceneObject> tmpl = UnitTemplates::Make(*d);
            if (!tmpl) {
                // A definition without art still stands on the board and fights.
                tmpl = engine::SceneObject::CreateDetached(EnumUtil::ToString(d->id));
                tmpl->AddComponent<MainCharacter>()->id = d->id;
            }
            t.push_back(&Content::KeepTemplate(std::move(tmpl)));
        }
        for (auto& skill : SkillTemplates::MakeAll()) t.push_back(&Content::KeepTemplate(std::move(skill)));
        // Projectiles, effects, health bars and damage numbers.
        for (auto& a : AttackContent::MakeAll()) t.push_back(&Content::KeepTemplate(std::move(a)));
        return t;
    }();
    return all;
}

// Starts the battle from the keyboard while the board is being arranged.
class BattleStartKey : public engine::ComponentT<BattleStartKey> {
public:
    void Update() override {
        if (!engine::Input::KeyDown("Space") && !engine::Input::KeyDown("Return")) return;
        GameManager* gm = GameManager::Instance();
        if (!gm || gm->state() != GameState::Prepare || gm->isLevelBonus) return;
        if (gm->board() && gm->board()->GetUnits(CharacterSide::Player).empty()) return;
        if (gm->screen.OnStart)
            gm->screen.OnStart();
        else
            gm->StartBattle();
    }
};

}  // namespace

void GameSceneSetup::Build(engine::Scene& scene) {
    GameEvent::ClearDelegates();
    auto* registry = engine::SceneObject::Create("Content")->AddComponent<ContentPoolable>();
    for (engine::SceneObject* t : Templates()) registry->Register(*t);
    RegisterBoardTemplates(*registry);
    AttackContent::SetupLayers();

    engine::SceneObject* cam = engine::SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    // Centred on the board and its background (see BoardTemplates).
    cam->transform().SetPosition(kCameraPosition);
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->orthographicSize = kCameraSize;

    engine::SceneObject* managers = engine::SceneObject::Create("Managers");
    managers->AddComponent<GameEvent>();
    managers->AddComponent<InputManager>();
    managers->AddComponent<BattleStartKey>();
    GameManager* gm = managers->AddComponent<GameManager>();
    gm->skills = engine::Ref<SkillLauncher>(managers->AddComponent<SkillLauncher>());
    gm->mainCamera = engine::Ref<engine::Camera>(camera);
    GameScene* screen = GameScene::Create();
    engine::Ref<GameScene> screenRef(screen);
    gm->screen.Init = [screenRef] {
        if (GameScene* s = screenRef.Get()) s->Init();
    };
    // Our cells are one unit wide, half the scale the long and tablet sizes were set for.
    gm->longSceneCameraSize = 6;
    gm->tabletCameraSize = 5.6f;
    // The screens over the game (popups), when the interface has installed them.
    ScreenHooks::BuildGameScreens(scene);
}

}  // namespace game
