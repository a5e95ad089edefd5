#pragma once
// PopupNotice: the one message popup, a title and a text on a panel. Every screen's failures and
// messages go through it; the game passes no action buttons, so the notice is closed with its
// close button or the back key.
//
//     PopupNotice::Show(PopupNotice::kVideoAdsNotAvailable);
//     PopupNotice::Show(PopupNotice::Insufficient(ItemID::Gold));    // "Insufficient  Gold !"
//
// SetData with button contents fills the action buttons in order (ButtonExtension) and hides the
// rest; every action button also closes the notice.

#include <string>
#include <vector>

#include "board/ItemID.h"
#include "platform/scene/Ref.h"
#include "ui/ButtonExtension.h"
#include "ui/Popup.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class PopupNotice : public engine::ComponentT<PopupNotice, Popup> {
public:
    // One message: the title and the text.
    struct Message {
        std::string title;
        std::string content;
    };
    // ---- the messages of the game ----
    static inline const Message kVideoAdsNotAvailable{"RETRY", "Video Ads not available"};
    static inline const Message kConnectionError{"Connection Error",
                                                 "Plase check your internet connection to continue playing"};
    static inline const Message kRequireMonster{"Notice", "You have to unlock require monster to claim reward"};
    static inline const Message kPurchaseFailed{"Message", "Purchase failed!"};
    static inline const Message kError{"Message", "Error"};
    // A purchase short of an item: its name with "_" read as spaces.
    static Message Insufficient(ItemID item);
    // The evolve screen's hero below the level it needs.
    static Message UpgradeHero(int maxLevel);

    // Panel sizes: without and with action buttons. The heights are odd so that on the 975-pixel
    // reference screen the centred panel starts on a whole pixel and its slices meet cleanly.
    static constexpr float kPanelWidth = 392, kPanelHeight = 291, kButtonsHeight = 86;

    engine::Ref<engine::ui::Text> txtTitle, txtContent;
    std::vector<engine::Ref<engine::ui::Button>> btns;

    void SetData(const std::string& title, const std::string& content,
                 const std::vector<ButtonContent>& buttonContents = {});

    // Opens the notice with that message through the scene's popup manager; false (after a log
    // line with the message) when there is none.
    static bool Show(const Message& message);
    static bool Show(const std::string& title, const std::string& content);

    // The template: a dimmed screen, the panel with its title ribbon, the text, the close button
    // and two hidden action buttons.
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void RemapRefs(const engine::RefRemap& remap) override;
};

}  // namespace game
