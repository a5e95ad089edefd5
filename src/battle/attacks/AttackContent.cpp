/*
 * Turns the JSON table of projectiles, effects and unit attacks into pooled scene object templates
 * and into task objects hung on units. ReadTable parses the file and TableCheck lists its problems
 * along with the entries that must not be used; Table::Get does this once and keeps the outcome
 * for the whole process. The builders and UnitEntry then read fields with typed getters that throw
 * on a wrong type, so an entry must pass Table::Usable before its values are touched. RegisterAll
 * joins the steps: build the templates, register them, then set the collision layers. Check runs
 * the same reading afresh on a given folder, without the shared table.
 */
#include "battle/attacks/AttackContent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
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
#include "board/ContentLoader.h"
#include "board/ContentReading.h"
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

// Both the path under the content folder and the prefix of every message about the table.
constexpr const char* kFile = "battle/attacks.json";
// Base order inside the "Foreground" layer: trails are drawn at 49, projectiles at 50 and effects
// at 60, so effects cover projectiles and projectiles cover their trails.
constexpr int kProjectileOrder = 50;
// Must stay in step with the chain of kinds in AddAttackTask: a name listed here without a branch
// there passes the check and leaves that method with a null task.
constexpr const char* const kAttackKinds[] = {"I_AttackTask", "JokerAttackTask", "LAttackTask",
                                              "V_AttackTask", "W_AttackTask",    "ThorAttackTask"};
// Must stay in step with the branches of MakeProjectile, which returns no template for a kind it
// has no branch for.
constexpr const char* const kProjectileKinds[] = {"Bullet",     "W_Bullet",        "SkillUltimateBullet",
                                                  "I_Bullet",   "ThorBullet",      "LaserLineRender",
                                                  "LaserBullet"};

using content::KindOf;  // the wording every content message uses

// Checks the table's shape and ranges. Every problem is one message naming the field; `bad`
// collects the entries ("projectiles.Arrow") that must not be built, "" for the whole table.
class TableCheck {
public:
    // The two collections are held by reference and must outlive the check. The root is copied,
    // and an empty one turns off the search for picture files.
    TableCheck(const std::filesystem::path& root, std::vector<std::string>& problems, std::set<std::string>& bad)
        : root_(root), problems_(problems), bad_(bad) {}

    // Problems found at this level are filed under the entry "", so one unknown top-level key or
    // one section that is not an object makes the whole table unusable. A section that is simply
    // absent is fine.
    void Run(const json& doc) {
        if (!doc.is_object()) return Problem("", "", "expected an object, found " + KindOf(doc));
        for (const auto& [key, value] : doc.items()) {
            if (key != "projectiles" && key != "effects" && key != "units") {
                Problem("", key, "unknown field (misspelt?)");
                continue;
            }
            if (!value.is_object()) {
                Problem("", key, "expected an object, found " + KindOf(value));
                continue;
            }
            for (const auto& [name, spec] : value.items()) Entry(key, name, spec);
        }
    }

private:
    // `entry` decides what is disabled, `field` only what the message points at. A bad trail scale
    // names "projectiles.Arrow.trail.scale" but disables "projectiles.Arrow". Several problems in
    // one entry give several messages and a single mark.
    void Problem(const std::string& entry, const std::string& field, const std::string& reason) {
        problems_.push_back(ContentLoader::Message(kFile, field, reason));
        bad_.insert(entry);
    }

