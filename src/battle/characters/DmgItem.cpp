#include "battle/characters/DmgItem.h"

#include "battle/characters/MainCharacter.h"
#include "core/NumberUtils.h"
#include "platform/render/TextRenderer.h"
#include "platform/tween/Tweens.h"

namespace game {

void DmgItem::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(txtValue);
    root.Reset();
}

std::string DmgItem::TextFor(int32_t dmg, bool dodge) {
    return dodge ? std::string("MISS") : NumberUtils::ToKMB(dmg);
}

void DmgItem::Show(MainCharacter& unit, int32_t dmg, Direction /*hitDirection*/, bool isCrit, bool dodge) {
    root = engine::Ref<MainCharacter>(&unit);
    showing = false;
    IsInit = true;
    engine::TextRenderer* text = txtValue.Get();
    if (!text) return;
    transform().SetLocalScale({1, 1, 1});
    text->transform().SetLocalPosition({});
    text->transform().SetLocalScale({1, 1, 1});
    text->text = TextFor(dmg, dodge);
    if (colors.size() >= 3) {
        if (unit.characterSide == CharacterSide::Player)
            text->style.color = dodge ? colors[2] : colors[0];
        else
            text->style.color = isCrit ? colors[2] : colors[1];
    }
    SetCanvasPos(unit.transform().position() + offset);

    showing = true;
    engine::Tweens::Kill(gameObject());
    engine::Tweens::Kill(text->gameObject());
    SetAlpha(0);
    engine::Tweens::Value<float>(gameObject(), 0.0f, 1.0f, 0.2f, [this](const float& a) { SetAlpha(a); })
        .SetTarget(&gameObject());
    if (isCrit || dodge) engine::Tweens::Scale(text->transform(), 1.2f, 0.3f);
    engine::Tweens::MoveLocal(text->transform(), {0, rise, 0}, 0.3f)
        .SetEase(engine::Ease::OutQuart)
        .OnComplete([this] { FadeOutAndRelease(); });
}

void DmgItem::FadeOutAndRelease() {
    engine::Tweens::Value<float>(gameObject(), 1.0f, 0.0f, 0.2f, [this](const float& a) { SetAlpha(a); })
        .SetTarget(&gameObject())
        .OnComplete([this] {
            showing = false;
            if (isRegistered()) Kill();
        });
}

void DmgItem::SetAlpha(float a) {
    if (engine::TextRenderer* text = txtValue.Get()) text->color = text->color.WithAlpha(a);
}

void DmgItem::SetCanvasPos(engine::Vec3 world) {
    transform().SetPosition(world);
    isVisible = true;
}

void DmgItem::LateUpdate() {
    if (!showing) return;
    if (MainCharacter* unit = root.Get(); unit && unit->gameObject().activeInHierarchy())
        SetCanvasPos(unit->transform().position() + offset);
}

void DmgItem::OnDespawn() {
    showing = false;
    root.Reset();
    engine::Tweens::Kill(gameObject());
    if (engine::TextRenderer* text = txtValue.Get()) engine::Tweens::Kill(text->gameObject());
    Item::OnDespawn();
}

}  // namespace game
