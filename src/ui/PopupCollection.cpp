/*
 * Lists one card for each entry of the collection table, with the unit's picture and a gold reward
 * that is paid once. OnShow kills the cells of the last showing, emits new ones and hands each an
 * id; the card's SetData then emits a picture cell for the same id. A tap on the claim button runs
 * OnUnlock, which checks the profile's record, marks it claimed and only then pays. SetData can
 * run again on a cell already used, so it replaces the listeners, texts and visible parts from
 * before. Both templates have to be registered through RegisterCells before cells can be emitted
 * by their ids.
 */
#include "ui/PopupCollection.h"

#include <algorithm>
#include <string>

#include "audio/AudioAssistant.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "board/GameEvent.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "core/NumberUtils.h"
#include "game/GameManager.h"
#include "game/UiKit.h"
#include "platform/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/skeleton/SkeletonGraphic.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "profile/CollectionManager.h"
#include "profile/User.h"
#include "ui/PopupNotice.h"
#include "ui/PopupShop.h"
#include "ui/PopupTemplates.h"
#include "ui/ListCell.h"

namespace game {

using engine::ui::RectTransform;

namespace {

constexpr float kPictureScale = 0.8f;

// An empty Ref is passed over, so a cell built without one of its parts still fills the others.
void Show(engine::Ref<engine::SceneObject>& ref, bool on) {
    if (engine::SceneObject* o = ref.Get()) o->SetActive(on);
}

// The first entry with the id wins. An id outside the table gives 0, which the card then shows and
// pays as its reward.
int32_t TableReward(ItemID id) {
    for (const WordsCollection& entry : CollectionManager::listWordsCollections())
        if (entry.id == id) return entry.gold;
    return 0;
}

}  // namespace

// ============================== the unit's picture ==============================

void WordImageCell::SetData(ItemID id) {
    unitID = id;
    // A hero record alone does not make the unit owned; it must be unlocked as well. Without both,
    // the dark background and the silhouette are used.
    const UserHero* hero = User::Instance().GetHero(id);
    owned = hero && hero->unlocked;
    Show(white, owned);
    Show(black, !owned);
    // Only an owned unit wears the skin from its own record; any other is drawn in the theme's
    // skin.
    int skin = hero && owned ? User::SkinIdx(*hero) : HeroPicture::ThemeSkin();
    engine::SkeletonGraphic* g = HeroPicture::Show(spawnedHeros, icon.Get(), id, skin, AnimID::Idle, 0);
    // The backgrounds are already right at this point, so a unit without a graphic still gets a
    // proper empty frame.
    if (!g) return;
    g->transform().SetLocalScale({kPictureScale, kPictureScale, 1});
    // Written for both cases and not just for locked units, so a graphic last drawn as a
    // silhouette turns back once the unit is owned.
    g->silhouette = !owned;
    g->silhouetteColor = blackMat;
    if (engine::Skeleton* s = g->skeleton()) s->color = whiteMat;
}

void WordImageCell::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(icon);
    remap.Remap(white);
    remap.Remap(black);
}