    // Checks one entry and keeps going after a bad field, so a single run reports them all. The
    // allowed fields are those of the section, not of the kind: "turnSpeed" on a plain Bullet
    // passes and is then not read.
    void Entry(const std::string& section, const std::string& name, const json& spec) {
        // Set before anything is reported, because the helpers below file their problems under it.
        entry_ = section + "." + name;
        // MakeTemplates parses the name again and dereferences the result without a test, relying
        // on this refusal.
        auto id = EnumUtil::Parse<ItemID>(name);
        if (!id) return Problem(entry_, entry_, "\"" + name + "\" is not an item identifier");
        // Has to return here: the lookups by key below need an object.
        if (!spec.is_object()) return Problem(entry_, entry_, "expected an object, found " + KindOf(spec));
        if (section == "projectiles") {
            Known(spec, entry_,
                  {"kind", "sprite", "tint", "scale", "speed", "radius", "liveTime", "trail", "noise", "minNoise",
                   "maxNoise", "offset", "width", "color", "turnSpeed", "scaleSpeed", "scaleMax", "velocity"});
            // A projectile may leave out its kind; MakeProjectile then builds a "Bullet".
            if (spec.contains("kind")) {
                if (Text(spec, "kind", entry_)) {
                    std::string kind = spec["kind"].get<std::string>();
                    if (std::find(std::begin(kProjectileKinds), std::end(kProjectileKinds), kind) ==
                        std::end(kProjectileKinds))
                        Problem(entry_, entry_ + ".kind", "unknown projectile kind \"" + kind + "\"");
                }
            }
            Sprite(spec, entry_);
            Colour(spec, "tint", entry_);
            Colour(spec, "color", entry_);
            Number(spec, "scale", entry_, 0.01, 100);
            Number(spec, "speed", entry_, 0, 1000);
            Number(spec, "radius", entry_, 0, 100);
            Number(spec, "liveTime", entry_, 0.01, 600);
            Number(spec, "width", entry_, 0, 100);
            Number(spec, "turnSpeed", entry_, 0, 100000);
            Number(spec, "scaleSpeed", entry_, 0, 1000);
            Number(spec, "scaleMax", entry_, 0.01, 100);
            Curve(spec, "noise", entry_);
            Curve(spec, "velocity", entry_);
            for (const char* key : {"minNoise", "maxNoise", "offset"}) Pair(spec, key, entry_);
            if (spec.contains("trail")) {
                const json& t = spec["trail"];
                // Only the path shown in messages gets longer. Problems inside the trail still
                // count against the projectile, which is then left out as a whole rather than
                // built without its trail.
                std::string at = entry_ + ".trail";
                if (!t.is_object()) {
                    Problem(entry_, at, "expected an object, found " + KindOf(t));
                } else {
                    Known(t, at, {"sprite", "scale", "offset", "tint"});
                    Sprite(t, at);
                    Number(t, "scale", at, 0.01, 100);
                    Pair(t, "offset", at);
                    Colour(t, "tint", at);
                }
            }
        } else if (section == "effects") {
            Known(spec, entry_, {"sprite", "tint", "scale", "liveTime", "growFrom", "growTo", "fade", "clips"});
            Sprite(spec, entry_);
            Colour(spec, "tint", entry_);
            Number(spec, "scale", entry_, 0.01, 100);
            Number(spec, "liveTime", entry_, 0.01, 600);
            Number(spec, "growFrom", entry_, 0, 100);
            Number(spec, "growTo", entry_, 0, 100);
            if (spec.contains("fade") && !spec["fade"].is_boolean())
                Problem(entry_, entry_ + ".fade", "expected true or false, found " + KindOf(spec["fade"]));
            if (spec.contains("clips")) {
                const json& c = spec["clips"];
                if (!c.is_array()) {
                    Problem(entry_, entry_ + ".clips", "expected an array, found " + KindOf(c));
                } else {
                    // The message carries the index, so a number in second place is reported as
                    // "clips[1]".
                    for (size_t i = 0; i < c.size(); ++i)
                        if (!c[i].is_string())
                            Problem(entry_, entry_ + ".clips[" + std::to_string(i) + "]",
                                    "expected a text, found " + KindOf(c[i]));
                }
            }
        } else {
            // Run lets only three sections through, so what remains here is "units".
            Known(spec, entry_, {"attack", "skill", "ultimate", "boneVk"});
            if (spec.contains("attack") && Text(spec, "attack", entry_)) {
                std::string kind = spec["attack"].get<std::string>();
                if (std::find(std::begin(kAttackKinds), std::end(kAttackKinds), kind) == std::end(kAttackKinds))
                    Problem(entry_, entry_ + ".attack", "unknown attack \"" + kind + "\"");
            }
            // Both rates are limited to 0..1, ends included; AddSkillTasks copies them into the
            // tasks unchanged.
            Number(spec, "skill", entry_, 0, 1);
            Number(spec, "ultimate", entry_, 0, 1);
            if (spec.contains("boneVk")) Text(spec, "boneVk", entry_);
        }
    }

