/*
 * Turns taps on the cheat panel into direct changes to the battle, the board, the camera and the
 * saved profile. MakeTemplate builds the widgets and keeps them in the popup's Refs, RemapRefs
 * points a copy's Refs at its own widgets, and OnEnable then binds the handlers and fills the
 * labels. The arrow handlers for theme, units and skills only move a number held in the popup; the
 * select, spawn and unlock handlers read that number when tapped. Closing the panel sets the game
 * state to Prepare, so a handler that wants another state closes first and sets its own
 * afterwards.
 */
#include "ui/PopupCheat.h"

#include <algorithm>
#include <charconv>
#include <cfenv>
#include <cmath>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "board/GameEvent.h"
#include "board/Slot.h"
#include "core/EnumUtil.h"
#include "core/ILiveContent.h"
#include "game/BoardLayout.h"
#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/SkillInfo.h"
#include "profile/User.h"
#include "ui/PopupTemplates.h"

namespace game {

namespace {

using kit::SetText;

// The reference goes into the manager's own list, so length and entries are read afresh on each
// call and an index kept in the popup has to be checked against them again.
const std::vector<CharacterData*>& Chain(bool melee) {
    const CharacterDataManager& units = CharacterDataManager::Instance();
    return melee ? units.meelesMergerOrder : units.rangesMergerOrder;
}

// The unit at index of the chain, None when the chain has no such entry.
ItemID ChainUnit(bool melee, int index) {
    // An empty pointer in the chain counts as no entry too, so callers need to test only for None
    // before they use the id.
    const auto& chain = Chain(melee);
    if (index < 0 || index >= static_cast<int>(chain.size()) || !chain[index]) return ItemID::None;
    return chain[index]->id;
}

// Stops at the ends instead of wrapping: with 5 units, 4 + 1 stays 4 and 0 - 1 stays 0. An empty
// list leaves early, because the upper bound would be -1, below the lower one, and std::clamp does
// not allow that.
int MoveWithin(int index, int by, size_t count) {
    if (count == 0) return 0;
    return std::clamp(index + by, 0, static_cast<int>(count) - 1);
}

// Takes every live unit of that side off the board: out of its slot, destroyed, announced.
void RemoveUnits(CharacterSide side) {
    for (MainCharacter* unit :
         ILiveContent::GetAll<MainCharacter>([side](MainCharacter& u) { return u.characterSide == side; })) {
        // The slot is emptied only while it still holds this very unit; a slot that has taken
        // other content keeps it.
        if (Slot* slot = unit->slot.Get(); slot && slot->content() == unit) slot->SetContent(nullptr);
        unit->DestroyObj();
        // Listeners get the unit by reference after DestroyObj, so this order relies on the object
        // outliving that call.
        GameEvent::OnMerge.Invoke(*unit);
    }
}

}  // namespace

// ---- the rules ----

void PopupCheat::OnFight() {
    // Closing sets Prepare, which the battle start needs; started first, the close would set
    // Prepare over Playing.
    Close();
    // The game screen's own start is preferred; the manager is asked directly only when no game
    // screen exists.
    if (GameScene* screen = GameScene::main())
        screen->OnStart();
    else if (GameManager* gm = GameManager::Instance())
        gm->StartBattle();
}

// The flag is static in GameManager, so it outlives this popup, and a second tap turns it back.
void PopupCheat::OnHideUI() {
    GameManager::hideUI = !GameManager::hideUI;
}

// Stops at both ends: 2 + 1 stays 2. Only the number and its label change here; the profile learns
// of it in OnSelectTheme.
void PopupCheat::ChangeTheme(int by) {
    themeNumber = std::clamp(themeNumber + by, kMinTheme, kMaxTheme);
    SetText(txtThemeIndex, std::to_string(themeNumber));
}

// The profile is written before the load, so the scene comes up with the new index already in
// place.
void PopupCheat::OnSelectTheme() {
    User::Instance().SetMapIndex(themeNumber);
    engine::SceneManager::LoadScene("GameScene");
}

// The chain's length is read at the tap, so an index left from a longer chain is pulled back to
// the last unit.
void PopupCheat::ChangeMelee(int by) {
    meleeIdx = MoveWithin(meleeIdx, by, Chain(true).size());
    RefreshTexts();
}

void PopupCheat::ChangeRanger(int by) {
    rangerIdx = MoveWithin(rangerIdx, by, Chain(false).size());
    RefreshTexts();
}

bool PopupCheat::SpawnMelee() {
    return Spawn(true);
}

bool PopupCheat::SpawnRanger() {
    return Spawn(false);
}

// Places the unit on the board first and in the saved formation second, so a spawn the board
// refuses leaves the profile untouched. An absent unit, screen, manager or board ends it with
// false before a slot is asked for.
bool PopupCheat::Spawn(bool melee) {
    ItemID id = ChainUnit(melee, melee ? meleeIdx : rangerIdx);
    GameScene* screen = GameScene::main();
    GameManager* gm = GameManager::Instance();
    BoardLayout* board = gm ? gm->board() : nullptr;
    if (id == ItemID::None || !screen || !board) {
        engine::Log::Info("Cheat: no unit can be placed here");
        return false;
    }
    Slot* slot = screen->GetAvailableSlot();
    // A slot may come without a position, which counts as no free slot, since the position is
    // dereferenced below.
    if (!slot || !slot->position()) {
        engine::Log::Info("Cheat: no free slot for ", EnumUtil::ToString(id));
        return false;
    }
    // One copy of the position serves both the board and the formation, so the two cannot name
    // different cells.
    int2 pos = *slot->position();
    if (!board->SpawnContent(id, pos, 1)) return false;  // logged by the board
    User::Instance().AddContentDoiHinh(id, pos);
    return true;
}

void PopupCheat::ClearEnemy() {
    RemoveUnits(CharacterSide::Enemy);
    GameManager* gm = GameManager::Instance();
    // Looks at the live units again instead of taking the sweep for granted: while one enemy is
    // still listed, or without a manager, the panel stays open and the level goes on.
    bool left = ILiveContent::Contains<MainCharacter>(
        [](MainCharacter& u) { return u.characterSide == CharacterSide::Enemy; });
    if (!gm || left) return;
    // The win runs its end of level (reward, next level) with the panel out of the way: closed
    // later, it would set Prepare over Win.
    Close();
    gm->SetState(GameState::Win);
}

void PopupCheat::ClearQuanMinh() {
    RemoveUnits(CharacterSide::Player);
    if (GameManager* gm = GameManager::Instance()) gm->KillCanMergeFx();
    User& user = User::Instance();
    // The ids and the slots are emptied together, so neither list keeps entries the other has
    // lost. They are edited in place, hence the explicit Save, which comes before the event so
    // that its listeners find the formation already empty.
    user.doiHinh().quanIDs.clear();
    user.doiHinh().quanSlots.clear();
    user.Save();
    // The buy buttons come back over the emptied board.
    GameEvent::OnDoiHinhChanged.Invoke();
}

float PopupCheat::RoundSize(float size) {
    // As a double, the way the size is shown: 5.85f + 0.1f reads 5.95 and goes to 6.
    double tenths = static_cast<double>(size) * 10;
    // std::nearbyint follows the thread's current rounding mode, so the mode is set to
    // nearest-even for this one call and then put back for all other float code. A size of 6.25
    // gives 62.5 tenths, which rounds to 62 and returns 6.2.
    int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    double rounded = std::nearbyint(tenths);
    std::fesetround(previous);
    return static_cast<float>(rounded / 10);
}

void PopupCheat::ChangeSizeCam(float by) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    // A size of 0 or below would show nothing, and nothing could be tapped to come back.
    float size = RoundSize(camera->orthographicSize + by);
    // From 0.1 one more step down rounds to 0 and is lifted back to 0.1, so the panel cannot go
    // below kCameraStep.
    if (size < kCameraStep) size = kCameraStep;
    camera->orthographicSize = size;
    RefreshTexts();
}

