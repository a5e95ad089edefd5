/*
 * Lifts a marked interface element above the tutorial's dark layer and puts it back. Showing its
 * step stores the placement through Remember, moves the element under the manager's blocking image
 * and asks the manager for the hand; the matching click event leads to Restore. The flag lifted_
 * ties these together: the placement is recorded while the element stands at home, not while it is
 * lifted.
 */
#include "ui/TutItem.h"

#include "board/GameEvent.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Selectable.h"
#include "ui/TutorialManager.h"

namespace game {

namespace {

std::optional<engine::Vec2> Centre(const engine::Ref<engine::ui::RectTransform>& ref) {
    engine::ui::RectTransform* rt = ref.Get();
    if (!rt) return std::nullopt;
    std::optional<engine::Rect> r = engine::ui::RectTransformUtility::ScreenRect(*rt);
    if (!r) return std::nullopt;
    return engine::Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

}  // namespace

void TutItem::OnEnable() {
    if (!rect.Get()) rect = engine::Ref<engine::ui::RectTransform>(engine::ui::RectTransform::Of(gameObject()));
    // Removing before adding keeps a repeated enable from registering the listener twice.
    GameEvent::OnShowTutUI.RemoveListener(this, &TutItem::OnShowTutUI);
    GameEvent::OnShowTutUI.AddListener(this, &TutItem::OnShowTutUI);
    GameEvent::OnClickTutUI.RemoveListener(this, &TutItem::OnClickTutUI);
    GameEvent::OnClickTutUI.AddListener(this, &TutItem::OnClickTutUI);
    // While lifted, the parent is the blocking layer; remembering that would lose the way home.
    if (!lifted_) Remember();
}

void TutItem::OnDisable() {
    GameEvent::OnShowTutUI.RemoveListener(this, &TutItem::OnShowTutUI);
    GameEvent::OnClickTutUI.RemoveListener(this, &TutItem::OnClickTutUI);
}

void TutItem::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(point);
    remap.Remap(pointEnd);
    remap.Remap(rect);
    remap.Remap(parent);
}

std::optional<engine::Vec2> TutItem::PointOnScreen() const {
    // The element's own centre is also used when point is set but has no screen rectangle.
    if (auto p = Centre(point)) return p;
    return Centre(rect);
}

std::optional<engine::Vec2> TutItem::EndOnScreen() const { return Centre(pointEnd); }

void TutItem::Remember() {
    engine::ui::RectTransform* rt = rect.Get();
    if (!rt) return;
    engine::Transform* p = transform().parent();
    parent = engine::Ref<engine::SceneObject>(p ? &p->gameObject() : nullptr);
    index = transform().GetSiblingIndex();
    anchorMin = rt->anchorMin();
    anchorMax = rt->anchorMax();
    left = rt->offsetMin().x;
    bottom = rt->offsetMin().y;
    right = rt->offsetMax().x;
    top = rt->offsetMax().y;
}

void TutItem::OnShowTutUI(TutUI ui, bool showHand) {
    if (ui != tutUI) return;
    TutorialManager* manager = TutorialManager::Instance();
    engine::ui::RectTransform* rt = rect.Get();
    engine::ui::Image* block = manager ? manager->blockRaycast.Get() : nullptr;
    if (!rt || !block) return;
    if (!lifted_) Remember();
    std::optional<engine::Rect> before = engine::ui::RectTransformUtility::ScreenRect(*rt);
    transform().SetParent(&block->transform(), false);
    transform().SetAsLastSibling();
    lifted_ = true;
    // Same place on screen: the parents differ, so the offsets are corrected by what moved.
    std::optional<engine::Rect> after = engine::ui::RectTransformUtility::ScreenRect(*rt);
    if (before && after) {
        auto* canvas = engine::ui::RectTransformUtility::CanvasOf(*rt);
        // Turns screen pixels into canvas units: with a scale factor of 2, an element that landed
        // 30 pixels too far left is moved right by 15. The y difference changes sign because
        // screen y runs down and the offsets run up.
        float k = canvas && canvas->scaleFactor() > 0 ? 1 / canvas->scaleFactor() : 1;
        engine::Vec2 move{(before->x - after->x) * k, -(before->y - after->y) * k};
        rt->SetOffsetMin(rt->offsetMin() + move);
        rt->SetOffsetMax(rt->offsetMax() + move);
    }
    // The window takes raycasts while it is lifted, which is what TouchOnBoardWindow looks for;
    // Restore turns this off again.
    if (boardWindow)
        if (auto* img = GetComponent<engine::ui::Image>()) img->raycastTarget = true;
    // Read after the correction, so a point inside the element is measured where it now stands.
    std::optional<engine::Vec2> at = PointOnScreen();
    manager->ShowHand(showHand && at.has_value(), at.value_or(engine::Vec2{0, 0}), EndOnScreen());
}

void TutItem::OnClickTutUI(TutUI ui) {
    if (ui != tutUI) return;
    TutorialManager* manager = TutorialManager::Instance();
    if (manager && manager->IsShowning()) Restore();
}

void TutItem::Restore() {
    if (!lifted_) return;
    lifted_ = false;
    engine::ui::RectTransform* rt = rect.Get();
    engine::SceneObject* home = parent.Get();
    if (!rt) return;
    if (home) {
        transform().SetParent(&home->transform(), false);
        transform().SetSiblingIndex(index);
    }
    // The stored anchors and offsets are relative to the home parent, so they are applied after
    // the element is back under it.
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetOffsetMin({left, bottom});
    rt->SetOffsetMax({right, top});
    if (boardWindow)
        if (auto* img = GetComponent<engine::ui::Image>()) img->raycastTarget = false;
}

void TutItem::OnPointerClick(const engine::ui::PointerEventData&) {
    // A button that cannot be used does not complete a step.
    if (auto* selectable = GetComponent<engine::ui::Selectable>(); selectable && !selectable->IsInteractable()) return;
    // The event reaches this item's OnClickTutUI, which restores it, and the manager's, which lets
    // the waiting script go on.
    GameEvent::OnClickTutUI.Invoke(tutUI);
}

}  // namespace game
