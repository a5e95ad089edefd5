#pragma once
// The layout helpers of the game's screens (the game screen and every popup): elements placed by
// an anchor of their parent, pictures, labels in the house font, buttons on the kit's sprites,
// and the parts a popup is made of (the dimmed backdrop, the panel, the title ribbon).
//
//     RectTransform* panel = kit::Panel(root, "panel", {380, 300});
//     kit::Label(kit::At(&panel->gameObject(), "txtTitle", kit::kTop, {0, 40}, {300, 50}), "Notice", 34);
//
// Offsets are in canvas units (reference 450 x 975) from the anchor point, x right and y down,
// as the screens are drawn; anchors are fractions of the parent, y down. Each helper returns
// the new element (valid for the current call; keep a Ref to hold it).

#include <string>
#include <string_view>

#include "platform/Math.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game::kit {

using engine::ui::RectTransform;

// The outline of the labels: a dark warm brown.
constexpr engine::Color kInk = engine::Color::FromBytes(58, 38, 24);
// The ink of text on the light panels.
constexpr engine::Color kPanelInk = engine::Color::FromBytes(92, 62, 38);
constexpr const char* kFont = "Fredoka-Bold";

// Anchor points as fractions of the parent, y down.
constexpr engine::Vec2 kTopLeft{0, 0}, kTop{0.5f, 0}, kTopRight{1, 0}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 1},
    kBottomLeft{0, 1}, kBottomRight{1, 1};

// An element of `size` whose centre sits `offset` (x right, y down) from the anchor point.
RectTransform* At(engine::SceneObject* parent, std::string name, engine::Vec2 anchor, engine::Vec2 offset,
                  engine::Vec2 size);
// A group over the whole parent; its local position is 0 on every screen, so a clip can slide it.
RectTransform* Group(engine::SceneObject* parent, std::string name);
// The sprite, keeping its aspect; it lets touches through.
engine::ui::Image* Picture(RectTransform* rt, std::string_view sprite);
// A picture that fills its rectangle, stretched or nine-sliced (no aspect kept, no touches).
engine::ui::Image* Fill(RectTransform* rt, std::string_view sprite, bool sliced);
// White text in the house font with the ink outline; it lets touches through.
engine::ui::Text* Label(RectTransform* rt, std::string text, float size);
// A button on a sprite, nine-sliced unless told otherwise.
engine::ui::Button* MakeButton(engine::SceneObject* parent, std::string name, engine::Vec2 anchor,
                               engine::Vec2 offset, engine::Vec2 size, std::string_view sprite, bool sliced = true);

// ---- the parts of a popup ----

// A dimmed full-screen backdrop that takes every touch, so nothing behind the popup reacts. It
// reaches past the screen's edges so the popup's opening scale never uncovers them.
engine::ui::Image* Backdrop(engine::SceneObject* parent, float alpha = 0.62f);
// The rounded panel of a popup, centred.
RectTransform* Panel(engine::SceneObject* parent, std::string name, engine::Vec2 size, engine::Vec2 offset = {0, 0});
// A button with a text label over its whole face (the label is the button's first Text).
engine::ui::Button* TextButton(engine::SceneObject* parent, std::string name, engine::Vec2 anchor,
                               engine::Vec2 offset, engine::Vec2 size, std::string_view sprite, std::string text,
                               float fontSize = 28);
// The round red close button at a panel's upper right corner.
engine::ui::Button* CloseButton(engine::SceneObject* panel);

// ---- through references that may be empty (a screen's parts can be gone) ----

// Sets the label's text; nothing when the label is gone.
void SetText(const engine::Ref<engine::ui::Text>& label, std::string text);
// Shows or hides the component's object; nothing when it is gone.
template <class T>
void Show(const engine::Ref<T>& ref, bool on) {
    if (T* component = ref.Get()) component->gameObject().SetActive(on);
}

}  // namespace game::kit