// With 4 rows, stepping right from row 3 gives 4 and so returns to row 0, while stepping left from
// row 0 gives -1 and stays on row 0. An empty table also yields 0, so a caller must check for rows
// before indexing.
int PopupCheat::WrapSkillIndex(int index, int count) {
    return index >= 0 && index < count ? index : 0;
}

void PopupCheat::ChangeSkill(int by) {
    skillIndex = WrapSkillIndex(skillIndex + by, static_cast<int>(dictSkillsInfo().size()));
    RefreshTexts();
}

void PopupCheat::UnlockSelectedSkill() {
    auto rows = dictSkillsInfo();
    // The index is checked against the table once more, because skillIndex is a public field that
    // can be set without ChangeSkill. For an empty table i is 0, which is no row, so the empty
    // test has to come before rows[i].
    int i = WrapSkillIndex(skillIndex, static_cast<int>(rows.size()));
    if (rows.empty()) return;
    User::Instance().UnlockSkill(rows[i].skill);
    RefreshTexts();
}

void PopupCheat::RefreshTexts() {
    SetText(txtThemeIndex, std::to_string(themeNumber));
    ItemID melee = ChainUnit(true, meleeIdx), ranged = ChainUnit(false, rangerIdx);
    SetText(txtMeleeID, melee == ItemID::None ? "-" : EnumUtil::ToString(melee));
    SetText(txtRangerID, ranged == ItemID::None ? "-" : EnumUtil::ToString(ranged));
    if (engine::Camera* camera = engine::Camera::main()) {
        // The shortest text that reads back as the size: 5.85 stays 5.85, 6 is 6.
        char size[32];
        // to_chars writes no terminating zero, so the string is built from the buffer's start and
        // the returned end.
        auto [end, ec] = std::to_chars(size, size + sizeof size, camera->orthographicSize);
        SetText(txtSizeCam, ec == std::errc() ? std::string(size, end) : std::string("?"));
    }
    auto rows = dictSkillsInfo();
    int i = WrapSkillIndex(skillIndex, static_cast<int>(rows.size()));
    // Returns early, so the skill label has to stay the last one; a label added below would not be
    // filled while the table is empty.
    if (rows.empty()) {
        SetText(txtUnlockSkill, "-");
        return;
    }
    SetText(txtUnlockSkill, EnumUtil::ToString(rows[i].skill));
}

