#include "battle/attacks/AttackContent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "battle/attacks/AttackUtil.h"
#include "battle/attacks/Bullet.h"
#include "battle/attacks/HeroAttackTasks.h"
#include "battle/attacks/I_Bullet.h"
#include "battle/attacks/LaserLineRender.h"
#include "battle/attacks/SkillTasks.h"
#include "battle/attacks/SkillUltimateBullet.h"
#include "battle/attacks/ThorBullet.h"
#include "battle/characters/CharacterData.h"
#include "battle/characters/CharacterHpBar.h"
#include "battle/characters/DmgItem.h"
#include "battle/characters/FxItem.h"
#include "battle/characters/MainCharacter.h"
#include "core/Content.h"
#include "core/EnumUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Sprites.h"
#include "platform/scene/Layers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

using json = nlohmann::json;
using engine::SceneObject;

constexpr const char* kFile = "battle/attacks.json";
constexpr int kProjectileOrder = 50;

std::filesystem::path TablePath() {
    return std::filesystem::path(GL_CONTENT_DIR) / kFile;
}

// The table, read once per process (authored data never changes while the game runs).
const json* Table(std::string* error) {
    static json table;
    static std::string failure;
    static bool read = false;
    if (!read) {
        read = true;
        std::ifstream in(TablePath());
        if (!in) {
            failure = "Cannot open " + TablePath().string();
        } else {
            table = json::parse(in, nullptr, false);
            if (table.is_discarded() || !table.is_object()) failure = TablePath().string() + " is not a JSON object";
        }
    }
    if (!failure.empty()) {
        if (error) *error = failure;
        return nullptr;
    }
    return &table;
}

