/*
 * Builds the game screen and runs its purchases and the start of battle. Create makes the objects,
 * then Init fills them and subscribes to the event bus, whose events lead back to Refresh. Refresh
 * works out the two prices and rebinds the buy buttons through BindBuy, which chooses between
 * paying with gold and watching a video. A gold purchase is charged in BuyWithGold and placed by
 * Claim, on the board first and then in the saved formation. isPlaying keeps the buy buttons
 * hidden once OnStart has begun the battle.
 */
#include "board/GameScene.h"

#include <algorithm>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/MainCharacter.h"
#include "board/BoardLayout.h"
#include "board/GridCreator.h"
#include "board/GameManager.h"
#include "board/Slot.h"
#include "core/GameEvent.h"
#include "core/NumberUtils.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/render/Sprites.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"

namespace game {

namespace {

using engine::Color;
using engine::Rect;
using engine::SceneObject;
using engine::ui::RectTransform;

constexpr Color kInk = Color::FromBytes(58, 38, 24);

// An element at a rectangle of its parent from the parent's top-left corner, y down.
RectTransform* Box(SceneObject* parent, std::string name, Rect r) {
    // The pivot is the centre, so the position is the rectangle's middle with y negated: {20, 868,
    // 130, 80} lands at (85, -908).
    SceneObject* o = SceneObject::Create(std::move(name), parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({r.w, r.h});
    rt->SetAnchoredPosition({r.x + 0.5f * r.w, -(r.y + 0.5f * r.h)});
    return rt;
}

engine::ui::Text* Label(SceneObject* parent, std::string text, float size, Rect r) {
    auto* t = Box(parent, "label", r)->gameObject().AddComponent<engine::ui::Text>();
    t->SetText(std::move(text));
    t->font = "Fredoka-Bold";
    t->fontSize = size;
    t->SetColor(Color::White());
    t->outlineWidth = 2.5f;
    t->outlineColor = kInk;
    // Keeps the text out of pointer hits, so a caption does not take the taps meant for its
    // button.
    t->raycastTarget = false;
    return t;
}

// The image and the button share one object. The caption is left to the caller, who adds it as a
// child Label.
engine::ui::Button* MakeButton(SceneObject* parent, std::string name, Rect r, std::string_view sprite) {
    RectTransform* rt = Box(parent, std::move(name), r);
    auto* img = rt->gameObject().AddComponent<engine::ui::Image>();
    img->SetSprite(engine::Sprites::Find(sprite));
    img->type = engine::ImageType::Sliced;
    return rt->gameObject().AddComponent<engine::ui::Button>();
}

// Like SetText below, does nothing when the reference is empty, so callers need not check which
// parts of the screen exist.
void Show(const engine::Ref<engine::ui::Button>& b, bool on) {
    if (engine::ui::Button* button = b.Get()) button->gameObject().SetActive(on);
}

void SetText(const engine::Ref<engine::ui::Text>& t, std::string text) {
    if (engine::ui::Text* label = t.Get()) label->SetText(std::move(text));
}

// Null when there is no game manager or it has no board; callers must test for it.
BoardLayout* Board() {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->board() : nullptr;
}

// Picks the unit with the smallest mergeOrder, whatever the order of the list: 3, 1, 2 gives the
// unit with 1. Null entries are skipped, the earlier unit wins a tie, and a list without units
// gives the fallback.
ItemID FirstOfChain(const std::vector<CharacterData*>& chain, ItemID fallback) {
    const CharacterData* best = nullptr;
    for (const CharacterData* d : chain)
        if (d && (!best || d->mergeOrder < best->mergeOrder)) best = d;
    return best ? best->id : fallback;
}

}  // namespace

GameScene* GameScene::main() {
    return main_.Get();
}

void GameScene::Awake() {
    main_ = engine::Ref<GameScene>(this);
}

// The events are static and outlive the screen, so each listener added in Init has to be removed
// here. A new subscription there needs its counterpart in this method.
void GameScene::OnDestroy() {
    GameEvent::OnItemChanged.RemoveListener(this, &GameScene::OnItemChanged);
    GameEvent::OnGameStateChanged.RemoveListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameScene::Refresh);
    // main_ is cleared only if it still names this screen; a newer one may have registered itself
    // in Awake before this one goes.
    if (main_.GetUnchecked() == this) main_.Reset();
}

// Covers each Ref member of the class, including the elements of bgBall. A Ref added to the class
// needs its line here.
void GameScene::RemapRefs(const engine::RefRemap& remap) {
    remap.Remap(btnPlay);
    remap.Remap(btnBuyMeele);
    remap.Remap(btnBuyRange);
    remap.Remap(txtGoldMeele);
    remap.Remap(txtGoldRange);
    remap.Remap(txtLevel);
    remap.Remap(txtGold);
    remap.Remap(bgBall);
}

GameScene* GameScene::Create() {
    SceneObject* root = SceneObject::Create("GameScreen");
    root->AddComponent<engine::ui::Canvas>();
    GameScene* screen = root->AddComponent<GameScene>();
    // The texts that change start empty; Init and Refresh fill them in.
    screen->txtLevel = engine::Ref<engine::ui::Text>(Label(root, "", 34, {75, 18, 300, 50}));
    RectTransform* coin = Box(root, "iconGold", {14, 116, 40, 40});
    coin->gameObject().AddComponent<engine::ui::Image>()->SetSprite(engine::Sprites::Find("ui/coin"));
    screen->txtGold = engine::Ref<engine::ui::Text>(Label(root, "", 26, {56, 116, 110, 40}));
    screen->txtGold->alignH = engine::TextAlignH::Left;
    for (int i = 0; i < GameManager::kDefaultLevelsInMap; ++i) {
        // Marks are 32 wide at a step of 36, which leaves a gap of 4: the first starts at x 99,
        // the second at 135.
        RectTransform* mark = Box(root, "note" + std::to_string(i), {99.0f + 36 * i, 74, 32, 32});
        auto* img = mark->gameObject().AddComponent<engine::ui::Image>();
        img->raycastTarget = false;
        screen->bgBall.emplace_back(img);
    }

    engine::ui::Button* melee = MakeButton(root, "btnBuyMeele", {20, 868, 130, 80}, "ui/btn_orange");
    // The rectangles of a button's labels count from the button's own corner, not from the
    // screen's.
    screen->txtGoldMeele = engine::Ref<engine::ui::Text>(Label(&melee->gameObject(), "", 24, {0, 36, 130, 40}));
    Label(&melee->gameObject(), "MELEE", 20, {0, 4, 130, 34});
    engine::ui::Button* play = MakeButton(root, "btnPlay", {160, 868, 130, 80}, "ui/btn_green");
    Label(&play->gameObject(), "PLAY", 30, {0, 0, 130, 80});
    engine::ui::Button* range = MakeButton(root, "btnBuyRange", {300, 868, 130, 80}, "ui/btn_orange");
    screen->txtGoldRange = engine::Ref<engine::ui::Text>(Label(&range->gameObject(), "", 24, {0, 36, 130, 40}));
    Label(&range->gameObject(), "RANGED", 20, {0, 4, 130, 34});
    screen->btnBuyMeele = engine::Ref<engine::ui::Button>(melee);
    screen->btnPlay = engine::Ref<engine::ui::Button>(play);
    screen->btnBuyRange = engine::Ref<engine::ui::Button>(range);
    return screen;
}

// Can run again on the same screen: it resets the state left by the last battle and replaces its
// listeners instead of adding to them.
void GameScene::Init() {
    const CharacterDataManager& units = CharacterDataManager::Instance();
    meeleID = FirstOfChain(units.meelesMergerOrder, ItemID::Danh_Gan_1);
    rangeID = FirstOfChain(units.rangesMergerOrder, ItemID::Danh_Xa_1);
    User& user = User::Instance();
    meeleGold = user.GoldBuyMeele();
    rangeGold = user.GoldBuyRange();
    // Must be reset before Refresh below, which shows the buy buttons only while this is false.
    isPlaying = false;
    for (auto* b : {btnPlay.Get(), btnBuyMeele.Get(), btnBuyRange.Get()})
        if (b) b->SetInteractable(true);
    if (engine::ui::Button* play = btnPlay.Get()) {
        play->onClick.RemoveAllListeners();
        play->onClick.AddListener([this] { OnStart(); });
    }
    Show(btnPlay, true);
    // PlayingLevel counts from zero, so a stored 4 shows as 5. In a bonus level the Refresh call
    // further down replaces this text, so it has to stay after this line.
    SetText(txtLevel, "LEVEL " + std::to_string(user.Item(ItemID::PlayingLevel) + 1));
    SetText(txtGold, NumberUtils::ToKMB(user.Item(ItemID::Gold)));
    if (GameManager* gm = GameManager::Instance()) gm->screen.OnStart = [this] { OnStart(); };
    RefreshNotes();
    Refresh();
    GameEvent::OnGameStateChanged.RemoveListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnGameStateChanged.AddListener(this, &GameScene::OnGameStateChanged);
    GameEvent::OnItemChanged.RemoveListener(this, &GameScene::OnItemChanged);
    GameEvent::OnItemChanged.AddListener(this, &GameScene::OnItemChanged);
    GameEvent::OnDoiHinhChanged.RemoveListener(this, &GameScene::Refresh);
    GameEvent::OnDoiHinhChanged.AddListener(this, &GameScene::Refresh);
}

// Relies on meeleGold and rangeGold being current, so Refresh sets them first. Having too little
// gold turns the button into a video purchase: 500 gold against a price of 628 shows FREE. A price
// of 0 never does, since gold of 0 or more covers it.
void GameScene::BindBuy(bool melee) {
    engine::ui::Button* button = (melee ? btnBuyMeele : btnBuyRange).Get();
    if (!button) return;
    User& user = User::Instance();
    int32_t price = melee ? meeleGold : rangeGold;
    bool video = user.Item(ItemID::Gold) < price;
    // Clearing first leaves one action on the button, however often Refresh runs.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([this, melee, video] {
        if (video)
            BuyWithVideo(melee);
        else
            BuyWithGold(melee);
    });
    SetText(melee ? txtGoldMeele : txtGoldRange, video ? "FREE" : NumberUtils::ToKMB(price));
}

