#include "board/ContentLoader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "core/EnumUtil.h"
#include "platform/Files.h"

namespace game {

namespace {

using json = nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- field reading

// A problem at one field; turned into "<file>: <field>: <reason>" at the file boundary.
struct FieldError {
    std::string field;
    std::string reason;
};

[[noreturn]] void Fail(std::string field, std::string reason) {
    throw FieldError{std::move(field), std::move(reason)};
}

std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

std::string KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_float:
            return "a decimal number";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "something else";
    }
}

// One JSON object with the path of its field, checking that no unknown field is present.
class Obj {
public:
    Obj(const json& j, std::string path, std::initializer_list<std::string_view> known)
        : j_(j), path_(std::move(path)) {
        if (!j.is_object())
            Fail(path_, "expected an object, found " + KindOf(j));
        for (const auto& [key, value] : j.items()) {
            (void)value;
            if (std::find(known.begin(), known.end(), key) == known.end())
                Fail(Join(path_, key), "unknown field (misspelt?)");
        }
    }

    bool Has(std::string_view key) const { return j_.contains(key); }
    const std::string& path() const { return path_; }
    std::string At(std::string_view key) const { return Join(path_, key); }

    const json& Required(std::string_view key) const {
        auto it = j_.find(key);
        if (it == j_.end()) Fail(At(key), "missing required field");
        return *it;
    }
    const json* Optional(std::string_view key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

private:
    const json& j_;
    std::string path_;
};

int32_t AsInt(const json& v, const std::string& field, int64_t lo = std::numeric_limits<int32_t>::min(),
              int64_t hi = std::numeric_limits<int32_t>::max()) {
    if (!v.is_number_integer()) Fail(field, "expected a whole number, found " + KindOf(v));
    int64_t n = v.is_number_unsigned()
                    ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                    : v.get<int64_t>();
    if (n < lo || n > hi)
        Fail(field, std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int32_t>(n);
}

float AsFloat(const json& v, const std::string& field, double lo = -1e30, double hi = 1e30) {
    if (!v.is_number()) Fail(field, "expected a number, found " + KindOf(v));
    double d = v.get<double>();
    if (!std::isfinite(d) || d < lo || d > hi)
        Fail(field, std::to_string(d) + " is outside the allowed range");
    return static_cast<float>(d);
}

bool AsBool(const json& v, const std::string& field) {
    if (!v.is_boolean()) Fail(field, "expected true or false, found " + KindOf(v));
    return v.get<bool>();
}

std::string AsText(const json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "expected a text, found " + KindOf(v));
    return v.get<std::string>();
}

template <TabledEnum E>
E AsEnum(const json& v, const std::string& field, std::string_view enumName) {
    if (!v.is_string()) Fail(field, "expected a " + std::string(enumName) + " name, found " + KindOf(v));
    auto text = v.get<std::string>();
    for (const auto& e : EnumTraits<E>::entries)
        if (e.name == text) return e.value;
    Fail(field, "unknown " + std::string(enumName) + " \"" + text + "\"");
}

const json& AsArray(const json& v, const std::string& field) {
    if (!v.is_array()) Fail(field, "expected an array, found " + KindOf(v));
    return v;
}

// Optional readers: the default when the field is absent.
int32_t OptInt(const Obj& o, std::string_view key, int32_t def,
               int64_t lo = std::numeric_limits<int32_t>::min(),
               int64_t hi = std::numeric_limits<int32_t>::max()) {
    const json* v = o.Optional(key);
    return v ? AsInt(*v, o.At(key), lo, hi) : def;
}
float OptFloat(const Obj& o, std::string_view key, float def, double lo = -1e30, double hi = 1e30) {
    const json* v = o.Optional(key);
    return v ? AsFloat(*v, o.At(key), lo, hi) : def;
}
bool OptBool(const Obj& o, std::string_view key, bool def) {
    const json* v = o.Optional(key);
    return v ? AsBool(*v, o.At(key)) : def;
}
std::string OptText(const Obj& o, std::string_view key, std::string def = {}) {
    const json* v = o.Optional(key);
    return v ? AsText(*v, o.At(key)) : def;
}
template <TabledEnum E>
E OptEnum(const Obj& o, std::string_view key, E def, std::string_view enumName) {
    const json* v = o.Optional(key);
    return v ? AsEnum<E>(*v, o.At(key), enumName) : def;
}

ItemID AsItem(const json& v, const std::string& field) {
    return AsEnum<ItemID>(v, field, "ItemID");
}

template <class F>
auto OptList(const Obj& o, std::string_view key, F&& each) {
    using T = decltype(each(std::declval<const json&>(), std::string{}));
    std::vector<T> out;
    if (const json* v = o.Optional(key)) {
        const auto& arr = AsArray(*v, o.At(key));
        out.reserve(arr.size());
        for (size_t i = 0; i < arr.size(); ++i) out.push_back(each(arr[i], Index(o.At(key), i)));
    }
    return out;
}
template <class F>
auto ReqList(const Obj& o, std::string_view key, F&& each) {
    o.Required(key);
    return OptList(o, key, std::forward<F>(each));
}

auto TextItem = [](const json& v, const std::string& f) { return AsText(v, f); };
auto ItemItem = [](const json& v, const std::string& f) { return AsItem(v, f); };

// ---------------------------------------------------------------- documents

json ParseDocument(std::string_view text) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Report a line and column rather than a byte offset.
        size_t byte = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        size_t line =
            1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
        size_t lineStart = text.rfind('\n', byte == 0 ? 0 : byte - 1);
        size_t column = byte - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        std::string what = e.what();
        auto colon = what.rfind(": ");
        Fail("", "invalid JSON at line " + std::to_string(line) + ", column " +
                               std::to_string(column) +
                               (colon == std::string::npos ? "" : ": " + what.substr(colon + 2)));
    }
}

