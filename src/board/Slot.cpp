/*
 * Carries a board cell through its pooled life, from building the template to resetting a reused
 * copy, and finds the player cell nearest to a point. SetPosition() derives the side from the row,
 * and SetSide() then picks the sprite and adds player slots to the shared list that
 * GetNearestPlayerSlot() scans. Only InitAll() empties that list, so it has to run before the
 * slots of a new board are positioned.
 */
#include "board/Slot.h"

#include <limits>

#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/scene/Layers.h"

namespace game {

void Slot::Highlight(bool on) {
    if (engine::SceneObject* h = highlight.Get()) h->SetActive(on);
}

bool Slot::isHighlighted() const {
    engine::SceneObject* h = highlight.Get();
    return h && h->activeSelf();
}

// Rows 0 to 2 give the player side, row 3 and up the enemy side.
void Slot::SetPosition(int2 p) {
    position_ = p;
    SetSide(p.y < Area_Y ? CharacterSide::Player : CharacterSide::Enemy);
}

void Slot::SetSide(CharacterSide s) {
    side_ = s;
    // Appends without looking for an existing entry, so each call with Player adds one.
    if (s == CharacterSide::Player) allPlayerSlots.push_back(engine::Ref<Slot>(this));
    engine::SceneObject* m = model.Get();
    SlotModel* look = m ? m->GetComponent<SlotModel>() : nullptr;
    engine::SpriteRenderer* renderer = m ? m->GetComponent<engine::SpriteRenderer>() : nullptr;
    // Without a model, or with one lacking either component, the side still changes and only the
    // drawing is left alone.
    if (look && renderer)
        renderer->sprite =
            engine::Sprites::TryFind(s == CharacterSide::Player ? look->playerSprite : look->enemySprite);
}

engine::Vec3 Slot::GetBounds() const {
    engine::SceneObject* m = model.Get();
    if (!m) return {};
    if (engine::SpriteRenderer* renderer = m->GetComponent<engine::SpriteRenderer>();
        renderer && renderer->sprite) {
        engine::Rect r = renderer->bounds();
        return {r.w, r.h, 0};
    }
    SlotModel* look = m->GetComponent<SlotModel>();
    if (!look) return {};
    // Renderer bounds are already in world units, but the fallback size is not, so it is scaled
    // here. A size of (1, 1, 0) under a scale of 2 gives (2, 2, 0).
    engine::Vec3 scale = m->transform().lossyScale();
    return {look->size.x * scale.x, look->size.y * scale.y, look->size.z * scale.z};
}

void Slot::InitAll() {
    allPlayerSlots.clear();
}

Slot* Slot::GetNearestPlayerSlot(engine::Vec3 point) {
    // Depth is dropped here and for each slot below, so only the distance across the board counts.
    point.z = 0;
    Slot* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const auto& ref : allPlayerSlots) {
        Slot* s = ref.Get();
        // The list can outlast its slots: a reference may be empty, or its slot no longer
        // registered.
        if (!s || !s->isRegistered()) continue;
        engine::Vec3 p = s->transform().position();
        p.z = 0;
        float d = engine::Distance(p, point);
        // The strict comparison means that, at equal distance, the slot added to the list earlier
        // wins.
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

std::unique_ptr<engine::SceneObject> Slot::MakeTemplate(ItemID id, engine::Vec3 cellSize) {
    auto root = engine::SceneObject::CreateDetached(EnumUtil::ToString(id));
    int slotLayer = engine::Layers::NameToLayer("Slot");
    if (slotLayer < 0) {
        engine::Log::Error("The layer \"Slot\" is not named; slots use layer 0 and touches will miss them");
        slotLayer = 0;
    }
    root->SetLayer(slotLayer);
    Slot* slot = root->AddComponent<Slot>();
    slot->id = id;

    engine::SceneObject* model = engine::SceneObject::Create("Model", root.get());
    SlotModel* look = model->AddComponent<SlotModel>();
    look->size = cellSize;
    auto* cell = model->AddComponent<engine::SpriteRenderer>();
    // Matches the enemy side a slot starts with; SetSide() replaces the sprite once the row is
    // known.
    cell->sprite = engine::Sprites::TryFind(look->enemySprite);
    cell->sortingLayerName = "Background";
    cell->sortingOrder = kCellOrder;
    slot->model = engine::Ref<engine::SceneObject>(model);

    engine::SceneObject* highlight = engine::SceneObject::Create("Highlight", root.get());
    highlight->SetActive(false);
    auto* glow = highlight->AddComponent<engine::SpriteRenderer>();
    glow->sprite = engine::Sprites::TryFind("board/slot_highlight");
    glow->sortingLayerName = "Background";
    glow->sortingOrder = kCellOrder + 1;
    slot->highlight = engine::Ref<engine::SceneObject>(highlight);

    auto* box = root->AddComponent<engine::BoxCollider2D>();
    box->SetIsTrigger(true);
    // The box follows cellSize, not the bounds of a loaded sprite.
    box->SetSize({cellSize.x, cellSize.y});
    return root;
}

Slot& Slot::RegisterTemplate(Content& registry, ItemID id) {
    // Kept before it is registered, so the returned reference stays valid after this call.
    engine::SceneObject& tmpl = Content::KeepTemplate(MakeTemplate(id));
    registry.Register(tmpl);
    return *tmpl.GetComponent<Slot>();
}

// A Ref member added to Slot needs its own line here, after the base class has handled its own.
void Slot::RemapRefs(const engine::RefRemap& remap) {
    Item::RemapRefs(remap);
    remap.Remap(model);
    remap.Remap(highlight);
    remap.Remap(content_);
}

void Slot::Initialize() {
    content_.Reset();
    position_.reset();
    // Assigned directly, not through SetSide(), so resetting leaves the sprite and allPlayerSlots
    // alone until the slot is positioned.
    side_ = CharacterSide::Enemy;
    Highlight(false);
    Item::Initialize();
}

}  // namespace game
