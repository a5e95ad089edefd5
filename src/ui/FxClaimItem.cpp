/*
 * Flies reward icons across a canvas of its own and runs the caller's callbacks as they land.
 * Create builds the canvas, the flight layer and the tap lock, and Awake hooks the instance to
 * scene starts, which rebind the camera and reset the lock. Both ItemMove overloads end in Fly, a
 * routine that locks the screen, emits pooled icons at a fixed gap and hands each to a tween.
 * Tweens and routine share one landing counter, and the routine waits on it before it finishes,
 * closes and unlocks.
 */
#include "ui/FxClaimItem.h"

#include <memory>
#include <utility>

#include "core/Content.h"
#include "game/BaseScene.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprites.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace game {

namespace {

// The flying icon: a pooled interface picture (made once, kept for the process).
engine::SceneObject& IconTemplate() {
    // The lambda runs on the first call only, so later calls get the same template back. Ownership
    // moves into KeepTemplate, and only a reference is held here.
    static engine::SceneObject& made = [] () -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("ItemMove");
        auto* rt = root->AddComponent<engine::ui::RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({FxClaimItem::kIconSize, FxClaimItem::kIconSize});
        auto* img = root->AddComponent<engine::ui::Image>();
        img->preserveAspect = true;
        // A flying icon must not take taps itself; blocking them is left to lockUI.
        img->raycastTarget = false;
        auto* move = root->AddComponent<ItemMove>();
        move->icon = engine::Ref<engine::ui::Image>(img);
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

}  // namespace

// ---- ItemMove ----

void ItemMove::SetData(ItemID itemID) {
    if (engine::ui::Image* img = icon.Get()) {
        img->SetSprite(FxClaimItem::SpriteOf(itemID));
        img->SetColor(engine::Color::White());
    }
}

void ItemMove::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    // The template's icon points at the template's own image, so the reference has to be remapped
    // for a copy to change its own picture.
    remap.Remap(icon);
}

// ---- FxClaimItem ----

engine::SpritePtr FxClaimItem::SpriteOf(ItemID id) {
    // A set spriteOf replaces the table completely: when it returns null, the gold case below is
    // not tried.
    if (spriteOf) return spriteOf(id);
    switch (id) {
        case ItemID::Gold:
            return engine::Sprites::TryFind("ui/coin");
        default:
            return nullptr;  // an empty icon flies
    }
}

FxClaimItem* FxClaimItem::Create(Content& registry) {
    engine::SceneObject* root = engine::SceneObject::Create("FxClaimItem");
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->sortingLayerName = "UI";
    canvas->sortingOrder = kSortingOrder;
    FxClaimItem* fx = root->AddComponent<FxClaimItem>();
    fx->canvas = engine::Ref<engine::ui::Canvas>(canvas);

    engine::SceneObject* layer = engine::SceneObject::Create("Flights", root);
    auto* layerRt = layer->AddComponent<engine::ui::RectTransform>();
    layerRt->Stretch();
    fx->rectTf = engine::Ref<engine::ui::RectTransform>(layerRt);

    // Drawn last, so it is the first thing a tap meets.
    engine::SceneObject* lock = engine::SceneObject::Create("lockUI", root);
    lock->AddComponent<engine::ui::RectTransform>()->Stretch();
    auto* img = lock->AddComponent<engine::ui::Image>();
    // Alpha 0 keeps the image unseen, while raycastTarget still lets it catch taps.
    img->SetColor(engine::Color(0, 0, 0, 0));
    img->raycastTarget = true;
    fx->lockUI = engine::Ref<engine::ui::Image>(img);
    lock->SetActive(false);

    engine::SceneObject& tmpl = IconTemplate();
    fx->itemMoveTemplate = engine::Ref<engine::SceneObject>(&tmpl);
    // Create may run again in a later scene while the template lives on, so it is registered only
    // when no ItemMove prefab is found.
    if (!Content::GetPrefab<game::ItemMove>()) registry.Register(tmpl);
    return fx;
}

void FxClaimItem::RemapRefs(const engine::RefRemap& remap) {
    Singleton<FxClaimItem>::RemapRefs(remap);
    remap.Remap(canvas);
    remap.Remap(lockUI);
    remap.Remap(rectTf);
}

void FxClaimItem::Awake() {
    Singleton<FxClaimItem>::Awake();
    // A second instance stops here and leaves the hook with the first one.
    if (Instance() != this) return;
    engine::Ref<FxClaimItem> self(this);
    // Every scene start binds the layer to the scene's camera (none: an overlay) and unlocks.
    BaseScene::hooks.claimCamera = [self](engine::Camera* camera) {
        FxClaimItem* fx = self.Get();
        if (!fx) return;
        if (camera) {
            fx->OnSetupCamera(*camera);
            return;
        }
        // Without a camera the canvas settings stay as they are, and only the lock is reset.
        if (engine::ui::Image* lock = fx->lockUI.Get()) lock->gameObject().SetActive(false);
        fx->lockCount = 0;
    };
}

void FxClaimItem::OnDestroy() {
    // Only the current instance clears the hook, so destroying a duplicate does not cut off the
    // live layer. The test stands before the base call, which may change what Instance() returns.
    if (Instance() == this) BaseScene::hooks.claimCamera = nullptr;
    Singleton<FxClaimItem>::OnDestroy();
}