template <class T, class F>
Loaded<T> Guard(std::string_view source, F&& read) {
    Loaded<T> out;
    try {
        out.value.emplace(read());
    } catch (const FieldError& e) {
        out.value.reset();
        out.error = ContentLoader::Message(source, e.field, e.reason);
    } catch (const std::exception& e) {
        out.value.reset();
        out.error = ContentLoader::Message(source, "", e.what());
    }
    return out;
}

// The file's text, or the message saying why it cannot be had (missing, a folder, unreadable).
std::optional<std::string> ReadFile(const fs::path& file, std::string_view source, std::string* error) {
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (!fs::exists(status)) {
        *error = ContentLoader::Message(source, "", "missing");
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        *error = ContentLoader::Message(source, "", "is a folder, not a file");
        return std::nullopt;
    }
    std::string why;
    auto text = engine::Files::ReadAll(file, &why);
    if (!text) {
        // The reason may already start with the file name.
        std::string prefix = file.string() + ": ";
        if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
        *error = ContentLoader::Message(source, "", "cannot be read" + (why.empty() ? "" : " (" + why + ")"));
    }
    return text;
}

template <class T, class Parse>
Loaded<T> FromFile(const fs::path& file, std::string_view source, Parse&& parse) {
    std::string name = source.empty() ? file.string() : std::string(source);
    Loaded<T> out;
    auto text = ReadFile(file, name, &out.error);
    if (!text) return out;
    return parse(*text, name);
}

// ---------------------------------------------------------------- unit definitions