    // A field outside the list disables the entry, so a misspelt name is noticed instead of
    // silently giving way to the default value.
    void Known(const json& spec, const std::string& at, std::initializer_list<std::string_view> keys) {
        for (const auto& [key, value] : spec.items()) {
            (void)value;
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                Problem(entry_, at + "." + key, "unknown field (misspelt?)");
        }
    }
    // The key must be present: a const json object may not be indexed with a missing key. Callers
    // test contains() first and use the result to decide whether the text can be read.
    bool Text(const json& spec, const char* key, const std::string& at) {
        if (spec[key].is_string()) return true;
        Problem(entry_, at + "." + key, "expected a text, found " + KindOf(spec[key]));
        return false;
    }
    // An absent field is accepted, since the builders have a default for each one. Both bounds are
    // allowed values.
    void Number(const json& spec, const char* key, const std::string& at, double lo, double hi) {
        if (!spec.contains(key)) return;
        const json& v = spec[key];
        if (!v.is_number()) return Problem(entry_, at + "." + key, "expected a number, found " + KindOf(v));
        double d = v.get<double>();
        // A speed of 1001 against 0..1000 is reported as "1001.000000 is outside
        // 0.000000..1000.000000", because std::to_string prints six decimals.
        if (!(d >= lo && d <= hi))
            Problem(entry_, at + "." + key, std::to_string(d) + " is outside " + std::to_string(lo) + ".." +
                                                std::to_string(hi));
    }
    // True for an array of lo to hi elements, both included, that holds numbers only. Colours ask
    // for 3 to 4, pairs and curve keys for exactly 2.
    bool Numbers(const json& v, size_t lo, size_t hi) {
        if (!v.is_array() || v.size() < lo || v.size() > hi) return false;
        return std::all_of(v.begin(), v.end(), [](const json& x) { return x.is_number(); });
    }
    // Only the shape is checked; the channel values themselves are passed on to ColorOf as
    // written.
    void Colour(const json& spec, const char* key, const std::string& at) {
        if (spec.contains(key) && !Numbers(spec[key], 3, 4))
            Problem(entry_, at + "." + key, "expected [red, green, blue] or [red, green, blue, alpha]");
    }
    void Pair(const json& spec, const char* key, const std::string& at) {
        if (spec.contains(key) && !Numbers(spec[key], 2, 2)) Problem(entry_, at + "." + key, "expected [x, y]");
    }
    void Curve(const json& spec, const char* key, const std::string& at) {
        if (!spec.contains(key)) return;
        const json& c = spec[key];
        // An empty list passes, as all_of is true for no elements; CurveOf then keeps the
        // component's own curve.
        bool ok = c.is_array() && std::all_of(c.begin(), c.end(), [&](const json& k) { return Numbers(k, 2, 2); });
        if (!ok) Problem(entry_, at + "." + key, "expected a list of [time, value] keys");
    }
    // A value that is not a text disables the entry through Text, while a missing picture only
    // adds a message and leaves the entry usable, which is why it bypasses Problem.
    void Sprite(const json& spec, const std::string& at) {
        if (!spec.contains("sprite") || !Text(spec, "sprite", at)) return;
        std::string name = spec["sprite"].get<std::string>();
        // Taking the error code keeps is_regular_file from throwing on a path it cannot query; the
        // file then counts as missing.
        std::error_code ec;
        // Only the check reports a missing picture: the game draws nothing for it.
        if (!root_.empty() && !std::filesystem::is_regular_file(root_ / "art" / (name + ".svg"), ec))
            problems_.push_back(ContentLoader::Message(kFile, at + ".sprite",
                                                       "no sprite \"" + name + "\" (art/" + name + ".svg)"));
    }

