#pragma once
// The unit pack: the store offer of one strong unit (the game screen's offer tiles open it with
// the unit on sale in heroData). A store purchase of pack_buy_unit places the unit in a free
// slot of its kind and saves it in the formation; a unit the player never owned is unlocked and
// revealed with PopupNewCharacter. A failed purchase says "Purchase failed!" and changes nothing.
//
// A pack paid for while the board has no free slot is never lost: the unit is owed (kept in the
// stored settings under kOwedKey + its name) and the game places it as soon as a slot is free
// in the preparation of a normal level (the next drop that frees one, or the next level's start).

#include <string>

#include "board/ItemID.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "ui/HeroPicture.h"
#include "ui/Popup.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class CharacterData;

class PopupInAppBuyUnit : public engine::ComponentT<PopupInAppBuyUnit, Popup> {
public:
    static constexpr const char* kOwedKey = "PackUnitOwed";
    static constexpr int kMaxOwed = 99;

    engine::Ref<engine::ui::Button> btnBuy;
    engine::Ref<engine::ui::RectTransform> heroTf;
    engine::Ref<engine::ui::Text> txtName, atkTxt, hpTxt, priceTxt;
    const CharacterData* heroData = nullptr;
    SpawnedHeros spawnedHeros;

    void SetData(const CharacterData& characterdata) { heroData = &characterdata; }
    void OnInApp();
    // The purchase's answer (the store's, through the purchase dispatcher).
    void OnPurchased(bool success);

    // ---- owed units ----
    // Units of that kind paid for and not yet placed (stored settings, held to 0..kMaxOwed).
    static int Owed(ItemID unit);
    static void SetOwed(ItemID unit, int count);
    // Places the unit in a free slot of its kind and saves the formation; false with no slot, no
    // board or no template. A first-owned unit is unlocked and revealed.
    static bool PlaceUnit(ItemID unit);
    // Places owed units while slots are free; the number placed.
    static int DeliverOwed();

    void OnShow() override;
    void RemapRefs(const engine::RefRemap& remap) override;
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

private:
    bool buying_ = false;
};

// Places owed pack units in the preparation of a normal level: at its start and after a drop.
class UnitPackDelivery : public engine::ComponentT<UnitPackDelivery> {
public:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool pending_ = true;
};

}  // namespace game
