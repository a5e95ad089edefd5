/*
 * Builds the card template in code and fills its copies with unit data. RegisterTemplate creates
 * the template and registers it; SetData then looks up the player's hero record, writes the texts
 * and colours, and spawns or reuses the unit's live picture. The picture is made per card and is
 * not part of the template, so copying and remapping leave it out.
 */
#include "ui/CardCellView.h"

#include <algorithm>
#include <string>

#include "battle/characters/CharacterData.h"
#include "battle/characters/SpineGraphicUtils.h"
#include "core/Content.h"
#include "core/NumberUtils.h"
#include "game/BaseScene.h"
#include "game/UiKit.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"

namespace game {

using kit::RectTransform;

// data, shown_, locked_ and picture_ stay at their defaults. A copied picture_ would still refer
// to the source card's picture, and SetData on the copy could then destroy it.
CardCellView::CardCellView(const CardCellView& other)
    : engine::ComponentT<CardCellView, ILiveContentPoolable>(other),
      txtName(other.txtName),
      txtHP(other.txtHP),
      txtDamage(other.txtDamage),
      icon(other.icon),
      bg(other.bg),
      cardBg(other.cardBg),
      matGray(other.matGray),
      matDefault(other.matDefault),
      black(other.black),
      white(other.white) {}  // a copy pictures nothing until it is set up

void CardCellView::SetData(const CharacterData& unit) {
    // Only the address is kept, so the unit's data must outlive the card's use of it.
    data = &unit;
    const UserHero* hero = User::Instance().GetHero(unit.id);
    // A unit with no hero record counts as locked, the same as one whose record is not unlocked.
    bool owned = hero && hero->unlocked;
    locked_ = !owned;
    if (engine::ui::Text* t = txtName.Get()) {
        t->SetText(owned ? unit.characterName : "Locked");
        t->SetColor(owned ? white : engine::Color(0.85f, 0.85f, 0.88f, 1));
    }
    if (engine::ui::Text* t = txtHP.Get()) t->SetText(NumberUtils::ToKMB(unit.baseHP));
    if (engine::ui::Text* t = txtDamage.Get()) t->SetText(NumberUtils::ToKMB(unit.baseAtk));
    // A card colour per two merge steps, like the hero frames.
    int tier = std::clamp((unit.mergeOrder - 1) / 2 + 1, 1, 5);
    // Integer division pairs the steps: mergeOrder 1 and 2 give tier 1, 3 and 4 give tier 2, and 9
    // or more stays at 5. The clamp keeps the number within 1 to 5 for the sprite name, so an
    // order of 0 also gives 1.
    if (engine::ui::Image* img = bg.Get()) {
        img->SetSprite(engine::Sprites::Find("ui/HeroBg_" + std::to_string(tier)));
        img->SetColor(owned ? matDefault : matGray);
    }
    if (engine::ui::Image* img = cardBg.Get()) img->SetColor(owned ? matDefault : matGray);

    // The unit in its theme's look, on real time (the screen pauses the game).
    if (shown_ != unit.id || !picture_.Get()) {
        // Reached when the unit changes or there is no picture yet; setting the same unit again
        // keeps the picture it has. The old one goes first, so two units never stand on one card.
        if (engine::SkeletonGraphic* old = picture_.Get()) engine::Destroy(&old->gameObject());
        picture_ = {};
        // Recorded even if the spawn below fails; picture_ is then still empty, so the next
        // SetData tries again.
        shown_ = unit.id;
        if (RectTransform* place = icon.Get()) {
            int skin = BaseScene::theme == Theme::Noel ? 2 : 1;
            if (engine::SkeletonGraphic* g = SpineGraphicUtils::Spawn(unit.id, skin, AnimID::Idle, 0, &place->transform())) {
                g->transform().SetLocalPosition({0, 0, 0});
                g->transform().SetLocalScale({0.72f, 0.72f, 1});
                picture_ = engine::Ref<engine::SkeletonGraphic>(g);
            }
        }
    }
    // Outside the block above, so a kept picture is recoloured too: a unit unlocked since the last
    // SetData turns from the dark tint to its normal colours.
    if (engine::SkeletonGraphic* g = picture_.Get())
        if (engine::Skeleton* s = g->skeleton()) s->color = owned ? matDefault : engine::Color(0.16f, 0.16f, 0.2f, 0.9f);
}

void CardCellView::RemapRefs(const engine::RefRemap& remap) {
    // The base class remaps its own references first. picture_ is absent from this list because a
    // copy starts without one.
    ILiveContentPoolable::RemapRefs(remap);
    for (auto* r : {&txtName, &txtHP, &txtDamage}) remap.Remap(*r);
    remap.Remap(icon);
    remap.Remap(bg);
    remap.Remap(cardBg);
}

std::unique_ptr<engine::SceneObject> CardCellView::MakeTemplate() {
    auto root = engine::SceneObject::CreateDetached("CardCellView");
    // Inactive because it is a pattern to copy from, not a card to show.
    root->SetActive(false);
    root->AddComponent<RectTransform>()->SetSizeDelta({kWidth, kHeight});
    CardCellView* card = root->AddComponent<CardCellView>();
    engine::SceneObject* c = root.get();
    card->bg = engine::Ref<engine::ui::Image>(kit::Fill(kit::Group(c, "bg"), "ui/HeroBg_1", false));
    RectTransform* frame = kit::Group(c, "cardBg");
    card->cardBg = engine::Ref<engine::ui::Image>(kit::Fill(frame, "ui/HeroKhung_1", false));
    // The picture stands on the card's lower part; its feet at the place's centre.
    card->icon = engine::Ref<RectTransform>(kit::At(c, "icon", kit::kTop, {0, 104}, {110, 4}));
    engine::ui::Text* name = kit::Label(kit::At(c, "txtName", kit::kTop, {0, 126}, {118, 38}), "", 16);
    name->wrap = true;
    name->lineSpacing = 0.85f;
    card->txtName = engine::Ref<engine::ui::Text>(name);
    RectTransform* stats = kit::At(c, "stats", kit::kBottom, {0, -14}, {118, 24});
    // The HP and ATK captions never change, so no reference to them is kept; the number labels
    // beside them are stored on the card because SetData rewrites them.
    engine::ui::Text* hpCaption = kit::Label(kit::At(&stats->gameObject(), "hpCaption", kit::kTopLeft, {13, 12}, {24, 24}), "HP", 13);
    hpCaption->SetColor(engine::Color::FromBytes(150, 245, 130));
    engine::ui::Text* hp = kit::Label(kit::At(&stats->gameObject(), "txtHP", kit::kTopLeft, {43, 12}, {40, 24}), "0", 16);
    hp->alignH = engine::TextAlignH::Left;
    card->txtHP = engine::Ref<engine::ui::Text>(hp);
    engine::ui::Text* atkCaption = kit::Label(kit::At(&stats->gameObject(), "atkCaption", kit::kTopLeft, {75, 12}, {28, 24}), "ATK", 13);
    atkCaption->SetColor(engine::Color::FromBytes(255, 170, 90));
    engine::ui::Text* atk = kit::Label(kit::At(&stats->gameObject(), "txtDamage", kit::kTopLeft, {104, 12}, {32, 24}), "0", 16);
    atk->alignH = engine::TextAlignH::Left;
    card->txtDamage = engine::Ref<engine::ui::Text>(atk);
    return root;
}

CardCellView* CardCellView::RegisterTemplate(Content& registry) {
    // A function-local static, so the template is built on the first call and reused by later
    // ones; this happens before the check below, even when a card is already registered.
    static engine::SceneObject& tmpl = Content::KeepTemplate(MakeTemplate());
    // A card that is already registered wins and is returned as it is, so a repeated call does not
    // register a second one.
    if (CardCellView* known = Content::GetPrefab<CardCellView>()) return known;
    registry.Register(tmpl);
    return tmpl.GetComponent<CardCellView>();
}

}  // namespace game