engine::Color ColorOf(const json& j, engine::Color fallback) {
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

FloatCurve CurveOf(const json& j, FloatCurve fallback) {
    if (!j.is_array() || j.empty()) return fallback;
    FloatCurve c;
    for (const auto& k : j)
        if (k.is_array() && k.size() == 2) c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    std::sort(c.keys.begin(), c.keys.end());
    return c;
}

engine::Vec2 Vec2Of(const json& j, engine::Vec2 fallback) {
    if (!j.is_array() || j.size() != 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>()};
}

// A sprite child (or the object itself) drawn on the projectile layer.
engine::SpriteRenderer* AddSprite(SceneObject& o, const json& spec, int order) {
    auto* r = o.AddComponent<engine::SpriteRenderer>();
    if (spec.contains("sprite")) r->sprite = engine::Sprites::TryFind(spec["sprite"].get<std::string>());
    r->color = ColorOf(spec.value("tint", json()), engine::Color::White());
    r->sortingLayerName = "Foreground";
    r->sortingOrder = order;
    return r;
}

void Pooled(ILiveContentPoolable& item, const json& spec, float defaultLife) {
    item.autoKill = true;
    item.liveTime = spec.value("liveTime", defaultLife);
}

void AddTrigger(SceneObject& o, const json& spec, float defaultRadius) {
    auto* c = o.AddComponent<engine::CircleCollider2D>();
    c->SetIsTrigger(true);
    c->SetRadius(spec.value("radius", defaultRadius));
    o.SetLayer(AttackUtil::ProjectileLayer());
}

std::unique_ptr<SceneObject> MakeProjectile(const std::string& name, ItemID id, const json& spec, std::string* error) {
    const std::string kind = spec.value("kind", std::string("Bullet"));
    auto root = SceneObject::CreateDetached(name);
    const float scale = spec.value("scale", 1.0f);
    root->transform().SetLocalScale({scale, scale, 1});
    Item* item = nullptr;
    if (kind == "Bullet" || kind == "W_Bullet" || kind == "SkillUltimateBullet") {
        Bullet* b = nullptr;
        if (kind == "Bullet") b = root->AddComponent<Bullet>();
        if (kind == "W_Bullet") b = root->AddComponent<W_Bullet>();
        if (kind == "SkillUltimateBullet") {
            auto* u = root->AddComponent<SkillUltimateBullet>();
            u->scaleSpeed = spec.value("scaleSpeed", u->scaleSpeed);
            u->scaleMax = spec.value("scaleMax", u->scaleMax);
            u->velocity = CurveOf(spec.value("velocity", json()), u->velocity);
            b = u;
        }
        b->speed = spec.value("speed", b->speed);
        AddTrigger(*root, spec, 0.15f);
        AddSprite(*root, spec, kProjectileOrder);
        if (spec.contains("trail")) {
            const json& t = spec["trail"];
            SceneObject* trail = SceneObject::Create("Trail", root.get());
            const float ts = t.value("scale", 1.0f);
            const engine::Vec2 off = Vec2Of(t.value("offset", json()), {});
            trail->transform().SetLocalPosition({off.x, off.y, 0});
            trail->transform().SetLocalScale({ts, ts, 1});
            AddSprite(*trail, t, kProjectileOrder - 1);
            root->AddComponent<BulletTrailManager>()->trail = engine::Ref<SceneObject>(trail);
        }
        item = b;
    } else if (kind == "I_Bullet") {
        auto* m = root->AddComponent<I_Bullet>();
        m->speed = spec.value("speed", m->speed);
        m->noiseCurve = CurveOf(spec.value("noise", json()), m->noiseCurve);
        m->MinNoise = Vec2Of(spec.value("minNoise", json()), m->MinNoise);
        m->MaxNoise = Vec2Of(spec.value("maxNoise", json()), m->MaxNoise);
        AddTrigger(*root, spec, 0.15f);
        AddSprite(*root, spec, kProjectileOrder);
        item = m;
    } else if (kind == "ThorBullet") {
        auto* t = root->AddComponent<ThorBullet>();
        t->explosionRadius = spec.value("radius", t->explosionRadius);
        // The bolt is drawn above the strike point; the blast itself is the radius.
        SceneObject* bolt = SceneObject::Create("Bolt", root.get());
        const engine::Vec2 off = Vec2Of(spec.value("offset", json()), {});
        bolt->transform().SetLocalPosition({off.x, off.y, 0});
        AddSprite(*bolt, spec, kProjectileOrder);
        item = t;
    } else if (kind == "LaserLineRender") {
        auto* l = root->AddComponent<LaserLineRender>();
        auto* line = root->AddComponent<engine::LineRenderer>();
        line->width = spec.value("width", 0.15f);
        line->color = ColorOf(spec.value("color", json()), engine::Color::White());
        line->sortingLayerName = "Foreground";
        line->sortingOrder = kProjectileOrder;
        line->SetEnabled(false);
        l->lineRenderer = engine::Ref<engine::LineRenderer>(line);
        l->turnSpeed = spec.value("turnSpeed", l->turnSpeed);
        item = l;
    } else if (kind == "LaserBullet") {
        auto* l = root->AddComponent<LaserBullet>();
        AddSprite(*root, spec, kProjectileOrder);
        item = l;
    } else {
        if (error) *error = std::string(kFile) + ": projectile \"" + name + "\" has an unknown kind \"" + kind + "\"";
        return nullptr;
    }
    item->id = id;
    Pooled(*item, spec, 3);
    return root;
}

std::unique_ptr<SceneObject> MakeEffect(const std::string& name, ItemID id, const json& spec) {
    auto root = SceneObject::CreateDetached(name);
    const float scale = spec.value("scale", 1.0f);
    root->transform().SetLocalScale({scale, scale, 1});
    auto* fx = root->AddComponent<FxItem>();
    fx->id = id;
    Pooled(*fx, spec, 0.5f);
    fx->growFrom = spec.value("growFrom", 1.0f);
    fx->growTo = spec.value("growTo", 1.0f);
    fx->fadeOut = spec.value("fade", false);
    if (spec.contains("clips"))
        for (const auto& c : spec["clips"]) fx->clips.push_back(c.get<std::string>());
    AddSprite(*root, spec, kProjectileOrder + 10);
    fx->Validate();
    return root;
}

std::unique_ptr<SceneObject> MakeHpBar() {
    auto root = SceneObject::CreateDetached("HpBar");
    auto* bar = root->AddComponent<CharacterHpBarItem>();
    bar->id = ItemID::HpBar;
    // The square art is 0.16 units; the bar is 0.62 by 0.09, narrower than a cell.
    SceneObject* frame = SceneObject::Create("Bar", root.get());
    frame->transform().SetLocalScale({0.62f / 0.16f, 0.09f / 0.16f, 1});
    auto* back = frame->AddComponent<engine::SpriteRenderer>();
    back->sprite = engine::Sprites::TryFind("shapes/square");
    back->color = engine::Color::FromBytes(30, 24, 36, 220);
    back->sortingLayerName = "UI";
    back->sortingOrder = 0;
    SceneObject* fill = SceneObject::Create("Fill", frame);
    fill->transform().SetLocalScale({1, 1, 1});
    auto* f = fill->AddComponent<engine::SpriteRenderer>();
    f->sprite = engine::Sprites::TryFind("shapes/square");
    f->sortingLayerName = "UI";
    f->sortingOrder = 1;
    bar->slider = engine::Ref<engine::SpriteRenderer>(f);
    bar->fillHalfWidth = 0.08f;
    bar->halfHeight = 0.045f;
    return root;
}

std::unique_ptr<SceneObject> MakeDmgItem() {
    auto root = SceneObject::CreateDetached("DmgItem");
    auto* rect = root->AddComponent<engine::ui::RectTransform>();
    // Narrow, so that a number over a unit in an outer column still counts as on screen; longer
    // texts overflow it.
    rect->SetSizeDelta({80, 40});
    auto* dmg = root->AddComponent<DmgItem>();
    dmg->id = ItemID::DmgItem;
    dmg->rect = engine::Ref<engine::ui::RectTransform>(rect);
    // A safety net: a number whose tweens never run still goes back to its pool.
    dmg->autoKill = true;
    dmg->liveTime = 1.5f;
    SceneObject* label = SceneObject::Create("Text", root.get());
    label->AddComponent<engine::ui::RectTransform>()->SetSizeDelta({80, 40});
    auto* text = label->AddComponent<engine::ui::Text>();
    text->font = "Fredoka-Bold";
    text->fontSize = 28;
    text->outlineWidth = 2.5f;
    text->outlineColor = engine::Color::FromBytes(58, 38, 24);
    text->raycastTarget = false;
    dmg->txtValue = engine::Ref<engine::ui::Text>(text);
    return root;
}

const json* UnitEntry(const CharacterData& def) {
    const json* table = Table(nullptr);
    if (!table || !table->contains("units")) return nullptr;
    const json& units = (*table)["units"];
    auto it = units.find(EnumUtil::ToString(def.id));
    return it == units.end() ? nullptr : &*it;
}

}  // namespace

