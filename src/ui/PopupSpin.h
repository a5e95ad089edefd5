#pragma once
// The reward spin, shown after every battle: the level's gold, a wheel of eight multipliers with
// an arrow that turns while the wheel sound plays, and the strongest hero of the formation. A
// rewarded video stops the arrow and pays the reward times the cell under it; after two seconds
// the no-thanks button pays the plain reward. The gold flies into the top bar (FxClaimItem), the
// popup closes, and the game offers the level's bonus level or reloads the game scene.
//
//     PopupManager::Instance()->OpenPopup<PopupSpin>(PopupID::PopupSpin,
//         [](PopupSpin& spin) { spin.SetData(true, 2300); });
//
// PopupSpin::Install() (once, at start-up) adds the template and a game-scene builder that puts
// the claim flight, the spin's effects and the game flow's hand-over (GameManager::screen's
// ShowReward) into every game scene. The rules are plain member functions; the buttons only call
// them. Whatever the player does, the gold paid is exactly the claimed amount.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "battle/characters/AnimID.h"
#include "board/ItemID.h"
#include "core/AdLocation.h"
#include "game/GameManager.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine {
class Scene;
class SceneObject;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class Button;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class CharacterData;
class CharacterDataManager;
class Item;

class PopupSpin : public engine::ComponentT<PopupSpin, Popup> {
public:
    static constexpr int kCells = 8;
    static constexpr float kNoThanksDelay = 2;
    static constexpr int kCoinValue = 50;
    static constexpr int kMaxCoins = 10;
    static constexpr float kConfettiEvery = 1;

    // ---- shown data ----
    int32_t reward = 0;
    int32_t mulReward = 0;
    bool isWin = false;
    const CharacterData* heroData = nullptr;

    // ---- the wheel ----
    engine::Ref<engine::ui::RectTransform> arrow;
    std::vector<engine::Ref<engine::ui::Text>> cellTxts;
    std::vector<int32_t> muls = {2, 3, 5, 2, 4, 3, 10, 2};
    std::vector<engine::Ref<engine::ui::Image>> lights;
    int _spinIdx = 0;
    float rotateSpeed = 7;  // degrees per frame
    float startAngle = 0;   // the arrow's angle when the popup shows

    // ---- labels and buttons ----
    engine::Ref<engine::ui::Text> txtEarn, txtReward;
    engine::Ref<engine::ui::Button> btnClaim, btnNoThanks;
    engine::Ref<engine::SceneObject> titleWinBG, titleLoseBG;
    engine::Ref<engine::ui::Image> iconGold;

    // ---- effects ----
    engine::Ref<engine::ui::RectTransform> heroTf;
    std::map<ItemID, engine::Ref<engine::SkeletonGraphic>> spawnedHeros;
    std::vector<engine::Ref<engine::ui::RectTransform>> fxHoaGiayPos;
    engine::Ref<engine::ui::RectTransform> fxCoinSpin;
    engine::Ref<Item> fx_coin;
    bool isContinue = true;

    // The bonus level the debug options force; -1: the playing level's. The game flow's own
    // override under the spin's name: one value, kept across scene loads.
    static inline int32_t& cheatLevelBonus = GameManager::bonusLevelOverride;

    // ---- the rules ----
    // The game flow's call in onOpened.
    void SetData(bool isWin, int32_t reward);
    bool isRotate() const { return isRotate_; }
    // Starts or stops the arrow; the wheel sound plays exactly while it turns.
    void SetRotate(bool on);
    // One frame of the arrow: turn by rotateSpeed, then follow the cell under it.
    void RotateStep();
    // Shows cell index as the one under the arrow: mulReward, the lights, txtReward.
    void SelectCell(int index);
    void OnClaimClick();
    void OnNoThanks();
    // Pays claimGold through the claim flight and closes when the flight ends.
    void OnClaim(int32_t claimGold);

    // The cell under an arrow turned z degrees (counter-clockwise; the arrow turns clockwise).
    static int CellAt(float z);
    // The coins that fly for claimGold and the rest paid when they have landed.
    struct Shares {
        int count;
        int32_t rest;
    };
    static Shares CoinShares(int32_t claimGold);
    // The hero on show: Danh_Gan_1 on level 1 (PlayingLevel 1), else the highest mergeOrder of
    // the formation (the first among equals); None with no known unit.
    static ItemID ChooseHero(const std::vector<ItemID>& quanIDs, int32_t playingLevel,
                             const CharacterDataManager& units);
    // Whether closing offers the bonus level of PlayingLevel (and which): the remote switch, a
    // bonus level for it, not offered before.
    static bool ShouldOfferBonusLevel(int32_t playingLevel);

    // ---- the protocol ----
    void OnShow() override;
    void Close() override;

    void Update() override;
    void RemapRefs(const engine::RefRemap& remap) override;

    // The template (layout and wiring) the popup manager copies.
    static std::unique_ptr<engine::SceneObject> MakeTemplate();
    // Adds the template and the game-scene builder (see the header).
    static void Install();
    static void Uninstall();
    // The builder: claim flight, effect templates, the game flow's hand-over.
    static void BuildForScene(engine::Scene& scene);

private:
    void ShowHero();
    engine::Routine NoThanksTimer();
    engine::Routine ConfettiLoop();
    void Reload();

    bool isRotate_ = false;
    int rotateLife_ = 0;  // bumped on every start, so an old sound loop ends
    bool closed_ = false;  // this showing's close steps have run
};

}  // namespace game