void GameScene::Refresh() {
    GameManager* gm = GameManager::Instance();
    // A bonus level has a fixed board, so nothing is sold and the buttons stay hidden; the prices
    // are not touched.
    if (gm && gm->isLevelBonus) {
        SetText(txtLevel, "Level Bonus");
        Show(btnBuyMeele, false);
        Show(btnBuyRange, false);
        Show(btnPlay, false);
        return;
    }
    User& user = User::Instance();
    // An owed unit makes the price 0, which BindBuy then treats as an ordinary gold purchase.
    meeleGold = user.ThuaSlotMeeleAds() > 0 ? 0 : user.GoldBuyMeele();
    rangeGold = user.ThuaSlotRangeAds() > 0 ? 0 : user.GoldBuyRange();
    // Only whether a slot exists matters here; the random choice made by the call is dropped.
    bool free = GetAvailableSlot() != nullptr;
    Show(btnBuyMeele, free && !isPlaying);
    Show(btnBuyRange, free && !isPlaying);
    BindBuy(true);
    BindBuy(false);
}

void GameScene::OnItemChanged(ItemID id, int value) {
    // During a bonus level the text stays as Refresh set it.
    if (id == ItemID::PlayingLevel && !GameManager::isPlayLevelBonus)
        SetText(txtLevel, "Level " + std::to_string(value + 1));
    if (id == ItemID::Gold) {
        SetText(txtGold, NumberUtils::ToKMB(value));
        // A new amount of gold can move either button across its price, so both must be bound
        // again.
        Refresh();
    }
}

