/*
 * Assembles a complete unit object tree for each definition, without any authored scene. Make
 * creates the root, skeleton, aiming point, modules and tasks, and only then validates, since
 * validation gathers what is already in the tree. The definition decides which tasks are added and
 * which bones they use. RegisterAll does this for the whole definition list and hands ownership of
 * the results to the caller.
 */
#include "battle/characters/UnitTemplates.h"

#include "battle/attacks/AttackContent.h"
#include "battle/characters/BaseCharacterController.h"
#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/CharacterAnim.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/CharacterTasks.h"
#include "battle/characters/MainCharacter.h"
#include "board/ItemType.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonDataCache.h"

namespace game {

namespace {

// Each task gets its own child object, so the order of these calls is the order of the children
// under Tasks.
template <class T>
T& AddTask(engine::SceneObject& tasks, const char* name) {
    engine::SceneObject* o = engine::SceneObject::Create(name, &tasks);
    return *o->AddComponent<T>();
}

// The pointer leads into the definition's own bone data, so it is good only while the definition
// lives; null means the bone is not listed.
const std::string* BoneName(const CharacterData& d, BoneID id) {
    const BoneData* b = d.GetBoneData(id);
    return b ? &b->name : nullptr;
}

}  // namespace

std::unique_ptr<engine::SceneObject> UnitTemplates::Make(const CharacterData& def) {
    if (def.spineData.dataAsset.empty()) {
        engine::Log::Error("Unit ", EnumUtil::ToString(def.id), " names no skeleton; it has no template");
        return nullptr;
    }
    auto root = engine::SceneObject::CreateDetached(EnumUtil::ToString(def.id));
    auto* unit = root->AddComponent<MainCharacter>();
    unit->id = def.id;
    auto* box = root->AddComponent<engine::BoxCollider2D>();
    box->SetSize({0.8f, 1.2f});
    box->SetOffset({0, 0.6f});

    engine::SceneObject* skeleton = engine::SceneObject::Create("Skeleton", root.get());
    auto* skel = skeleton->AddComponent<engine::SkeletonAnimation>();
    skel->skeletonName = def.spineData.dataAsset;

    // The belly point stays where the Bung bone sits in the set-up pose: projectiles aim there
    // without posing the skeleton every frame.
    engine::SceneObject* bung = engine::SceneObject::Create("Bung", root.get());
    // Fallback at the centre of the trigger box, kept when the skeleton does not load or has no
    // such bone.
    bung->transform().SetLocalPosition({0, 0.6f, 0});
    if (auto data = engine::SkeletonDataCache::Get(def.spineData.dataAsset)) {
        engine::Skeleton pose(data);
        pose.SetToSetupPose();
        // World positions come from the local pose, so this has to run before the bone is read.
        pose.UpdateWorldTransform();
        const std::string* name = BoneName(def, BoneID::Bung);
        if (auto p = pose.BoneWorldPosition(name ? *name : std::string("Bung")))
            bung->transform().SetLocalPosition({p->x, p->y, 0});
    }
    unit->boneBung = engine::Ref<engine::SceneObject>(bung);

    auto* controller =
        engine::SceneObject::Create("Controller", root.get())->AddComponent<BaseCharacterController>();
    auto* anim = engine::SceneObject::Create("Anim", root.get())->AddComponent<CharacterAnim>();
    engine::SceneObject::Create("HpBar", root.get())->AddComponent<CharacterHpBar>();

    engine::SceneObject* tasks = engine::SceneObject::Create("Tasks", root.get());
    const bool ranged = ItemType::IsRange(def.id);
    AddTask<CharacterWaitForStart>(*tasks, "WaitForStart");
    // Ranged units get no Move task, so they have no task here for walking up to a target.
    if (!ranged) AddTask<CharacterMoveTask>(*tasks, "Move");
    std::string tay, tayXuong;
    if (const std::string* b = BoneName(def, BoneID::TayPhai)) tay = *b;
    if (const std::string* b = BoneName(def, BoneID::TayTrai)) tayXuong = *b;
    // Without a bone of its own the second name falls back to the first; both stay empty when the
    // definition lists neither.
    if (tayXuong.empty()) tayXuong = tay;
    // Some units carry a hero attack of their own in place of the standard one.
    if (!AttackContent::AddAttackTask(def, *tasks, tay, tayXuong)) {
        auto& attack = AddTask<CharacterAttackTask>(*tasks, "Attack");
        attack.boneTay = tay;
        attack.boneTayXuong = tayXuong;
    }
    AttackContent::AddSkillTasks(def, *tasks, tay);
    AddTask<CharacterIdleTask>(*tasks, "Idle");
    // Every other member of each chain sidesteps now and then, which keeps crowds apart.
    if (def.mergeOrder % 2 == 1) {
        auto& blink = AddTask<CharacterTocBienTask>(*tasks, "TocBien");
        blink.rate = 0.25f;
        blink.y = 0.3f;
        AddTask<CharacterReturnTask>(*tasks, "Return");
    }
    AddTask<CharacterHitTask>(*tasks, "Hit");
    AddTask<CharacterStunTask>(*tasks, "Stun");
    AddTask<CharacterDieTask>(*tasks, "Die");
    AddTask<CharacterEndGameTask>(*tasks, "EndGame");

    // Must follow the last added component: it collects the modules and finds the box, and
    // anything added later would be left out of subMachines.
    unit->Validate();
    // Pins the exact definition the template was built from, in place of the one Validate looked
    // up. Only the address is kept, so def must outlive the template.
    unit->dataSave = &def;
    for (const auto& m : unit->subMachines)
        if (BaseCharacterModule* module = m.Get()) module->SetRoot(*unit);
    // The controller and animation modules are validated after they have their root.
    controller->Validate();
    anim->Validate();
    unit->anim = engine::Ref<CharacterAnim>(anim);
    return root;
}

std::vector<std::unique_ptr<engine::SceneObject>> UnitTemplates::RegisterAll(Content& registry) {
    std::vector<std::unique_ptr<engine::SceneObject>> out;
    for (const auto& def : CharacterDataManager::Instance().definitions()) {
        auto tmpl = Make(*def);
        // A definition without a skeleton name is skipped, so the result can be shorter than the
        // definition list.
        if (!tmpl) continue;
        // Registration takes the object by reference; moving the owning pointer afterwards does
        // not move the object, so that reference stays good while the caller keeps the vector.
        registry.Register(*tmpl);
        out.push_back(std::move(tmpl));
    }
    return out;
}

}  // namespace game
