/*
 * Shows one hero's animated picture at a time and builds two shared text parts for panels. Show
 * keeps its state in the caller's map from hero to picture: it hides what is there, then reuses
 * the hero's entry or spawns and stores a new one. The other helpers hold no state.
 */
#include "ui/HeroPicture.h"

#include <algorithm>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "game/BaseScene.h"
#include "game/UiKit.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

engine::SkeletonGraphic* HeroPicture::Show(SpawnedHeros& spawned, engine::ui::RectTransform* place, ItemID heroID,
                                           int skinIdx, AnimID animID, int animIdx) {
    // Hiding comes first, so a hero without data leaves the place empty instead of showing the
    // previous one. Entries whose picture has been destroyed are skipped.
    for (auto& [id, g] : spawned)
        if (engine::SkeletonGraphic* graphic = g.Get()) graphic->gameObject().SetActive(false);
    const CharacterData* data = CharacterDataManager::Instance().Find(heroID);
    if (!data) return nullptr;
    auto found = spawned.find(heroID);
    // An entry whose picture is gone counts as not found; a new one is spawned and overwrites it
    // below.
    if (engine::SkeletonGraphic* g = found != spawned.end() ? found->second.Get() : nullptr) {
        const auto& skins = data->uiSpineData.skins;
        if (engine::Skeleton* s = g->skeleton()) {
            if (!skins.empty()) s->SetSkin(skins[SpineGraphicUtils::ClampIndex(skinIdx, static_cast<int>(skins.size()))]);
            // A new skin does not by itself replace what the slots already show, so they are reset
            // after the skin is set. The animation arguments are not used on this path; they only
            // matter when the picture is spawned.
            s->SetSlotsToSetupPose();
        }
        g->gameObject().SetActive(true);
        return g;
    }
    if (!place) return nullptr;
    engine::SkeletonGraphic* g = SpineGraphicUtils::Spawn(heroID, skinIdx, animID, animIdx, &place->transform());
    // A failed spawn is not stored, so the next call for this hero tries again.
    if (!g) return nullptr;
    g->transform().SetLocalPosition({0, 0, 0});
    g->transform().SetLocalRotation(0);
    g->transform().SetLocalScale({1, 1, 1});
    g->transform().SetAsLastSibling();
    spawned[heroID] = engine::Ref<engine::SkeletonGraphic>(g);
    return g;
}

int HeroPicture::ThemeSkin() { return BaseScene::theme == Theme::Noel ? 2 : 1; }

engine::ui::Text* HeroPicture::Ribbon(engine::SceneObject* panel, std::string title, float width) {
    engine::ui::RectTransform* ribbon = kit::At(panel, "ribbon", kit::kTop, {0, 2}, {width, 80});
    kit::Fill(ribbon, "ui/ribbon", true);
    // The title box leaves 40 units free at each end of the ribbon: the default width of 340 gives
    // a box of 260.
    engine::ui::Text* t =
        kit::Label(kit::At(&ribbon->gameObject(), "txtTitle", kit::kCentre, {0, -6}, {width - 80, 50}), std::move(title), 30);
    t->outlineWidth = 3;
    return t;
}

engine::ui::Text* HeroPicture::PanelText(engine::ui::RectTransform* rt, std::string text, float size) {
    engine::ui::Text* t = kit::Label(rt, std::move(text), size);
    t->font = "Fredoka-SemiBold";
    t->SetColor(kit::kPanelInk);
    t->outlineWidth = 0;
    return t;
}

}  // namespace game