AnimEffect ReadEffect(const json& j, const std::string& path) {
    Obj o(j, path,
          {"skin0", "skin1", "skin2", "skin3", "skin4", "alwayPlay", "followBone", "bone", "delayNormal",
           "delay", "fxItems", "sounds"});
    AnimEffect e;
    e.skin0 = OptBool(o, "skin0", true);
    e.skin1 = OptBool(o, "skin1", true);
    e.skin2 = OptBool(o, "skin2", true);
    e.skin3 = OptBool(o, "skin3", true);
    e.skin4 = OptBool(o, "skin4", true);
    e.alwayPlay = OptBool(o, "alwayPlay", true);
    e.followBone = OptBool(o, "followBone", false);
    e.bone = OptText(o, "bone");
    e.delay = OptFloat(o, "delay", 0, 0, 3600);
    e.delayNormal = OptFloat(o, "delayNormal", e.delay, 0, 3600);
    e.fxItems = OptList(o, "fxItems", TextItem);
    e.sounds = OptList(o, "sounds", TextItem);
    return e;
}

AnimData ReadAnimData(const json& j, const std::string& path, AnimID infoId) {
    Obj o(
        j, path,
        {"ignoreHit", "skin0", "skin1", "skin2", "skin3", "skin4", "id", "direction", "name", "icon", "anim",
         "animEventNormal", "animEvent", "attackRange", "dmgPercent", "dmg", "duration", "effects"});
    AnimData d;
    d.ignoreHit = OptBool(o, "ignoreHit", false);
    d.skin0 = OptBool(o, "skin0", true);
    d.skin1 = OptBool(o, "skin1", true);
    d.skin2 = OptBool(o, "skin2", true);
    d.skin3 = OptBool(o, "skin3", true);
    d.skin4 = OptBool(o, "skin4", true);
    d.id = OptEnum(o, "id", infoId, "AnimID");
    d.direction = OptEnum(o, "direction", AnimDirection::Len, "AnimDirection");
    d.name = OptText(o, "name");
    d.icon = OptList(o, "icon", TextItem);
    {
        Obj clip(o.Required("anim"), o.At("anim"), {"name", "duration"});
        d.anim.name = AsText(clip.Required("name"), clip.At("name"));
        if (d.anim.name.empty()) Fail(clip.At("name"), "a clip name is needed");
        d.anim.duration = AsFloat(clip.Required("duration"), clip.At("duration"), 0.001, 3600);
    }
    d.animEventNormal = OptFloat(o, "animEventNormal", 0, 0, 3600);
    if (d.animEventNormal > d.anim.duration)
        Fail(o.At("animEventNormal"), "the hit moment " + std::to_string(d.animEventNormal) +
                                          " s is after the end of the clip (" +
                                          std::to_string(d.anim.duration) + " s)");
    d.animEvent = OptFloat(o, "animEvent", d.animEventNormal, 0, 3600);
    d.attackRange = OptFloat(o, "attackRange", 1, 0.001, 1000);
    d.dmgPercent = OptFloat(o, "dmgPercent", 1);
    d.dmg = OptInt(o, "dmg", 0);
    d.duration = OptFloat(o, "duration", d.anim.duration, 0.001, 3600);
    d.effects = OptList(o, "effects", ReadEffect);
    return d;
}

SpineData ReadSpine(const json& j, const std::string& path) {
    Obj o(j, path, {"dataAsset", "skeletonMaterial", "skins", "AllBones", "boneDatas"});
    SpineData s;
    s.dataAsset = AsText(o.Required("dataAsset"), o.At("dataAsset"));
    if (s.dataAsset.empty()) Fail(o.At("dataAsset"), "a skeleton name is needed");
    s.skeletonMaterial = OptText(o, "skeletonMaterial");
    s.skins = OptList(o, "skins", TextItem);
    s.AllBones = OptList(o, "AllBones", TextItem);
    s.boneDatas = OptList(o, "boneDatas", [](const json& b, const std::string& p) {
        Obj bo(b, p, {"id", "name"});
        BoneData bd;
        bd.id = AsEnum<BoneID>(bo.Required("id"), bo.At("id"), "BoneID");
        bd.name = AsText(bo.Required("name"), bo.At("name"));
        return bd;
    });
    return s;
}

