/*
 * Shows three on/off settings and writes changes to the user profile. A tap runs the listener set
 * by Bind, which plays the click and calls Switch; Switch stores the value and ShowState then
 * draws what the profile reports, not what was tapped. OnShow binds the switches again on each
 * opening, so a change made elsewhere in the meantime is picked up. MakeTemplate builds just the
 * objects and leaves listeners and the version text to OnShow.
 */
#include "ui/PopupSetting.h"

#include "audio/AudioAssistant.h"
#include "game/UiKit.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"
#include "ui/PopupTemplates.h"

namespace game {

std::string PopupSetting::VersionText() {
    return std::string("v.") + GL_VERSION;
}

// The three On... methods differ in the Kind they pass. They store and redraw as a tap does, but
// without the click sound, which belongs to the listener in Bind.
void PopupSetting::OnMusic(bool on) {
    Switch(Kind::Music, on);
}

void PopupSetting::OnSound(bool on) {
    Switch(Kind::Sound, on);
}

void PopupSetting::OnVibrate(bool on) {
    Switch(Kind::Vibrate, on);
}

// The store comes before ShowState, because ShowState reads the value back from the profile; the
// other way round it would draw the old state.
void PopupSetting::Switch(Kind kind, bool on) {
    User& user = User::Instance();
    switch (kind) {
        case Kind::Music: user.SetEnableMusic(on); break;
        case Kind::Sound: user.SetEnableSound(on); break;
        case Kind::Vibrate: user.SetEnableVibrate(on); break;
    }
    ShowState(kind);
}

// Picks the value, the switch and the picture for one setting, then draws them. A new Kind needs a
// case here and in Switch, and Bind's choice of toggle must know it too, or picture stays null
// while the rest goes on.
void PopupSetting::ShowState(Kind kind) {
    const User& user = User::Instance();
    bool on = false;
    engine::ui::Toggle* toggle = nullptr;
    engine::ui::Image* bg = nullptr;
    const std::string* picture = nullptr;
    switch (kind) {
        case Kind::Music:
            on = user.EnableMusic();
            toggle = btnMusic.Get();
            bg = musicBG.Get();
            picture = on ? &musicOn : &musicOff;
            break;
        case Kind::Sound:
            on = user.EnableSound();
            toggle = btnSound.Get();
            bg = soundBG.Get();
            picture = on ? &soundOn : &soundOff;
            break;
        case Kind::Vibrate:
            on = user.EnableVibrate();
            toggle = btnVibrate.Get();
            bg = vibrateBG.Get();
            picture = on ? &vibrateOn : &vibrateOff;
            break;
    }
    if (toggle) {
        // Setting the toggle without notifying keeps this redraw from firing onValueChanged, which
        // would lead back into Switch and play the click on every opening.
        toggle->SetIsOnWithoutNotify(on);
        if (auto* knob = toggle->gameObject().GetComponent<engine::ui::Image>())
            knob->SetSprite(engine::Sprites::Find(on ? toggleOn : toggleOff));
    }
    if (bg) bg->SetSprite(engine::Sprites::Find(*picture));
}

// A missing toggle ends the binding early, so that row's picture is not refreshed either.
void PopupSetting::Bind(Kind kind) {
    engine::ui::Toggle* toggle = (kind == Kind::Music ? btnMusic : kind == Kind::Sound ? btnSound : btnVibrate).Get();
    if (!toggle) return;
    // Bind runs on every show, so the old listeners go first; otherwise the second opening would
    // play two clicks and store twice per tap.
    toggle->onValueChanged.RemoveAllListeners();
    // The listener keeps a plain this, so the toggle must not outlive the popup it was bound for.
    toggle->onValueChanged.AddListener([this, kind](bool on) {
        AudioAssistant::PlaySound("BtnClick");
        Switch(kind, on);
    });
    ShowState(kind);
}

// ---- the template ----

namespace {

using engine::Vec2;
using kit::RectTransform;

constexpr Vec2 kPanelSize{400, 440};

// A row: the picture that shows the setting on or off, its name and its switch.
void MakeRow(engine::SceneObject* panel, const std::string& name, float y, std::string caption,
             std::string_view sprite, engine::Ref<engine::ui::Image>& bg, engine::Ref<engine::ui::Toggle>& toggle) {
    // The picture and the switch are handed back through bg and toggle, which are the popup's own
    // Ref members. The sprites given here are a starting look that ShowState replaces.
    RectTransform* round = kit::At(panel, name + "BG", kit::kTopLeft, {62, y}, {64, 64});
    engine::ui::Image* picture = kit::Picture(round, sprite);
    bg = engine::Ref<engine::ui::Image>(picture);
    // 80 is half the caption's width of 160. All rows share this x and align left, so the captions
    // begin on one line.
    engine::ui::Text* label =
        kit::Label(kit::At(panel, name + "Caption", kit::kTopLeft, {106 + 80, y}, {160, 44}), std::move(caption), 26);
    label->alignH = engine::TextAlignH::Left;
    RectTransform* sw = kit::At(panel, "btn" + name, kit::kTopRight, {-78, y}, {108, 56});
    auto* knob = sw->gameObject().AddComponent<engine::ui::Image>();
    knob->SetSprite(engine::Sprites::Find("ui/toggle_on"));
    knob->preserveAspect = true;
    toggle = engine::Ref<engine::ui::Toggle>(sw->gameObject().AddComponent<engine::ui::Toggle>());
}

}  // namespace

std::unique_ptr<engine::SceneObject> PopupSetting::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupSetting& popup = PopupTemplates::NewRoot<PopupSetting>(PopupID::PopupSetting, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", kPanelSize);
    popup.rootObj = engine::Ref<RectTransform>(panel);
    engine::SceneObject* p = &panel->gameObject();
    kit::Label(kit::At(p, "txtTitle", kit::kTop, {0, 46}, {300, 52}), "SETTINGS", 36);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    // The rows sit 84 apart, at 132, 216 and 300, inside a panel 440 high.
    MakeRow(p, "Music", 132, "MUSIC", popup.musicOn, popup.musicBG, popup.btnMusic);
    MakeRow(p, "Sound", 216, "SOUND", popup.soundOn, popup.soundBG, popup.btnSound);
    MakeRow(p, "Vibrate", 300, "VIBRATION", popup.vibrateOn, popup.vibrateBG, popup.btnVibrate);
    engine::ui::Text* version = kit::Label(kit::At(p, "txtVersion", kit::kBottom, {0, -40}, {300, 30}), "", 20);
    version->SetColor(kit::kPanelInk);
    version->outlineWidth = 0;
    popup.txtVersion = engine::Ref<engine::ui::Text>(version);
    return root;
}

// Binding happens here and not in MakeTemplate because Bind captures the instance, which has to be
// the popup on screen.
void PopupSetting::OnShow() {
    Popup::OnShow();
    if (engine::ui::Text* t = txtVersion.Get()) t->SetText(VersionText());
    Bind(Kind::Vibrate);
    Bind(Kind::Music);
    Bind(Kind::Sound);
}

// The Ref members declared in this class are listed here, and a new one must be added. The sprite
// names are plain strings and need no remapping.
void PopupSetting::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(btnVibrate);
    remap.Remap(btnMusic);
    remap.Remap(btnSound);
    remap.Remap(vibrateBG);
    remap.Remap(musicBG);
    remap.Remap(soundBG);
    remap.Remap(txtVersion);
}

}  // namespace game
