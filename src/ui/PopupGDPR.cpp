/*
 * Builds and runs the consent question. MakeTemplate assembles the popup with two local helpers
 * for labels and buttons, OnShow fills in the product name and wires both buttons, and either
 * button ends in Answer, which stores the choice with the user's items and closes the popup.
 * Install has to run before the popup can be opened, as it hands over the function that builds the
 * template.
 */
#include "ui/PopupGDPR.h"

#include <string>

#include "audio/AudioAssistant.h"
#include "board/ItemID.h"
#include "game/UiKit.h"
#include "platform/Application.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"
#include "ui/PopupTemplates.h"

namespace game {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::ui::RectTransform;
using kit::At;

using kit::kInk;

// Gives rt a text in one of two looks: white with a dark outline for titles and buttons, or plain
// dark ink for running text on the light panel.
engine::ui::Text* Label(RectTransform* rt, std::string text, float size, bool outlined = true) {
    auto* t = rt->gameObject().AddComponent<engine::ui::Text>();
    t->SetText(std::move(text));
    t->font = "Fredoka-Bold";
    t->fontSize = size;
    t->SetColor(outlined ? Color::White() : kInk);
    if (outlined) {
        t->outlineWidth = 2.5f;
        t->outlineColor = kInk;
    }
    // Text lies over the buttons, so it must let touches through to them.
    t->raycastTarget = false;
    return t;
}

// The image and the button share one object; the label is a child, drawn over the image and a
// little smaller than it, 140 by 56 within 150 by 64.
engine::ui::Button* TextButton(SceneObject* parent, std::string name, Vec2 offset, std::string_view sprite,
                               std::string text) {
    RectTransform* rt = At(parent, std::move(name), {0.5f, 1}, offset, {150, 64});
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find(sprite));
    img->type = engine::ImageType::Sliced;
    Label(At(&rt->gameObject(), "label", {0.5f, 0.5f}, {0, -2}, {140, 56}), std::move(text), 22);
    return rt->gameObject().AddComponent<engine::ui::Button>();
}

}  // namespace

void PopupGDPR::Install() {
    PopupTemplates::Add(PopupID::PopupGDPR, &PopupGDPR::MakeTemplate);
}

std::unique_ptr<SceneObject> PopupGDPR::MakeTemplate() {
    std::unique_ptr<SceneObject> root;
    PopupGDPR& popup = PopupTemplates::NewRoot<PopupGDPR>(PopupID::PopupGDPR, root);
    popup.isPopupGameWin = true;

    // The dimmed game behind, taking every touch that misses the panel.
    RectTransform* dim = SceneObject::Create("dim", root.get())->AddComponent<RectTransform>();
    dim->Stretch();
    auto* shade = dim->gameObject().AddComponent<engine::ui::Image>();
    shade->SetSprite(engine::Sprites::Find("shapes/square"));
    shade->SetColor(Color(0, 0, 0, 0.6f));

    // Created after the dim layer, so the panel lies in front of it and its buttons get their
    // touches first.
    RectTransform* panel = At(root.get(), "rootObj", {0.5f, 0.5f}, {0, 0}, {400, 450});
    kit::Fill(panel, "ui/panel", true);
    popup.rootObj = engine::Ref<RectTransform>(panel);
    SceneObject* p = &panel->gameObject();
    RectTransform* ribbon = At(p, "ribbon", {0.5f, 0}, {0, 4}, {330, 74});
    kit::Fill(ribbon, "ui/ribbon", true);
    Label(At(&ribbon->gameObject(), "title", {0.5f, 0.5f}, {0, -6}, {300, 50}), "WELCOME", 32);

    engine::ui::Text* thanks = Label(At(p, "txtThankPlaying", {0.5f, 0}, {0, 112}, {360, 90}), "", 30);
    popup.txtThankPlaying = engine::Ref<engine::ui::Text>(thanks);
    engine::ui::Text* ask = Label(At(p, "txtAsk", {0.5f, 0}, {0, 226}, {300, 120}),
                                  "Ads keep the game free.\nMay our ad partners use\nyour data to show you ads\nthat suit you?",
                                  21, false);
    // A thin outline in the panel's own colour: the labels' look, and room for the last glyph.
    ask->outlineWidth = 3;
    ask->outlineColor = Color::FromBytes(250, 243, 230);

    // At 150 wide and offset by 82 to each side, the two buttons leave a gap of 14 between them.
    popup.btnNoThank = engine::Ref<engine::ui::Button>(TextButton(p, "btnNoThank", {-82, -80}, "ui/btn_grey", "NO, THANKS"));
    popup.btnAgree = engine::Ref<engine::ui::Button>(TextButton(p, "btnAgree", {82, -80}, "ui/btn_green", "AGREE"));
    return root;
}

void PopupGDPR::OnShow() {
    Popup::OnShow();
    if (auto* t = txtThankPlaying.Get())
        t->SetText("Thanks for playing\n" + std::string(engine::Application::productName));
    if (auto* b = btnAgree.Get()) {
        // Listeners from an earlier show are dropped first, or one tap would answer twice.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { Answer(true); });
    }
    if (auto* b = btnNoThank.Get()) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] { Answer(false); });
    }
}

void PopupGDPR::Answer(bool agree) {
    AudioAssistant::PlaySound("BtnClick");
    // Stored as a count of 1 or 0 before Close, so that code waiting for the popup to close finds
    // the answer in place.
    User::Instance().SetItem(ItemID::AdConsent, agree ? 1 : 0);
    Close();
}

void PopupGDPR::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(txtThankPlaying);
    remap.Remap(btnAgree);
    remap.Remap(btnNoThank);
}

}  // namespace game