void GameScene::OnGameStateChanged(GameState state) {
    // The buttons leave the screen for the battle.
    if (state != GameState::Playing) return;
    Show(btnBuyMeele, false);
    Show(btnBuyRange, false);
    Show(btnPlay, false);
}

// Mark i shows levelNotes[i]. With three notes, marks 3 and up are hidden, and in a bonus level
// all of them are. Notes beyond the number of marks are not drawn.
void GameScene::RefreshNotes() {
    GameManager* gm = GameManager::Instance();
    for (size_t i = 0; i < bgBall.size(); ++i) {
        engine::ui::Image* img = bgBall[i].Get();
        if (!img) continue;
        bool shown = gm && !gm->isLevelBonus && i < gm->levelNotes.size();
        img->gameObject().SetActive(shown);
        // Past this point gm is not null, because shown requires it.
        if (!shown) continue;
        const char* sprite = "ui/note_next";
        switch (gm->levelNotes[i].sprite) {
            case NoteSprite::Completed: sprite = "ui/note_completed"; break;
            case NoteSprite::Playing: sprite = "ui/note_playing"; break;
            case NoteSprite::Boss: sprite = "ui/note_boss"; break;
            case NoteSprite::Next: break;
        }
        img->SetSprite(engine::Sprites::Find(sprite));
    }
}

