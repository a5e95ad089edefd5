#pragma once
// The local store's purchase sheet: the product, its price and the Buy / Cancel buttons, drawn
// over everything in the window (and in headless pictures) on a canvas of its own, kept across
// scene loads. While it is shown it takes every touch, as a store's own dialog does.
//
//     StoreDialog* d = StoreDialog::Show("Remove Ads", "$1.99", [](bool buy) { ... });
//     std::optional<Vec2> p = StoreDialog::ButtonPoint(StoreDialog::Choice::Buy);  // where to tap
//
// The answer is given once (a tap on Buy or Cancel, or Answer()); the sheet then destroys itself.
// Destroyed unanswered (the engine shuts down), it answers nothing.

#include <functional>
#include <optional>
#include <string>

#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine::ui {
class Button;
}

namespace engine::store {

class StoreDialog : public ComponentT<StoreDialog> {
public:
    enum class Choice { Buy, Cancel };
    // Drawn above every other canvas of the "UI" layer.
    static constexpr int kSortingOrder = 30000;

    // Shows the sheet (needs a current Engine; nullptr without one).
    static StoreDialog* Show(const std::string& title, const std::string& price, std::function<void(bool buy)> answer);
    // The sheet on screen, or nullptr.
    static StoreDialog* Current();
    // The centre of a button of the sheet on screen, in logical pixels; nullopt when none is shown.
    static std::optional<Vec2> ButtonPoint(Choice choice);

    // What a tap on the button does.
    void Answer(Choice choice);
    // Forgets the answer callback (its owner is gone) and closes the sheet.
    void Dismiss();

    Ref<ui::Button> btnBuy, btnCancel;

private:
    std::function<void(bool)> answer_;
    bool answered_ = false;
};

}  // namespace engine::store
