#pragma once
// The game screen over the board, the part a first playable game needs: the level and gold texts,
// the two buy buttons (gold price rising by 128 per purchase; a unit owed from a video purchase
// comes free) and the play button. Buying puts the unit into a free player slot: melee units
// into the highest free row, ranged ones into the lowest.
//
//     GameScene* screen = GameScene::main();
//     screen->OnBuyMeele();      // what a tap on the melee button does
//
// Init() is called by the game manager at the end of its start; it takes over the manager's
// battle start. Rewarded videos have no service yet: a video purchase reports
// "Video Ads not available" and places nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "board/GameState.h"
#include "board/ItemID.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class Slot;

class GameScene : public engine::ComponentT<GameScene> {
public:
    engine::Ref<engine::ui::Button> btnPlay, btnBuyMeele, btnBuyRange;
    engine::Ref<engine::ui::Text> txtGoldMeele, txtGoldRange, txtLevel, txtGold;
    // The progress marks, one per level of the map, drawn from the game manager's levelNotes.
    std::vector<engine::Ref<engine::ui::Image>> bgBall;
    ItemID meeleID = ItemID::Danh_Gan_1;
    ItemID rangeID = ItemID::Danh_Xa_1;
    int32_t meeleGold = 0, rangeGold = 0;
    float waitDuration = 1;
    bool isPlaying = false;

    // The screen of the scene, or null.
    static GameScene* main();

    void Init();
    void Refresh();
    void OnItemChanged(ItemID id, int value);
    void OnGameStateChanged(GameState state);
    // Shows the game manager's progress marks.
    void RefreshNotes();

    // Free player slots are those whose position is not in the saved formation.
    Slot* GetAvailableSlot();
    Slot* GetAvailableMeleeSlot();
    Slot* GetAvailableRangeSlot();

    void OnBuyMeele();
    void OnBuyRange();
    void OnBuyAdsMeele();
    void OnBuyAdsRange();
    void ClaimMeele();
    void ClaimRange();
    void OnStart();

    // Builds the screen's canvas (texts and buttons) under a new root object.
    static GameScene* Create();

    void Awake() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Claim(bool melee);
    void BuyWithGold(bool melee);
    void BuyWithVideo(bool melee);
    void BindBuy(bool melee);

    static inline engine::Ref<GameScene> main_;
};

}  // namespace game