    std::filesystem::path root_;
    std::vector<std::string>& problems_;
    std::set<std::string>& bad_;
    // "section.name" of the entry being checked, the same key that Table::Usable puts together.
    std::string entry_;
};

// The table under a content folder with its problems; entries with a problem are listed in `bad`.
json ReadTable(const std::filesystem::path& root, std::vector<std::string>& problems, std::set<std::string>& bad,
               bool checkSprites) {
    std::filesystem::path file = root / kFile;
    std::error_code ec;
    // Tested apart because some platforms open a folder as a stream without complaint and fail
    // only on reading, which would show up as a misleading JSON error.
    if (std::filesystem::is_directory(file, ec)) {
        problems.push_back(ContentLoader::Message(kFile, "", "is a folder, not a file"));
        bad.insert("");
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problems.push_back(ContentLoader::Message(kFile, "", "missing or unreadable"));
        // The empty name marks the whole table as unusable, here and in the other early returns.
        bad.insert("");
        return {};
    }
    json table;
    try {
        table = json::parse(in);
    } catch (const json::exception& e) {  // a number too large to hold is out_of_range, not parse_error
        problems.push_back(ContentLoader::Message(kFile, "", std::string("invalid JSON: ") + e.what()));
        bad.insert("");
        return {};
    }
    // The table is returned whole, bad entries included, so a caller has to consult `bad` before
    // reading an entry.
    TableCheck(checkSprites ? root : std::filesystem::path(), problems, bad).Run(table);
    return table;
}

// The table of the game's content folder, read and checked once per process (authored data
// never changes while the game runs). Entries with a problem are left out, each logged once.
struct Table {
    // Still contains the refused entries; ask Usable before reading one.
    json doc;
    std::set<std::string> bad;
    std::string failure;  // the whole table is unusable

    static const Table& Get() {
        // A local static is initialised once even when several threads arrive together. The
        // content root is therefore read at the first call only, and a failure then lasts until
        // the process ends.
        static const Table table = [] {
            Table t;
            std::vector<std::string> problems;
            // Sprites are not looked for here, so a run without art logs nothing about them.
            t.doc = ReadTable(ContentLoader::Root(), problems, t.bad, false);
            for (const auto& p : problems) engine::Log::Error(p, " (left out)");
            if (t.bad.count("")) t.failure = problems.empty() ? std::string(kFile) + ": unusable" : problems.front();
            return t;
        }();
        return table;
    }
    // Tells only that nothing was found wrong with the entry. A name the table does not have is
    // also "usable", so callers look it up themselves.
    bool Usable(const std::string& section, const std::string& name) const {
        return failure.empty() && !bad.count(section + "." + name);
    }
};

