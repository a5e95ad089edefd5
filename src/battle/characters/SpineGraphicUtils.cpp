/*
 * Builds looping skeleton pictures from unit definitions. The two entry points that take an
 * identifier find the definition, then hand over to the Spawn that takes a definition, which picks
 * the skeleton, skin and clip and creates the object. Indices are clamped on the way, so a stale
 * skin or variant number still gives a picture.
 */
#include "battle/characters/SpineGraphicUtils.h"

#include <algorithm>

#include "battle/characters/CharacterDataManager.h"
#include "core/URandom.h"
#include "platform/Log.h"
#include "platform/skeleton/SkeletonDataCache.h"

namespace game {

// With count 3, index 5 gives 2 and -1 gives 0. The check for an empty list comes first because
// std::clamp needs its lower bound not to exceed the upper one.
int SpineGraphicUtils::ClampIndex(int index, int count) {
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

std::string SpineGraphicUtils::ClipName(const CharacterData& hero, AnimID animID, int animIdx) {
    const AnimInfo* info = hero.GetAnimInfo(animID);
    if (!info || info->animDatas.empty()) return {};
    int count = static_cast<int>(info->animDatas.size());
    return info->animDatas[ClampIndex(animIdx, count)].anim.name;
}

engine::SkeletonGraphic* SpineGraphicUtils::Spawn(const CharacterData& hero, int skinIdx, AnimID animID,
                                                  int animIdx, engine::Transform* parent, bool realTime) {
    // A definition without a screen skeleton uses its battlefield one, and the skins then come
    // from that same data.
    const SpineData& spine = hero.uiSpineData.dataAsset.empty() ? hero.spineData : hero.uiSpineData;
    auto data = engine::SkeletonDataCache::Get(spine.dataAsset);
    if (!data) return nullptr;  // the cache has named the file and the reason
    // Created only after the skeleton has loaded, so a failure leaves no empty object in the
    // scene.
    engine::SceneObject* object =
        engine::SceneObject::Create(hero.characterName.empty() ? spine.dataAsset : hero.characterName,
                                    parent ? &parent->gameObject() : nullptr);
    auto* graphic = object->AddComponent<engine::SkeletonGraphic>();
    if (!spine.skins.empty()) {
        graphic->initialSkinName = spine.skins[ClampIndex(skinIdx, static_cast<int>(spine.skins.size()))];
    }
    graphic->startingAnimation = ClipName(hero, animID, animIdx);
    graphic->startingLoop = true;
    graphic->useRealTime = realTime;
    graphic->raycastTarget = false;
    graphic->SetSkeletonData(std::move(data));
    return graphic;
}

engine::SkeletonGraphic* SpineGraphicUtils::Spawn(ItemID heroID, int skinIdx, AnimID animID, int animIdx,
                                                  engine::Transform* parent) {
    const CharacterData* hero = CharacterDataManager::Instance().Find(heroID);
    if (!hero) {
        engine::Log::Error("No definition for hero ", ToString(heroID), ": no picture made");
        return nullptr;
    }
    return Spawn(*hero, skinIdx, animID, animIdx, parent, true);
}

engine::SkeletonGraphic* SpineGraphicUtils::SpawnRandomAnim(ItemID heroID, int skinIdx, AnimID animID,
                                                            engine::Transform* parent, int animIndex) {
    const CharacterData* hero = CharacterDataManager::Instance().Find(heroID);
    if (!hero) {
        engine::Log::Error("No definition for hero ", ToString(heroID), ": no picture made");
        return nullptr;
    }
    int variant = 0;
    // Only the value 1 asks for a random variant; 2 does not mean the third one but plays the
    // first, like 0.
    if (animIndex == 1) {
        // Looked up quietly: Spawn logs a missing animation once.
        auto info = std::find_if(hero->animInfos.begin(), hero->animInfos.end(),
                                 [&](const AnimInfo& i) { return i.id == animID; });
        int count = info != hero->animInfos.end() ? static_cast<int>(info->animDatas.size()) : 0;
        // With no variant or a single one there is nothing to draw, and variant stays 0.
        if (count > 1) variant = URandom::main().Index(count);
    }
    return Spawn(*hero, skinIdx, animID, variant, parent, false);
}

}  // namespace game