// ---- the template ----

namespace {

using engine::Vec2;
using kit::RectTransform;

// The width is what a full row takes: parts of 72 + 40 + 110 + 40 + 86 = 348, four gaps of 6 and a
// margin of 24 on either side make 420.
constexpr Vec2 kPanelSize{420, 600};
constexpr float kRowLeft = 24;  // the panel's inner margin

engine::Ref<engine::ui::Button> Small(engine::SceneObject* panel, std::string name, float x, float y,
                                      std::string text) {
    return engine::Ref<engine::ui::Button>(
        kit::TextButton(panel, std::move(name), kit::kTopLeft, {x, y}, {40, 44}, "ui/btn_blue", std::move(text), 24));
}

// A row: its caption, "<" value ">", and an action button when given.
struct Row {
    // MakeTemplate copies these into the popup's named Refs. For a row built without an action
    // text, action stays empty.
    engine::Ref<engine::ui::Button> previous, next, action;
    engine::Ref<engine::ui::Text> value;
};

Row MakeRow(engine::SceneObject* panel, const std::string& name, float y, std::string caption, std::string less,
            std::string more, std::string action) {
    // Left to right with 6 between: caption 72, "<" 40, value 110, ">" 40, action 86.
    constexpr float kCaption = 72, kArrow = 40, kValue = 110, kAction = 86, kGap = 6;
    // x runs along the left edges while kit::At is given centres, so half of each width is added:
    // the caption sits at 24 + 36 = 60, and the first arrow, whose edge is at 24 + 72 + 6 = 102,
    // at 122.
    float x = kRowLeft;
    engine::ui::Text* c =
        kit::Label(kit::At(panel, name + "Caption", kit::kTopLeft, {x + kCaption / 2, y}, {kCaption, 40}),
                   std::move(caption), 16);
    c->alignH = engine::TextAlignH::Left;
    x += kCaption + kGap;
    Row row;
    row.previous = Small(panel, name + "Previous", x + kArrow / 2, y, std::move(less));
    x += kArrow + kGap;
    RectTransform* box = kit::At(panel, name + "Value", kit::kTopLeft, {x + kValue / 2, y}, {kValue, 40});
    auto* frame = box->gameObject().AddComponent<engine::ui::Image>();
    frame->SetSprite(engine::Sprites::Find("ui/panel_inner"));
    frame->type = engine::ImageType::Sliced;
    frame->raycastTarget = false;
    engine::ui::Text* v = kit::Label(kit::At(&box->gameObject(), "txt", kit::kCentre, {0, -1}, {kValue - 6, 36}), "", 16);
    row.value = engine::Ref<engine::ui::Text>(v);
    x += kValue + kGap;
    row.next = Small(panel, name + "Next", x + kArrow / 2, y, std::move(more));
    x += kArrow + kGap;
    if (!action.empty())
        row.action = engine::Ref<engine::ui::Button>(kit::TextButton(panel, name + "Action", kit::kTopLeft,
                                                                     {x + kAction / 2, y}, {kAction, 44},
                                                                     "ui/btn_orange", std::move(action), 17));
    return row;
}

}  // namespace

