#pragma once
// PopupCheat: the developer's cheat panel, opened by the game screen's cheat button (shown in a
// debug build or with --cheats). Each button does one thing to the game in play:
//
//     fight          start the battle (the panel closes first, so the battle starts from Prepare)
//     hide UI        flip GameManager::hideUI (the game screen's buttons go; the cheat button stays)
//     theme - / +    themeNumber within 0..2; "select" makes it the profile's MapIndex and
//                    reloads the game scene
//     melee / ranged < >   pick a unit of the chain (within its bounds); "spawn" places it on a
//                    free player slot and into the saved formation
//     clear enemy    every enemy unit goes (OnMerge for each); with none left the level is won
//     clear mine     every player unit goes, the can-merge marks return to their pool and the
//                    saved formation is emptied
//     camera - / +   the main camera's size by 0.1, rounded to one decimal (halves to even)
//     skill < >      a row of the skill table (an index off either end becomes 0); "unlock"
//                    unlocks that row's skill in the profile
//
// The rules are plain member functions (tests call them); the buttons only reach them.

#include <string>

#include "platform/scene/Ref.h"
#include "ui/Popup.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class PopupCheat : public engine::ComponentT<PopupCheat, Popup> {
public:
    // The theme numbers the panel offers.
    static constexpr int kMinTheme = 0, kMaxTheme = 2;
    static constexpr float kCameraStep = 0.1f;

    engine::Ref<engine::ui::Button> btnFight, btnSelectTheme, btnGiamTheme, btnTangTheme, btnHideUI, btnPreIdMelee,
        btnNextIdMelee, btnSpawnMelee, btnClearEnemy, btnClearQuanMinh, btnPreIdRanger, btnNextIdRanger,
        btnSpawnRanger, btnTangSizeCam, btnGiamSizeCam, btnSkillLeft, btnSkillRight, unlockSkill;
    engine::Ref<engine::ui::Text> txtThemeIndex, txtMeleeID, txtRangerID, txtSizeCam, txtUnlockSkill;
    int themeNumber = 1;
    int meleeIdx = 0, rangerIdx = 0, skillIndex = 0;

    PopupCheat() = default;
    PopupCheat(const PopupCheat&) = default;

    // ---- the buttons' rules ----
    void OnFight();
    void OnHideUI();
    // themeNumber + by, kept within kMinTheme..kMaxTheme.
    void ChangeTheme(int by);
    // The profile's MapIndex = themeNumber, and the game scene loads again.
    void OnSelectTheme();
    // The index + by within the chain's bounds.
    void ChangeMelee(int by);
    void ChangeRanger(int by);
    // The selected unit on a random free player slot, added to the saved formation; false (logged)
    // when no slot is free or the unit cannot be placed.
    bool SpawnMelee();
    bool SpawnRanger();
    void ClearEnemy();
    void ClearQuanMinh();
    // The main camera's orthographic size + by, rounded to one decimal.
    void ChangeSizeCam(float by);
    // skillIndex + by; an index outside the skill table becomes 0.
    void ChangeSkill(int by);
    void UnlockSelectedSkill();

    // size rounded to one decimal, halves to the even neighbour (0.25 -> 0.2, 0.75 -> 0.8).
    static float RoundSize(float size);
    // index when it is a row of a table of `count` rows, else 0.
    static int WrapSkillIndex(int index, int count);

    // Shows the selections in the labels.
    void RefreshTexts();

    // The panel's template: a dimmed backdrop and a rounded panel with every button, laid out
    // for any portrait screen; inactive, with popupID PopupCheat.
    static std::unique_ptr<engine::SceneObject> MakeTemplate();

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override;

private:
    void Bind();
    bool Spawn(bool melee);
};

}  // namespace game