// Built on the first call and held in a function static, so later calls return the same object.
// KeepTemplate takes the ownership over from root, which is why a plain reference can be handed
// out.
engine::SceneObject& WordImageCell::Template() {
    static engine::SceneObject& made = []() -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("wordImageCell");
        root->AddComponent<RectTransform>()->SetSizeDelta(kSize);
        auto* cell = root->AddComponent<WordImageCell>();
        cell->id = ItemID::wordImageCell;
        engine::SceneObject* r = root.get();
        // The light and the dark background have the same place and size, so only one may be
        // active at a time; WordImageCell::SetData chooses it.
        RectTransform* light = kit::At(r, "white", kit::kCentre, {0, 0}, kSize);
        kit::Fill(light, "ui/HeroBg_2", false);
        cell->white = engine::Ref<engine::SceneObject>(&light->gameObject());
        RectTransform* dark = kit::At(r, "black", kit::kCentre, {0, 0}, kSize);
        kit::Fill(dark, "ui/HeroBg_1", false)->SetColor(engine::Color(0.55f, 0.55f, 0.6f, 1));
        cell->black = engine::Ref<engine::SceneObject>(&dark->gameObject());
        // The icon has no size of its own; it is just the point, 46 off the centre, that the
        // unit's figure is attached to.
        cell->icon = engine::Ref<RectTransform>(kit::At(r, "icon", kit::kCentre, {0, 46}, {0, 0}));
        kit::Fill(kit::At(r, "frame", kit::kCentre, {0, 0}, kSize), "ui/HeroKhung_1", false);
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

// ============================== a collection ==============================

void CollectionCellView::SetData(ItemID id) {
    collectionID = id;
    const CharacterData* data = CharacterDataManager::Instance().Find(id);
    // A unit without character data is still listed, under the name of its id.
    std::string name = data ? data->characterName : EnumUtil::ToString(id);
    const UserCollection* record = CollectionManager::Instance().GetUserCollection(id);
    // No record counts as unclaimed, so the claim button shows; OnUnlock then logs the lack of a
    // record and pays nothing.
    isClaimed = record && record->isClaimed;
    if (engine::ui::Button* b = btnClaim.Get()) {
        // Without this a refilled cell would run OnUnlock once for every SetData it has had.
        b->onClick.RemoveAllListeners();
        // The listener holds a Ref and not this, so a tap that arrives when the cell is gone gets
        // null and does nothing.
        engine::Ref<CollectionCellView> self(this);
        b->onClick.AddListener([self] {
            if (CollectionCellView* c = self.Get()) c->OnUnlock();
        });
    }
    if (engine::ui::Text* t = txtName.Get()) t->SetText(name);
    reward = TableReward(id);
    if (engine::ui::Text* t = txtReward.Get()) t->SetText(NumberUtils::ToKMB(reward));
    if (engine::ui::Text* t = txtTitle.Get()) t->SetText("Unlock " + name);
    ShowClaimed(isClaimed);
    // Only cells still registered are killed, as one that has already gone must not be given back
    // twice. The list is cleared before the parent is checked, so even an early return leaves no
    // old Refs behind.
    for (auto& ref : wordImageCells)
        if (WordImageCell* w = ref.Get(); w && w->isRegistered()) w->Kill();
    wordImageCells.clear();
    RectTransform* parent = wordsParent.Get();
    if (!parent) return;
    if (auto* grid = parent->gameObject().GetComponent<engine::ui::GridLayoutGroup>()) {
        grid->cellSize = WordImageCell::kSize;
        grid->spacing = {0, 0};
    }
    // When no cell can be emitted the card simply stays without a picture, and the list stays
    // empty.
    if (auto* word = EmitListCell<WordImageCell>(ItemID::wordImageCell, parent, "The collection")) {
        word->SetData(id);
        wordImageCells.emplace_back(word);
    }
    // The grid is rebuilt after the new cell is in, since a rebuild before it would not have
    // placed it.
    if (auto* grid = parent->gameObject().GetComponent<engine::ui::GridLayoutGroup>()) grid->Rebuild();
}

// The claim button and the reward are shown exactly when the claimed mark is not. Both SetData and
// OnUnlock go through here, so a card looks the same whether it was claimed just now or earlier.
void CollectionCellView::ShowClaimed(bool claimed) {
    if (engine::ui::Button* b = btnClaim.Get()) b->gameObject().SetActive(!claimed);
    Show(rewardGroup, !claimed);
    Show(unlockObject, claimed);
}

void CollectionCellView::OnUnlock() {
    AudioAssistant::PlaySound("BtnClick");
    CollectionManager& collections = CollectionManager::Instance();
    // The record is fetched anew at each tap, since the card's isClaimed is only a copy from the
    // last SetData.
    UserCollection* record = collections.GetUserCollection(collectionID);
    if (!record) {
        engine::Log::Error("The collection has no record of ", EnumUtil::ToString(collectionID));
        return;
    }
    // A second tap on the way out, or a record claimed elsewhere: it pays once.
    if (record->isClaimed) {
        isClaimed = true;
        ShowClaimed(true);
        return;
    }
    // Too few units only brings up the notice; nothing is written, so the same button can be
    // tapped again later.
    if (!CollectionManager::Unlocked(*record, User::Instance())) {
        PopupNotice::Show(PopupNotice::kRequireMonster);
        return;
    }
    // The claim is recorded before the event and the gold: listeners of OnCollectionNotice already
    // find it claimed, and another tap ends at the isClaimed test above instead of paying twice.
    collections.SetClaimedCollection(collectionID);
    isClaimed = true;
    GameEvent::OnCollectionNotice.Invoke();
    ShowClaimed(true);
    FlyGold(reward, iconGold.Get(), AdLocation::None);
}

// SetData writes through these Refs, so a copy that skipped one would change the template's part
// instead of its own.
void CollectionCellView::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(wordImageCells);
    remap.Remap(icon);
    remap.Remap(iconGold);
    remap.Remap(txtName);
    remap.Remap(txtTitle);
    remap.Remap(txtReward);
    remap.Remap(btnClaim);
    remap.Remap(unlockObject);
    remap.Remap(rewardGroup);
    remap.Remap(wordsParent);
}

