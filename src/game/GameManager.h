#pragma once
// GameManager runs one level in the game scene: it builds the board, holds the game state, turns
// touches into drags, swaps and merges of the player's units (on a bonus board: a line that links
// identical units, merged all at once on release), marks units that have an identical partner,
// decides the win or loss when a side is wiped out and pays the level's reward afterwards.
//
//     GameManager* gm = GameManager::Instance();
//     gm->SetState(GameState::Playing);     // every write runs the transition, then raises
//                                           // OnGameStateChanged
//
// The game screen is reached through `screen` (hooks; each one left empty falls back to the
// plain behaviour documented on it), and draws the progress marks from `levelNotes`.
//
// A drop never loses or duplicates a unit: a move, a swap and a merge change the board in one
// step, and the player's saved formation is rewritten from the board after every drop.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "board/CharacterSide.h"
#include "board/GameState.h"
#include "board/ItemID.h"
#include "board/ContentPoolable.h"
#include "core/Singleton.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"
#include "game/Theme.h"

namespace engine {
class Camera;
class LineRenderer;
}  // namespace engine

namespace game {

class BoardLayout;
class LevelPrefab;
class LevelBonusPrefab;
class MainCharacter;
class SkillLauncher;
class Slot;

// The look of one progress mark.
enum class NoteSprite { Next, Completed, Playing, Boss };

// One mark of the progress bar: its sprite and, on a boss mark, the unit shown in its boss icon.
struct LevelNote {
    NoteSprite sprite = NoteSprite::Next;
    std::optional<ItemID> bossIcon;  // hidden when empty
    bool operator==(const LevelNote&) const = default;
};

class GameManager : public engine::ComponentT<GameManager, Singleton<GameManager>> {
public:
    // Board backgrounds by map index: normal theme, Noel theme.
    static constexpr ItemID kMapBackgrounds[][2] = {{ItemID::mapBG_1, ItemID::mapBG_Noel},
                                                    {ItemID::mapBG_2, ItemID::mapBG_1},
                                                    {ItemID::mapBG_3, ItemID::mapBG_3},
                                                    {ItemID::mapBG_4, ItemID::mapBG_4},
                                                    {ItemID::mapBg_5, ItemID::mapBg_5},
                                                    {ItemID::mapBg_6, ItemID::mapBg_6}};
    static constexpr int kMapCount = 6;
    static constexpr int kDefaultLevelsInMap = 7;
    // Where the boards and the background stand.
    static constexpr engine::Vec3 kMapPosition{-0.2f, -0.5f, 0};
    static constexpr engine::Vec3 kBonusMapPosition{-0.2f, -0.85f, 0};
    static constexpr engine::Vec3 kBackgroundPosition{3.3f, 3.9f, 0};
    // Seconds from the last death to the reward, and from a bonus merge to the battle.
    static constexpr float kDelayShowPopup = 3.5f;
    static constexpr float kDelayBonusStart = 0.5f;
    // The dragged unit is drawn in front of everything.
    static constexpr int kDragSortingOrder = 1000;

    // What the game screen does for the game manager. Empty hooks fall back as noted.
    struct Screen {
        // End of the manager's start (nothing by default).
        std::function<void()> Init;
        // Starts the battle (the play button's work); by default StartBattle().
        std::function<void()> OnStart;
        // Shows or hides the button group and the cheat button (hideUI).
        std::function<void(bool hide)> HideUI;
        // The battle is over and the board cleaned: hand over to the reward spin. By default
        // PayRewardAndReload().
        std::function<void(bool isWin, int32_t reward)> ShowReward;
        // A merge produced a unit the player had never owned (after it was unlocked).
        std::function<void(ItemID id)> OnNewCharacter;
    };

