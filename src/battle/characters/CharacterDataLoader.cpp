#include "battle/characters/CharacterDataLoader.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "board/ContentReading.h"

namespace game {

namespace {

using namespace content;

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

}  // namespace

// ---------------------------------------------------------------- public

Loaded<CharacterData> CharacterDataLoader::ParseCharacterData(std::string_view text, std::string_view source) {
    return Guard<CharacterData>(source, [&] { return ReadCharacterData(ParseDocument(text)); });
}


Loaded<SkeletonSummary> CharacterDataLoader::ParseSkeletonSummary(std::string_view text, std::string_view source) {
    return Guard<SkeletonSummary>(source, [&] { return ReadSkeleton(ParseDocument(text)); });
}


Loaded<CharacterData> CharacterDataLoader::LoadCharacterData(const fs::path& file, std::string_view source) {
    return FromFile<CharacterData>(file, source, ParseCharacterData);
}


Loaded<SkeletonSummary> CharacterDataLoader::LoadSkeletonSummary(const fs::path& file, std::string_view source) {
    return FromFile<SkeletonSummary>(file, source, ParseSkeletonSummary);
}


fs::path CharacterDataLoader::SkeletonFile(const fs::path& root, std::string_view name) {
    return root / "skeletons" / (std::string(name) + ".skel.json");
}


Loaded<CharacterDataManager> CharacterDataLoader::LoadCharacterDataManager(const fs::path& root) {
    fs::path file = ContentLoader::ResolveResource(root, "Managers/CharacterDataManager");
    return FromFile<CharacterDataManager>(file, ContentLoader::SourceName(root, file), [&](std::string_view text,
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
            std::string unitSource = ContentLoader::SourceName(root, unitFile);
            auto unit = LoadCharacterData(unitFile, unitSource);
            if (!unit) {
                out.skipped.push_back({name, unit.error});
                continue;
            }
            if (EnumUtil::ToString(unit.value->id) != name) {
                out.skipped.push_back({name, ContentLoader::Message(unitSource, "id",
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

}  // namespace game