// ---- free slots ----

Slot* GameScene::GetAvailableSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    std::vector<Slot*> free = board->GetFreePlayerSlots(User::Instance().doiHinh());
    if (free.empty()) return nullptr;
    // Any free slot will do, so one is drawn at random. The empty check above has to come first,
    // as there would be no index to draw.
    return free[engine::Random::Range(0, static_cast<int>(free.size()))];
}

Slot* GameScene::GetAvailableMeleeSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    Slot* best = nullptr;
    // The strict comparison keeps the first slot of the highest row: for rows 0, 2, 2 it is the
    // earlier of the two in row 2.
    for (Slot* s : board->GetFreePlayerSlots(User::Instance().doiHinh()))
        if (!best || s->position()->y > best->position()->y) best = s;
    return best;
}

Slot* GameScene::GetAvailableRangeSlot() {
    BoardLayout* board = Board();
    if (!board) return nullptr;
    Slot* best = nullptr;
    // The mirror of the melee search: the lowest y wins, and again the first slot found keeps a
    // tie.
    for (Slot* s : board->GetFreePlayerSlots(User::Instance().doiHinh()))
        if (!best || s->position()->y < best->position()->y) best = s;
    return best;
}

// ---- buying ----

void GameScene::OnBuyMeele() {
    BuyWithGold(true);
}
void GameScene::OnBuyRange() {
    BuyWithGold(false);
}
void GameScene::OnBuyAdsMeele() {
    BuyWithVideo(true);
}
void GameScene::OnBuyAdsRange() {
    BuyWithVideo(false);
}
// The Claim pair places a unit without charging for it; payment belongs to BuyWithGold.
void GameScene::ClaimMeele() {
    Claim(true);
}
void GameScene::ClaimRange() {
    Claim(false);
}

