/*
 * Builds and opens a message popup with a title, a text and up to as many action buttons as the
 * template holds. Show is the way in: it checks that a popup manager and a registered template
 * exist, then hands the manager a callback that runs SetData on the opened popup. MakeTemplate
 * makes the object tree with empty texts and hidden buttons, so nothing readable appears until
 * SetData has run. The template's button positions and panel size are the ones SetData adjusts
 * again, and the two must stay in step.
 */
#include "ui/PopupNotice.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "core/EnumUtil.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/PopupManager.h"
#include "ui/PopupTemplates.h"

namespace game {

using engine::Vec2;
using engine::ui::RectTransform;

// Turns the enum's name into words: pack_gold_1 becomes "pack gold 1" in the text.
PopupNotice::Message PopupNotice::Insufficient(ItemID item) {
    std::string name = EnumUtil::ToString(item);
    std::replace(name.begin(), name.end(), '_', ' ');
    return {"Notice", "Insufficient  " + name + " !"};
}

PopupNotice::Message PopupNotice::UpgradeHero(int maxLevel) {
    return {"Notice", "Upgrade hero to level " + std::to_string(maxLevel)};
}

void PopupNotice::SetData(const std::string& title, const std::string& content,
                          const std::vector<ButtonContent>& buttonContents) {
    if (engine::ui::Text* t = txtTitle.Get()) t->SetText(title);
    if (engine::ui::Text* t = txtContent.Get()) t->SetText(content);
    // All buttons are hidden first, so those without a matching content stay hidden when SetData
    // runs again with fewer contents.
    for (auto& b : btns)
        if (engine::ui::Button* button = b.Get()) button->gameObject().SetActive(false);
    // Contents beyond the number of buttons are ignored: three contents on two buttons give 2. It
    // also keeps btns[i] and btns[0] below within range.
    size_t shown = std::min(buttonContents.size(), btns.size());
    for (size_t i = 0; i < shown; ++i)
        if (engine::ui::Button* button = btns[i].Get()) ButtonExtension::RegisterButtion(*button, buttonContents[i]);
    // The listener holds a Ref and looks the popup up at the click, so a popup that is gone by
    // then is skipped.
    engine::Ref<PopupNotice> self(this);
    for (auto& b : btns) {
        if (engine::ui::Button* button = b.Get()) {
            button->onClick.AddListener([self] {
                AudioAssistant::PlaySound("BtnClick");
                if (PopupNotice* p = self.Get()) p->Close();
            });
        }
    }
    // The panel makes room for the buttons only when there are some; one sits in the middle.
    if (RectTransform* panel = rootObj.Get())
        panel->SetSizeDelta({kPanelWidth, kPanelHeight + (shown > 0 ? kButtonsHeight : 0)});
    // A single button moves to x 0 and keeps its y. With none shown the positions are left alone.
    if (shown == 1) {
        if (auto* rt = btns[0].Get() ? btns[0].Get()->gameObject().GetComponent<RectTransform>() : nullptr)
            rt->SetAnchoredPosition({0, rt->anchoredPosition().y});
    } else if (shown > 1) {
        // The side positions are set again because an earlier call with one button may have moved
        // the first to the middle. Centres 184 apart with buttons 164 wide leave a gap of 20.
        for (size_t i = 0; i < btns.size(); ++i) {
            engine::ui::Button* button = btns[i].Get();
            auto* rt = button ? button->gameObject().GetComponent<RectTransform>() : nullptr;
            if (rt) rt->SetAnchoredPosition({i == 0 ? -92.0f : 92.0f, rt->anchoredPosition().y});
        }
    }
}

bool PopupNotice::Show(const Message& message) { return Show(message.title, message.content); }

bool PopupNotice::Show(const std::string& title, const std::string& content) {
    PopupManager* manager = PopupManager::Instance();
    // Without a manager or a template the message goes to the log, and false tells the caller that
    // nothing was opened.
    if (!manager || !PopupTemplates::Has(PopupID::PopupNotice)) {
        engine::Log::Info(title, ": ", content);
        return false;
    }
    // Title and content are captured by value, so the callback does not depend on the caller's
    // strings still existing when it runs.
    manager->OpenPopup<PopupNotice>(PopupID::PopupNotice,
                                    [title, content](PopupNotice& p) { p.SetData(title, content); });
    return true;
}

// Each Ref this class declares is passed on here, the vector of buttons included; a new Ref member
// needs its own line. rootObj and btnClose are not declared in this class and are left to the base
// call.
void PopupNotice::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(txtTitle);
    remap.Remap(txtContent);
    remap.Remap(btns);
}

// NewRoot fills root and returns the popup component on it; the rest hangs under that root, which
// the caller then owns.
std::unique_ptr<engine::SceneObject> PopupNotice::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupNotice& popup = PopupTemplates::NewRoot<PopupNotice>(PopupID::PopupNotice, root);
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {kPanelWidth, kPanelHeight});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);

    // The title on a ribbon across the panel's top edge.
    RectTransform* ribbon = kit::At(p, "ribbon", kit::kTop, {0, 2}, {340, 80});
    auto* ribbonImg = ribbon->gameObject().AddComponent<engine::ui::Image>();
    ribbonImg->SetSprite(engine::Sprites::Find("ui/ribbon"));
    ribbonImg->type = engine::ImageType::Sliced;
    ribbonImg->raycastTarget = false;
    engine::ui::Text* title = kit::Label(kit::At(&ribbon->gameObject(), "txtTitle", kit::kCentre, {0, -6}, {260, 50}), "", 30);
    title->outlineWidth = 3;
    popup.txtTitle = engine::Ref<engine::ui::Text>(title);

    // The message, dark on the light panel, wrapped within the panel's margins.
    engine::ui::Text* content = kit::Label(kit::At(p, "txtContent", kit::kTop, {0, 150}, {320, 150}), "", 27);
    content->font = "Fredoka-SemiBold";
    content->SetColor(kit::kPanelInk);
    content->outlineWidth = 0;
    content->wrap = true;
    content->lineSpacing = 1.1f;
    popup.txtContent = engine::Ref<engine::ui::Text>(content);

    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));

    // Two action buttons along the bottom, hidden until SetData fills them.
    const char* sprites[] = {"ui/btn_green", "ui/btn_blue"};
    // The loop count matches the two sprites, and the x values are those SetData uses for two
    // buttons.
    for (int i = 0; i < 2; ++i) {
        engine::ui::Button* b = kit::TextButton(p, "btn" + std::to_string(i), kit::kBottom, {i == 0 ? -92.0f : 92.0f, -62},
                                                {164, 72}, sprites[i], "OK", 28);
        b->gameObject().SetActive(false);
        popup.btns.emplace_back(b);
    }
    return root;
}

}  // namespace game