UpgradeData ReadUpgrade(const json& j, const std::string& path) {
    Obj o(j, path, {"level", "requires"});
    UpgradeData row;
    row.level = AsInt(o.Required("level"), o.At("level"));
    row.requires_ = OptList(o, "requires", [](const json& r, const std::string& p) {
        Obj ro(r, p, {"type", "requires", "attributeModifys"});
        UpgradeRequireData req;
        req.type = AsEnum<UpgradeType>(ro.Required("type"), ro.At("type"), "UpgradeType");
        req.requires_ = OptList(ro, "requires", [](const json& iv, const std::string& ip) {
            Obj io(iv, ip, {"item", "value"});
            return ItemValue{AsItem(io.Required("item"), io.At("item")),
                             AsInt(io.Required("value"), io.At("value"))};
        });
        req.attributeModifys = OptList(ro, "attributeModifys", [](const json& m, const std::string& mp) {
            Obj mo(m, mp, {"attribute", "modifyType", "value"});
            AttributeModify am;
            am.attribute = AsItem(mo.Required("attribute"), mo.At("attribute"));
            am.modifyType = AsEnum<ModifyType>(mo.Required("modifyType"), mo.At("modifyType"), "ModifyType");
            am.value = AsFloat(mo.Required("value"), mo.At("value"));
            return am;
        });
        return req;
    });
    return row;
}

CharacterData ReadCharacterData(const json& j) {
    Obj o(j, "",
          {"id",
           "bulletID",
           "ultimateBullet",
           "bulletDestroy",
           "tu_skill_fx",
           "characterName",
           "star",
           "mergeOrder",
           "hp",
           "maxHp",
           "moveSpeed",
           "description",
           "baseHP",
           "rateUpgradeHP",
           "baseAtk",
           "rateUpgradeAtk",
           "enemyLvUpPerLevel",
           "spineData",
           "uiSpineData",
           "animInfos",
           "soLanEvovle",
           "level_unlock_require",
           "videoUnlock",
           "baseGoldLevelUp",
           "addGoldLevelup",
           "upgradeDatas"});
    CharacterData d;
    d.id = AsItem(o.Required("id"), "id");
    d.bulletID = OptEnum(o, "bulletID", ItemID::None, "ItemID");
    d.ultimateBullet = OptEnum(o, "ultimateBullet", ItemID::None, "ItemID");
    d.bulletDestroy = OptEnum(o, "bulletDestroy", ItemID::None, "ItemID");
    d.tu_skill_fx = OptEnum(o, "tu_skill_fx", ItemID::None, "ItemID");
    d.characterName = OptText(o, "characterName");
    d.star = OptInt(o, "star", 0, 0, 100);
    d.mergeOrder = OptInt(o, "mergeOrder", 0, 0, 1000);
    d.hp.SetValue(OptInt(o, "hp", 0));
    d.maxHp = OptInt(o, "maxHp", 0);
    d.moveSpeed.SetValue(OptFloat(o, "moveSpeed", 0, 0, 1000));
    d.description = OptText(o, "description");
    d.baseHP = AsInt(o.Required("baseHP"), "baseHP", 1);
    d.rateUpgradeHP = AsInt(o.Required("rateUpgradeHP"), "rateUpgradeHP", 0);
    d.baseAtk = AsInt(o.Required("baseAtk"), "baseAtk", 0);
    d.rateUpgradeAtk = AsFloat(o.Required("rateUpgradeAtk"), "rateUpgradeAtk", 0);
    d.enemyLvUpPerLevel = OptInt(o, "enemyLvUpPerLevel", 3);
    d.spineData = ReadSpine(o.Required("spineData"), "spineData");
    d.uiSpineData = ReadSpine(o.Required("uiSpineData"), "uiSpineData");
    const auto& infos = AsArray(o.Required("animInfos"), "animInfos");
    for (size_t i = 0; i < infos.size(); ++i) {
        std::string p = Index("animInfos", i);
        Obj io(infos[i], p, {"id", "animDatas"});
        AnimInfo info;
        info.id = AsEnum<AnimID>(io.Required("id"), io.At("id"), "AnimID");
        const auto& datas = AsArray(io.Required("animDatas"), io.At("animDatas"));
        if (datas.empty()) Fail(io.At("animDatas"), "an animation kind needs at least one variant");
        for (size_t k = 0; k < datas.size(); ++k)
            info.animDatas.push_back(ReadAnimData(datas[k], Index(io.At("animDatas"), k), info.id));
        d.animInfos.push_back(std::move(info));
    }
    d.soLanEvovle = OptInt(o, "soLanEvovle", 0, 0, 100);
    d.level_unlock_require = OptInt(o, "level_unlock_require", 0);
    d.videoUnlock = OptInt(o, "videoUnlock", 0, 0);
    d.baseGoldLevelUp = OptInt(o, "baseGoldLevelUp", 1000);
    d.addGoldLevelup = OptInt(o, "addGoldLevelup", 0);
    d.upgradeDatas = OptList(o, "upgradeDatas", ReadUpgrade);
    // Structure, not derivation: the records know their owner and effects start at their authored
    // delay.
    d.SetRoots();
    return d;
}