engine::SceneObject& CollectionCellView::Template() {
    static engine::SceneObject& made = []() -> engine::SceneObject& {
        auto root = engine::SceneObject::CreateDetached("collectionCellView");
        root->AddComponent<RectTransform>()->SetSizeDelta(kSize);
        auto* cell = root->AddComponent<CollectionCellView>();
        cell->id = ItemID::collectionCellView;
        RectTransform* card = kit::At(root.get(), "card", kit::kCentre, {0, 0}, kSize);
        cell->icon = engine::Ref<engine::ui::Image>(kit::Fill(card, "ui/panel_inner", true));
        engine::SceneObject* c = &card->gameObject();
        RectTransform* words = kit::At(c, "wordsParent", {0, 0.5f}, {75, 0}, WordImageCell::kSize);
        auto* grid = words->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
        grid->cellSize = WordImageCell::kSize;
        grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
        grid->constraintCount = 1;
        cell->wordsParent = engine::Ref<RectTransform>(words);
        cell->txtName = engine::Ref<engine::ui::Text>(
            kit::Label(kit::At(c, "txtName", kit::kTopLeft, {245, 28}, {230, 34}), "", 24));
        cell->txtTitle = engine::Ref<engine::ui::Text>(
            HeroPicture::PanelText(kit::At(c, "txtTitle", kit::kTopLeft, {245, 60}, {230, 24}), "", 17));
        RectTransform* group = kit::At(c, "reward", kit::kBottomLeft, {198, -38}, {120, 40});
        kit::Fill(group, "ui/panel", true);
        cell->iconGold = engine::Ref<engine::ui::Image>(
            kit::Picture(kit::At(&group->gameObject(), "iconGold", {0, 0.5f}, {20, 0}, {28, 28}), "ui/coin"));
        cell->txtReward = engine::Ref<engine::ui::Text>(
            kit::Label(kit::At(&group->gameObject(), "txtReward", {0, 0.5f}, {70, -2}, {80, 32}), "", 20));
        cell->rewardGroup = engine::Ref<engine::SceneObject>(&group->gameObject());
        cell->btnClaim = engine::Ref<engine::ui::Button>(
            kit::TextButton(c, "btnClaim", kit::kBottomRight, {-60, -38}, {100, 46}, "ui/btn_green", "CLAIM", 20));
        // Centred 110 from the right edge and 200 wide, the claimed mark covers 10 to 210 from
        // that edge. The claim button lies at 10 to 110, inside that stretch, so the two must not
        // be visible together.
        RectTransform* done = kit::At(c, "unlockObject", kit::kBottomRight, {-110, -38}, {200, 46});
        kit::Picture(kit::At(&done->gameObject(), "check", {0, 0.5f}, {22, 0}, {34, 34}), "ui/check");
        HeroPicture::PanelText(kit::At(&done->gameObject(), "label", kit::kCentre, {18, 0}, {150, 34}), "CLAIMED", 22);
        cell->unlockObject = engine::Ref<engine::SceneObject>(&done->gameObject());
        // The template starts in the unclaimed state, matching the claim button and the reward,
        // which are left active.
        done->gameObject().SetActive(false);
        return Content::KeepTemplate(std::move(root));
    }();
    return made;
}

// ============================== the screen ==============================

