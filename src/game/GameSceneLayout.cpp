// The game screen's canvas: what stands where, and the room it finds around the board.
//
// Reference size 450 x 975. The level, the marks and the gold stay on screen; everything else
// hangs in three full-screen groups under "Buttons" (the canvas group the debug switch hides):
// "Left", "Right" and "Bottom", which the "HideUI" clip slides off the screen's edges when the
// battle starts. Elements are anchored to the corner or edge they sit by, so other screen sizes
// keep them there.

#include <algorithm>
#include <memory>

#include "game/GameManager.h"
#include "game/GameScene.h"
#include "game/UiKit.h"
#include "core/SceneOverlay.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/render/Sprites.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/Services.h"

namespace game {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::ui::RectTransform;
using namespace kit;

// A round button with an icon and a notice dot in its upper right corner (hidden).
engine::ui::Button* IconButton(SceneObject* parent, std::string name, Vec2 anchor, Vec2 offset,
                               std::string_view colour, std::string_view icon,
                               engine::Ref<engine::ui::Image>* notice = nullptr) {
    engine::ui::Button* b = MakeButton(parent, std::move(name), anchor, offset, {54, 54}, colour, false);
    Picture(At(&b->gameObject(), "icon", {0.5f, 0.5f}, {0, -2}, {34, 34}), icon);
    if (notice) {
        engine::ui::Image* dot = Picture(At(&b->gameObject(), "notice", kTopRight, {-6, 6}, {22, 22}), "ui/notice_dot");
        dot->gameObject().SetActive(false);
        *notice = engine::Ref<engine::ui::Image>(dot);
    }
    return b;
}

// A buy button: the kind on top, the price with its coin (or video) icon below, and the "x2"
// badge of a video purchase at its corner.
engine::ui::Button* BuyButton(SceneObject* parent, std::string name, float x, std::string kind,
                              engine::Ref<engine::ui::Text>& price, engine::Ref<engine::ui::Image>& icon,
                              engine::Ref<engine::ui::Image>& extra, engine::Ref<RectTransform>& unit) {
    engine::ui::Button* b = MakeButton(parent, std::move(name), kBottom, {x, -67}, {130, 80}, "ui/btn_orange");
    SceneObject* o = &b->gameObject();
    // The unit on sale stands at the button's left, its head over the top edge; the texts make room.
    RectTransform* feet = At(o, "iconUnit", kBottomLeft, {23, -7}, {0, 0});
    feet->transform().SetLocalScale({1.1f, 1.1f, 1});
    unit = engine::Ref<RectTransform>(feet);
    Label(At(o, "kind", kTop, {16, 21}, {100, 34}), std::move(kind), 20);
    icon = engine::Ref<engine::ui::Image>(Picture(At(o, "iconPice", kTop, {-12, 54}, {26, 26}), "ui/coin"));
    engine::ui::Text* t = Label(At(o, "price", kTop, {36, 54}, {66, 36}), "", 24);
    t->alignH = engine::TextAlignH::Left;
    price = engine::Ref<engine::ui::Text>(t);
    RectTransform* badge = At(o, "extra", kTopRight, {-6, 2}, {46, 28});
    engine::ui::Image* img = Picture(badge, "ui/badge_red");
    img->preserveAspect = false;
    img->type = engine::ImageType::Sliced;
    Label(At(&badge->gameObject(), "x2", {0.5f, 0.5f}, {0, -1}, {46, 28}), "x2", 18);
    badge->gameObject().SetActive(false);
    extra = engine::Ref<engine::ui::Image>(img);
    return b;
}

// An invisible place with the anchors and position a buy button takes in the first levels.
RectTransform* Place(SceneObject* parent, std::string name, float x) {
    return At(parent, std::move(name), kBottom, {x, -67}, {130, 80});
}

// A store offer: a purple tile with the offered unit's picture standing at its bottom.
engine::ui::Button* OfferButton(SceneObject* parent, std::string name, Vec2 anchor, Vec2 offset,
                                engine::Ref<RectTransform>& place) {
    engine::ui::Button* b = MakeButton(parent, std::move(name), anchor, offset, {86, 84}, "ui/btn_purple");
    // The picture's feet; its scale fits a unit's art into the tile.
    RectTransform* feet = At(&b->gameObject(), "hero", {0.5f, 1}, {0, -12}, {0, 0});
    feet->transform().SetLocalScale({0.46f, 0.46f, 1});
    place = engine::Ref<RectTransform>(feet);
    b->gameObject().SetActive(false);
    return b;
}

// A gift crow: the flapping crow carrying its gold, the gold written under it. The crow faces
// right; the right one is mirrored to face into the screen.
engine::ui::Button* CrowButton(SceneObject* parent, std::string name, Vec2 anchor, bool mirrored,
                               engine::Ref<engine::ui::Text>& text) {
    RectTransform* rt = At(parent, std::move(name), anchor, {0, 0}, {116, 100});
    auto* hit = rt->gameObject().AddComponent<engine::ui::Image>();
    hit->SetColor(Color(1, 1, 1, 0));  // the tap area only
    auto* button = rt->gameObject().AddComponent<engine::ui::Button>();
    RectTransform* flyer = Group(&rt->gameObject(), "flyer");
    RectTransform* body = At(&flyer->gameObject(), "crow", {0.5f, 0.5f}, {0, -10}, {100, 76});
    auto* crow = body->gameObject().AddComponent<engine::SkeletonGraphic>();
    crow->skeletonName = "ConQua";
    crow->startingAnimation = "fly";
    crow->startingLoop = true;
    crow->useRealTime = false;
    crow->pivot = {0.5f, 0.5f};
    body->transform().SetLocalScale({mirrored ? -0.5f : 0.5f, 0.5f, 1});
    Picture(At(&flyer->gameObject(), "coin", kBottom, {-26, -12}, {22, 22}), "ui/coin");
    engine::ui::Text* t = Label(At(&flyer->gameObject(), "gold", kBottom, {12, -12}, {60, 28}), "", 22);
    t->alignH = engine::TextAlignH::Left;
    text = engine::Ref<engine::ui::Text>(t);
    rt->gameObject().SetActive(false);
    return button;
}

std::shared_ptr<engine::AnimationClip> HideUIClip() {
    auto clip = std::make_shared<engine::AnimationClip>();
    clip->name = "HideUI";
    clip->length = 0.45f;
    using P = engine::AnimatedProperty;
    // Slow to leave, then quick: the keys ease in.
    clip->curves.push_back({"Buttons/Bottom", P::PositionY, {{0, 0}, {0.2f, -40}, {0.45f, -320}}});
    clip->curves.push_back({"Buttons/Left", P::PositionX, {{0, 0}, {0.2f, -40}, {0.45f, -320}}});
    clip->curves.push_back({"Buttons/Right", P::PositionX, {{0, 0}, {0.2f, 40}, {0.45f, 320}}});
    return clip;
}

void SetCentre(const engine::Ref<engine::ui::Button>& b, Vec2 fromEdge, bool right) {
    engine::ui::Button* button = b.Get();
    if (!button) return;
    if (auto* rt = button->gameObject().GetComponent<RectTransform>())
        rt->SetAnchoredPosition({right ? -fromEdge.x : fromEdge.x, -fromEdge.y});
}

}  // namespace