engine::Color ColorOf(const json& j, engine::Color fallback) {
    // Callers pass a null json for an absent field, and that ends here too. Three numbers get an
    // alpha of 1: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    if (!j.is_array() || j.size() < 3) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

FloatCurve CurveOf(const json& j, FloatCurve fallback) {
    // An empty list gives the fallback as well, so a curve read from checked data is never left
    // without keys by the table.
    if (!j.is_array() || j.empty()) return fallback;
    FloatCurve c;
    for (const auto& k : j)
        if (k.is_array() && k.size() == 2) c.keys.emplace_back(k[0].get<float>(), k[1].get<float>());
    // Sorted so that the table may list its keys in any order.
    std::sort(c.keys.begin(), c.keys.end());
    return c;
}

engine::Vec2 Vec2Of(const json& j, engine::Vec2 fallback) {
    // Handles an absent field in the same way as ColorOf, through a null json.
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

// Gives each template made from the table a limited life, so an instance that never hits or
// finishes still ends. Without "liveTime" a projectile gets 3 and an effect 0.5.
void Pooled(ILiveContentPoolable& item, const json& spec, float defaultLife) {
    item.autoKill = true;
    item.liveTime = spec.value("liveTime", defaultLife);
}

// The layer set here is the one SetupLayers restricts to the two unit layers; without it the
// collider would follow the rules of another layer.
void AddTrigger(SceneObject& o, const json& spec, float defaultRadius) {
    auto* c = o.AddComponent<engine::CircleCollider2D>();
    c->SetIsTrigger(true);
    c->SetRadius(spec.value("radius", defaultRadius));
    o.SetLayer(AttackUtil::ProjectileLayer());
}

// Each kind reads only its own fields, and most defaults are the values the freshly added
// component already holds, so changing a default in the component's class changes it here too. The
// caller owns the detached object; null means an unknown kind, with *error set if given.
std::unique_ptr<SceneObject> MakeProjectile(const std::string& name, ItemID id, const json& spec, std::string* error) {
    const std::string kind = spec.value("kind", std::string("Bullet"));
    auto root = SceneObject::CreateDetached(name);
    const float scale = spec.value("scale", 1.0f);
    // Children inherit this scale: a trail of scale 0.5 under a projectile of scale 2 ends up at
    // 1.
    root->transform().SetLocalScale({scale, scale, 1});
    Item* item = nullptr;
    // These kinds are all handled through a Bullet pointer, so speed, trigger, sprite and trail
    // are set up once for the three of them.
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
            // One order lower, so the projectile is drawn over its own trail.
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
        // For this kind "radius" is the size of the blast, not of a collider: no trigger is added
        // and the layer is left alone.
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
        // The line starts switched off, so the template itself shows no beam; the component keeps
        // a reference to it for later use.
        line->SetEnabled(false);
        l->lineRenderer = engine::Ref<engine::LineRenderer>(line);
        l->turnSpeed = spec.value("turnSpeed", l->turnSpeed);
        item = l;
    } else if (kind == "LaserBullet") {
        auto* l = root->AddComponent<LaserBullet>();
        AddSprite(*root, spec, kProjectileOrder);
        item = l;
    } else {
        // Checked entries get here only if kProjectileKinds names a kind that has no branch above.
        if (error) *error = std::string(kFile) + ": projectile \"" + name + "\" has an unknown kind \"" + kind + "\"";
        return nullptr;
    }
    // Every branch that does not return has set item, so a new kind must set it as well.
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
    // Without either field both ends are 1 and the effect keeps its size.
    fx->growFrom = spec.value("growFrom", 1.0f);
    fx->growTo = spec.value("growTo", 1.0f);
    fx->fadeOut = spec.value("fade", false);
    if (spec.contains("clips"))
        for (const auto& c : spec["clips"]) fx->clips.push_back(c.get<std::string>());
    AddSprite(*root, spec, kProjectileOrder + 10);
    // Comes last, once the fields and the sprite renderer are in place.
    fx->Validate();
    return root;
}

// Built from code alone, so the bar exists even when the table cannot be used.
std::unique_ptr<SceneObject> MakeHpBar() {
    auto root = SceneObject::CreateDetached("HpBar");
    auto* bar = root->AddComponent<CharacterHpBarItem>();
    bar->id = ItemID::HpBar;
    // The square art is 0.16 units; the bar is 0.62 by 0.09, narrower than a cell.
    SceneObject* frame = SceneObject::Create("Bar", root.get());
    // 0.62 / 0.16 = 3.875 and 0.09 / 0.16 = 0.5625 stretch the square art to the size of the bar.
    frame->transform().SetLocalScale({0.62f / 0.16f, 0.09f / 0.16f, 1});
    auto* back = frame->AddComponent<engine::SpriteRenderer>();
    back->sprite = engine::Sprites::TryFind("shapes/square");
    back->color = engine::Color::FromBytes(30, 24, 36, 220);
    back->sortingLayerName = "UI";
    back->sortingOrder = 0;
    SceneObject* fill = SceneObject::Create("Fill", frame);
    // The fill inherits the frame's stretch, so a scale of 1 covers the frame completely. Its
    // sorting order of 1 puts it above the background at 0.
    fill->transform().SetLocalScale({1, 1, 1});
    auto* f = fill->AddComponent<engine::SpriteRenderer>();
    f->sprite = engine::Sprites::TryFind("shapes/square");
    f->sortingLayerName = "UI";
    f->sortingOrder = 1;
    bar->slider = engine::Ref<engine::SpriteRenderer>(f);
    // Half of the 0.16 art, measured inside the stretched frame: 0.08 * 3.875 = 0.31, half of the
    // bar's width.
    bar->fillHalfWidth = 0.08f;
    // Half of the 0.09 height, measured outside the frame's stretch, unlike fillHalfWidth.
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
    // Keeps the numbers from catching pointer input meant for what lies beneath them.
    text->raycastTarget = false;
    dmg->txtValue = engine::Ref<engine::ui::Text>(text);
    return root;
}

// Null when the table failed, the entry was refused, there is no "units" section or the unit is
// not in it. Otherwise the pointer leads into the static table and stays valid for the rest of the
// process.
const json* UnitEntry(const CharacterData& def) {
    const Table& table = Table::Get();
    std::string name = EnumUtil::ToString(def.id);
    if (!table.Usable("units", name) || !table.doc.contains("units")) return nullptr;
    const json& units = table.doc["units"];
    auto it = units.find(name);
    return it == units.end() ? nullptr : &*it;
}

}  // namespace

