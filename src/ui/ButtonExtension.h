#pragma once
// Fills a button with a label and an action: the button's click listeners are replaced, its
// first text label (among its children) gets the content's text, and it is shown.
//
//     ButtonExtension::RegisterButtion(*btn, ButtonContent{[] { Buy(); }, "BUY"});
//     ButtonExtension::RegisterButtion(*btn);   // no content: the label reads "OK", no action

#include <functional>
#include <string>

namespace engine::ui {
class Button;
}

namespace game {

struct ButtonContent {
    std::function<void()> action;
    std::string content;  // the label
};

struct ButtonExtension {
    static void RegisterButtion(engine::ui::Button& btn, const ButtonContent& buttonContent);
    static void RegisterButtion(engine::ui::Button& btn);
};

}  // namespace game
