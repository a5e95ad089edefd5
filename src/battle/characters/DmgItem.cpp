/*
 * Shows a hit's number over a unit and sends the label back to its pool when the animation ends.
 * Show resets the reused label, places it and starts the tweens; their completion leads to the
 * fade-out and then to Kill. Meanwhile LateUpdate moves the label with the unit while the tweens
 * move the text inside it, so the two motions add up. The showing flag links these steps, and
 * OnDespawn stops the tweens because their callbacks hold a bare pointer to the label.
 */
#include "battle/characters/DmgItem.h"

#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/MainCharacter.h"
#include "core/GameObjectUtil.h"
#include "core/NumberUtils.h"
#include "core/SceneOverlay.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UITweens.h"

namespace game {

void DmgItem::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(txtValue);
    remap.Remap(rect);
    // These belong to one showing rather than to the label's own objects, so a copy starts without
    // them and Show fills them in.
    canvas.Reset();
    root.Reset();
    camera_.Reset();
}

std::string DmgItem::TextFor(int32_t dmg, bool dodge) {
    return dodge ? std::string("MISS") : NumberUtils::ToKMB(dmg);
}

void DmgItem::Show(MainCharacter& unit, int32_t dmg, Direction /*hitDirection*/, bool isCrit, bool dodge) {
    root = engine::Ref<MainCharacter>(&unit);
    showing = false;
    if (!IsInit) {
        if (!rect) rect = engine::Ref<engine::ui::RectTransform>(engine::ui::RectTransform::Of(gameObject()));
        IsInit = true;
    }
    engine::ui::Canvas* overlay = SceneOverlay::main();
    engine::ui::Text* text = txtValue.Get();
    // Nowhere to show it: back to the pool at once rather than a number nobody sees.
    if (!overlay || !overlay->gameObject().activeInHierarchy() || !text || !rect) {
        Kill();
        return;
    }
    canvas = engine::Ref<engine::ui::Canvas>(overlay);
    if (!camera_) camera_ = engine::Ref<engine::Camera>(engine::Camera::main());
    if (transform().parent() != &overlay->transform()) transform().SetParent(&overlay->transform(), false);
    transform().SetLocalScale({1, 1, 1});
    // The previous showing left the text risen and perhaps enlarged.
    text->transform().SetLocalPosition({});
    text->transform().SetLocalScale({1, 1, 1});
    text->SetText(TextFor(dmg, dodge));
    engine::Color colour = text->color();
    // With fewer than three colours the text keeps the one it has.
    if (colors.size() >= 3) {
        if (unit.characterSide == CharacterSide::Player)
            colour = dodge ? colors[2] : colors[0];
        else
            colour = isCrit ? colors[2] : colors[1];
    }
    text->SetColor(colour.WithAlpha(0));
    // The bar's height differs from unit to unit (a boss's sits high over its head).
    offset = kDefaultOffset;
    // A bar top 1.5 above the unit gives an offset of 1.72; without a bar or a known top the
    // default stays.
    if (const CharacterHpBar* bar = unit.GetModule<CharacterHpBar>())
        if (std::optional<engine::Vec3> top = bar->TopWorld())
            offset = engine::Vec3{0, top->y - unit.transform().position().y + kAboveBar, 0};
    SetCanvasPos(unit);

    showing = true;
    // A leftover completion callback could otherwise release the label in the middle of this
    // showing.
    engine::Tweens::Kill(gameObject());
    engine::Tweens::Kill(text->gameObject());
    engine::ui::UITweens::Fade(*text, 1, 0.2f);
    if (isCrit || dodge) engine::Tweens::Scale(text->transform(), 1.2f, 0.3f);
    engine::Tweens::MoveLocal(text->transform(), {0, kRise, 0}, 0.3f)
        .SetEase(engine::Ease::OutQuart)
        .OnComplete([this] { FadeOutAndRelease(); });
}

void DmgItem::FadeOutAndRelease() {
    engine::ui::Text* text = txtValue.Get();
    if (!text) {
        showing = false;
        if (isRegistered()) Kill();
        return;
    }
    engine::ui::UITweens::Fade(*text, 0, 0.2f).OnComplete([this] {
        showing = false;
        // The label may have left play already, so it is released only while still registered.
        if (isRegistered()) Kill();
    });
}

void DmgItem::SetCanvasPos(const MainCharacter& unit) {
    engine::ui::Canvas* c = canvas.Get();
    engine::ui::RectTransform* r = rect.Get();
    if (!camera_) camera_ = engine::Ref<engine::Camera>(engine::Camera::main());
    engine::Camera* cam = camera_.Get();
    if (!c || !r || !cam) {
        isVisible = false;
        return;
    }
    GameObjectUtil::SetCanvasPos(unit.transform(), offset, *cam, *c, *r, isVisible);
}

void DmgItem::LateUpdate() {
    if (!showing) return;
    // When the unit is gone the number finishes its animation at the last place it had.
    if (MainCharacter* unit = root.Get(); unit && unit->gameObject().activeInHierarchy()) SetCanvasPos(*unit);
}

void DmgItem::OnDespawn() {
    showing = false;
    isVisible = false;
    root.Reset();
    canvas.Reset();
    engine::Tweens::Kill(gameObject());
    if (engine::ui::Text* text = txtValue.Get()) engine::Tweens::Kill(text->gameObject());
    Item::OnDespawn();
}

}  // namespace game