void AttackContent::SetupLayers() {
    const int p = AttackUtil::ProjectileLayer();
    const int a = AttackUtil::UnitLayer(CharacterSide::Player), b = AttackUtil::UnitLayer(CharacterSide::Enemy);
    for (int l = 0; l < engine::Layers::kCount; ++l) engine::Physics2D::IgnoreLayerCollision(p, l, l != a && l != b);
    // Units never react to touching each other or the slots, nor slots to their neighbours: a
    // crowded battle would test every pair of neighbours each step for nothing.
    // (Slots are found by touch queries, which the collision matrix does not filter.)
    const int slot = engine::Layers::NameToLayer("Slot");
    if (slot >= 0)
        for (int l = 0; l < engine::Layers::kCount; ++l) engine::Physics2D::IgnoreLayerCollision(slot, l);
    for (int l : {a, b}) {
        engine::Physics2D::IgnoreLayerCollision(l, a);
        engine::Physics2D::IgnoreLayerCollision(l, b);
    }
}

std::vector<std::unique_ptr<SceneObject>> AttackContent::MakeAll(std::string* error) {
    std::string why;
    auto out = MakeTemplates(&why);
    if (!why.empty()) {
        engine::Log::Error("Attack content not loaded: ", why);
        if (error) *error = why;
    }
    return out;
}

