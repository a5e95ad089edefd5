/*
 * Presents one skill with its picture, its text and its base power. MakeTemplate lays the popup
 * out with empty texts and stores refs to the parts that change, and RemapRefs passes those refs
 * to the remapper when the popup is copied. OnShow then asks User for the skill in use and writes
 * the table's figures through the refs, so a caller hands over no skill.
 */
#include "ui/PopupUnlockSkill.h"

#include "audio/AudioAssistant.h"
#include "game/UiKit.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/SkillInfo.h"
#include "profile/User.h"
#include "ui/PopupTemplates.h"
#include "ui/SpriteManager.h"

namespace game {

using kit::RectTransform;

void PopupUnlockSkill::OnShow() {
    Popup::OnShow();
    if (engine::ui::Button* b = btnCool.Get()) {
        // OnShow can run more than once on the same popup, so old listeners go first; otherwise
        // one click would play the sound and call Close once for each earlier showing.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener([this] {
            AudioAssistant::PlaySound("BtnClick");
            Close();
        });
    }
    AudioAssistant::PlaySound("NewHero");
    id = User::Instance().UsingSkill();
    if (engine::ui::Image* img = iconSkill.Get()) img->SetSprite(SpriteManager::Instance().GetSprite(id, 0));
    // The lookup can give null, and then both texts are emptied rather than left with an earlier
    // skill's words. basePower is the table's figure, without the player's upgrades.
    const SkillInfo* row = FindSkillInfo(id);
    if (engine::ui::Text* t = txtDmg.Get()) t->SetText(row ? row->basePower : "");
    if (engine::ui::Text* t = txtName.Get()) t->SetText(row ? row->description : "");
}

void PopupUnlockSkill::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    // Each Ref member of this class needs its line here, or a copy would keep pointing at the
    // template's objects.
    remap.Remap(iconSkill);
    remap.Remap(txtDmg);
    remap.Remap(txtName);
    remap.Remap(btnCool);
}

std::unique_ptr<engine::SceneObject> PopupUnlockSkill::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupUnlockSkill& popup = PopupTemplates::NewRoot<PopupUnlockSkill>(PopupID::PopupUnlockSkill, root);
    popup.isPause = true;
    popup.openSound = "";
    kit::Backdrop(root.get(), 0.72f);
    RectTransform* panel = kit::Panel(root.get(), "panel", {380, 451});
    popup.rootObj = engine::Ref<RectTransform>(panel);
    engine::SceneObject* p = &panel->gameObject();
    RectTransform* ribbon = kit::At(p, "ribbon", kit::kTop, {0, 2}, {340, 80});
    kit::Fill(ribbon, "ui/ribbon", true);
    kit::Label(kit::At(&ribbon->gameObject(), "txtTitle", kit::kCentre, {0, -6}, {260, 50}), "NEW SKILL!", 30);
    RectTransform* card = kit::At(p, "card", kit::kTop, {0, 150}, {150, 162});
    kit::Fill(card, "ui/HeroBg_4", false);
    // OnShow replaces this sprite with the one of the skill in use.
    popup.iconSkill = engine::Ref<engine::ui::Image>(
        kit::Picture(kit::At(&card->gameObject(), "iconSkill", kit::kCentre, {0, 0}, {120, 120}), "ui/skill_CAB"));
    engine::ui::Text* name = kit::Label(kit::At(p, "txtName", kit::kTop, {0, 262}, {330, 56}), "", 21);
    name->wrap = true;
    name->SetColor(kit::kPanelInk);
    name->outlineWidth = 0;
    popup.txtName = engine::Ref<engine::ui::Text>(name);
    engine::ui::Text* caption = kit::Label(kit::At(p, "powerCaption", kit::kTop, {-40, 310}, {120, 36}), "Power", 22);
    caption->SetColor(kit::kPanelInk);
    caption->outlineWidth = 0;
    engine::ui::Text* dmg = kit::Label(kit::At(p, "txtDmg", kit::kTop, {52, 310}, {110, 40}), "", 28);
    dmg->SetColor(engine::Color::FromBytes(255, 200, 60));
    popup.txtDmg = engine::Ref<engine::ui::Text>(dmg);
    popup.btnCool = engine::Ref<engine::ui::Button>(
        kit::TextButton(p, "btnCool", kit::kBottom, {0, -58}, {200, 64}, "ui/btn_green", "COOL!", 30));
    return root;
}

}  // namespace game