    // ---- fields ----
    engine::Ref<engine::Camera> mainCamera;
    uint32_t LayerSlot = 0;
    int EnemyLayer = -1;
    engine::Ref<LevelPrefab> map;
    engine::Ref<LevelBonusPrefab> levelBonusPrefab;
    // The area in which units may move in battle; fitted to the board when it is built
    // (BoardLayout::Battlefield), and handed to the units.
    float minX = -0.6f, maxX = 7, minY = 0, maxY = 9;
    int32_t soLevelsInMap = kDefaultLevelsInMap;
    std::chrono::system_clock::time_point startTime;
    double startGameTime = 0;  // the real-time clock when the battle began, for the level's report
    bool isLevelBonus = false;
    std::vector<engine::Ref<Item>> canMergeFxList;
    bool dragging = false;
    engine::Ref<Slot> dragSlot;
    engine::Ref<Slot> nextSlot;
    engine::Ref<engine::LineRenderer> mergeLine;
    std::vector<engine::Ref<Slot>> mergeList;
    ItemID nextMerge = ItemID::None;
    int32_t reward = 0;
    int32_t maxValue = 0;

    // The progress marks, one per level of the current map (soLevelsInMap of them).
    std::vector<LevelNote> levelNotes = std::vector<LevelNote>(kDefaultLevelsInMap);
    // Camera sizes on long (width / height 0.429) and tablet (0.75) screens.
    float longSceneCameraSize = 12;
    float tabletCameraSize = 9;
    // The bonus level to play instead of PlayingLevel (a debug override); -1 for none. Static,
    // so the override set before the game scene reloads is the one the new scene plays.
    static inline int32_t bonusLevelOverride = -1;
    Screen screen;
    // Whether a touch that went down on the interface went down on a clear window the tutorial
    // opened over the board (its dark layer lets the board's touches through there). Empty: none.
    std::function<bool()> touchOnBoardWindow;
    // Launches the player's unlocked battle skills when the battle starts (none without one).
    engine::Ref<SkillLauncher> skills;
    // Battle skills are offered (a remote setting, on by default).
    bool showSkill = true;

    static inline bool isWinning = true;
    static inline bool hideUI = false;
    static inline bool isPlayLevelBonus = false;

    // ---- state ----
    GameState state() const { return state_; }
    // Stores the state, runs its transition, then raises OnGameStateChanged.
    void SetState(GameState s);

    // ---- touches (the current touch through the main camera) ----
    void OnMouseDown();
    void OnMouseMove();
    void OnMouseUp();

    // Rebuilds the can-merge marks.
    void ShowCanMergeFx();
    void KillCanMergeFx();
    void OnCharacterDie(CharacterSide side);
    void OnEndGame(bool isWin);
    // Waits kDelayBonusStart seconds, then starts the battle through the screen.
    engine::Routine OnStart();
    engine::Routine DelayShowPopup(bool isWin);
    void OnLevelBonusEnd();

    // The battle start when no game screen does it: the can-merge marks go, the state becomes
    // Playing and OnStartGame is raised.
    void StartBattle();
    // The plain end of a level: the reward is paid into the gold and the game scene reloaded.
    void PayRewardAndReload(bool isWin, int32_t reward);

    // ---- progress marks ----
    void ResetNotes();
    void ChangeIconBossNote();
    void ChangeCompletedNote(int32_t level);
    void ChangePlayingNote(int32_t level);

    // ---- screen shape ----
    static bool IsLongScene() { return IsLongScene(ScreenWidth(), ScreenHeight()); }
    static bool IsTablet() { return IsTablet(ScreenWidth(), ScreenHeight()); }
    static bool IsLongScene(float width, float height);
    static bool IsTablet(float width, float height);

    // The layout in play (normal or bonus board), or null.
    BoardLayout* board() const;
    // The touch's world point at z = 0 through the main camera.
    engine::Vec3 TouchWorldPoint() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    static float ScreenWidth();
    static float ScreenHeight();
    engine::Camera* camera() const;
    Slot* SlotUnderTouch() const;
    void SaveFormation();
    void MouseDownNormal();
    void MouseMoveNormal();
    void MouseUpNormal();
    void MouseDownBonus();
    void MouseMoveBonus();
    void MouseUpBonus();
    // Replaces the two units (already checked to be twins) by their next merge in `into`.
    void Merge(MainCharacter& dragged, Slot& into);
    void EmitMergeFx(MainCharacter& unit);
    void PlayUnitSound(MainCharacter& unit);
    void EmitBackground();
    void FitBattlefield();
    void ClearMergeLine();
    bool InMergeList(const Slot& slot) const;

    GameState state_ = GameState::Prepare;
    int characterDieListener_ = 0;
};

}  // namespace game