std::vector<std::unique_ptr<SceneObject>> AttackContent::MakeTemplates(std::string* error) {
    std::vector<std::unique_ptr<SceneObject>> out;
    const json* table = Table(error);
    if (!table) return out;
    auto idOf = [&](const std::string& name) -> std::optional<ItemID> {
        auto id = EnumUtil::Parse<ItemID>(name);
        if (!id && error) *error = std::string(kFile) + ": \"" + name + "\" is not an item identifier";
        return id;
    };
    if (table->contains("projectiles"))
        for (const auto& [name, spec] : (*table)["projectiles"].items()) {
            auto id = idOf(name);
            if (!id) return {};
            auto t = MakeProjectile(name, *id, spec, error);
            if (!t) return {};
            out.push_back(std::move(t));
        }
    if (table->contains("effects"))
        for (const auto& [name, spec] : (*table)["effects"].items()) {
            auto id = idOf(name);
            if (!id) return {};
            out.push_back(MakeEffect(name, *id, spec));
        }
    out.push_back(MakeHpBar());
    out.push_back(MakeDmgItem());
    return out;
}

std::vector<std::unique_ptr<SceneObject>> AttackContent::RegisterAll(Content& registry) {
    // With a screen the art is wanted now, before the first frame would load it.
    if (engine::Engine* e = engine::Engine::TryCurrent(); e && e->GetSystem<engine::RenderSystem>())
        engine::Sprites::LoadContent();
    auto out = MakeAll();
    for (auto& t : out) registry.Register(*t);
    SetupLayers();
    return out;
}

bool AttackContent::AddAttackTask(const CharacterData& def, SceneObject& tasks, const std::string& boneTay,
                                  const std::string& boneTayXuong) {
    const json* entry = UnitEntry(def);
    if (!entry || !entry->contains("attack")) return false;
    const std::string kind = (*entry)["attack"].get<std::string>();
    static const char* const kKinds[] = {"I_AttackTask", "JokerAttackTask", "LAttackTask",
                                         "V_AttackTask", "W_AttackTask",    "ThorAttackTask"};
    if (std::find(std::begin(kKinds), std::end(kKinds), kind) == std::end(kKinds)) {
        engine::Log::Error(kFile, ": unit ", EnumUtil::ToString(def.id), " names an unknown attack \"", kind,
                           "\"; it keeps the standard attack");
        return false;
    }
    SceneObject* o = SceneObject::Create(kind, &tasks);
    HeroAttackTask* task = nullptr;
    if (kind == "I_AttackTask") task = o->AddComponent<I_AttackTask>();
    if (kind == "JokerAttackTask") task = o->AddComponent<JokerAttackTask>();
    if (kind == "LAttackTask") task = o->AddComponent<LAttackTask>();
    if (kind == "V_AttackTask") task = o->AddComponent<V_AttackTask>();
    if (kind == "W_AttackTask") task = o->AddComponent<W_AttackTask>();
    if (kind == "ThorAttackTask") {
        auto* thor = o->AddComponent<ThorAttackTask>();
        thor->boneVk = entry->value("boneVk", boneTay);
        task = thor;
    }
    task->boneTay = boneTay;
    task->boneTayXuong = boneTayXuong.empty() ? boneTay : boneTayXuong;
    return true;
}

void AttackContent::AddSkillTasks(const CharacterData& def, SceneObject& tasks, const std::string& boneTay) {
    const json* entry = UnitEntry(def);
    if (!entry) return;
    if (entry->contains("skill")) {
        auto* skill = SceneObject::Create("Skill", &tasks)->AddComponent<CharacterSkillTask>();
        skill->boneTay = boneTay;
        skill->rate = (*entry)["skill"].get<float>();
    }
    if (entry->contains("ultimate")) {
        auto* ult = SceneObject::Create("Ultimate", &tasks)->AddComponent<CharacterUltimateSkill>();
        ult->rate = (*entry)["ultimate"].get<float>();
    }
}

}  // namespace game