GameScene* GameScene::Create() {
    SceneObject* root = SceneObject::Create("GameScreen");
    root->AddComponent<engine::ui::Canvas>();
    GameScene* screen = root->AddComponent<GameScene>();
    // The screen of the scene from now on, so the scene's builder can install its hooks.
    main_ = engine::Ref<GameScene>(screen);

    // ---- always on screen: level, marks, gold ----
    screen->txtLevel = engine::Ref<engine::ui::Text>(Label(At(root, "txtLevel", kTop, {0, 42}, {260, 50}), "", 34));
    for (int i = 0; i < GameManager::kDefaultLevelsInMap; ++i) {
        RectTransform* mark = At(root, "note" + std::to_string(i), kTop, {-108.0f + 36 * i, 90}, {32, 32});
        auto* img = mark->gameObject().AddComponent<engine::ui::Image>();
        img->raycastTarget = false;
        screen->bgBall.emplace_back(img);
    }
    screen->iconGold = engine::Ref<engine::ui::Image>(Picture(At(root, "iconGold", kTopLeft, {34, 138}, {40, 40}), "ui/coin"));
    engine::ui::Text* gold = Label(At(root, "txtGold", kTopLeft, {111, 138}, {110, 40}), "", 26);
    gold->alignH = engine::TextAlignH::Left;
    screen->txtGold = engine::Ref<engine::ui::Text>(gold);

    // ---- the buttons, in groups the battle slides away ----
    RectTransform* buttons = Group(root, "Buttons");
    screen->btnGroup = engine::Ref<engine::ui::CanvasGroup>(buttons->gameObject().AddComponent<engine::ui::CanvasGroup>());
    SceneObject* left = &Group(&buttons->gameObject(), "Left")->gameObject();
    SceneObject* right = &Group(&buttons->gameObject(), "Right")->gameObject();
    SceneObject* bottom = &Group(&buttons->gameObject(), "Bottom")->gameObject();

    screen->btnRemoveAds = engine::Ref<engine::ui::Button>(
        IconButton(left, "btnRemoveAds", kTopLeft, {38, 38}, "ui/btn_round_red", "ui/icon_remove_ads"));
    screen->btnSetting = engine::Ref<engine::ui::Button>(
        IconButton(right, "btnSetting", kTopRight, {-38, 38}, "ui/btn_round_blue", "ui/icon_gear"));
    screen->btnCard = engine::Ref<engine::ui::Button>(IconButton(right, "btnCard", kTopRight, {-162, 138},
                                                                 "ui/btn_round_green", "ui/icon_cards", &screen->noticeCard));
    screen->btnCollection = engine::Ref<engine::ui::Button>(
        IconButton(right, "btnCollection", kTopRight, {-100, 138}, "ui/btn_round_purple", "ui/icon_collection",
                   &screen->noticeCollection));
    screen->btnHero = engine::Ref<engine::ui::Button>(
        IconButton(right, "btnHero", kTopRight, {-224, 138}, "ui/btn_round_red", "ui/icon_hero"));
    screen->btnShop = engine::Ref<engine::ui::Button>(IconButton(right, "btnShop", kTopRight, {-38, 138},
                                                                 "ui/btn_round_orange", "ui/icon_shop", &screen->shopNotice));

    screen->btnInAppMelee = engine::Ref<engine::ui::Button>(
        OfferButton(left, "btnInAppMelee", kTopLeft, {52, 208}, screen->meleeTf));
    screen->btnInAppRange = engine::Ref<engine::ui::Button>(
        OfferButton(right, "btnInAppRange", kTopRight, {-52, 208}, screen->rangeTf));

    screen->conQuaLeft = engine::Ref<engine::ui::Button>(CrowButton(left, "conQuaLeft", kTopLeft, false, screen->conQuaLeftText));
    screen->conQuaRight =
        engine::Ref<engine::ui::Button>(CrowButton(right, "conQuaRight", kTopRight, true, screen->conQuaRightText));
    engine::ui::Button* box = MakeButton(left, "quaBox", kTopLeft, {160, 208}, {70, 70}, "ui/gift_box", false);
    box->gameObject().SetActive(false);
    screen->quaBox = engine::Ref<engine::ui::Button>(box);

    screen->btnBuyMeele = engine::Ref<engine::ui::Button>(
        BuyButton(bottom, "btnBuyMeele", -152, "MELEE", screen->txtGoldMeele, screen->iconPiceMeele,
                  screen->extraMeele, screen->iconMeele));
    engine::ui::Button* play = MakeButton(bottom, "btnPlay", kBottom, {0, -67}, {130, 80}, "ui/btn_green");
    Label(At(&play->gameObject(), "label", {0.5f, 0.5f}, {0, -2}, {130, 80}), "PLAY", 30);
    screen->btnPlay = engine::Ref<engine::ui::Button>(play);
    screen->btnBuyRange = engine::Ref<engine::ui::Button>(
        BuyButton(bottom, "btnBuyRange", 152, "RANGED", screen->txtGoldRange, screen->iconPiceRange,
                  screen->extraRange, screen->iconRange));
    // In the first levels the buy buttons close up on the play button.
    screen->btnMeleePos = engine::Ref<RectTransform>(Place(bottom, "btnMeleePos", -140));
    screen->btnRangePos = engine::Ref<RectTransform>(Place(bottom, "btnRangePos", 140));

    // The developer's cheat button, outside the button group so hiding the interface keeps it.
    engine::ui::Button* cheat = MakeButton(root, "btnCheat", kTopLeft, {34, 92}, {60, 30}, "ui/btn_red");
    Label(At(&cheat->gameObject(), "label", {0.5f, 0.5f}, {0, -1}, {60, 30}), "CHEAT", 15);
    cheat->gameObject().SetActive(false);
    screen->btnCheat = engine::Ref<engine::ui::Button>(cheat);

    auto* animation = root->AddComponent<engine::ClipAnimation>();
    animation->AddClip(HideUIClip(), "HideUI");
    screen->anim = engine::Ref<engine::ClipAnimation>(animation);
    screen->sceneOverlayCanvas = engine::Ref<engine::ui::Canvas>(SceneOverlay::Create());
    return screen;
}