void PopupCollection::OnShow() {
    Popup::OnShow();
    // The cards are made anew at each showing, so units unlocked and rewards claimed since the
    // last one are read from the profile again.
    for (auto& ref : collections)
        if (CollectionCellView* c = ref.Get(); c && c->isRegistered()) c->Kill();
    collections.clear();
    RectTransform* parent = cellParent.Get();
    if (!parent) return;
    if (engine::ui::GridLayoutGroup* grid = layoutGroup.Get()) grid->cellSize = CollectionCellView::kSize;
    for (const WordsCollection& entry : CollectionManager::listWordsCollections())
        if (auto* cell = EmitListCell<CollectionCellView>(ItemID::collectionCellView, parent, "The collection")) {
            cell->SetData(entry.id);
            collections.emplace_back(cell);
        }
    // The order matters: the grid places the cards, the fitter then sizes the content to them, and
    // only after that does a scroll position relative to the content's height mean anything. 1 is
    // the top end, and StopMovement drops any glide left from the last showing.
    if (engine::ui::GridLayoutGroup* grid = layoutGroup.Get()) grid->Rebuild();
    if (auto* fit = parent->gameObject().GetComponent<engine::ui::ContentSizeFitter>()) fit->Fit();
    if (engine::ui::ScrollRect* s = scroll.Get()) {
        s->StopMovement();
        s->SetVerticalNormalizedPosition(1);
    }
    // The tall list fits a tablet's shorter canvas at 85 %.
    if (RectTransform* r = rootObj.Get()) {
        // The factor 1 is written as well, so the scale depends only on the device and not on an
        // earlier value.
        float k = GameManager::IsTablet() ? 0.85f : 1.0f;
        r->transform().SetLocalScale({k, k, 1});
    }
}

void PopupCollection::RemapRefs(const engine::RefRemap& remap) {
    Popup::RemapRefs(remap);
    remap.Remap(collections);
    remap.Remap(cellParent);
    remap.Remap(layoutGroup);
    remap.Remap(scroll);
    remap.Remap(listView);
}

// The picture cell is needed besides the card, because each card emits one by its id while it is
// being filled.
void PopupCollection::RegisterCells(Content& registry) {
    registry.Register(CollectionCellView::Template());
    registry.Register(WordImageCell::Template());
}

std::unique_ptr<engine::SceneObject> PopupCollection::MakeTemplate() {
    std::unique_ptr<engine::SceneObject> root;
    PopupCollection& popup = PopupTemplates::NewRoot<PopupCollection>(PopupID::PopupCollection, root);
    popup.isPause = true;
    kit::Backdrop(root.get());
    RectTransform* panel = kit::Panel(root.get(), "panel", {410, 745}, {0, 0.5f});
    engine::SceneObject* p = &panel->gameObject();
    popup.rootObj = engine::Ref<RectTransform>(panel);
    HeroPicture::Ribbon(p, "COLLECTION");
    // Centred at 392 and 640 high, the list runs from 72 to 712 in the panel of 745, leaving the
    // top 72 for the ribbon and 33 below.
    RectTransform* view = kit::At(p, "list", kit::kTop, {0, 392}, {390, 640});
    auto* list = view->gameObject().AddComponent<engine::ui::ScrollRect>();
    RectTransform* content = kit::At(&view->gameObject(), "cellParent", kit::kTop, {0, 0}, {390, 640});
    // With the pivot on the top edge, content that the fitter makes taller grows downwards. The
    // position is zeroed after the pivot has moved, so that the top edge lies on the view's top.
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    auto* grid = content->gameObject().AddComponent<engine::ui::GridLayoutGroup>();
    grid->cellSize = CollectionCellView::kSize;
    grid->spacing = {0, 10};
    grid->padding = {10, 10, 6, 6};
    grid->constraint = engine::ui::GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 1;
    grid->childAlignment = engine::ui::TextAnchor::UpperCenter;
    content->gameObject().AddComponent<engine::ui::ContentSizeFitter>();
    list->content = engine::Ref<RectTransform>(content);
    list->movementType = engine::ui::ScrollRect::MovementType::Clamped;
    popup.cellParent = engine::Ref<RectTransform>(content);
    popup.layoutGroup = engine::Ref<engine::ui::GridLayoutGroup>(grid);
    popup.scroll = engine::Ref<engine::ui::ScrollRect>(list);
    popup.listView = engine::Ref<RectTransform>(view);
    popup.btnClose = engine::Ref<engine::ui::Button>(kit::CloseButton(p));
    return root;
}

}  // namespace game
