#include "game/BoardTemplates.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Content.h"
#include "board/ContentPoolable.h"
#include "core/EnumUtil.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"

namespace game {

namespace {

struct Look {
    ItemID id;
    const char* sprite;
    const char* layer;
    int order;
    float liveTime;  // 0: stays until killed
};

constexpr Look kLooks[] = {
    {ItemID::CanMerge_fx, "fx/can_merge_ring", "Character", -1, 0},
    {ItemID::Merge_fx_meele, "fx/merge_burst_melee", "Foreground", 0, 0.6f},
    {ItemID::Merge_fx_range, "fx/merge_burst_ranged", "Foreground", 0, 0.6f},
    {ItemID::mapBG_1, "board/mapBG_1", "Background", 0, 0},
    {ItemID::mapBG_2, "board/mapBG_2", "Background", 0, 0},
    {ItemID::mapBG_3, "board/mapBG_3", "Background", 0, 0},
    {ItemID::mapBG_4, "board/mapBG_4", "Background", 0, 0},
    {ItemID::mapBg_5, "board/mapBg_5", "Background", 0, 0},
    {ItemID::mapBg_6, "board/mapBg_6", "Background", 0, 0},
    {ItemID::mapBG_Noel, "board/mapBG_Noel", "Background", 0, 0},
};

// From the background's place (3.3, 3.9) to the centre of its art: the art's columns (100 px
// apart from x = 70) fall on the slot columns and its row gap on the board's middle.
constexpr engine::Vec3 kBackgroundArtOffset{-1.5f, -1.5f, 0};

// One template per look, made on first use and kept for the process like the scene's other
// templates: every load of the game scene registers these same ones, so the pool hands their
// copies out again instead of keeping copies of templates no registry knows any more.
struct Made {
    const Look* look;
    engine::SceneObject* tmpl;
    engine::SpriteRenderer* renderer;  // part of tmpl, which is never destroyed
};

Made Make(const Look& look) {
    auto root = engine::SceneObject::CreateDetached(EnumUtil::ToString(look.id));
    Item* item = root->AddComponent<Item>();
    item->id = look.id;
    item->autoKill = look.liveTime > 0;
    item->liveTime = look.liveTime;
    // The backgrounds are drawn so that their painted cells sit under the board's slots.
    bool background = std::string_view(look.layer) == "Background";
    engine::SceneObject* drawn = root.get();
    if (background) {
        drawn = engine::SceneObject::Create("Art", root.get());
        drawn->transform().SetLocalPosition(kBackgroundArtOffset);
    }
    auto* renderer = drawn->AddComponent<engine::SpriteRenderer>();
    renderer->SetSprite(look.sprite);
    renderer->sortingLayerName = look.layer;
    renderer->sortingOrder = look.order;
    return {&look, &Content::KeepTemplate(std::move(root)), renderer};
}

const std::vector<Made>& Templates() {
    static const std::vector<Made> made = [] {
        std::vector<Made> all;
        for (const Look& look : kLooks) all.push_back(Make(look));
        return all;
    }();
    return made;
}

}  // namespace

void RegisterBoardTemplates(Content& registry) {
    for (const Made& made : Templates()) {
        ItemID id = made.look->id;
        if (Content::GetPrefab<Item>([id](Item& i) { return i.id == id; })) continue;
        // Art listed after the templates were made (a screen opened later) is picked up now.
        if (!made.renderer->sprite && engine::Sprites::atlas().Contains(made.look->sprite))
            made.renderer->SetSprite(made.look->sprite);
        registry.Register(*made.tmpl);
    }
}

}  // namespace game
