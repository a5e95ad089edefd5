#pragma once
// The evolve screen (the hero now and after its next star, side by side) and the result screen
// shown after an evolve or an unlock. Evolving needs the hero at its level cap; it spends
// nothing, raises the star and lifts the cap by 5 (to at most 10).

#include <optional>
#include <string>

#include "battle/characters/UpgradeData.h"
#include "board/ItemID.h"
#include "platform/scene/Ref.h"
#include "ui/HeroPicture.h"
#include "ui/Popup.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

struct UserHero;

// One side of the evolve screen.
class EvolveUI : public engine::ComponentT<EvolveUI> {
public:
    engine::Ref<engine::ui::Image> progressLevel, progressLevelAdd;
    engine::Ref<engine::ui::Text> txtLevel, txtDmg, txtPlusDmg, txtHp, txtPlusHp;

    void SetData(const UserHero& userHero, bool afterEvovle);
    void RemapRefs(const engine::RefRemap& remap) override;
};

class PopupEvolve : public engine::ComponentT<PopupEvolve, Popup> {
public:
    ItemID heroID = ItemID::None;
    std::optional<UpgradeRequire> require;
    engine::Ref<engine::ui::RectTransform> oldHeroTf, newHeroTf;
    engine::Ref<engine::ui::Image> oldIconRank, newIconRank;
    engine::Ref<EvolveUI> oldHero, newHero;
    engine::Ref<engine::ui::Button> btnEvolve;

    void SetData(ItemID heroID, const UpgradeRequire& require);
    void OnEvolveClick();
    void Evolve();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
};

class PopupEvovleDone : public engine::ComponentT<PopupEvovleDone, Popup> {
public:
    ItemID heroID = ItemID::None;
    engine::Ref<engine::ui::RectTransform> heroTf, infoObj;
    engine::Ref<engine::ui::Text> txtLevel, txtRank, txtDmg, txtHP, txtDescription;
    engine::Ref<engine::ui::Image> iconRank;
    engine::Ref<engine::ui::Button> btnOk;
    SpawnedHeros spawnedHeros;

    void SetData(ItemID heroID, const std::string& description);
    // The new look: the hero's picture in its current skin.
    void ShowNewRank();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    engine::Routine RevealLater();
};

}  // namespace game
