#include "battle/attacks/AttackUtil.h"

#include <cmath>

#include "battle/characters/MainCharacter.h"
#include "board/Slot.h"
#include "core/Content.h"
#include "core/ContentPoolable.h"
#include "platform/Log.h"
#include "platform/Random.h"

namespace game::AttackUtil {

Item* EmitItem(ItemID id, engine::Vec3 position) {
    if (id == ItemID::None) return nullptr;
    Item* tmpl = Content::GetPrefab<Item>([id](Item& i) { return i.id == id; });
    if (!tmpl) return nullptr;
    Item* item = nullptr;
    try {
        item = Content::Emit<Item>(tmpl);
    } catch (const ContentError& e) {
        engine::Log::Error("Cannot emit ", EnumUtil::ToString(id), ": ", e.what());
        return nullptr;
    }
    if (item) item->transform().SetPosition(position);
    return item;
}

engine::Vec3 Belly(const MainCharacter& unit) {
    if (engine::SceneObject* b = unit.boneBung.Get()) return b->transform().position();
    return unit.transform().position();
}

ItemID ImpactOf(ItemID bulletDestroy) {
    if (bulletDestroy != ItemID::None) return bulletDestroy;
    return engine::Random::Range(0, 100) < 50 ? ItemID::Bullet_Destroy_fx_1 : ItemID::Bullet_Destroy_fx_2;
}

float Distance(engine::Vec3 a, engine::Vec3 b) {
    return (a - b).Length();
}

int UnitLayer(CharacterSide side) {
    return side == CharacterSide::Player ? Slot::kPlayerUnitLayer : Slot::kEnemyUnitLayer;
}

CharacterSide Opponent(CharacterSide side) {
    return side == CharacterSide::Player ? CharacterSide::Enemy : CharacterSide::Player;
}

int ProjectileLayer() {
    return 12;
}

}  // namespace game::AttackUtil
