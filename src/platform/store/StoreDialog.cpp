/*
 * Builds the purchase sheet as a tree of scene objects under one root and turns the first tap on
 * either button into one call of the caller's callback. Show creates the tree, wires the buttons
 * to Answer and records the dialog in a static Ref, which Current and ButtonPoint read. Answer and
 * Dismiss both end the sheet by destroying the root; they differ in whether the callback runs.
 */
#include "platform/store/StoreDialog.h"

#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Text.h"

namespace engine::store {

namespace {

using ui::RectTransform;

// The store's own look, plain and unlike the game's: a white sheet from the bottom edge.
constexpr Color kSheet = Color::FromBytes(250, 250, 252);
constexpr Color kInk = Color::FromBytes(28, 28, 32);
constexpr Color kMuted = Color::FromBytes(118, 118, 128);
constexpr Color kBlue = Color::FromBytes(10, 122, 255);
constexpr Color kLine = Color::FromBytes(224, 224, 230);

// Show overwrites this Ref and nothing here clears it, so Current relies on Get giving nullptr
// once the dialog is gone.
Ref<StoreDialog>& CurrentRef() {
    static Ref<StoreDialog> current;
    return current;
}

// An element of `size` whose centre sits `offset` (x right, y down) from the parent's top centre.
RectTransform* Place(SceneObject* parent, std::string name, Vec2 offset, Vec2 size) {
    // With both anchors on the same point the size delta is the plain size. The y offset is
    // negated because UI y grows upwards: offset 34 with height 30 covers 19 to 49 below the
    // parent's top.
    auto* rt = SceneObject::Create(std::move(name), parent)->AddComponent<RectTransform>();
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition({offset.x, -offset.y});
    return rt;
}

ui::Image* Fill(RectTransform* rt, Color colour, bool rounded) {
    auto* img = rt->gameObject().AddComponent<ui::Image>();
    if (rounded) {
        // The plain rounded shape when the art is loaded; a flat colour without it.
        if (SpritePtr s = Sprites::TryFind("shapes/rounded")) {
            img->SetSprite(s);
            img->type = ImageType::Sliced;
        }
    }
    img->SetColor(colour);
    return img;
}

ui::Text* Words(RectTransform* rt, std::string text, float size, Color colour) {
    auto* t = rt->gameObject().AddComponent<ui::Text>();
    t->SetText(std::move(text));
    t->fontSize = size;
    t->SetColor(colour);
    t->richText = false;  // product texts are shown as they are
    // A label lies over its button, so it must let the tap through to the face below.
    t->raycastTarget = false;
    return t;
}

}  // namespace

StoreDialog* StoreDialog::Show(const std::string& title, const std::string& price, std::function<void(bool)> answer) {
    // Checked before any object is made, so a refusal leaves nothing behind. The answer is not
    // called in that case; the caller has to handle nullptr.
    if (!Engine::TryCurrent()) {
        Log::Error("The store's purchase sheet needs a current Engine");
        return nullptr;
    }
    SceneObject* root = SceneObject::Create("StoreDialog");
    SceneManager::DontDestroyOnLoad(*root);
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortingLayerName = "UI";
    canvas->sortingOrder = kSortingOrder;
    auto* dialog = root->AddComponent<StoreDialog>();
    dialog->answer_ = std::move(answer);

    // The dim field takes every touch, so nothing of the game reacts while the sheet is up.
    auto* dim = SceneObject::Create("dim", root)->AddComponent<RectTransform>();
    dim->Stretch();
    // The anchors reach half a canvas beyond each edge: on a canvas 600 wide they run from -300 to
    // 900.
    dim->SetAnchors({-0.5f, -0.5f}, {1.5f, 1.5f});
    Fill(dim, Color(0, 0, 0, 0.5f), false)->raycastTarget = true;

    auto* sheet = SceneObject::Create("sheet", root)->AddComponent<RectTransform>();
    sheet->SetAnchors({0, 0}, {1, 0});
    sheet->SetPivot({0.5f, 0});
    // Full width by the anchors, 330 high; moved down by 20 below, it shows 310, and the Cancel
    // button ends at 303.
    sheet->SetSizeDelta({0, 330});
    sheet->SetAnchoredPosition({0, -20});  // the rounded lower corners stay below the edge
    Fill(sheet, kSheet, true);
    SceneObject* s = &sheet->gameObject();

    Words(Place(s, "txtStore", {0, 34}, {400, 30}), "Local Store", 20, kMuted);
    Fill(Place(s, "line", {0, 58}, {400, 2}), kLine, false)->raycastTarget = false;
    Words(Place(s, "txtTitle", {0, 98}, {400, 44}), title, 30, kInk);
    Words(Place(s, "txtPrice", {0, 142}, {400, 40}), price, 28, kBlue);

    // Offset 29 centres the label in the 58 high face. Buy at 206 covers 177 to 235 and Cancel at
    // 274 covers 245 to 303, which leaves a gap of 10.
    auto button = [&](const char* name, float y, Color face, Color ink, const char* label) {
        RectTransform* rt = Place(s, name, {0, y}, {360, 58});
        Fill(rt, face, true);
        Words(Place(&rt->gameObject(), "label", {0, 29}, {340, 50}), label, 26, ink);
        return rt->gameObject().AddComponent<ui::Button>();
    };
    dialog->btnBuy = Ref<ui::Button>(button("btnBuy", 206, kBlue, Color::White(), "Buy"));
    dialog->btnCancel = Ref<ui::Button>(button("btnCancel", 274, Color::FromBytes(236, 236, 240), kBlue, "Cancel"));
    // The listeners hold a Ref instead of the raw pointer, so a click that comes after the dialog
    // is gone finds nullptr and does nothing.
    Ref<StoreDialog> self(dialog);
    dialog->btnBuy->onClick.AddListener([self] {
        if (StoreDialog* d = self.Get()) d->Answer(Choice::Buy);
    });
    dialog->btnCancel->onClick.AddListener([self] {
        if (StoreDialog* d = self.Get()) d->Answer(Choice::Cancel);
    });
    CurrentRef() = self;
    return dialog;
}

StoreDialog* StoreDialog::Current() { return CurrentRef().Get(); }

std::optional<Vec2> StoreDialog::ButtonPoint(Choice choice) {
    StoreDialog* d = Current();
    if (!d) return std::nullopt;
    // The button, its transform or its screen rectangle can each be absent, and any of these ends
    // in nullopt.
    ui::Button* b = (choice == Choice::Buy ? d->btnBuy : d->btnCancel).Get();
    RectTransform* rt = b ? RectTransform::Of(b->gameObject()) : nullptr;
    std::optional<Rect> r = rt ? ui::RectTransformUtility::ScreenRect(*rt) : std::nullopt;
    if (!r) return std::nullopt;
    return Vec2{r->x + r->w / 2, r->y + r->h / 2};
}

// The flag is set first, so a second tap before the object is gone gives no second answer. The
// callback is moved to a local and called last: it may show another sheet, and no member is
// touched after it.
void StoreDialog::Answer(Choice choice) {
    if (answered_) return;
    answered_ = true;
    auto answer = std::move(answer_);
    answer_ = {};
    engine::Destroy(&gameObject());
    if (answer) answer(choice == Choice::Buy);
}

// Marks the sheet answered as well, so a tap that still arrives is ignored by Answer.
void StoreDialog::Dismiss() {
    answer_ = {};
    answered_ = true;
    engine::Destroy(&gameObject());
}

}  // namespace engine::store