// ---------------------------------------------------------------- levels

int2 ReadSlot(const json& j, const std::string& path) {
    Obj o(j, path, {"x", "y"});
    return int2(AsInt(o.Required("x"), o.At("x")), AsInt(o.Required("y"), o.At("y")));
}

template <class F>
F ReadFormation(const json& j, const std::string& path) {
    Obj o(j, path, {"quanIDs", "quanSlots"});
    F f;
    // Lists of different lengths are kept: the level validation reports them.
    f.quanIDs = ReqList(o, "quanIDs", ItemItem);
    f.quanSlots = ReqList(o, "quanSlots", ReadSlot);
    return f;
}

LevelData ReadLevel(const json& j) {
    Obj o(j, "", {"level", "doiHinh"});
    LevelData d;
    d.level = AsInt(o.Required("level"), "level", 0);
    d.doiHinh = ReadFormation<DoiHinh>(o.Required("doiHinh"), "doiHinh");
    return d;
}

LevelBonusData ReadBonus(const json& j) {
    Obj o(j, "", {"level", "isLevelBoss", "levelBonusDoiHinh"});
    LevelBonusData d;
    d.level = AsInt(o.Required("level"), "level", 0);
    d.isLevelBoss = OptBool(o, "isLevelBoss", false);
    d.levelBonusDoiHinh =
        ReadFormation<LevelBonusDoiHinh>(o.Required("levelBonusDoiHinh"), "levelBonusDoiHinh");
    return d;
}

// A file name listed in a manager; plain names only, so a list never reaches outside its folder.
std::string ListedName(const json& v, const std::string& field) {
    std::string name = AsText(v, field);
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!plain) Fail(field, "\"" + name + "\" is not a plain file name (letters, digits, _ and - only)");
    return name;
}

// ---------------------------------------------------------------- skeletons

