/*
 * Both overloads end in one helper, where a null content stands for the plain OK button.
 */
#include "ui/ButtonExtension.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

void Register(engine::ui::Button& btn, const ButtonContent* content) {
    // Cleared first, so a reused button does not also run its earlier action.
    btn.onClick.RemoveAllListeners();
    engine::ui::Text* label = btn.GetComponentInChildren<engine::ui::Text>(true);
    if (content) {
        // An empty function is not added, since calling one throws std::bad_function_call.
        if (content->action) btn.onClick.AddListener(content->action);
        if (label) label->SetText(content->content);
    } else if (label) {
        label->SetText("OK");
    }
    btn.gameObject().SetActive(true);
}

}  // namespace

void ButtonExtension::RegisterButtion(engine::ui::Button& btn, const ButtonContent& buttonContent) {
    Register(btn, &buttonContent);
}

void ButtonExtension::RegisterButtion(engine::ui::Button& btn) { Register(btn, nullptr); }

}  // namespace game