// NewRoot fills root and returns the popup inside it, so the reference is good only while root
// lives. The caller owns the tree.
std::unique_ptr<engine::SceneObject> PopupCheat::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupCheat& popup = PopupTemplates::NewRoot<PopupCheat>(PopupID::PopupCheat, root);
    // The battle may be started from here: the game goes on behind the panel.
    popup.isPause = false;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", kPanelSize);
    popup.rootObj = engine::Ref<RectTransform>(panel);
    engine::SceneObject* p = &panel->gameObject();
    kit::Label(kit::At(p, "txtTitle", kit::kTop, {0, 44}, {300, 50}), "CHEATS", 34);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));

    // x counts from the panel's middle: at -96 and 96 two buttons of 184 leave a gap of 8 between
    // them.
    auto wide = [&](std::string name, float x, float y, std::string_view sprite, std::string text) {
        return engine::Ref<engine::ui::Button>(
            kit::TextButton(p, std::move(name), kit::kTop, {x, y}, {184, 54}, sprite, std::move(text), 22));
    };
    popup.btnFight = wide("btnFight", -96, 112, "ui/btn_green", "FIGHT");
    popup.btnHideUI = wide("btnHideUI", 96, 112, "ui/btn_purple", "HIDE UI");

    Row theme = MakeRow(p, "theme", 184, "THEME", "-", "+", "SELECT");
    popup.btnGiamTheme = theme.previous;
    popup.btnTangTheme = theme.next;
    popup.btnSelectTheme = theme.action;
    popup.txtThemeIndex = theme.value;
    Row melee = MakeRow(p, "melee", 248, "MELEE", "<", ">", "SPAWN");
    popup.btnPreIdMelee = melee.previous;
    popup.btnNextIdMelee = melee.next;
    popup.btnSpawnMelee = melee.action;
    popup.txtMeleeID = melee.value;
    Row ranged = MakeRow(p, "ranged", 312, "RANGED", "<", ">", "SPAWN");
    popup.btnPreIdRanger = ranged.previous;
    popup.btnNextIdRanger = ranged.next;
    popup.btnSpawnRanger = ranged.action;
    popup.txtRangerID = ranged.value;
    Row camera = MakeRow(p, "camera", 376, "CAMERA", "-", "+", "");
    popup.btnGiamSizeCam = camera.previous;
    popup.btnTangSizeCam = camera.next;
    popup.txtSizeCam = camera.value;
    Row skill = MakeRow(p, "skill", 440, "SKILL", "<", ">", "UNLOCK");
    popup.btnSkillLeft = skill.previous;
    popup.btnSkillRight = skill.next;
    popup.unlockSkill = skill.action;
    popup.txtUnlockSkill = skill.value;

    popup.btnClearEnemy = wide("btnClearEnemy", -96, 528, "ui/btn_red", "CLEAR ENEMY");
    popup.btnClearQuanMinh = wide("btnClearQuanMinh", 96, 528, "ui/btn_orange", "CLEAR MINE");
    return root;
}