SkeletonSummary ReadSkeleton(const json& j) {
    // Only the parts validation needs; the skeleton runtime reads and checks the rest.
    if (!j.is_object()) Fail("", "expected an object, found " + KindOf(j));
    SkeletonSummary s;
    if (auto it = j.find("name"); it != j.end()) s.name = AsText(*it, "name");
    if (auto it = j.find("bones"); it != j.end()) {
        const auto& bones = AsArray(*it, "bones");
        for (size_t i = 0; i < bones.size(); ++i) {
            if (!bones[i].is_object())
                Fail(Index("bones", i), "expected an object, found " + KindOf(bones[i]));
            s.bones.push_back(
                AsText(bones[i].contains("name") ? bones[i]["name"] : json(), Index("bones", i) + ".name"));
        }
    }
    if (auto it = j.find("skins"); it != j.end()) {
        const auto& skins = AsArray(*it, "skins");
        for (size_t i = 0; i < skins.size(); ++i) {
            if (!skins[i].is_object())
                Fail(Index("skins", i), "expected an object, found " + KindOf(skins[i]));
            std::string name =
                AsText(skins[i].contains("name") ? skins[i]["name"] : json(), Index("skins", i) + ".name");
            if (name != "default") s.skins.push_back(name);
        }
    }
    if (auto it = j.find("animations"); it != j.end()) {
        if (!it->is_object()) Fail("animations", "expected an object, found " + KindOf(*it));
        for (const auto& [name, clip] : it->items()) {
            std::string path = "animations." + name;
            if (!clip.is_object()) Fail(path, "expected an object, found " + KindOf(clip));
            SkeletonSummary::Clip c;
            c.name = name;
            float last = 0;
            // The length is the stated duration, else the time of the last key of any timeline.
            std::function<void(const json&)> scan = [&](const json& v) {
                if (v.is_object()) {
                    if (auto t = v.find("time"); t != v.end() && t->is_number())
                        last = std::max(last, t->get<float>());
                    for (const auto& [k, child] : v.items()) {
                        (void)k;
                        if (child.is_structured()) scan(child);
                    }
                } else if (v.is_array()) {
                    for (const auto& child : v) scan(child);
                }
            };
            scan(clip);
            c.duration = clip.contains("duration") ? AsFloat(clip["duration"], path + ".duration", 0) : last;
            if (auto ev = clip.find("events"); ev != clip.end()) {
                const auto& events = AsArray(*ev, path + ".events");
                for (const auto& e : events)
                    if (e.is_object() && e.value("name", "") == "hit" && e.contains("time") &&
                        e["time"].is_number()) {
                        c.hit = e["time"].get<float>();
                        break;
                    }
            }
            s.clips.push_back(std::move(c));
        }
    }
    return s;
}

struct RootState {
    std::mutex lock;
    std::optional<fs::path> root;
};

RootState& Roots() {
    static RootState state;
    return state;
}

}  // namespace

// ---------------------------------------------------------------- public

fs::path ContentLoader::Root() {
    auto& r = Roots();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.root ? *r.root : fs::path(GL_CONTENT_DIR);
}

void ContentLoader::SetRoot(fs::path root) {
    auto& r = Roots();
    std::lock_guard<std::mutex> guard(r.lock);
    r.root = std::move(root);
}

fs::path ContentLoader::ResolveResource(const fs::path& root, std::string_view resourcePath) {
    fs::path rel(std::string(resourcePath) + ".json");
    fs::path out = root;
    auto parts = std::vector<fs::path>(rel.begin(), rel.end());
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i].string();
        if (i + 1 < parts.size())
            std::transform(part.begin(), part.end(), part.begin(),
                           [](unsigned char c) { return std::tolower(c); });
        out /= part;
    }
    return out;
}

Loaded<CharacterData> ContentLoader::ParseCharacterData(std::string_view text, std::string_view source) {
    return Guard<CharacterData>(source, [&] { return ReadCharacterData(ParseDocument(text)); });
}

Loaded<LevelData> ContentLoader::ParseLevelData(std::string_view text, std::string_view source) {
    return Guard<LevelData>(source, [&] { return ReadLevel(ParseDocument(text)); });
}

Loaded<LevelBonusData> ContentLoader::ParseLevelBonusData(std::string_view text, std::string_view source) {
    return Guard<LevelBonusData>(source, [&] { return ReadBonus(ParseDocument(text)); });
}

Loaded<SkeletonSummary> ContentLoader::ParseSkeletonSummary(std::string_view text, std::string_view source) {
    return Guard<SkeletonSummary>(source, [&] { return ReadSkeleton(ParseDocument(text)); });
}

