#pragma once
// The claim flight: reward icons fly one after another into the top bar while the reward is paid
// in shares, one share as each icon lands and the rest when the last one has landed.
//
//     FxClaimItem::Instance()->ItemMove(ItemID::Gold, 6, fromWorld, toWorld, 0,
//         [] { pay(50); }, [] { pay(rest); }, [] { close(); });
//
// - The flight layer is a canvas of its own above the popups (sorting order 50). While any flight
//   runs, `lockUI` (a clear full-screen image) takes every tap, so nothing under it can be
//   pressed twice or closed mid-payment. Flights may overlap: the lock counts them.
// - Icons are pooled `ItemMove` copies; a flight's times are real time, so it also runs while a
//   popup has stopped game time.
// - Positions are world positions of the flight layer. The Transform overload reads them from
//   interface objects of any canvas, through the screen point they are drawn at.

#include <cstdint>
#include <functional>

#include "board/ContentPoolable.h"
#include "core/Singleton.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Ref.h"

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace engine::ui {
class Canvas;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace game {

class Content;

// One flying icon.
class ItemMove : public engine::ComponentT<ItemMove, Item> {
public:
    engine::Ref<engine::ui::Image> icon;
    // Shows the sprite of itemID (empty when it has none).
    void SetData(ItemID itemID);
    void RemapRefs(const engine::RefRemap& remap) override;
};

class FxClaimItem : public engine::ComponentT<FxClaimItem, Singleton<FxClaimItem>> {
public:
    static constexpr float kFlightSeconds = 1;
    static constexpr float kIconGap = 0.2f;
    static constexpr float kCloseDelay = 0.5f;
    static constexpr int kSortingOrder = 50;
    static constexpr float kIconSize = 46;

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Image> lockUI;
    engine::Ref<engine::ui::RectTransform> rectTf;
    // The flying-icon template (kept for the process, registered in the scene's registry).
    engine::Ref<engine::SceneObject> itemMoveTemplate;
    int lockCount = 0;

    // The sprite an icon shows for an identifier; empty: the built-in table (gold: the coin).
    static inline std::function<engine::SpritePtr(ItemID)> spriteOf;
    static engine::SpritePtr SpriteOf(ItemID id);

    // Binds the layer to the scene's interface camera; the lock starts over.
    void OnSetupCamera(engine::Camera& camera);
    void LockUI();
    void UnlockUI();
    // Starts one flight (see the header). count <= 0 runs allComplete at once (after delay).
    void ItemMove(ItemID item, int count, engine::Vec3 from, engine::Vec3 to, float delay,
                  std::function<void()> eachComplete, std::function<void()> allComplete,
                  std::function<void()> onClose = nullptr);
    void ItemMove(ItemID item, int count, const engine::Transform& from, const engine::Transform& to, float delay,
                  std::function<void()> eachComplete, std::function<void()> allComplete,
                  std::function<void()> onClose = nullptr);

    // Icons of all flights still in the air.
    int inFlight() const { return inFlight_; }
    // Flights started and not yet ended (the lock is shown while it is above 0).
    int flights() const { return flights_; }
    // The flight layer's world position of an object drawn by any canvas (or a world object).
    engine::Vec3 LayerPosition(const engine::Transform& t) const;

    // Builds the flight layer as a root object and registers the icon template in registry.
    static FxClaimItem* Create(Content& registry);

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine Fly(ItemID item, int count, engine::Vec3 from, engine::Vec3 to, float delay,
                        std::function<void()> eachComplete, std::function<void()> allComplete,
                        std::function<void()> onClose);
    int inFlight_ = 0;
    int flights_ = 0;
};

}  // namespace game