void AttackContent::SetupLayers() {
    const int p = AttackUtil::ProjectileLayer();
    const int a = AttackUtil::UnitLayer(CharacterSide::Player), b = AttackUtil::UnitLayer(CharacterSide::Enemy);
    // The last argument is true for "ignore", so each layer except the two unit layers is shut
    // off, the projectile layer itself included: projectiles do not meet one another.
    for (int l = 0; l < engine::Layers::kCount; ++l) engine::Physics2D::IgnoreLayerCollision(p, l, l != a && l != b);
    // Units never react to touching each other or the slots, nor slots to their neighbours: a
    // crowded battle would test every pair of neighbours each step for nothing.
    // (Slots are found by touch queries, which the collision matrix does not filter.)
    const int slot = engine::Layers::NameToLayer("Slot");
    // A negative number means that no layer has this name, and then there is nothing to switch
    // off.
    if (slot >= 0)
        for (int l = 0; l < engine::Layers::kCount; ++l) engine::Physics2D::IgnoreLayerCollision(slot, l);
    // Covers the pairs within and between the two sides. The pairs of projectile and unit layers
    // set above are not touched.
    for (int l : {a, b}) {
        engine::Physics2D::IgnoreLayerCollision(l, a);
        engine::Physics2D::IgnoreLayerCollision(l, b);
    }
}

std::vector<std::unique_ptr<SceneObject>> AttackContent::MakeAll(std::string* error) {
    // A local text, so that a failure is logged even when the caller passes no error. The caller's
    // string is written only on failure.
    std::string why;
    auto out = MakeTemplates(&why);
    if (!why.empty()) {
        engine::Log::Error("Attack content not loaded: ", why);
        if (error) *error = why;
    }
    return out;
}