Loaded<CharacterData> ContentLoader::LoadCharacterData(const fs::path& file, std::string_view source) {
    return FromFile<CharacterData>(file, source, ParseCharacterData);
}

Loaded<LevelData> ContentLoader::LoadLevelData(const fs::path& file, std::string_view source) {
    return FromFile<LevelData>(file, source, ParseLevelData);
}

Loaded<LevelBonusData> ContentLoader::LoadLevelBonusData(const fs::path& file, std::string_view source) {
    return FromFile<LevelBonusData>(file, source, ParseLevelBonusData);
}

Loaded<SkeletonSummary> ContentLoader::LoadSkeletonSummary(const fs::path& file, std::string_view source) {
    return FromFile<SkeletonSummary>(file, source, ParseSkeletonSummary);
}

std::string ContentLoader::SourceName(const fs::path& root, const fs::path& file) {
    fs::path rel = file.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..") return file.string();
    return rel.generic_string();
}

std::string ContentLoader::Message(std::string_view source, std::string_view field, std::string_view reason) {
    std::string out(source);
    if (!field.empty()) {
        out += ": field \"";
        out += field;
        out += '"';
    }
    out += ": ";
    out += reason;
    return out;
}

fs::path ContentLoader::SkeletonFile(const fs::path& root, std::string_view name) {
    return root / "skeletons" / (std::string(name) + ".skel.json");
}

Loaded<CharacterDataManager> ContentLoader::LoadCharacterDataManager(const fs::path& root) {
    fs::path file = ResolveResource(root, "Managers/CharacterDataManager");
    return FromFile<CharacterDataManager>(file, SourceName(root, file), [&](std::string_view text,
                                                                           const std::string& source) {
        Loaded<CharacterDataManager> out;
        std::vector<std::pair<std::string, CharacterDataManager::List>> names;
        auto lists = Guard<int>(source, [&] {
            json j = ParseDocument(text);
            Obj o(j, "", {"meelesMergerOrder", "rangesMergerOrder", "enemyDatas"});
            for (auto [key, list] : {std::pair{"meelesMergerOrder", CharacterDataManager::List::Meele},
                                     std::pair{"rangesMergerOrder", CharacterDataManager::List::Range},
                                     std::pair{"enemyDatas", CharacterDataManager::List::Enemy}}) {
                const json* v = o.Optional(key);
                if (!v && list != CharacterDataManager::List::Enemy) o.Required(key);
                if (!v) continue;
                const auto& arr = AsArray(*v, key);
                for (size_t i = 0; i < arr.size(); ++i)
                    names.emplace_back(ListedName(arr[i], Index(key, i)), list);
            }
            return 0;
        });
        if (!lists) {
            out.error = lists.error;
            return out;
        }
        CharacterDataManager manager;
        for (const auto& [name, list] : names) {
            fs::path unitFile = root / "units" / (name + ".json");
            std::string unitSource = SourceName(root, unitFile);
            auto unit = LoadCharacterData(unitFile, unitSource);
            if (!unit) {
                out.skipped.push_back({name, unit.error});
                continue;
            }
            if (EnumUtil::ToString(unit.value->id) != name) {
                out.skipped.push_back({name, Message(unitSource, "id",
                                                     "\"" + EnumUtil::ToString(unit.value->id) +
                                                         "\" does not match the file name \"" + name + "\"")});
                continue;
            }
            manager.Add(std::make_unique<CharacterData>(std::move(*unit.value)), list);
        }
        out.value.emplace(std::move(manager));
        return out;
    });
}

