#pragma once
// TutorialManager: the scripted tutorial of a new player's first two levels (Level1, Level2) and
// of the first bonus level (MergeLine).
//
//     TutorialManager::Install();             // once at start-up: every game scene gets one
//     TutorialManager::Instance()->Init();    // the scene's start does this (BaseScene hook)
//
// - Its canvas draws on "UI" at order 1000, above popups (20) and claim flights (50). While a
//   tutorial shows, `blockRaycast` (a full-screen picture) takes every tap; a step lifts one
//   marked element (TutItem) above it and points at it with the animated hand (skeleton "Hand",
//   clips "click", "meger" and "meger2"). While a popup is open the hand and the layer step
//   aside, so the popup can be used.
// - Level1 and Level2 start only in the first launch (sessionCount 0) on playing levels 0 and 1;
//   every completed tutorial is recorded in the profile (completedTutID), which is what ends the
//   tutorial's purchase places and merge marks. A skip (the SKIP button, or `skipTut`) records
//   all three as completed, so that profile never sees them again.
// - `Pointing()` says where the hand points now (a tap, or a drag from one point to another), in
//   screen pixels: what a player, or the autoplay bot, does next.
// Main thread only; one tutorial at a time, as a routine of this component.

#include <optional>
#include <string>

#include "board/TutID.h"
#include "board/TutUI.h"
#include "core/Singleton.h"
#include "platform/Math.h"
#include "platform/Routine.h"
#include "platform/scene/Ref.h"

namespace engine {
class Camera;
class Scene;
class SkeletonGraphic;
}  // namespace engine

namespace engine::ui {
class Button;
class Canvas;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace game {

class TutItem;

class TutorialManager : public engine::ComponentT<TutorialManager, Singleton<TutorialManager>> {
public:
    static constexpr int kSortingOrder = 1000;
    // Art pixels the hand travels in "meger" (up) and "meger2" (right).
    static constexpr float kHandTravel = 160;

    engine::Ref<engine::ui::Canvas> canvas;
    engine::Ref<engine::ui::Image> blockRaycast;
    engine::Color dark = engine::Color(0.02f, 0.01f, 0.06f, 0.72f);
    engine::Color transparent = engine::Color(0, 0, 0, 0);
    // Board steps: a light veil, so the units stay in plain sight.
    engine::Color white = engine::Color(1, 1, 1, 0.14f);
    engine::Ref<engine::ui::RectTransform> hand;
    engine::Ref<engine::SkeletonGraphic> handSke;
    // Ends the tutorial for good; shown with the blocking layer.
    engine::Ref<engine::ui::Button> btnSkip;
    bool isShowing = false;
    TutID menuTut = TutID::None;
    TutID showingTutID = TutID::None;
    bool isClick = false, isChanged = false, stepDone = false;
    // When set, no tutorial starts and a running one is stopped (and recorded as skipped).
    static inline bool skipTut = false;

    // What the hand shows: a tap at `from`, or a drag from `from` to `to` (screen pixels, y down).
    struct Gesture {
        engine::Vec2 from;
        std::optional<engine::Vec2> to;
    };
    // The gesture of the step in play, while a tutorial shows its hand; none otherwise.
    std::optional<Gesture> Pointing() const;
    // Whether a tutorial's script is running (it then shows and hides the buy buttons itself).
    bool Leading() const { return running_; }

    void Init();
    void ShowTut(TutID id);
    void ShowStep(TutUI tutUI, bool showHand, engine::Color color);
    // The hand at a screen point (and, for a drag, where it ends), shown or hidden.
    void ShowHand(bool isShow, engine::Vec2 screen, std::optional<engine::Vec2> end = std::nullopt);
    void PlayAnimTut(const std::string& animName);
    bool IsShowning() const { return isShowing; }
    void SetIsShowning(bool value);
    void OnSetupCamera(engine::Camera& camera);
    // The player's skip: every scripted tutorial is recorded as completed and the screen is
    // given back as the game has it without the tutorial.
    void Skip();

    // ---- listeners ----
    void OnPopupChanged(int popupCount);
    void OnClickTutUI(TutUI tutUI);
    void OnChangeDoiHinh();
    void OnClickMergeLine();
    void OnStart();

    // Whether the touch in progress went down on a lifted board window.
    static bool TouchOnBoardWindow();

    // Adds the builder that gives every game scene its tutorial, and the scene hooks.
    static void Install();
    static void Uninstall();
    // The tutorial layer, its marks on the game screen and the board windows.
    static TutorialManager* BuildForScene(engine::Scene& scene);

    void Update() override;
    void OnDestroy() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    engine::Routine RunLevel1();
    engine::Routine RunLevel2();
    engine::Routine RunMergeLine();
    static engine::Wait WaitForScene();
    void Begin(TutID id);
    void Finish();
    void Stop();
    TutItem* Item(TutUI tutUI) const;
    void PlaceBoardWindow(TutUI tutUI);
    void UpdateLayer();
    void FitHand();
    void HandToBlock();
    void HandToManager();
    void HandAtPlayButton();
    void ShowHpBars(bool on);
    void RewriteFormationForLevel2();
    void Highlight22(bool on);
    void RecordSkipped();

    bool running_ = false;
    // The tutorial whose script ran last in this scene (OnStart completes Level2); None after a stop.
    TutID current_ = TutID::None;
    bool handWanted_ = false;
    std::string handAnim_;
    std::optional<engine::Vec2> handFrom_, handTo_;
    TutUI stepUI_ = TutUI::BtnBuyRange;
    bool stepHand_ = false;
};

}  // namespace game