float GameScene::BannerPixels() {
    return services::BannerHeight ? std::max(0.0f, services::BannerHeight()) : 0.0f;
}

void GameScene::LayoutAroundBoard() {
    laidOutFor_ = engine::Screen::size();
    bannerPixels_ = BannerPixels();
    auto* canvas = gameObject().GetComponent<engine::ui::Canvas>();
    GameManager* gm = GameManager::Instance();
    engine::Camera* camera = engine::Camera::main();
    if (!canvas || !gm || !camera || canvas->scaleFactor() <= 0) return;
    float k = 1 / canvas->scaleFactor();
    Vec2 size = laidOutFor_ * k;

    // The bottom buttons stand above the banner while it shows. Their group keeps its place, so
    // the "HideUI" clip still slides it from 0.
    engine::ui::Button* play = btnPlay.Get();
    if (engine::SceneObject* bottom = play ? play->gameObject().parent() : nullptr) {
        float room = bannerPixels_ * k, shift = room - bannerRoom_;
        bannerRoom_ = room;
        for (size_t i = 0; shift != 0 && i < bottom->childCount(); ++i)
            if (auto* rt = RectTransform::Of(*bottom->GetChild(i)))
                rt->SetAnchoredPosition(rt->anchoredPosition() + Vec2{0, shift});
    }
    // The board with its frame, in canvas units from the top-left corner.
    constexpr float kFrame = 0.35f;
    engine::Vec3 a = camera->WorldToScreenPoint({gm->minX - kFrame, gm->maxY + kFrame, 0});
    engine::Vec3 b = camera->WorldToScreenPoint({gm->maxX + kFrame, gm->minY - kFrame, 0});
    float boardTop = std::min(a.y, b.y) * k, boardBottom = std::max(a.y, b.y) * k;
    float boardLeft = std::min(a.x, b.x) * k, boardRight = std::max(a.x, b.x) * k;
    float sideRoom = std::min(boardLeft, size.x - boardRight);

    // Under the gold row, or beside the board when the screen is wide and the band is thin.
    constexpr float kBarBottom = 166, kOfferH = 84, kOfferW = 86, kCrowW = 116;
    float band = boardTop - kBarBottom;
    Vec2 offer, crow;
    if (band >= kOfferH || sideRoom < kOfferW + 4) {
        float y = kBarBottom + std::max(band, kOfferH) / 2;
        offer = {8 + kOfferW / 2, y};
        crow = {offer.x + kOfferW / 2 + 12 + kCrowW / 2, y - 10};
    } else {
        float x = sideRoom / 2;
        offer = {x, boardTop + 12 + kOfferH / 2};
        crow = {x, std::min(offer.y + kOfferH / 2 + 70, boardBottom - 60)};
    }
    SetCentre(btnInAppMelee, offer, false);
    SetCentre(btnInAppRange, offer, true);
    SetCentre(conQuaLeft, crow, false);
    SetCentre(conQuaRight, crow, true);
    SetCentre(quaBox, crow, false);
}

}  // namespace game