Loaded<GridCreator> ContentLoader::LoadGridCreator(const fs::path& root, LevelFiles* files) {
    fs::path file = ResolveResource(root, "Managers/GridCreator");
    return FromFile<GridCreator>(file, SourceName(root, file), [&](std::string_view text,
                                                                  const std::string& source) {
        Loaded<GridCreator> out;
        std::vector<std::string> levelNames, bonusNames;
        std::vector<int32_t> bossLevels;
        auto asset = Guard<GridCreator>(source, [&] {
            json j = ParseDocument(text);
            Obj o(j, "",
                  {"meelesMergeOrder", "rangesMergeOrder", "allSlots", "allMeeles", "allRanges", "slotPrefab",
                   "unitPrefabSprite", "unitPrefab", "unitEditModeOn", "dataPath", "level", "levelDatas",
                   "newListLevelBoss", "goldMerge", "listPlayerQuanID", "bonusLevel", "levelBonusDatas"});
            GridCreator g;
            g.meelesMergeOrder = ReqList(o, "meelesMergeOrder", ItemItem);
            g.rangesMergeOrder = ReqList(o, "rangesMergeOrder", ItemItem);
            g.allSlots = OptList(o, "allSlots", ItemItem);
            g.allMeeles = OptList(o, "allMeeles", ItemItem);
            g.allRanges = OptList(o, "allRanges", ItemItem);
            g.slotPrefab = OptEnum(o, "slotPrefab", ItemID::Slot_0, "ItemID");
            g.unitPrefabSprite = OptText(o, "unitPrefabSprite");
            g.unitPrefab = OptText(o, "unitPrefab");
            g.unitEditModeOn = OptBool(o, "unitEditModeOn", false);
            g.dataPath = OptText(o, "dataPath", g.dataPath);
            g.level = OptInt(o, "level", 0);
            levelNames = ReqList(o, "levelDatas", ListedName);
            bossLevels = OptList(o, "newListLevelBoss",
                                 [](const json& v, const std::string& f) { return AsInt(v, f); });
            g.goldMerge = ReqList(o, "goldMerge", [](const json& v, const std::string& p) {
                Obj io(v, p, {"item", "value"});
                return ItemValue{AsItem(io.Required("item"), io.At("item")),
                                 AsInt(io.Required("value"), io.At("value"))};
            });
            g.listPlayerQuanID = OptList(o, "listPlayerQuanID", [](const json& v, const std::string& p) {
                Obj po(v, p, {"level", "quanIDs"});
                return GridCreator::PlayerQuanID{AsInt(po.Required("level"), po.At("level")),
                                                 ReqList(po, "quanIDs", ItemItem)};
            });
            g.bonusLevel = OptInt(o, "bonusLevel", 0);
            bonusNames = OptList(o, "levelBonusDatas", ListedName);
            return g;
        });
        if (!asset) {
            out.error = asset.error;
            return out;
        }
        GridCreator& g = *asset.value;
        for (const auto& name : levelNames) {
            fs::path levelFile = root / "levels" / (name + ".json");
            auto level = LoadLevelData(levelFile, SourceName(root, levelFile));
            if (!level) {
                out.skipped.push_back({name, level.error});
                continue;
            }
            g.levelDatas.push_back(std::move(*level.value));
            if (files) files->levels.push_back(SourceName(root, levelFile));
        }
        for (const auto& name : bonusNames) {
            fs::path bonusFile = root / "levels" / (name + ".json");
            auto bonus = LoadLevelBonusData(bonusFile, SourceName(root, bonusFile));
            if (!bonus) {
                out.skipped.push_back({name, bonus.error});
                continue;
            }
            g.levelBonusDatas.push_back(std::move(*bonus.value));
            if (files) files->bonusLevels.push_back(SourceName(root, bonusFile));
        }
        // The boss list is stored by level number; each names the record of that level (a number
        // with no record keeps an empty record, which the content check reports).
        for (int32_t lvl : bossLevels) {
            const LevelData* d = g.GetLevelData(lvl);
            g.newListLevelBoss.push_back(d ? *d : LevelData{lvl, {}});
        }
        out.value.emplace(std::move(g));
        return out;
    });
}

}  // namespace game
