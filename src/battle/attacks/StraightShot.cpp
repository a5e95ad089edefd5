#include "battle/attacks/StraightShot.h"

#include <cmath>

#include "battle/characters/MainCharacter.h"
#include "platform/Time.h"

namespace game {

StraightShot* StraightShot::Fire(engine::Vec3 from, MainCharacter& target,
                                 std::function<void(MainCharacter&)> onHit) {
    engine::SceneObject* o = engine::SceneObject::Create("Shot");
    o->transform().SetPosition(from);
    auto* shot = o->AddComponent<StraightShot>();
    shot->target = engine::Ref<MainCharacter>(&target);
    shot->onHit = std::move(onHit);
    return shot;
}

void StraightShot::Update() {
    MainCharacter* t = target.Get();
    if (!t || t->hp() <= 0 || !t->gameObject().activeInHierarchy()) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::Vec3 aim = t->boneBung ? t->boneBung->transform().position() : t->transform().position();
    engine::Vec3 p = transform().position();
    engine::Vec3 d = aim - p;
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    float step = speed * engine::Time::deltaTime();
    if (dist <= step) {
        auto hit = std::move(onHit);
        onHit = nullptr;
        engine::Destroy(&gameObject());
        if (hit) hit(*t);
        return;
    }
    transform().SetPosition({p.x + d.x / dist * step, p.y + d.y / dist * step, p.z});
    transform().SetRotation(std::atan2(d.y, d.x) * 57.29578f);
}

}  // namespace game
