/*
 * Builds a showcase scene of interface controls, world sprites and labels, laid out for a screen
 * of 450 by 975 pixels. Register makes the scene known, and Build fills it: BuildWorld first
 * creates the camera and the world objects, because both canvases are then attached to that
 * camera. Small helpers place a rectangle (Box from the parent's top-left corner, Fill stretched
 * over the parent) and put a picture, text or button on it. GalleryDriver, added last, is the part
 * that acts over time: it opens the popup and later presses a button with an injected touch.
 */
#include "app/UIGallery.h"

#include <string>
#include <string_view>

#include "platform/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/render/TextRenderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/UI.h"

namespace game {

using namespace engine;
using engine::ui::Button;
using engine::ui::Canvas;
using engine::ui::CanvasGroup;
using engine::ui::GridLayoutGroup;
using engine::ui::PopupAnimator;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;
using engine::ui::Slider;
using engine::ui::Text;
using engine::ui::Toggle;
using UIImage = engine::ui::Image;

namespace {

constexpr Color kGold = Color::FromBytes(255, 214, 74);
// The one outline colour shared by interface labels and the world label, so both kinds of text
// match.
constexpr Color kInk = Color::FromBytes(58, 38, 24);

// An element at a rectangle of its parent given from the parent's top-left corner, y down.
RectTransform* Box(SceneObject* parent, std::string name, Rect r, Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject* o = SceneObject::Create(std::move(name), parent);
    auto* rt = o->AddComponent<RectTransform>();
    // Both anchors sit at the parent's top-left corner, so the size delta is the plain size and
    // the position does not depend on the parent's size.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot(pivot);
    rt->SetSizeDelta({r.w, r.h});
    // The anchored position is where the pivot lies, with y up, hence the minus sign. {12, 14,
    // 150, 46} with a centred pivot gives (87, -37). With pivot {0.5, 0}, {4, 8, 80, 84} gives
    // (44, -92), the middle of the bottom edge.
    rt->SetAnchoredPosition({r.x + pivot.x * r.w, -(r.y + (1 - pivot.y) * r.h)});
    return rt;
}

// Stretched over the parent, inset by the given edges.
RectTransform* Fill(SceneObject* parent, std::string name, float inset = 0) {
    SceneObject* o = SceneObject::Create(std::move(name), parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetOffsetMin({inset, inset});
    // The maximum offset is negative because it is measured from the parent's top-right corner
    // inwards. An inset of 3 in a 182 by 28 parent leaves 176 by 22.
    rt->SetOffsetMax({-inset, -inset});
    return rt;
}

// Adds the image to the object of an existing rectangle and returns it, so a caller can go on to
// set a tint, a fill or the aspect rule.
UIImage* Picture(RectTransform* rt, std::string_view sprite, engine::ImageType type = engine::ImageType::Simple) {
    auto* img = rt->gameObject().AddComponent<UIImage>();
    img->SetSprite(Sprites::Find(sprite));
    img->type = type;
    return img;
}

// A rectangle with a positive width places the label from the parent's top-left corner; without
// one, the label is stretched over the whole parent.
Text* Label(SceneObject* parent, std::string text, float size, Color color = Color::White(),
            float outline = 2.5f, Rect r = {}) {
    RectTransform* rt = r.w > 0 ? Box(parent, "label", r) : Fill(parent, "label");
    auto* t = rt->gameObject().AddComponent<Text>();
    t->SetText(std::move(text));
    t->font = "Fredoka-Bold";
    t->fontSize = size;
    t->SetColor(color);
    t->outlineWidth = outline;
    t->outlineColor = kInk;
    // Keeps the text out of touch tests, so a touch on a button's caption is not taken by the
    // label lying over it.
    t->raycastTarget = false;
    return t;
}

// The picture and the button share one object, and the caption is a child of it. With empty text
// no label is made, which leaves room for the caller to add an icon and a shifted text of its own.
Button* MakeButton(SceneObject* parent, std::string name, Rect r, std::string_view sprite, std::string text,
                   float textSize = 24) {
    RectTransform* rt = Box(parent, std::move(name), r);
    Picture(rt, sprite, engine::ImageType::Sliced);
    auto* b = rt->gameObject().AddComponent<Button>();
    if (!text.empty()) Label(&rt->gameObject(), std::move(text), textSize);
    return b;
}

// Makes a root object with a sprite in world units. The layer name decides the coarse drawing
// order, and the order number sorts sprites within that layer.
SpriteRenderer* WorldSprite(std::string name, std::string_view sprite, Vec2 at, float scale, const char* layer,
                            int order = 0) {
    SceneObject* o = SceneObject::Create(std::move(name));
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetLocalScale({scale, scale, 1});
    auto* r = o->AddComponent<SpriteRenderer>();
    r->SetSprite(sprite);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
}

// Holds a touch down on the pressed-look button for the last frames of a run, so the gallery
// shows the press feedback; and lets the popup pop open at the start.
struct GalleryDriver : ComponentT<GalleryDriver> {
    // Build sets both references after adding the component, so they must be in place before Start
    // and Update read them. Get may give null, and then the step is skipped.
    Ref<RectTransform> pressTarget;
    Ref<PopupAnimator> popup;
    // Set once the touch has been sent, so it is injected a single time. No release follows here,
    // which is what keeps the button in its pressed look.
    bool pressed = false;
    void Start() override {
        if (PopupAnimator* p = popup.Get()) p->Play("Open");
    }
    void Update() override {
        RectTransform* rt = pressTarget.Get();
        // Waits until frame 20, so the ordinary look is on screen first. A run that ends sooner
        // never shows the press.
        if (pressed || !rt || Time::frameCount() < 20) return;
        // When the rectangle has no screen position yet, the flag stays false and the next frame
        // tries again.
        if (auto c = ui::RectTransformUtility::ScreenRect(*rt)) {
            Input::InjectTouchDown(c->Center());
            pressed = true;
        }
    }
};

Camera* BuildWorld() {
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<Camera>();
    // The value is half the visible height: 2 * 4.875 = 9.75 units over 975 pixels. On a 450 pixel
    // wide screen x therefore runs from -2.25 to 2.25.
    camera->orthographicSize = 4.875f;  // 100 pixels per world unit on the 975 pixel screen
    camera->backgroundColor = Color::FromBytes(32, 46, 74);

    // Background: the board's ground, scaled to the screen.
    WorldSprite("ground", "board/mapBG_1", {0, 0}, 450.0f / 540.0f, "Background");
    // Default: a row of slots each side.
    for (int i = 0; i < 4; ++i) {
        // Gives columns at -1.5, -0.5, 0.5 and 1.5, centred on the camera. The unit rows below use
        // the same formula, so changing it here alone moves the units off their slots.
        float x = -1.5f + i;
        WorldSprite("slot", "board/slot_enemy", {x, -1.75f}, 0.8f, "Default");
        WorldSprite("slot", "board/slot_player", {x, -3.6f}, 0.8f, "Default");
    }
    // Character: units standing on their slots.
    const char* units[] = {"Danh_Gan_3", "Danh_Xa_2", "Danh_Gan_5", "Danh_Xa_6"};
    for (int i = 0; i < 4; ++i) {
        SceneObject* u = SceneObject::Create(units[i]);
        // A quarter unit below the centre of the player slots at -3.6. The enemies keep the same
        // distance from their slots (-2.0 against -1.75).
        u->transform().SetPosition({-1.5f + i, -3.85f, 0});
        u->transform().SetLocalScale({0.55f, 0.55f, 1});
        auto* skel = u->AddComponent<SkeletonAnimation>();
        skel->skeletonName = units[i];
        skel->startingAnimation = "idle";
        skel->sortingLayerName = "Character";
    }
    const char* enemies[] = {"Werewolf", "Poison_Spider", "Rock_Hurler", "Fire_Demon"};
    for (int i = 0; i < 4; ++i) {
        SceneObject* u = SceneObject::Create(enemies[i]);
        u->transform().SetPosition({-1.5f + i, -2.0f, 0});
        // The negative x scale mirrors the skeleton left to right, while its size stays 0.45 on
        // both axes.
        u->transform().SetLocalScale({-0.45f, 0.45f, 1});
        auto* skel = u->AddComponent<SkeletonAnimation>();
        skel->skeletonName = enemies[i];
        skel->startingAnimation = "idle";
        skel->sortingLayerName = "Character";
    }
    // Foreground: effects over the units, and the link line of a bonus merge.
    WorldSprite("burst", "fx/merge_burst", {-0.5f, -3.35f}, 0.9f, "Foreground");
    // Within the Foreground layer the link line has order 1, so the star at 2 lies over it while
    // the burst and the ring at 0 lie under it.
    WorldSprite("star", "fx/star", {1.5f, -3.0f}, 1.2f, "Foreground", 2);
    WorldSprite("ring", "fx/can_merge_ring", {-1.5f, -4.2f}, 0.8f, "Foreground");
    SceneObject* line = SceneObject::Create("link");
    auto* lr = line->AddComponent<LineRenderer>();
    lr->SetPositions({{-1.5f, -3.3f, 0}, {-0.5f, -3.0f, 0}, {0.5f, -3.3f, 0}, {1.5f, -3.0f, 0}});
    lr->width = 0.09f;
    lr->color = Color::FromBytes(120, 230, 255, 230);
    lr->sortingLayerName = "Foreground";
    lr->sortingOrder = 1;
    // A world label on the board.
    SceneObject* tag = SceneObject::Create("world label");
    tag->transform().SetPosition({0, -2.75f, 0});
    auto* text = tag->AddComponent<TextRenderer>();
    text->text = "<color=#FF6B6B>ENEMY</color> vs <color=#7CFC00>PLAYER</color>";
    text->style.font = "Fredoka-Bold";
    // World text is measured in world units: 0.26 is 26 pixels at 100 pixels per unit, and the
    // outline of 0.025 is 2.5 pixels, the same as the default of Label.
    text->style.size = 0.26f;
    text->style.outlineWidth = 0.025f;
    text->style.outlineColor = kInk;
    text->size = {4, 0.4f};
    text->sortingLayerName = "Foreground";
    return camera;
}

}  // namespace

void UIGallery::Register() {
    // The check makes repeated calls harmless: a scene already registered under this name is kept.
    if (!SceneManager::IsRegistered(kScene)) SceneManager::Register(kScene, &UIGallery::Build);
}

void UIGallery::Build(Scene&) {
    Camera* camera = BuildWorld();

    SceneObject* root = SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<Canvas>();
    canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
    canvas->SetWorldCamera(*camera);

    // ---- top bar: gold, level, settings ----
    RectTransform* bar = Box(root, "gold", {12, 14, 150, 46});
    Picture(bar, "ui/pill_topbar", engine::ImageType::Sliced);
    // Larger than the 46 pixel high pill on purpose of the layout: it starts at -8, -4 and so
    // overhangs the pill's left, top and bottom edges.
    Picture(Box(&bar->gameObject(), "coin", {-8, -4, 54, 54}), "ui/coin");
    // The text box starts at 44, close to the coin's right edge at -8 + 54 = 46.
    Label(&bar->gameObject(), "12.5K", 26, Color::White(), 2.5f, {44, 0, 100, 46});
    Label(root, "LEVEL 7", 30, Color::White(), 3, {150, 14, 150, 46});
    Button* gear = MakeButton(root, "settings", {384, 10, 52, 54}, "ui/btn_round_blue", "");
    Picture(Box(&gear->gameObject(), "icon", {10, 9, 32, 32}), "ui/icon_gear");
    // Reaches 38 + 18 = 56 across a button 52 wide, so the dot sticks out of the top-right corner
    // by 4 pixels each way.
    Picture(Box(&gear->gameObject(), "notice", {38, -4, 18, 18}), "ui/notice_dot");

    // ---- title ribbon with a tagged label ----
    RectTransform* ribbon = Box(root, "ribbon", {45, 66, 360, 70});
    Picture(ribbon, "ui/ribbon", engine::ImageType::Sliced);
    Label(&ribbon->gameObject(), "UI <color=#FFD64A>GALLERY</color>", 30, Color::White(), 3,
          {40, 6, 280, 44});

    // ---- the panel with the controls ----
    RectTransform* panel = Box(root, "panel", {12, 138, 426, 470});
    Picture(panel, "ui/panel", engine::ImageType::Sliced);
    // Parent of the controls up to the canvas groups; their rectangles count from the panel's
    // top-left corner, not from the screen's.
    SceneObject* p = &panel->gameObject();

    // Buttons: normal, with an icon, not interactable, and held down (press feedback).
    Button* play = MakeButton(p, "play", {22, 24, 122, 54}, "ui/btn_green", "PLAY");
    // The three buttons are 122 wide and start 130 apart, which leaves gaps of 8. This one gets no
    // caption from MakeButton, so the coin and the price can be placed side by side.
    Button* buy = MakeButton(p, "buy", {152, 24, 122, 54}, "ui/btn_orange", "");
    Picture(Box(&buy->gameObject(), "coin", {12, 11, 30, 30}), "ui/coin");
    Label(&buy->gameObject(), "288", 24, Color::White(), 2.5f, {40, 0, 76, 50});
    Button* locked = MakeButton(p, "locked", {282, 24, 122, 54}, "ui/btn_grey", "");
    Picture(Box(&locked->gameObject(), "lock", {14, 10, 30, 30}), "ui/lock");
    Label(&locked->gameObject(), "LOCK", 22, Color::White(), 2.5f, {42, 0, 72, 50});
    locked->SetInteractable(false);

    // Toggles on and off, and a slider.
    auto toggle = [&](const char* name, Rect r, bool on) {
        RectTransform* rt = Box(p, name, r);
        UIImage* bg = Picture(rt, on ? "ui/toggle_on" : "ui/toggle_off");
        auto* t = rt->gameObject().AddComponent<Toggle>();
        // An on knob starts at 86 - 44 = 42 and ends at 82, leaving the same margin of 4 on the
        // right that an off knob has on the left.
        RectTransform* knob = Box(&rt->gameObject(), "knob", {on ? r.w - 44.0f : 4.0f, 4, 40, 40});
        Picture(knob, "ui/toggle_knob");
        // The background and the knob were already chosen from `on`, so the starting state is set
        // without raising the change event.
        t->SetIsOnWithoutNotify(on);
        // The raw pointer is captured by value. The image sits on the same object as the toggle
        // that holds this listener, so the two belong together.
        t->onValueChanged.AddPersistentListener([bg](bool v) {
            bg->SetSprite(Sprites::Find(v ? "ui/toggle_on" : "ui/toggle_off"));
        });
        return t;
    };
    toggle("music", {24, 96, 86, 48}, true);
    toggle("sound", {118, 96, 86, 48}, false);
    RectTransform* sl = Box(p, "slider", {222, 106, 182, 28});
    Picture(sl, "ui/slider_track", engine::ImageType::Sliced);
    auto* slider = sl->gameObject().AddComponent<Slider>();
    RectTransform* fillArea = Fill(&sl->gameObject(), "fill area", 3);
    RectTransform* fill = Fill(&fillArea->gameObject(), "fill");
    Picture(fill, "ui/slider_fill", engine::ImageType::Sliced);
    RectTransform* handleArea = Fill(&sl->gameObject(), "handle area");
    // Insets the left and right ends only, so the travel area is 182 - 24 = 158 wide and the
    // knob's centre stays clear of the track's ends.
    handleArea->SetOffsetMin({12, 0});
    handleArea->SetOffsetMax({-12, 0});
    RectTransform* handle = Fill(&handleArea->gameObject(), "handle");
    // With anchors stretched vertically the delta is added to the parent's height: 28 + 12 = 40,
    // so the knob stands out of the track.
    handle->SetSizeDelta({40, 12});
    Picture(handle, "ui/slider_knob");
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->SetValueWithoutNotify(0.62f);

    // A horizontal fill (progress) and a radial fill.
    RectTransform* back = Box(p, "progress", {24, 164, 270, 32});
    Picture(back, "ui/progress_back", engine::ImageType::Sliced);
    UIImage* bar1 = Picture(Fill(&back->gameObject(), "fill", 4), "ui/progress_fill");
    bar1->type = engine::ImageType::Filled;
    bar1->fillMethod = engine::FillMethod::Horizontal;
    // The caption on this bar is fixed text, so the two must be changed together.
    bar1->SetFillAmount(0.65f);
    Label(&back->gameObject(), "65%", 20);
    RectTransform* radial = Box(p, "radial", {330, 150, 60, 60});
    UIImage* dim = Picture(radial, "ui/star_filled");
    // The darkened star is the backdrop; the pie above it uses the same sprite at full colour, so
    // the missing 30 percent shows as a dim remainder.
    dim->SetColor(Color(0.25f, 0.25f, 0.3f, 1));
    UIImage* pie = Picture(Fill(&radial->gameObject(), "pie"), "ui/star_filled");
    pie->type = engine::ImageType::Filled;
    pie->fillMethod = engine::FillMethod::Radial360;
    pie->fillOrigin = engine::FillOrigin::Top;
    pie->SetFillAmount(0.7f);

    // A grid of skill cards; one shows a hero as an interface skeleton picture.
    RectTransform* gridRt = Box(p, "grid", {20, 214, 386, 116});
    auto* grid = gridRt->gameObject().AddComponent<GridLayoutGroup>();
    // Four cells and three gaps take 4 * 88 + 3 * 10 = 382 of the 386 pixels, and the centred
    // alignment splits the rest.
    grid->cellSize = {88, 108};
    grid->spacing = {10, 0};
    grid->childAlignment = ui::TextAnchor::MiddleCenter;
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 4;
    // The empty last entry selects the skeleton branch in the loop. This array and the backgrounds
    // must both keep four entries to match the loop's bound.
    const char* skills[] = {"ui/skill_CAB", "ui/skill_GUN", "ui/skill_ICE", ""};
    const char* bgs[] = {"ui/HeroBg_2", "ui/HeroBg_3", "ui/HeroBg_4", "ui/HeroBg_5"};
    for (int i = 0; i < 4; ++i) {
        // The position of zero is a placeholder, since the grid group lays out its children.
        RectTransform* cell = Box(&gridRt->gameObject(), "cell", {0, 0, 88, 108});
        Picture(cell, bgs[i]);
        cell->gameObject().AddComponent<Button>();
        if (skills[i][0]) {
            Picture(Box(&cell->gameObject(), "icon", {8, 10, 72, 72}), skills[i])->preserveAspect = true;
        } else {
            // The pivot at the bottom centre makes the later scale of 0.78 shrink the hero towards
            // its feet line instead of the box's middle.
            RectTransform* hero = Box(&cell->gameObject(), "hero", {4, 8, 80, 84}, {0.5f, 0});
            auto* g = hero->gameObject().AddComponent<SkeletonGraphic>();
            g->skeletonName = "Danh_Gan_7";
            g->startingAnimation = "ui";
            hero->transform().SetLocalScale({0.78f, 0.78f, 1});
        }
        // Cell i gets i + 1 stars, at most three, so the row shows 1, 2, 3 and 3. They start at x
        // 6, 32 and 58, and the last ends at 82 of 88.
        for (int s = 0; s <= i && s < 3; ++s) {
            Picture(Box(&cell->gameObject(), "star", {6.0f + s * 26, 84, 24, 24}), "ui/star_filled");
        }
    }

    // A scroll list of rows, clipped to its viewport and scrolled a little.
    RectTransform* view = Box(p, "list", {22, 340, 250, 112});
    Picture(view, "ui/panel_inner", engine::ImageType::Sliced)->SetColor(Color(0.85f, 0.8f, 0.75f, 1));
    auto* list = view->gameObject().AddComponent<ScrollRect>();
    RectTransform* content = Fill(&view->gameObject(), "content");
    // Replaces the full stretch from Fill: the content keeps the viewport's width but hangs from
    // its top edge, and with the pivot at the top it grows downwards. The size and position are
    // reset afterwards because they are relative to the anchors.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    content->SetAnchoredPosition({0, 0});
    auto* rows = content->gameObject().AddComponent<GridLayoutGroup>();
    // A row of 234 plus padding of 8 on each side fills the viewport's 250 exactly.
    rows->cellSize = {234, 40};
    rows->spacing = {0, 6};
    rows->padding = {8, 8, 8, 8};
    rows->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    rows->constraintCount = 1;
    // Lets the content's size follow its rows. Eight rows need 8 * 40 + 7 * 6 + 16 = 378 pixels
    // against a viewport of 112, so there is something to scroll.
    content->gameObject().AddComponent<ui::ContentSizeFitter>();
    const char* badges[] = {"ui/badge_green", "ui/badge_orange", "ui/badge_purple", "ui/badge_red"};
    for (int i = 0; i < 8; ++i) {
        MakeButton(&content->gameObject(), "row", {0, 0, 234, 40}, badges[i % 4], "Reward " + std::to_string(i + 1),
                   20);
    }
    list->content = content;
    // Positive y moves the content up. The first row spans 8 to 48 below the content's top, so 14
    // of its 40 pixels are hidden.
    content->SetAnchoredPosition({0, 22});  // mid-scroll: the top row is cut by the viewport

    // Canvas groups: the same badge at full and half alpha.
    RectTransform* solid = Box(p, "group 1", {286, 344, 120, 48});
    Picture(solid, "ui/badge_purple", engine::ImageType::Sliced);
    Label(&solid->gameObject(), "ALPHA 1", 20);
    RectTransform* faded = Box(p, "group 0.5", {286, 402, 120, 48});
    // The group's alpha covers the object and its children, so the badge and its label fade
    // together without changing their own colours.
    faded->gameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    Picture(faded, "ui/badge_purple", engine::ImageType::Sliced);
    Label(&faded->gameObject(), "ALPHA 0.5", 20);

    // ---- labels: wrapping, colour tags, outline and shadow ----
    Text* info = Label(root, "", 22, Color::White(), 2.5f, {20, 612, 410, 70});
    info->SetText(
        "Win <color=#FFD64A>500 gold</color> and <color=#7CFC00>x3</color> on the spin, or "
        "<color=#FF6B6B>lose</color> it all!");
    info->wrap = true;
    info->shadowOffset = {0, 3};

    // ---- a popup on a canvas above: opened with its animator ----
    SceneObject* top = SceneObject::Create("Popup Canvas");
    auto* popupCanvas = top->AddComponent<Canvas>();
    popupCanvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
    popupCanvas->SetWorldCamera(*camera);
    // Puts this canvas over the first one, whose order is left at its default.
    popupCanvas->sortingOrder = 20;
    RectTransform* tip = Box(top, "tooltip", {262, 676, 176, 80});
    auto* anim = tip->gameObject().AddComponent<PopupAnimator>();
    Picture(tip, "ui/tooltip", engine::ImageType::Sliced);
    Label(&tip->gameObject(), "Popup\n<color=#FFD64A>order 20</color>", 20, Color::White(), 2.5f,
          {8, 4, 160, 64});
    // The tail starts at 76 in a box 80 high: it overlaps the box by 4 pixels to hide the seam and
    // hangs 12 below it.
    Picture(Box(&tip->gameObject(), "tail", {20, 76, 28, 16}), "ui/tooltip_tail");

    // Hold the green button down near the end of a short run to show its press feedback.
    auto* driver = root->AddComponent<GalleryDriver>();
    driver->pressTarget = &play->rectTransform();
    // Build itself plays nothing; the driver starts the opening animation when its Start runs.
    driver->popup = anim;
}

}  // namespace game
