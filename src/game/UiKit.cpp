/*
 * Builds screen elements as scene objects with a RectTransform and puts images, texts and buttons
 * on them. At does the anchored placing, and MakeButton, Panel and TextButton go through it, so
 * the turn from y down to the engine's y up is made in one place. Picture, Fill and Label dress a
 * rectangle the caller has already made and switch its touches off; the buttons, the panel and the
 * backdrop leave that setting alone.
 */
#include "game/UiKit.h"

#include <utility>

#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game::kit {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;

RectTransform* At(SceneObject* parent, std::string name, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneObject* o = SceneObject::Create(std::move(name), parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Both the anchor and the offset are flipped. The top right anchor {1, 0} becomes {1, 1}, and
    // an offset of {-14, 14} becomes {-14, -14}: 14 left and 14 down. Both anchors share one
    // point, so the size delta is the element's full size.
    Vec2 a{anchor.x, 1 - anchor.y};
    rt->SetAnchors(a, a);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition({offset.x, -offset.y});
    return rt;
}

RectTransform* Group(SceneObject* parent, std::string name) {
    RectTransform* rt = SceneObject::Create(std::move(name), parent)->AddComponent<RectTransform>();
    rt->Stretch();
    return rt;
}

engine::ui::Image* Picture(RectTransform* rt, std::string_view sprite) {
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find(sprite));
    img->preserveAspect = true;
    img->raycastTarget = false;
    return img;
}

engine::ui::Image* Fill(RectTransform* rt, std::string_view sprite, bool sliced) {
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find(sprite));
    img->type = sliced ? engine::ImageType::Sliced : engine::ImageType::Simple;
    img->raycastTarget = false;
    return img;
}

engine::ui::Text* Label(RectTransform* rt, std::string text, float size) {
    auto* t = rt->gameObject().AddComponent<engine::ui::Text>();
    t->SetText(std::move(text));
    t->font = kFont;
    t->fontSize = size;
    t->SetColor(Color::White());
    t->outlineWidth = 2.5f;
    t->outlineColor = kInk;
    t->raycastTarget = false;
    return t;
}

engine::ui::Button* MakeButton(SceneObject* parent, std::string name, Vec2 anchor, Vec2 offset, Vec2 size,
                               std::string_view sprite, bool sliced) {
    RectTransform* rt = At(parent, std::move(name), anchor, offset, size);
    // Unlike in Picture and Fill, raycastTarget is not cleared: the button needs this image to
    // receive touches.
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find(sprite));
    img->type = sliced ? engine::ImageType::Sliced : engine::ImageType::Simple;
    return rt->gameObject().AddComponent<engine::ui::Button>();
}

engine::ui::Image* Backdrop(SceneObject* parent, float alpha) {
    RectTransform* rt = SceneObject::Create("dim", parent)->AddComponent<RectTransform>();
    // Must come before SetAnchors, which replaces the anchors it sets. From -0.5 to 1.5 the
    // backdrop is twice its parent each way, so at 60 % it still spans 1.2 times the screen.
    rt->Stretch();
    // Half a screen past every edge: the popup opens from 60 % of its size.
    rt->SetAnchors({-0.5f, -0.5f}, {1.5f, 1.5f});
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find("shapes/square"));
    img->SetColor(Color(0.05f, 0.04f, 0.1f, alpha));
    return img;
}

RectTransform* Panel(SceneObject* parent, std::string name, Vec2 size, Vec2 offset) {
    RectTransform* rt = At(parent, std::move(name), kCentre, offset, size);
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find("ui/panel"));
    img->type = engine::ImageType::Sliced;
    return rt;
}

engine::ui::Button* TextButton(SceneObject* parent, std::string name, Vec2 anchor, Vec2 offset, Vec2 size,
                               std::string_view sprite, std::string text, float fontSize) {
    // The label is a child of the same size as the button and lets touches through, so a press on
    // the text still reaches the button's image.
    engine::ui::Button* b = MakeButton(parent, std::move(name), anchor, offset, size, sprite);
    // A little above the middle: the sprite's lower lip is its shadow.
    Label(At(&b->gameObject(), "label", kCentre, {0, -3}, size), std::move(text), fontSize);
    return b;
}

engine::ui::Button* CloseButton(SceneObject* panel) {
    // The centre lies 14 units inside both edges, so the 56 x 58 button sticks out 14 to the right
    // of the panel and 15 above it.
    engine::ui::Button* b = MakeButton(panel, "btnClose", kTopRight, {-14, 14}, {56, 58}, "ui/close", false);
    return b;
}

void SetText(const engine::Ref<engine::ui::Text>& label, std::string text) {
    if (engine::ui::Text* t = label.Get()) t->SetText(std::move(text));
}

}  // namespace game::kit