void GameScene::BuyWithGold(bool melee) {
    AudioAssistant::PlaySound("BtnClick");
    User& user = User::Instance();
    // The price is the one from the last Refresh, the same that the button shows, and is 0 for an
    // owed unit.
    int32_t price = melee ? meeleGold : rangeGold;
    if (user.Item(ItemID::Gold) < price) return;  // a stale button: never below zero
    // The unit needs a slot before the gold goes.
    if (!(melee ? GetAvailableMeleeSlot() : GetAvailableRangeSlot())) return;
    user.SetItem(ItemID::Gold, user.Item(ItemID::Gold) - price, AdLocation::None);
    if (melee) {
        // Only a purchase at the normal price raises the next one. The increase goes onto the
        // user's stored price, not onto meeleGold, which is 0 while a unit is owed.
        if (user.ThuaSlotMeeleAds() <= 0)
            user.SetGoldBuyMeele(user.GoldBuyMeele() + GridCreator::GoldInc);
        else
            user.SetThuaSlotMeeleAds(0);
    } else {
        if (user.ThuaSlotRangeAds() <= 0)
            user.SetGoldBuyRange(user.GoldBuyRange() + GridCreator::GoldInc);
        else
            user.SetThuaSlotRangeAds(0);
    }
    Claim(melee);
}

void GameScene::BuyWithVideo(bool) {
    User& user = User::Instance();
    // Claim reads this flag: a unit from a video that finds no free slot is then owed to the
    // player instead of lost.
    user.SetIsWatchAdsBuyUnit(true);
    AudioAssistant::PlaySound("BtnClick");
    // No rewarded-video service yet: the purchase fails as a failed video does.
    engine::Log::Info("RETRY: Video Ads not available");
}

void GameScene::Claim(bool melee) {
    User& user = User::Instance();
    // The slot is looked up again here, since ClaimMeele and ClaimRange arrive without the check
    // made in BuyWithGold.
    Slot* slot = melee ? GetAvailableMeleeSlot() : GetAvailableRangeSlot();
    if (!slot) {
        if (user.IsWatchAdsBuyUnit()) {
            // Adds to the count of owed units, which Refresh turns into a price of 0. The flag is
            // cleared afterwards so that one video is credited once.
            if (melee)
                user.SetThuaSlotMeeleAds(user.ThuaSlotMeeleAds() + 1);
            else
                user.SetThuaSlotRangeAds(user.ThuaSlotRangeAds() + 1);
            user.SetIsWatchAdsBuyUnit(false);
        }
        return;
    }
    int2 pos = *slot->position();
    TutID tut = melee ? TutID::Level2 : TutID::Level1;
    int2 tutPos = melee ? int2(2, 0) : int2(0, 0);
    const DoiHinh& saved = user.doiHinh();
    bool tutTaken = std::find(saved.quanSlots.begin(), saved.quanSlots.end(), tutPos) != saved.quanSlots.end();
    // Until its tutorial step is completed, a unit goes to a fixed cell if that is not taken. A
    // melee unit whose best slot is (1, 2) is then put at (2, 0) instead.
    if (!user.IsCompletedTutID(tut) && !tutTaken) pos = tutPos;

    ItemID id = melee ? meeleID : rangeID;
    BoardLayout* board = Board();
    if (!board) return;
    MainCharacter* unit = board->SpawnContent(id, pos, 1);
    if (!unit) return;  // logged; nothing enters the formation that is not on the board
    // The unit's name doubles as the name of its sound; a unit without data or without a name
    // appears silently.
    if (unit->data && !unit->data->characterName.empty()) AudioAssistant::PlaySound(unit->data->characterName);
    // Recording the cell is what makes it count as taken in the next search for a free slot.
    user.AddContentDoiHinh(id, pos);
}

// Reached from the play button and from the manager's screen.OnStart hook. Outside the Prepare
// state it only plays the click, so a second tap neither starts another battle nor disables the
// buttons.
void GameScene::OnStart() {
    AudioAssistant::PlaySound("BtnClick");
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->state() != GameState::Prepare) return;
    for (auto* b : {btnPlay.Get(), btnBuyMeele.Get(), btnBuyRange.Get()})
        if (b) b->SetInteractable(false);
    // Set before StartBattle, so that a Refresh during the start does not bring the buy buttons
    // back.
    isPlaying = true;
    if (AudioAssistant* audio = AudioAssistant::main()) audio->PlayMusic("Battle");
    gm->StartBattle();
}

}  // namespace game