// ---- the buttons ----

void PopupCheat::Bind() {
    // An empty Ref is skipped, so a panel without that button still binds the rest. Old listeners
    // go first because OnEnable can run repeatedly, and a second listener would run the action
    // twice for one tap.
    auto bind = [](const engine::Ref<engine::ui::Button>& b, std::function<void()> action) {
        engine::ui::Button* button = b.Get();
        if (!button) return;
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([action = std::move(action)] {
            AudioAssistant::PlaySound("BtnClick");
            action();
        });
    };
    bind(btnFight, [this] { OnFight(); });
    bind(btnHideUI, [this] { OnHideUI(); });
    bind(btnGiamTheme, [this] { ChangeTheme(-1); });
    bind(btnTangTheme, [this] { ChangeTheme(1); });
    bind(btnSelectTheme, [this] { OnSelectTheme(); });
    bind(btnPreIdMelee, [this] { ChangeMelee(-1); });
    bind(btnNextIdMelee, [this] { ChangeMelee(1); });
    bind(btnSpawnMelee, [this] { SpawnMelee(); });
    bind(btnPreIdRanger, [this] { ChangeRanger(-1); });
    bind(btnNextIdRanger, [this] { ChangeRanger(1); });
    bind(btnSpawnRanger, [this] { SpawnRanger(); });
    bind(btnClearEnemy, [this] { ClearEnemy(); });
    bind(btnClearQuanMinh, [this] { ClearQuanMinh(); });
    bind(btnTangSizeCam, [this] { ChangeSizeCam(kCameraStep); });
    bind(btnGiamSizeCam, [this] { ChangeSizeCam(-kCameraStep); });
    bind(btnSkillLeft, [this] { ChangeSkill(-1); });
    bind(btnSkillRight, [this] { ChangeSkill(1); });
    bind(unlockSkill, [this] { UnlockSelectedSkill(); });
}

// Binding waits until here because the listeners capture this, which has to be the popup being
// shown and not the template it was copied from.
void PopupCheat::OnEnable() {
    Popup::OnEnable();
    Bind();
    RefreshTexts();
}

// A button or label added to the popup must be listed here as well, or a copy's Ref would go on
// naming the template's widget. There are two loops because a braced list holds one type only.
void PopupCheat::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    for (auto* b : {&btnFight, &btnSelectTheme, &btnGiamTheme, &btnTangTheme, &btnHideUI, &btnPreIdMelee,
                    &btnNextIdMelee, &btnSpawnMelee, &btnClearEnemy, &btnClearQuanMinh, &btnPreIdRanger,
                    &btnNextIdRanger, &btnSpawnRanger, &btnTangSizeCam, &btnGiamSizeCam, &btnSkillLeft,
                    &btnSkillRight, &unlockSkill})
        remap.Remap(*b);
    for (auto* t : {&txtThemeIndex, &txtMeleeID, &txtRangerID, &txtSizeCam, &txtUnlockSkill}) remap.Remap(*t);
}

}  // namespace game
