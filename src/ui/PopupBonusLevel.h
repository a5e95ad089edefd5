#pragma once
// The bonus level offer, opened when the reward spin closes on a level that has a bonus board.
// The first bonus level of the game is free; every later one costs a rewarded video (the play
// button then shows the video mark). The close button appears after kCloseDelay seconds. Either
// way the game scene loads again: playing sets GameManager::isPlayLevelBonus, so the next scene
// builds the bonus board; declining clears it. Fireworks burst over the panel while it is open.

#include <vector>

#include "platform/Routine.h"
#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine::ui {
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class PopupBonusLevel : public engine::ComponentT<PopupBonusLevel, Popup> {
public:
    static constexpr float kCloseDelay = 3;
    static constexpr float kFireworkEvery = 1;

    engine::Ref<engine::ui::Button> btnPlay;
    // The video mark on the play button: shown when the offer is paid.
    engine::Ref<engine::ui::Image> ads;
    engine::Ref<engine::ui::Text> txtPlay;
    std::vector<engine::Ref<engine::ui::RectTransform>> listPos;
    bool isContinue = false;

    // Whether the bonus level of that playing level is the free one (the first bonus record's).
    static bool IsFree(int32_t playingLevel);
    bool isFree() const { return free_; }

    void OnPlayBonusLevel();
    void OnAds();
    void OnClosePopup();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    engine::Routine ShowCloseLater();
    engine::Routine Fireworks();
    static void ReloadGameScene();
    bool free_ = false;
};

}  // namespace game
