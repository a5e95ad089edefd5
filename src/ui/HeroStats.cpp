/*
 * Works out what the hero screens display and builds the rows and bars that display it. The
 * figures come from the character definitions, combined with the star and level stored for the
 * user's hero. The layout helpers hand their images and texts back through reference parameters,
 * and the calling screen fills those in later.
 */
#include "ui/HeroStats.h"

#include <algorithm>

#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "core/NumberUtils.h"
#include "game/UiKit.h"
#include "platform/render/Sprites.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "profile/User.h"
#include "ui/HeroPicture.h"

namespace game {

using engine::ui::RectTransform;

// The star is the hero's own plus starAdd, while level is taken as given and replaces the hero's
// own. Calling it with starAdd 0 and then 1 gives the values before and after a star upgrade. An
// unknown hero yields an empty name and zeros.
HeroStats HeroStats::Of(const UserHero& hero, int32_t starAdd, int32_t level) {
    HeroStats s;
    const CharacterData* def = CharacterDataManager::Instance().Find(hero.id);
    if (!def) return s;
    int32_t star = User::Star(hero) + starAdd;
    s.name = def->characterName;
    s.dmg = def->GetBaseHeroDamage(star, level);
    s.hp = def->GetBaseHeroHP(star, level);
    return s;
}

// The caller owns the clone. Its level cap is the hero's current one, even when starAdd previews a
// higher star.
std::unique_ptr<CharacterData> HeroStats::Clone(const UserHero& hero, int32_t starAdd, int32_t level) {
    return CharacterDataManager::Instance().GetHeroClone(hero.id, User::Star(hero) + starAdd, level, hero.curMaxLevel);
}

engine::SpritePtr HeroStats::RankSprite(int32_t star) {
    // Stars count from 0 and pictures from 1: star 0 gives rank_1, star 4 gives rank_5, and
    // anything higher stays at rank_5.
    return engine::Sprites::TryFind("ui/rank_" + std::to_string(std::clamp(star + 1, 1, 5)));
}

std::string HeroStats::Plus(int64_t increase) {
    return increase > 0 ? "+" + NumberUtils::ToKMB(increase) : "";
}

// Skill entries without animation data are passed over. The pointer leads into the shared
// definition, so the caller must not delete it.
const AnimData* HeroStats::FirstSkill(ItemID heroID) {
    const CharacterData* def = CharacterDataManager::Instance().Find(heroID);
    if (!def) return nullptr;
    for (const AnimInfo& info : def->animInfos)
        if (info.id == AnimID::Skill && !info.animDatas.empty()) return &info.animDatas.front();
    return nullptr;
}

void HeroStats::Highlight(engine::ui::Button& button, bool on) {
    if (auto* img = button.gameObject().GetComponent<engine::ui::Image>())
        img->SetColor(on ? engine::Color::White() : engine::Color(0.62f, 0.62f, 0.66f, 1));
}

void HeroStats::Pop(engine::Transform& t) {
    // The jump to 1.15 is instant and only the return is animated. OutBack overshoots, so the
    // scale dips a little below 1 before it settles. The end scale is fixed at 1, so this suits
    // only objects that rest at that scale.
    t.SetLocalScale({1.15f, 1.15f, 1});
    engine::Tweens::Scale(t, engine::Vec3{1, 1, 1}, 0.3f).SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void HeroStats::StatRow(engine::SceneObject* parent, const char* name, engine::Vec2 offset, const char* label,
                        engine::Ref<engine::ui::Image>& bg, engine::Ref<engine::ui::Text>& value,
                        engine::Ref<engine::ui::Text>& plus) {
    RectTransform* row = kit::At(parent, name, kit::kTopRight, offset, {176, 40});
    bg = engine::Ref<engine::ui::Image>(kit::Fill(row, "ui/panel_inner", true));
    HeroPicture::PanelText(kit::At(&row->gameObject(), "label", {0, 0.5f}, {26, 0}, {48, 30}), label, 18);
    // The value and plus texts start empty; only the label is final here.
    engine::ui::Text* v = kit::Label(kit::At(&row->gameObject(), "value", {0, 0.5f}, {86, -1}, {72, 32}), "", 22);
    value = engine::Ref<engine::ui::Text>(v);
    engine::ui::Text* p = kit::Label(kit::At(&row->gameObject(), "plus", {1, 0.5f}, {-28, -1}, {52, 28}), "", 17);
    p->SetColor(engine::Color::FromBytes(120, 230, 90));
    plus = engine::Ref<engine::ui::Text>(p);
}

void HeroStats::ProgressBar(engine::SceneObject* parent, const char* name, engine::Vec2 anchor, engine::Vec2 offset,
                            engine::Vec2 size, engine::Ref<engine::ui::Image>& fill, engine::Ref<engine::ui::Text>& text) {
    RectTransform* bar = kit::At(parent, name, anchor, offset, size);
    kit::Fill(bar, "ui/progress_back", true);
    // The fill is 6 units smaller than the bar, which leaves a rim of 3 on each side: a bar of 200
    // by 20 gets a fill of 194 by 14, and text of size 15.
    RectTransform* f = kit::At(&bar->gameObject(), "fill", kit::kCentre, {0, 0}, size - engine::Vec2{6, 6});
    engine::ui::Image* img = kit::Fill(f, "ui/progress_fill", false);
    // A filled image can show just a part of itself, so progress does not need the rectangle to be
    // resized.
    img->type = engine::ImageType::Filled;
    fill = engine::Ref<engine::ui::Image>(img);
    text = engine::Ref<engine::ui::Text>(kit::Label(kit::At(&bar->gameObject(), "txt", kit::kCentre, {0, -1}, size), "", size.y * 0.75f));
}

}  // namespace game
