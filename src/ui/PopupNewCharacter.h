#pragma once
// The reveal of a unit the player owns for the first time (a merge that makes it, or a bought
// unit pack): its name, its picture playing a victory, its attack and hit points. Once both first
// tutorials are done, a rewarded video offers a gold bonus (playing level x 1000 + 5000), paid in
// five equal shares as four gold icons fly into the top bar.

#include <cstdint>
#include <string>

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

class CharacterData;

class PopupNewCharacter : public engine::ComponentT<PopupNewCharacter, Popup> {
public:
    static constexpr int kShares = 5;

    engine::Ref<engine::ui::Text> txtTitle, txtName, atkTxt, hpText, goldAdsTxt;
    engine::Ref<engine::ui::RectTransform> heroTf;
    engine::Ref<engine::ui::Button> btnCool, btnAds;
    engine::Ref<engine::ui::Image> iconGold;
    const CharacterData* heroData = nullptr;
    int32_t goldReward = 0;
    SpawnedHeros spawnedHeros;

    static int32_t GoldReward(int32_t playingLevel);

    void SetData(const std::string& title, ItemID heroID, bool isNewHero);
    void OnAds();
    void OnClaim();
    void OnClose();

    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    bool paying_ = false;
};

}  // namespace game
