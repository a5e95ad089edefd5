/*
 * Creates a shot and steers it to its target. Fire sets up the object, its optional sprite, the
 * target and the handler; Update then reads the target's position anew each frame, so the shot
 * follows a moving unit. It is created and destroyed per shot and does not return to a pool.
 */
#include "battle/attacks/StraightShot.h"

#include <cctype>
#include <cmath>
#include <string>

#include "battle/characters/MainCharacter.h"
#include "core/EnumUtil.h"
#include "platform/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"

namespace game {

StraightShot* StraightShot::Fire(ItemID bulletID, engine::Vec3 from, MainCharacter& target,
                                 std::function<void(MainCharacter&)> onHit) {
    engine::SceneObject* o = engine::SceneObject::Create("Shot");
    o->transform().SetPosition(from);
    std::string sprite = "fx/" + EnumUtil::ToString(bulletID);
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : sprite) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Projectiles of their own come later; until then any unknown bullet flies as an arrow.
    engine::SpritePtr look = engine::Sprites::TryFind(sprite);
    if (!look) look = engine::Sprites::TryFind("fx/arrow");
    // Without any sprite the shot flies unseen but still hits.
    if (look) {
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sprite = look;
        r->sortingLayerName = "Character";
        r->sortingOrder = 400;  // over the units
    }
    auto* shot = o->AddComponent<StraightShot>();
    shot->target = engine::Ref<MainCharacter>(&target);
    shot->onHit = std::move(onHit);
    return shot;
}

void StraightShot::Update() {
    MainCharacter* t = target.Get();
    // Checked before arrival, so the handler is not given a unit that is already dead or inactive.
    if (!t || t->hp() <= 0 || !t->gameObject().activeInHierarchy()) {
        engine::Destroy(&gameObject());
        return;
    }
    engine::Vec3 aim = t->boneBung ? t->boneBung->transform().position() : t->transform().position();
    engine::Vec3 p = transform().position();
    engine::Vec3 d = aim - p;
    float dist = std::sqrt(d.x * d.x + d.y * d.y);
    float step = speed * engine::Time::deltaTime();
    // Arrival means the rest fits into this frame's step, 0.2 units at speed 12 and 60 frames per
    // second. This prevents overshooting, and a distance of 0 ends here before the division below.
    if (dist <= step) {
        // Taken out and cleared before the call, so the handler cannot run twice even if the
        // object is updated again before its destruction takes effect.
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
