#pragma once
// The game screen over the board: the level and gold texts, the progress marks, the two buy
// buttons (gold price rising by 128 per purchase; a unit owed from a video purchase comes free),
// the play button, the settings / cards / shop / collection buttons with their notice dots, the
// remove-ads button, the two store offers (the unit two merge steps above the player's best,
// shown as an animated picture) and, after a lost battle, the gift crow with a gold offer.
//
//     GameScene* screen = GameScene::main();
//     screen->OnBuyMeele();                        // what a tap on the melee button does
//     screen->popups.Card = [] { ... };            // a popup manager opens the card screen
//
// Init() is called by the game manager at the end of its start; it takes over the manager's
// battle start. The popups and the store are not part of the screen: every "open X" goes
// through `popups`; purchases (a video for two units, remove ads) through BuyManager. An empty hook means that screen does
// not exist yet: the tap clicks and logs one line, and nothing changes. Install the hooks while
// the scene is built (main() is the new screen from Create on), so they are there when it starts. The remote settings are
// read through `remoteSettings` (empty: a player's defaults, skills shown, no connection check).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "battle/characters/AnimID.h"
#include "board/GameState.h"
#include "board/ItemID.h"
#include "board/ItemValue.h"
#include "core/AdLocation.h"
#include "game/BaseScene.h"
#include "platform/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace engine {
class ClipAnimation;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class Button;
class Canvas;
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace game {

class Slot;
class CharacterData;

class GameScene : public engine::ComponentT<GameScene, BaseScene> {
public:
    // ---- seams to the parts that come later ----

    // The popups the screen opens. Each hook opens its popup (the popup manager installs them).
    struct Popups {
        std::function<void()> Setting, Card, Shop, Collection;
        // The hero roster.
        std::function<void()> Hero;
        // The gift crow's payout; reads quaGold and randomReward from the screen.
        std::function<void()> ConQua;
        // The unit pack offer for one unit.
        std::function<void(const CharacterData& heroData)> InAppBuyUnit;
        // The message popup (PopupNotice) with a title and a text, no action buttons.
        std::function<void(const std::string& title, const std::string& content)> Notice;
    };
    // The remote switches the screen obeys.
    struct RemoteSettings {
        bool ShowSkill = true;
        bool CheckInternet = false;
        // The reward spin offers a level's bonus level when it closes.
        bool ShowBonusLevel = true;
    };

    Popups popups;
    // Asks whether the game is online and reports it once (the probe of the connection check).
    std::function<void(std::function<void(bool connected)> done)> checkConnection;
    // True while the tutorial's script runs: it shows and hides the buy buttons itself, and
    // Refresh leaves them as they are (the tutorial layer installs it; empty: no tutorial).
    std::function<bool()> tutorialLeads;
    // The developer's cheat button is shown (the program sets it: a debug build, or --cheats).
    static inline bool cheatsEnabled = false;
    // Where the remote settings come from; empty: RemoteSettings{}.
    static inline std::function<RemoteSettings()> remoteSettings;
    static RemoteSettings GetRemoteSettings();

    // ---- the screen's parts ----
    engine::Ref<engine::ClipAnimation> anim;  // has "HideUI": the buttons leave the screen
    engine::Ref<engine::ui::Button> btnPlay, btnBuyMeele, btnBuyRange;
    engine::Ref<engine::ui::Image> iconPiceMeele, iconPiceRange;
    // Where the buy buttons show the unit they sell: a small picture of it, idling.
    engine::Ref<engine::ui::RectTransform> iconMeele, iconRange;
    engine::Ref<engine::ui::Text> txtGoldMeele, txtGoldRange, txtLevel, txtGold;
    // The top bar's icons, where claim flights land (the gold's is the coin before txtGold).
    engine::Ref<engine::ui::Image> iconGold;
    engine::Ref<engine::ui::Button> btnSetting, btnCard, btnShop, btnCollection, btnRemoveAds;
    // Opens the hero roster.
    engine::Ref<engine::ui::Button> btnHero;
    // Opens the cheat panel; outside the button group, so hiding the interface leaves it there.
    engine::Ref<engine::ui::Button> btnCheat;
    engine::Ref<engine::ui::Image> noticeCard, noticeCollection, shopNotice;
    // The scene's overlay canvas (SceneOverlay) with the damage numbers: shown during the battle.
    engine::Ref<engine::ui::Canvas> sceneOverlayCanvas;
    // The progress marks, one per level of the map, drawn from the game manager's levelNotes.
    std::vector<engine::Ref<engine::ui::Image>> bgBall;
    engine::Ref<engine::ui::Button> conQuaRight, conQuaLeft, quaBox;
    engine::Ref<engine::ui::Text> conQuaRightText, conQuaLeftText;
    engine::Ref<engine::ui::CanvasGroup> btnGroup;
    // "x2" badges on the buy buttons while they sell for a video.
    engine::Ref<engine::ui::Image> extraRange, extraMeele;
    // Where the buy buttons stand in the first levels.
    engine::Ref<engine::ui::RectTransform> btnMeleePos, btnRangePos;
    engine::Ref<engine::ui::Button> btnInAppRange, btnInAppMelee;
    engine::Ref<engine::ui::RectTransform> rangeTf, meleeTf;
    // The last animated hero picture made for an offer.
    engine::Ref<engine::SkeletonGraphic> heroGraphic;

    ItemID meeleID = ItemID::Danh_Gan_1;
    ItemID rangeID = ItemID::Danh_Xa_1;
    int32_t meeleGold = 0, rangeGold = 0;
    ItemID inAppRangeID = ItemID::None, inAppMeleeID = ItemID::None;
    const CharacterData* inAppRangeData = nullptr;
    const CharacterData* inAppMeleeData = nullptr;
    int32_t randomReward = 0, quaGold = 0, randomIndex = 0;
    // The button scale on tablets and tall screens. Depth stays 1: a flat element needs no other.
    float scale_x = 0.9f, scale_y = 0.9f, scale_z = 1;
    float waitDuration = 1;
    bool isPlaying = false;

    // The top bar's icon of an amount (a claim flight's target), or null when it has none.
    engine::ui::Image* TopBarIcon(ItemID id) const;

    // The screen of the scene, or null.
    static GameScene* main();

    void Init() override;
    void Refresh();
    void OnItemChanged(ItemID id, int value);
    void OnGameStateChanged(GameState state);
    void OnPopupChanged(int count);
    // Shows the game manager's progress marks.
    void RefreshNotes();

    // ---- notices ----
    void OnNoticeCard();
    void OnNoticeCollection();
    void OnNoticeShop();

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

    // ---- popup buttons ----
    void OnSetting();
    void OnCard();
    void OnShop();
    void OnOpenCollection();
    void OnHero();
    void OnCheat();

    // ---- gift crow ----
    // Rolls the gift (multiplier in [2, 5), gold by level) and, after a lost battle, shows a crow.
    void QuaBay();
    void QuaOnClick();
    void QuaBoxOnClick();
    // The crow's flight ended: it turns into the gift box at its place.
    void CrowLanded(engine::ui::Button* crow);

    // ---- store offers and remove ads ----
    void GetInAppButtonAnim();
    // The first unit of `list` two merge orders above currentMaxID, capped at the chain's end.
    static ItemID FindInappUnitID(const std::vector<CharacterData*>& list, ItemID currentMaxID);
    // A mirrored animated picture of the hero under parent (the offer's picture).
    engine::SkeletonGraphic* ShowHeroGraphic(ItemID heroID, AnimID animID, engine::Transform* parent);
    // The unit a buy button sells, idling at its place (facing the play button).
    void ShowBuyIcon(ItemID unitID, engine::ui::RectTransform* place, bool facingRight);
    void OnInAppRange();
    void OnInAppMelee();
    void OnBuyAdsRemove();

    // Places the offers and the crows in the free room around the board (above it on phones,
    // beside it on wide screens) and raises the bottom buttons over the banner while it shows;
    // run at start and when the screen changes shape or the banner comes or goes.
    void LayoutAroundBoard();

    // Builds the screen's canvas under a new root object, and the scene's overlay canvas.
    static GameScene* Create();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    // A hero picture in the theme's skin at parent's origin, with that local scale.
    engine::SkeletonGraphic* SpawnPicture(ItemID heroID, AnimID animID, engine::Transform* parent, engine::Vec3 scale);
    void Claim(bool melee);
    void BuyWithGold(bool melee);
    void BuyWithVideo(bool melee);
    void BindBuy(bool melee);
    void BeginBattle();
    void SetButtonsInteractable(bool on);
    void ScaleButtons();
    void HideUI(bool hide);
    // Runs the hook, or says in the log that the popup is not in the game yet.
    void Open(const std::function<void()>& hook, const char* name);
    void ShowNotice(const std::string& title, const std::string& content);
    void ShowOverlay(bool on);

    // Screen pixels of the banner, as last asked; where each is laid out now.
    static float BannerPixels();
    engine::Vec2 laidOutFor_{0, 0};
    float bannerPixels_ = 0;
    float bannerRoom_ = 0;  // canvas units the bottom buttons stand raised
    static inline engine::Ref<GameScene> main_;
};

}  // namespace game