void FxClaimItem::OnSetupCamera(engine::Camera& camera) {
    if (engine::ui::Canvas* c = canvas.Get()) {
        c->renderMode = engine::ui::RenderMode::ScreenSpaceCamera;
        c->SetWorldCamera(camera);
        c->planeDistance = 2;
        c->sortingLayerName = "UI";
        c->sortingOrder = kSortingOrder;
    }
    if (engine::ui::Image* lock = lockUI.Get()) lock->gameObject().SetActive(false);
    lockCount = 0;
}

void FxClaimItem::LockUI() {
    ++lockCount;
    if (engine::ui::Image* lock = lockUI.Get()) lock->gameObject().SetActive(true);
}

void FxClaimItem::UnlockUI() {
    --lockCount;
    // Overlapping locks nest: after two LockUI calls the first unlock leaves 1 and the image
    // stays, and the second leaves 0 and hides it.
    if (lockCount <= 0)
        if (engine::ui::Image* lock = lockUI.Get()) lock->gameObject().SetActive(false);
}

// Goes through screen space, because canvases may be drawn by different cameras. An object under a
// canvas is projected by its root canvas, any other by the main camera. With no flight canvas, or
// no way to project, the position comes back unchanged.
engine::Vec3 FxClaimItem::LayerPosition(const engine::Transform& t) const {
    engine::ui::Canvas* layer = canvas.Get();
    if (!layer) return t.position();
    engine::Vec2 screen;
    if (auto* from = t.gameObject().GetComponentInParent<engine::ui::Canvas>(true))
        screen = from->rootCanvas().WorldToScreen(t.position());
    else if (engine::Camera* cam = engine::Camera::main()) {
        engine::Vec3 s = cam->WorldToScreenPoint(t.position());
        screen = {s.x, s.y};
    } else
        return t.position();
    return layer->rootCanvas().ScreenToWorld(screen);
}

void FxClaimItem::ItemMove(ItemID item, int count, const engine::Transform& from, const engine::Transform& to,
                           float delay, std::function<void()> eachComplete, std::function<void()> allComplete,
                           std::function<void()> onClose) {
    // Both ends are read once, at the call. If the objects move during the delay or the flight,
    // the icons still use the old points.
    ItemMove(item, count, LayerPosition(from), LayerPosition(to), delay, std::move(eachComplete),
             std::move(allComplete), std::move(onClose));
}

void FxClaimItem::ItemMove(ItemID item, int count, engine::Vec3 from, engine::Vec3 to, float delay,
                           std::function<void()> eachComplete, std::function<void()> allComplete,
                           std::function<void()> onClose) {
    StartRoutine(Fly(item, count, from, to, delay, std::move(eachComplete), std::move(allComplete),
                     std::move(onClose)));
}

engine::Routine FxClaimItem::Fly(ItemID item, int count, engine::Vec3 from, engine::Vec3 to, float delay,
                                 std::function<void()> eachComplete, std::function<void()> allComplete,
                                 std::function<void()> onClose) {
    // The lock is taken before the delay, so taps are blocked while the flight is still waiting to
    // start.
    LockUI();
    ++flights_;
    if (delay > 0) co_await engine::WaitRealSeconds(delay);
    // This flight's icons still in the air; shared with their tweens, which may outlive the routine.
    auto left = std::make_shared<int>(count > 0 ? count : 0);
    // With 6 icons and no delay, launches come at about 0, 0.2, up to 1.0 seconds; the last icon
    // lands near 2.0, allComplete runs then, and onClose follows near 2.5.
    for (int i = 0; i < count; ++i) {
        auto* icon = Content::Emit<game::ItemMove>(nullptr);
        engine::ui::RectTransform* layer = rectTf.Get();
        if (!icon || !layer) {
            // Nothing to fly: the share is paid as if the icon had landed.
            engine::Log::Error("Claim flight: no flying icon to show; the share is paid at once");
            // The counter must drop here too, or the wait after the loop would never end. The
            // continue also skips the gap, so failed icons pay out without a pause.
            --*left;
            if (eachComplete) eachComplete();
            continue;
        }
        ++inFlight_;
        icon->SetData(item);
        icon->transform().SetParent(&layer->transform(), false);
        icon->transform().SetLocalScale({1, 1, 1});
        icon->transform().SetPosition(from);
        // The tween can finish after the icon or this component is gone, so it holds references
        // that are checked on landing instead of raw pointers.
        engine::Ref<game::ItemMove> ref(icon);
        engine::Ref<FxClaimItem> self(this);
        // InQuad starts slowly and speeds up: halfway through the time the icon has covered a
        // quarter of the way.
        engine::Tweens::Move(icon->transform(), to, kFlightSeconds)
            .SetEase(engine::Ease::InQuad)
            .SetUpdate(true)
            .OnComplete([ref, self, left, eachComplete] {
                // The counter belongs to this flight alone, so icons of an overlapping flight do
                // not hold up its allComplete. inFlight_ counts the icons of all flights together.
                --*left;
                if (FxClaimItem* fx = self.Get()) --fx->inFlight_;
                if (game::ItemMove* m = ref.Get(); m && m->isRegistered()) m->Kill();
                if (eachComplete) eachComplete();
            });
        co_await engine::WaitRealSeconds(kIconGap);
    }
    while (*left > 0) co_await engine::NextFrame();
    if (allComplete) allComplete();
    co_await engine::WaitRealSeconds(kCloseDelay);
    // onClose runs while the lock is still held, so no tap gets through before the caller has
    // closed its screen.
    if (onClose) onClose();
    --flights_;
    UnlockUI();
}

}  // namespace game
