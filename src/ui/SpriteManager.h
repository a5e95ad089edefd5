#pragma once
// SpriteManager: the sprite table by ItemID (the coin of the gold, the video icon, the map
// backgrounds, the skill and hero frames), loaded once on first use from the resource
// "Managers/SpriteManager" (content/managers/SpriteManager.json) and kept for the process.
//
//     const engine::SpritePtr& coin = SpriteManager::Instance().GetSprite(ItemID::Gold, 0);
//
// An entry holds the main sprite and `others`: variants by index (GetSprite with index k >= 1
// gives others[k - 1]) or, for the entries that have one, the Noel theme's variant first. The
// file is untrusted: an entry with an unknown item or a malformed field is left out with a log
// line naming the field, a sprite name the art does not have reads as no sprite (one line), and
// an unreadable file gives an empty table. Asking for an ItemID without an entry gives no sprite.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board/ItemID.h"
#include "game/BaseScene.h"
#include "game/Theme.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"

namespace game {

struct ItemSprite {
    ItemID ID = ItemID::None;
    engine::SpritePtr sprite;
    std::vector<engine::SpritePtr> others;
};

class SpriteManager {
public:
    static constexpr const char* kResource = "Managers/SpriteManager";

    std::vector<ItemSprite> itemSprites;
    // The ghost look (a unit shown before it is owned), as the tint it is drawn with.
    engine::Color mat_ghost{1, 1, 1, 0.45f};

    // The table of the content folder, loaded on first use.
    static SpriteManager& Instance();
    // A table from a file; the problems found are listed in *problems when given, else logged.
    // Sprite names are looked up in the loaded art, or, with `exists`, only checked by it (the
    // content check, which loads no art).
    static SpriteManager Load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr,
                              const std::function<bool(const std::string& name)>& exists = {});

    // Index 0: the entry's sprite; k >= 1: others[k - 1]; null without one.
    engine::SpritePtr GetSprite(ItemID itemID, int index = 0) const;
    // The sprite in the Normal theme, otherwise the first of others (null without one).
    engine::SpritePtr GetSpriteTheme(ItemID itemID) const { return GetSpriteTheme(itemID, BaseScene::theme); }
    engine::SpritePtr GetSpriteTheme(ItemID itemID, Theme inTheme) const;
    // The first of others, or null.
    engine::SpritePtr GetSpriteOther(ItemID id) const;

    // The first entry of that item, or null.
    const ItemSprite* Find(ItemID itemID) const;
};

}  // namespace game
