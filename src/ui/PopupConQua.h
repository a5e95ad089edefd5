#pragma once
// The gift of the crow (or of the gift box it turns into), opened by a tap on it after a lost
// battle. A rewarded video pays the whole gift (the game screen's quaGold) in randomIndex equal
// shares: randomIndex - 1 gold icons fly into the top bar, each paying one share as it lands,
// and the last share comes when the flight ends; then the popup closes and the crow and the box
// leave the screen. Closed without the video, the gift stays where it was.

#include <cstdint>

#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class PopupConQua : public engine::ComponentT<PopupConQua, Popup> {
public:
    engine::Ref<engine::ui::Text> goldTxt;
    engine::Ref<engine::ui::Button> btnClaim;
    engine::Ref<engine::ui::Image> iconGold;
    int32_t gold = 0;
    int32_t randomIndex = 0;
    bool isCalim = false;

    // One share of a gift: gold / randomIndex in whole gold (0 for no multiplier).
    static int32_t Share(int32_t gold, int32_t randomIndex);

    void OnClaimClick();
    void OnClaim();

    void OnShow() override;
    void Close() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    bool closed_ = false;
};

}  // namespace game