// Templates come out as projectiles, then effects, then the two built in code. One projectile that
// fails is skipped and the rest goes on, with *error holding the latest such message.
std::vector<std::unique_ptr<SceneObject>> AttackContent::MakeTemplates(std::string* error) {
    std::vector<std::unique_ptr<SceneObject>> out;
    const Table& table = Table::Get();
    if (!table.failure.empty()) {
        if (error) *error = table.failure;
    } else {
        for (const char* section : {"projectiles", "effects"}) {
            if (!table.doc.contains(section)) continue;
            for (const auto& [name, spec] : table.doc[section].items()) {
                if (!table.Usable(section, name)) continue;  // logged when the table was read
                // Dereferenced without a test: TableCheck refuses names that do not parse, and
                // Usable has just ruled those out.
                ItemID id = *EnumUtil::Parse<ItemID>(name);
                auto t = std::string(section) == "effects" ? MakeEffect(name, id, spec)
                                                           : MakeProjectile(name, id, spec, error);
                if (t) out.push_back(std::move(t));
            }
        }
    }
    // Outside the branch above, so health bars and damage numbers are there even after a failed
    // table, and the result is not empty in that case.
    out.push_back(MakeHpBar());
    out.push_back(MakeDmgItem());
    return out;
}

// Bypasses Table::Get, so it can examine any folder at any time, sees edits made since the last
// call and leaves the running game's table as it is. The marks in `bad` are dropped, as only the
// messages matter here.
std::vector<std::string> AttackContent::Check(const std::filesystem::path& root) {
    std::vector<std::string> problems;
    std::set<std::string> bad;
    ReadTable(root, problems, bad, true);
    return problems;
}

std::vector<std::unique_ptr<SceneObject>> AttackContent::RegisterAll(Content& registry) {
    // With a screen the art is wanted now, before the first frame would load it.
    if (engine::Engine* e = engine::Engine::TryCurrent(); e && e->GetSystem<engine::RenderSystem>())
        engine::Sprites::LoadContent();
    auto out = MakeAll();
    // The registry is handed a reference while ownership stays in `out`. Returning the vector
    // moves the pointers and not the objects, so these references hold for as long as the caller
    // keeps the result.
    for (auto& t : out) registry.Register(*t);
    SetupLayers();
    return out;
}

bool AttackContent::AddAttackTask(const CharacterData& def, SceneObject& tasks, const std::string& boneTay,
                                  const std::string& boneTayXuong) {
    const json* entry = UnitEntry(def);
    // Returns before any object is created, so a caller that falls back to the standard attack
    // finds tasks unchanged.
    if (!entry || !entry->contains("attack")) return false;
    // The table check refused unknown kinds, so the entry names one of kAttackKinds.
    const std::string kind = (*entry)["attack"].get<std::string>();
    SceneObject* o = SceneObject::Create(kind, &tasks);
    HeroAttackTask* task = nullptr;
    if (kind == "I_AttackTask") task = o->AddComponent<I_AttackTask>();
    if (kind == "JokerAttackTask") task = o->AddComponent<JokerAttackTask>();
    if (kind == "LAttackTask") task = o->AddComponent<LAttackTask>();
    if (kind == "V_AttackTask") task = o->AddComponent<V_AttackTask>();
    if (kind == "W_AttackTask") task = o->AddComponent<W_AttackTask>();
    if (kind == "ThorAttackTask") {
        auto* thor = o->AddComponent<ThorAttackTask>();
        // Without a "boneVk" of its own the unit uses the boneTay it was given.
        thor->boneVk = entry->value("boneVk", boneTay);
        task = thor;
    }
    task->boneTay = boneTay;
    // An empty second bone name falls back to the first, so the task gets a name for both whenever
    // boneTay has one.
    task->boneTayXuong = boneTayXuong.empty() ? boneTay : boneTayXuong;
    return true;
}

void AttackContent::AddSkillTasks(const CharacterData& def, SceneObject& tasks, const std::string& boneTay) {
    const json* entry = UnitEntry(def);
    if (!entry) return;
    // Presence decides, not the value: a rate of 0 still creates the task. Skill and ultimate are
    // independent, so a unit may have either, both or neither.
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
