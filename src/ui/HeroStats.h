#pragma once
// What the hero screens show of a hero, and the parts they share: its stats at a star and level
// (the definitions' hero formulas), the rank picture of a star, the "+N" of an increase, the
// hero's first skill, a highlighted button, the little jump of an upgrade, a stat row and a
// progress bar in the kit's look.

#include <cstdint>
#include <memory>
#include <string>

#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/render/Sprite.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class AnimData;
class CharacterData;
struct UserHero;

struct HeroStats {
    std::string name;
    int32_t dmg = 0;
    int32_t hp = 0;

    // At the hero's star plus starAdd, at that level.
    static HeroStats Of(const UserHero& hero, int32_t starAdd, int32_t level);
    static std::unique_ptr<CharacterData> Clone(const UserHero& hero, int32_t starAdd, int32_t level);
    static engine::SpritePtr RankSprite(int32_t star);
    // "+" and the short form of a positive increase, else "".
    static std::string Plus(int64_t increase);
    static const AnimData* FirstSkill(ItemID heroID);
    // A button that can act now is bright; one that cannot is dimmed (it still answers taps).
    static void Highlight(engine::ui::Button& button, bool on);
    static void Pop(engine::Transform& t);

    static void StatRow(engine::SceneObject* parent, const char* name, engine::Vec2 topRightOffset, const char* label,
                        engine::Ref<engine::ui::Image>& bg, engine::Ref<engine::ui::Text>& value,
                        engine::Ref<engine::ui::Text>& plus);
    static void ProgressBar(engine::SceneObject* parent, const char* name, engine::Vec2 anchor, engine::Vec2 offset,
                            engine::Vec2 size, engine::Ref<engine::ui::Image>& fill, engine::Ref<engine::ui::Text>& text);
};

}  // namespace game
