/*
 * Cross-checks the loaded unit and level registries against each other, against what the game's
 * own validation would derive, and against the sounds and skeletons on disk, then checks the
 * remaining content files one by one. Checker holds the registry part: it gathers sound names
 * first, then goes through definitions, chains and levels, adding every finding to one report.
 * ContentCheck::Run loads the registries, tells Checker which files were left out, and then runs
 * the free functions, which work from the root folder alone. Checks that compare whole sets are
 * skipped when a file is missing from the set, so that one broken file does not cause a trail of
 * follow-up reports. Problems and notes are kept apart: a note tells what could not be checked.
 */
#include "app/ContentCheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "battle/attacks/AttackContent.h"
#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"
#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "platform/Files.h"
#include "platform/render/FontFile.h"
#include "platform/store/LocalStore.h"
#include "profile/User.h"
#include "services/InAppManager.h"
#include "ui/SpriteManager.h"

namespace game {

namespace {

namespace fs = std::filesystem;

// How far authored timing may be from the clip's before it counts as a mismatch.
constexpr float kTimingSlack = 0.02f;

std::string Name(ItemID id) {
    return EnumUtil::ToString(id);
}

// The unit templates choose a ranged unit's attack task by its projectile; each task waits a
// different multiple of the variant's hit moment (content/units/README.md), so the authored hit
// moment is the clip's hit event times this ratio.
float AttackHitRatio(const CharacterData& d) {
    // For a clip whose hit event is at 0.6 s, a melee unit must author 0.6 s, a ThorBullet unit
    // 0.2 s and a unit with the default shot 0.3 s. A new projectile whose task keeps another
    // timing needs its own case here, or it is measured at half.
    if (!ItemType::IsRange(d.id)) return 1.0f;
    switch (d.bulletID) {
        case ItemID::I_Bullet:           // homing missile: full speed, one hit moment
        case ItemID::W_Bullet:           // piercing shot: the same
        case ItemID::LaserLineRenderer:  // beam: the same
            return 1.0f;
        case ItemID::ThorBullet:  // lightning: full speed, three hit moments
            return 1.0f / 3.0f;
        default:  // standard shot and spread: half speed, twice the doubled hit moment
            return 0.5f;
    }
}

// Special attacks spend their damage differently (three shots, a blast, per pierced foe, per beam
// tick), so their damage per attack does not compare with a standard attack's.
bool StandardAttack(const CharacterData& d) {
    // The ratio 0.5 comes only from the default case for ranged units, so melee units give false
    // here and callers test them separately. JokerBullet also lands in that default case and has
    // to be excluded by name.
    return AttackHitRatio(d) == 0.5f && d.bulletID != ItemID::JokerBullet;
}

std::string List(const std::vector<ItemID>& ids) {
    std::string s = "[";
    for (size_t i = 0; i < ids.size(); ++i) s += (i ? ", " : "") + Name(ids[i]);
    return s + "]";
}

std::string SlotName(const int2& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
}

// A stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string Num(float v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// Runs the registry checks for one pair of loaded registries. It is meant for a single run: Run
// moves the report out, and the sound and skeleton caches stay filled.
class Checker {
public:
    Checker(const GridCreator& levels, const CharacterDataManager& units, const fs::path& root)
        : levels_(levels), units_(units), root_(root) {}

    // Sounds are loaded first because the definition checks look names up in them.
    ContentCheckReport Run() {
        LoadSounds();
        CheckDefinitions();
        CheckChains();
        CheckLevels();
        report_.units = static_cast<int>(units_.definitions().size());
        report_.levels = static_cast<int>(levels_.levelDatas.size());
        report_.bonusLevels = static_cast<int>(levels_.levelBonusDatas.size());
        return std::move(report_);
    }

private:
    void Problem(std::string text) { report_.problems.push_back(std::move(text)); }
    void Problem(const std::string& file, const std::string& field, const std::string& reason) {
        Problem(ContentLoader::Message(file, field, reason));
    }
    void Note(std::string text) { report_.notes.push_back(std::move(text)); }

    std::string UnitFile(const CharacterData& d) const { return "units/" + Name(d.id) + ".json"; }
    // Problems of a list, as opposed to a single unit, are reported against the manager file that
    // holds the lists.
    std::string UnitsFile() const {
        return ContentLoader::SourceName(root_, ContentLoader::ResolveResource(root_, "Managers/CharacterDataManager"));
    }
    std::string LevelsFile() const {
        return ContentLoader::SourceName(root_, ContentLoader::ResolveResource(root_, "Managers/GridCreator"));
    }

    // ------------------------------------------------------------ sounds and skeletons

    void LoadSounds() {
        // A missing table is only a note, and haveSounds_ stays false, which switches off the
        // sound check for every unit. A table that exists but cannot be parsed is a problem, with
        // the same effect on that check.
        auto text = engine::Files::ReadAll(root_ / "sounds" / "sounds.json");
        if (!text) {
            Note("no sound table (sounds/sounds.json): effect sounds not checked");
            return;
        }
        // With exceptions turned off, the parser returns a discarded value for broken JSON, which
        // the next test catches.
        auto j = nlohmann::json::parse(*text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            Problem("sounds/sounds.json", "", "not a readable sound table (expected a JSON object)");
            return;
        }
        haveSounds_ = true;
        // Both lists go into one set, so an effect may name an entry of either. Entries without a
        // text name are passed over silently.
        for (const char* key : {"sounds", "musics"})
            if (j.contains(key) && j[key].is_array())
                for (const auto& s : j[key])
                    if (s.is_object() && s.contains("name") && s["name"].is_string())
                        sounds_.insert(s["name"].get<std::string>());
    }

    // Returns the summary of a skeleton, loading it at most once per name. Null means there is
    // nothing to compare with, either because the skeleton folder is absent or because this file
    // failed, and callers then skip their comparisons.
    const SkeletonSummary* Skeleton(const std::string& name) {
        if (!fs::is_directory(root_ / "skeletons")) {
            // This is reached for each unit's skeletons, so the flag keeps the note to a single
            // line.
            if (!notedNoSkeletons_) Note("no skeleton folder (skeletons/): clips and bones not checked");
            notedNoSkeletons_ = true;
            return nullptr;
        }
        auto it = skeletons_.find(name);
        // An empty cached entry marks a file that already failed. Returning null here keeps a
        // broken skeleton shared by several units from being reported again.
        if (it != skeletons_.end()) return it->second ? &*it->second : nullptr;
        fs::path file = CharacterDataLoader::SkeletonFile(root_, name);
        std::optional<SkeletonSummary> summary;
        if (!fs::exists(file)) {
            Problem(ContentLoader::SourceName(root_, file), "",
                    "missing, but a unit definition names the skeleton \"" + name + "\"");
        } else if (auto loaded = CharacterDataLoader::LoadSkeletonSummary(file, ContentLoader::SourceName(root_, file))) {
            summary = std::move(*loaded.value);
        } else {
            Problem(loaded.error);
        }
        // The returned pointer stays valid while further skeletons are loaded, because std::map
        // does not move its elements. CheckAgainstSkeleton relies on this when it holds the body
        // and the interface skeleton together.
        auto& slot = skeletons_[name];
        slot = std::move(summary);
        return slot ? &*slot : nullptr;
    }

    // ------------------------------------------------------------ definitions

    void CheckDefinitions() {
        // Shared by all three lists, so a unit that stands in a chain and also in the enemy list
        // is caught as listed twice.
        std::set<ItemID> seen;
        // A null belongs marks the enemy list. There the test is reversed, as chain units are not
        // allowed, and the place is not compared with mergeOrder.
        auto checkList = [&](const std::vector<CharacterData*>& list, const char* listName,
                             bool (*belongs)(ItemID), const char* kind) {
            for (size_t i = 0; i < list.size(); ++i) {
                const CharacterData& d = *list[i];
                std::string at = std::string(listName) + "[" + std::to_string(i) + "]";
                if (belongs && !belongs(d.id))
                    Problem(UnitsFile(), at, Name(d.id) + " is not a " + kind + " unit");
                if (!belongs && (ItemType::IsMeele(d.id) || ItemType::IsRange(d.id)))
                    Problem(UnitsFile(), at, Name(d.id) + " is a chain unit; it belongs in its chain list");
                if (!seen.insert(d.id).second) Problem(UnitsFile(), at, Name(d.id) + " is listed twice");
                // With a unit file left out the places shift; that file is the problem.
                if (belongs && unitsComplete_ && d.mergeOrder != static_cast<int32_t>(i))
                    Problem(UnitFile(d), "mergeOrder",
                            "is " + std::to_string(d.mergeOrder) + ", its place in " + listName + " is " +
                                std::to_string(i));
            }
        };
        checkList(units_.meelesMergerOrder, "meelesMergerOrder", &ItemType::IsMeele, "melee");
        checkList(units_.rangesMergerOrder, "rangesMergerOrder", &ItemType::IsRange, "ranged");
        checkList(units_.enemyDatas, "enemyDatas", nullptr, "");
        for (const auto* chain : {&units_.meelesMergerOrder, &units_.rangesMergerOrder})
            for (size_t i = 1; unitsComplete_ && i < chain->size(); ++i) {
                // Each unit is compared with the one before it in its chain, so the first has
                // nothing to beat. Equal values are reported too: 120 after 120 fails, 121 passes.
                const CharacterData& prev = *(*chain)[i - 1];
                const CharacterData& d = *(*chain)[i];
                // Melee attack values always compare. Ranged ones do so only when both neighbours
                // use a standard attack, so a ThorBullet unit is compared neither with the unit
                // before it nor with the one after it. Health is compared in every case.
                bool comparable = ItemType::IsMeele(d.id) || (StandardAttack(d) && StandardAttack(prev));
                if (d.baseHP <= prev.baseHP)
                    Problem(UnitFile(d), "baseHP",
                            std::to_string(d.baseHP) + " is not above " + Name(prev.id) + "'s " +
                                std::to_string(prev.baseHP) + " (a merge must give a stronger unit)");
                if (comparable && d.baseAtk <= prev.baseAtk)
                    Problem(UnitFile(d), "baseAtk",
                            std::to_string(d.baseAtk) + " is not above " + Name(prev.id) + "'s " +
                                std::to_string(prev.baseAtk) + " (a merge must give a stronger unit)");
            }
        for (const auto& d : units_.definitions()) CheckDefinition(*d);
    }

    // Checks one definition for what the battle needs from it: generated fields that are up to
    // date, an animation table for each move, and projectiles for the moves that throw them.
    void CheckDefinition(const CharacterData& d) {
        const std::string file = UnitFile(d);
        // What validation would make of the stored definition.
        CharacterData validated(d);
        // Validation runs on a copy, so the stored definition stays as it was loaded and any
        // difference shows what the file lacks.
        validated.Validate();
        if (d.characterName.empty())
            Problem(file, "characterName", "empty (validation fills it with \"" + validated.characterName + "\")");
        if (d.upgradeDatas != validated.upgradeDatas)
            Problem(file, "upgradeDatas",
                    "differs from the table generated from soLanEvovle " + std::to_string(d.soLanEvovle) + " (" +
                        std::to_string(validated.upgradeDatas.size()) + " rows)");
        for (size_t r = 0; r < d.upgradeDatas.size(); ++r)
            for (size_t q = 0; q < d.upgradeDatas[r].requires_.size(); ++q)
                for (size_t k = 0; k < d.upgradeDatas[r].requires_[q].requires_.size(); ++k) {
                    // A freshly built UpgradeRequire serves as the list of permitted items: an
                    // item it cannot find is not a valid upgrade cost.
                    ItemID item = d.upgradeDatas[r].requires_[q].requires_[k].item;
                    if (!UpgradeRequire(d.id, 0).Find(item))
                        Problem(file,
                                "upgradeDatas[" + std::to_string(r) + "].requires[" + std::to_string(q) +
                                    "].requires[" + std::to_string(k) + "].item",
                                Name(item) + " is not one of Gold, Evolve, PlayingLevel, Ads");
                }

        const bool ranged = ItemType::IsRange(d.id);
        // Maps each animation kind to the index of its first table. emplace leaves an existing
        // entry alone, so a duplicate table is reported and the later checks still look at the
        // first one.
        std::map<AnimID, size_t> kinds;
        for (size_t i = 0; i < d.animInfos.size(); ++i) {
            const AnimInfo& info = d.animInfos[i];
            if (!kinds.emplace(info.id, i).second)
                Problem(file, "animInfos[" + std::to_string(i) + "].id",
                        "a second " + EnumUtil::ToString(info.id) + " table (only the first is ever played)");
            // Each variant repeats the kind of its table, and the two must agree.
            for (size_t k = 0; k < info.animDatas.size(); ++k)
                if (info.animDatas[k].id != info.id)
                    Problem(file, "animInfos[" + std::to_string(i) + "].animDatas[" + std::to_string(k) + "].id",
                            EnumUtil::ToString(info.animDatas[k].id) + " in the " + EnumUtil::ToString(info.id) +
                                " table");
        }
        std::vector<AnimID> needed = {AnimID::Idle, AnimID::Attack, AnimID::Hit, AnimID::Die,
                                      AnimID::Victory};
        if (!ranged) needed.push_back(AnimID::Run);  // every unit that is not ranged walks to its target
        // One problem for each missing kind, so a unit with no tables at all gets a line for every
        // move it needs.
        for (AnimID k : needed)
            if (!kinds.count(k))
                Problem(file, "animInfos", "no " + EnumUtil::ToString(k) + " table, which the battle plays");
        if (ranged) {
            // A missing Idle table was already reported above, so only an existing one is tested
            // for its second variant.
            if (auto it = kinds.find(AnimID::Idle);
                it != kinds.end() && d.animInfos[it->second].animDatas.size() < 2)
                Problem(file, "animInfos[" + std::to_string(it->second) + "]",
                        "a ranged unit needs two Idle variants (the second is its special idle)");
            if (d.bulletID == ItemID::None) Problem(file, "bulletID", "a ranged unit needs a projectile");
        }
        // The two special moves take their projectile from different fields: Skill uses bulletID
        // and Ultimate uses ultimateBullet. A unit that is not ranged may leave bulletID at None
        // as long as it has no Skill table.
        if (kinds.count(AnimID::Skill) && d.bulletID == ItemID::None)
            Problem(file, "bulletID", "the Skill move throws bulletID, which is None");
        if (kinds.count(AnimID::Ultimate) && d.ultimateBullet == ItemID::None)
            Problem(file, "ultimateBullet", "the Ultimate move needs a projectile");

        CheckAgainstSkeleton(d, file);
    }

    // Compares the authored animation data with the files it refers to. Sound names come first
    // because they need no skeleton, so they are checked even when the skeletons are absent.
    void CheckAgainstSkeleton(const CharacterData& d, const std::string& file) {
        for (size_t i = 0; i < d.animInfos.size(); ++i)
            for (size_t k = 0; k < d.animInfos[i].animDatas.size(); ++k)
                for (size_t e = 0; e < d.animInfos[i].animDatas[k].effects.size(); ++e)
                    for (const auto& sound : d.animInfos[i].animDatas[k].effects[e].sounds)
                        if (haveSounds_ && !sounds_.count(sound))
                            Problem(file,
                                    "animInfos[" + std::to_string(i) + "].animDatas[" + std::to_string(k) +
                                        "].effects[" + std::to_string(e) + "].sounds",
                                    "no sound named \"" + sound + "\"");

        // The body and the interface picture may name the same skeleton; the second call is then
        // answered from the cache.
        const SkeletonSummary* body = Skeleton(d.spineData.dataAsset);
        const SkeletonSummary* ui = Skeleton(d.uiSpineData.dataAsset);
        // Compares the bone and skin lists stored in the definition with those of the skeleton,
        // then makes sure that each bone with settings of its own exists. A null skeleton was
        // dealt with when it was loaded.
        auto checkSpine = [&](const SpineData& s, const SkeletonSummary* sk, const char* field) {
            if (!sk) return;
            std::string f = field;
            if (s.AllBones != sk->bones)
                Problem(file, f + ".AllBones", "differs from the bones of skeleton \"" + s.dataAsset + "\"");
            if (s.skins != sk->skins)
                Problem(file, f + ".skins", "differs from the skins of skeleton \"" + s.dataAsset + "\"");
            for (size_t b = 0; b < s.boneDatas.size(); ++b)
                if (std::find(sk->bones.begin(), sk->bones.end(), s.boneDatas[b].name) == sk->bones.end())
                    Problem(file, f + ".boneDatas[" + std::to_string(b) + "].name",
                            "skeleton \"" + s.dataAsset + "\" has no bone \"" + s.boneDatas[b].name + "\"");
        };
        checkSpine(d.spineData, body, "spineData");
        checkSpine(d.uiSpineData, ui, "uiSpineData");

        for (size_t i = 0; i < d.animInfos.size(); ++i) {
            const AnimInfo& info = d.animInfos[i];
            // The UI table is played on the interface skeleton and the other tables on the body,
            // so a clip name is looked up in the one that will play it.
            const SkeletonSummary* sk = info.id == AnimID::UI ? ui : body;
            if (!sk) continue;
            for (size_t k = 0; k < info.animDatas.size(); ++k) {
                const AnimData& a = info.animDatas[k];
                std::string at = "animInfos[" + std::to_string(i) + "].animDatas[" + std::to_string(k) + "]";
                const auto* clip = sk->FindClip(a.anim.name);
                // Without the clip there is no duration or hit event to compare, so the rest of
                // this variant, its effect bones included, is left out.
                if (!clip) {
                    Problem(file, at + ".anim.name",
                            "skeleton \"" + sk->name + "\" has no clip \"" + a.anim.name + "\"");
                    continue;
                }
                // With the slack of 0.02 s, a clip of 1.00 s accepts an authored 1.01 s and
                // reports 1.03 s.
                if (std::fabs(clip->duration - a.anim.duration) > kTimingSlack)
                    Problem(file, at + ".anim.duration",
                            Num(a.anim.duration) + " s, the clip lasts " + Num(clip->duration) + " s");
                bool strikes =
                    info.id == AnimID::Attack || info.id == AnimID::Skill || info.id == AnimID::Ultimate;
                // Only the normal attack depends on the projectile's task. Skill and Ultimate are
                // measured against the clip's hit event itself.
                float ratio = info.id == AnimID::Attack ? AttackHitRatio(d) : 1.0f;
                // For a hit event at 0.6 s and a ratio of 0.5 the target is 0.3 s: an authored
                // 0.31 s passes, while 0.6 s is reported. A clip without a hit event is not
                // compared.
                if (strikes && clip->hit && std::fabs(*clip->hit * ratio - a.animEventNormal) > kTimingSlack)
                    Problem(file, at + ".animEventNormal",
                            Num(a.animEventNormal) + " s, the attack task of this unit needs " +
                                Num(*clip->hit * ratio) + " s to meet the clip's hit event at " +
                                Num(*clip->hit) + " s");
                for (size_t e = 0; e < a.effects.size(); ++e) {
                    const std::string& bone = a.effects[e].bone;
                    // An empty bone name is allowed and means that there is nothing to look up.
                    if (!bone.empty() &&
                        std::find(sk->bones.begin(), sk->bones.end(), bone) == sk->bones.end())
                        Problem(file, at + ".effects[" + std::to_string(e) + "].bone",
                                "skeleton \"" + sk->name + "\" has no bone \"" + bone + "\"");
                }
            }
        }
    }

    // ------------------------------------------------------------ chains

    void CheckChains() {
        std::vector<MergeOrderEntry> meeles, ranges;
        for (const CharacterData* d : units_.meelesMergerOrder) meeles.push_back({d->id, d->mergeOrder});
        for (const CharacterData* d : units_.rangesMergerOrder) ranges.push_back({d->id, d->mergeOrder});
        GridCreator derived;
        // Merge orders from which no chain can be derived make this throw. The reason is reported
        // once and the remaining chain and gold checks are given up, since they would rest on the
        // same orders.
        try {
            derived.DeriveMergeChains(meeles, ranges);
        } catch (const std::exception& e) {
            Problem(UnitsFile(), "mergeOrder", e.what());
            return;
        }
        // A left-out unit file is missing from the derived chains: only that file is reported.
        if (unitsComplete_ && levels_.meelesMergeOrder != derived.meelesMergeOrder)
            Problem(LevelsFile(), "meelesMergeOrder",
                    List(levels_.meelesMergeOrder) + ", the definitions by mergeOrder give " +
                        List(derived.meelesMergeOrder));
        if (unitsComplete_ && levels_.rangesMergeOrder != derived.rangesMergeOrder)
            Problem(LevelsFile(), "rangesMergeOrder",
                    List(levels_.rangesMergeOrder) + ", the definitions by mergeOrder give " +
                        List(derived.rangesMergeOrder));
        // This test needs only the level asset and the fixed lists of ItemType, so it runs even
        // when a unit file was left out. It looks for membership and not for order, which was
        // compared above.
        auto covers = [&](const std::vector<ItemID>& all, const std::vector<ItemID>& chain, const char* field) {
            for (ItemID id : all)
                if (std::find(chain.begin(), chain.end(), id) == chain.end())
                    Problem(LevelsFile(), field, Name(id) + " is missing (it could never be merged)");
        };
        covers(ItemType::meeles(), levels_.meelesMergeOrder, "meelesMergeOrder");
        covers(ItemType::ranges(), levels_.rangesMergeOrder, "rangesMergeOrder");

        std::map<ItemID, int> goldCount;
        for (size_t i = 0; i < levels_.goldMerge.size(); ++i) {
            const ItemValue& g = levels_.goldMerge[i];
            // Testing for exactly 2 gives one report per unit, even if it has three or more
            // entries.
            if (++goldCount[g.item] == 2)
                Problem(LevelsFile(), "goldMerge[" + std::to_string(i) + "]", "a second entry for " + Name(g.item));
        }
        for (const auto* chain : {&units_.meelesMergerOrder, &units_.rangesMergerOrder})
            for (const CharacterData* d : *chain) {
                // The expected value is computed from the merge order, so a missing entry and a
                // wrong one can both name the right number.
                const ItemValue* g = levels_.FindGoldMerge(d->id);
                int32_t want = 0;
                try {
                    want = GridCreator::MergeGold(d->mergeOrder);
                } catch (const std::exception&) {
                    continue;  // reported with the chains
                }
                if (!g)
                    Problem(LevelsFile(), "goldMerge",
                            "no entry for " + Name(d->id) + " (merge order " + std::to_string(d->mergeOrder) +
                                " is worth " + std::to_string(want) + ")");
                else if (g->value != want)
                    Problem(LevelsFile(), "goldMerge",
                            Name(d->id) + " is " + std::to_string(g->value) + ", merge order " +
                                std::to_string(d->mergeOrder) + " is worth " + std::to_string(want));
            }
    }

    // ------------------------------------------------------------ levels

    // Whether a formation may hold the identifier: a chain member or an enemy definition. A unit
    // whose file was left out counts as known (that file is reported once, not every level with it).
    bool Placeable(ItemID id) const {
        return InChain(id) || skippedUnits_.count(id) ||
               std::any_of(units_.enemyDatas.begin(), units_.enemyDatas.end(),
                           [&](const CharacterData* d) { return d->id == id; });
    }

    // A template, so that level and bonus formations share the checks; the type needs only quanIDs
    // and quanSlots. Positions are checked separately, by CheckSlots.
    template <class Formation>
    void CheckFormation(const Formation& f, const std::string& file, const std::string& field) {
        // A difference in length is reported but does not stop the check, because each identifier
        // can still be judged alone.
        if (f.quanIDs.size() != f.quanSlots.size())
            Problem(file, field + ".quanSlots",
                    std::to_string(f.quanSlots.size()) + " positions for " + std::to_string(f.quanIDs.size()) +
                        " units (the two lists go in pairs)");
        for (size_t i = 0; i < f.quanIDs.size(); ++i) {
            ItemID id = f.quanIDs[i];
            std::string at = field + ".quanIDs[" + std::to_string(i) + "]";
            // First comes whether the identifier may stand on a board at all, then whether a chain
            // member has a definition behind it. The second test excuses units whose file was left
            // out, as Placeable does.
            if (!Placeable(id))
                Problem(file, at, "unknown unit \"" + Name(id) + "\" (in neither chain nor the enemy list)");
            else if (InChain(id) && !units_.Find(id) && !skippedUnits_.count(id))
                Problem(file, at, Name(id) + " has no definition");
        }
    }

    // Compares the derived level lists with the stored ones, then checks each normal and each
    // bonus level.
    void CheckLevels() {
        // Validation changes the registry, so it works on a copy and the stored lists remain
        // available for comparison.
        GridCreator validated = levels_;
        validated.ValidateLevels(nullptr, false);  // derives the boss list and the bonus player lists

        auto numbers = [](const std::vector<LevelData>& list) {
            std::vector<int32_t> n;
            for (const auto& d : list) n.push_back(d.level);
            return n;
        };
        // A left-out level file changes what validation derives; only that file is reported.
        if (levelsComplete_ && (numbers(levels_.newListLevelBoss) != numbers(validated.newListLevelBoss) ||
                                levels_.newListLevelBoss != validated.newListLevelBoss)) {
            std::string want;
            for (int32_t n : numbers(validated.newListLevelBoss))
                want += (want.empty() ? "" : ", ") + std::to_string(n);
            Problem(LevelsFile(), "newListLevelBoss", "should list the levels [" + want + "]");
        }
        if (levelsComplete_ && levels_.listPlayerQuanID != validated.listPlayerQuanID)
            Problem(LevelsFile(), "listPlayerQuanID", "differs from the player units of the bonus levels");

        std::set<int32_t> seen;
        for (size_t r = 0; r < levels_.levelDatas.size(); ++r) {
            const LevelData& d = levels_.levelDatas[r];
            // The file names run parallel to the records. When none were supplied, as when
            // ContentCheck::Check is called with registries already in memory, the problem is
            // reported against the level manager's file instead.
            std::string file = r < files_.levels.size() ? files_.levels[r] : LevelsFile();
            if (!seen.insert(d.level).second)
                Problem(file, "level", "a second record of level " + std::to_string(d.level) +
                                           " (only the first is played)");
            if (d.doiHinh.quanIDs.empty()) Problem(file, "doiHinh.quanIDs", "no enemy");
            CheckFormation(d.doiHinh, file, "doiHinh");
            CheckSlots(d.doiHinh.quanSlots, file, "doiHinh", true);
        }
        // Bonus levels are numbered separately, so a bonus level 3 does not clash with the normal
        // level 3.
        seen.clear();
        for (size_t r = 0; r < levels_.levelBonusDatas.size(); ++r) {
            const LevelBonusData& b = levels_.levelBonusDatas[r];
            std::string file = r < files_.bonusLevels.size() ? files_.bonusLevels[r] : LevelsFile();
            const std::string field = "levelBonusDoiHinh";
            if (!seen.insert(b.level).second)
                Problem(file, "level", "a second record of bonus level " + std::to_string(b.level) +
                                           " (only the first is played)");
            const auto& f = b.levelBonusDoiHinh;
            CheckFormation(f, file, field);
            CheckSlots(f.quanSlots, file, field, false);
            int player = 0, enemy = 0;
            // Runs over complete pairs only. Lists of unequal length were already reported, and
            // going by the longer one would read past the end of the other.
            for (size_t i = 0; i < std::min(f.quanIDs.size(), f.quanSlots.size()); ++i) {
                // The row decides the side: rows below Area_Y belong to the player and the others
                // to the enemy. The unit's kind then has to fit, since only chain units may stand
                // on the player's side.
                bool mine = f.quanSlots[i].y < GridCreator::Area_Y;
                (mine ? player : enemy) += 1;
                if (mine && !ItemType::IsMeele(f.quanIDs[i]) && !ItemType::IsRange(f.quanIDs[i]))
                    Problem(file, field + ".quanIDs[" + std::to_string(i) + "]",
                            Name(f.quanIDs[i]) + " stands on a player row but is not a chain unit");
            }
            if (player == 0 || enemy == 0) Problem(file, field, "a bonus board needs units on both sides");
        }
    }

    // In one of the level asset's chains.
    bool InChain(ItemID id) const {
        const auto& m = levels_.meelesMergeOrder;
        const auto& r = levels_.rangesMergeOrder;
        return std::find(m.begin(), m.end(), id) != m.end() || std::find(r.begin(), r.end(), id) != r.end();
    }

    // Checks that each position lies on the board, in a permitted row, and is used once. enemyOnly
    // is set for normal levels, whose formations hold just the enemy, and is off for bonus boards,
    // which fill both sides.
    void CheckSlots(const std::vector<int2>& slots, const std::string& file, const std::string& field,
                    bool enemyOnly) {
        std::set<std::pair<int32_t, int32_t>> taken;
        for (size_t i = 0; i < slots.size(); ++i) {
            const int2& p = slots[i];
            std::string at = field + ".quanSlots[" + std::to_string(i) + "]";
            if (p.x < 0 || p.x >= GridCreator::Width || p.y < 0 || p.y >= GridCreator::Height)
                Problem(file, at, SlotName(p) + " is outside the 5 x 6 board");
            else if (enemyOnly && p.y < GridCreator::Area_Y)
                Problem(file, at, SlotName(p) + " is a player row; enemy formations stand in rows 3-5");
            // Tested apart from the range checks, so two units on the same wrong square give a
            // range problem each and one more for the clash.
            if (!taken.insert({p.x, p.y}).second) Problem(file, at, SlotName(p) + " holds a second unit");
        }
    }

public:
    // What the loaders left out: the checks that need the whole set are skipped then.
    void SetLoadState(const ContentLoader::LevelFiles& files, bool levelsComplete, std::set<ItemID> skippedUnits,
                      bool unitsComplete) {
        files_ = files;
        levelsComplete_ = levelsComplete;
        skippedUnits_ = std::move(skippedUnits);
        unitsComplete_ = unitsComplete;
    }

private:
    // The registries are borrowed, not copied, so they must outlive the checker.
    const GridCreator& levels_;
    const CharacterDataManager& units_;
    fs::path root_;
    ContentCheckReport report_;
    std::set<std::string> sounds_;
    bool haveSounds_ = false;
    bool notedNoSkeletons_ = false;
    // A name that is absent has not been tried yet; a name with an empty value was tried and
    // failed.
    std::map<std::string, std::optional<SkeletonSummary>> skeletons_;
    ContentLoader::LevelFiles files_;
    bool levelsComplete_ = true;
    bool unitsComplete_ = true;
    std::set<ItemID> skippedUnits_;
};

// ---------------------------------------------------------------- files outside the registries

// The profile holder: the same reader the profile uses. Its messages read
// "<path>: <field>: <reason>" or "<path>: <reason>"; they are told again in the check's form.
void CheckUser(const fs::path& root, std::vector<std::string>& problems) {
    fs::path file = ContentLoader::ResolveResource(root, User::kResourcePath);
    std::string source = ContentLoader::SourceName(root, file);
    std::error_code ec;
    if (!fs::exists(file, ec)) return problems.push_back(ContentLoader::Message(source, "", "missing"));
    if (fs::is_directory(file, ec))
        return problems.push_back(ContentLoader::Message(source, "", "is a folder, not a file"));
    // Only the exception matters here: the items that were read are dropped.
    try {
        User::LoadDefaultItems(file);
    } catch (const std::exception& e) {
        std::string text = e.what();
        std::string prefix = file.string() + ": ";
        // The path is cut off because Message puts the shorter source name in front; otherwise the
        // file would be named twice.
        if (text.rfind(prefix, 0) == 0) text = text.substr(prefix.size());
        // A field is one word (no spaces) before the first ": ".
        std::string field;
        // In "gold: not a number" the colon at 4 comes before the first space at 5, so "gold"
        // becomes the field. In "cannot be read: reason" the space at 6 comes before the colon at
        // 14, so the whole text stays the reason.
        if (auto colon = text.find(": "); colon != std::string::npos && text.find(' ') > colon) {
            field = text.substr(0, colon);
            text = text.substr(colon + 2);
        }
        // The reader's name for the top of the document is not a real field, so it is reported as
        // a problem of the whole file.
        if (field == "(root)") field.clear();
        problems.push_back(ContentLoader::Message(source, field, text));
    }
}

// The sprite settings the atlas reads (every anchors.json and slices.json under art/): a JSON
// object keyed by sprite name; anchors give an optional "pivot" [x, y], slices four borders.
void CheckSpriteSettings(const fs::path& root, std::vector<std::string>& problems) {
    fs::path art = root / "art";
    std::error_code ec;
    // Without an art folder there are no settings to check, and the function adds nothing.
    if (!fs::is_directory(art, ec)) return;
    std::vector<fs::path> files;
    // The error code keeps an unreadable folder from throwing; the walk ends there and the files
    // found so far are still checked.
    for (fs::recursive_directory_iterator it(art, ec), end; it != end && !ec; it.increment(ec)) {
        std::string leaf = it->path().filename().string();
        if (leaf == "anchors.json" || leaf == "slices.json") files.push_back(it->path());
    }
    // The order of a directory walk is unspecified, so sorting keeps the report the same from one
    // run or machine to the next.
    std::sort(files.begin(), files.end());
    auto numbers = [](const nlohmann::json& v, size_t n) {
        return v.is_array() && v.size() == n &&
               std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_number(); });
    };
    for (const fs::path& file : files) {
        std::string source = ContentLoader::SourceName(root, file);
        auto add = [&](const std::string& field, const std::string& reason) {
            problems.push_back(ContentLoader::Message(source, field, reason));
        };
        if (fs::is_directory(file, ec)) {
            add("", "is a folder, not a file");
            continue;
        }
        auto text = engine::Files::ReadAll(file);
        // An unreadable file becomes a null value, which is no object either. Both cases therefore
        // meet in the next test, and text tells which message fits.
        nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
        if (!text || doc.is_discarded() || !doc.is_object()) {
            add("", text ? "not a JSON object (unreadable or invalid JSON)" : "cannot be read");
            continue;
        }
        bool slices = file.filename() == "slices.json";
        for (const auto& [name, value] : doc.items()) {
            // The key may contain folders: "ui/button" stands for art/ui/button.svg. The value is
            // still checked when the picture is missing, so one entry can give two problems.
            if (!fs::is_regular_file(art / (name + ".svg"), ec))
                add(name, "no sprite \"" + name + "\" (art/" + name + ".svg)");
            if (slices) {
                if (!numbers(value, 4)) add(name, "expected [left, top, right, bottom]");
            } else if (!value.is_object()) {
                // From here on the file is anchors.json. An object without a pivot is accepted as
                // it is.
                add(name, "expected an object");
            } else if (value.contains("pivot") && !numbers(value["pivot"], 2)) {
                add(name + ".pivot", "expected [x, y]");
            }
        }
    }
}

// Every picture under art/ must be a whole SVG document: a cut-off file loses its closing tag.
void CheckPictures(const fs::path& root, std::vector<std::string>& problems) {
    std::error_code ec;
    std::vector<fs::path> files;
    // If the art folder does not exist, the iterator starts out equal to the end and nothing is
    // reported.
    for (fs::recursive_directory_iterator it(root / "art", ec), end; it != end && !ec; it.increment(ec))
        if (it->path().extension() == ".svg") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        std::string source = ContentLoader::SourceName(root, file);
        if (fs::is_directory(file, ec)) {
            problems.push_back(ContentLoader::Message(source, "", "is a folder, not a file"));
            continue;
        }
        auto text = engine::Files::ReadAll(file);
        if (!text) {
            problems.push_back(ContentLoader::Message(source, "", "cannot be read"));
            continue;
        }
        // Trailing blanks and line breaks are skipped before looking for the closing tag. In
        // "<svg></svg>" plus a line break, the last real character is at 10, and the six
        // characters from 5 are "</svg>". The test for at least 5 keeps the subtraction from
        // wrapping below zero on very short files.
        size_t end = text->find_last_not_of(" \t\r\n");
        bool closed = end != std::string::npos && end >= 5 && text->compare(end - 5, 6, "</svg>") == 0;
        if (text->find("<svg") == std::string::npos || !closed)
            problems.push_back(ContentLoader::Message(source, "", "not a complete SVG document (no <svg> ... </svg>)"));
    }
}

// The sprite table of the screens: every entry's item and sprite names.
void CheckSpriteTable(const fs::path& root, std::vector<std::string>& problems) {
    fs::path file = ContentLoader::ResolveResource(root, SpriteManager::kResource);
    std::vector<std::string> found;
    // The loader collects its complaints in found and asks the callback whether a sprite's picture
    // exists, so it needs no knowledge of the art folder.
    SpriteManager::Load(file, &found, [&](const std::string& name) {
        std::error_code ec;
        return fs::is_regular_file(root / "art" / (name + ".svg"), ec);
    });
    problems.insert(problems.end(), found.begin(), found.end());
}

void CheckFonts(const fs::path& root, std::vector<std::string>& problems) {
    for (const engine::ContentFont& font : engine::ContentFonts())
        if (auto why = engine::CheckFontFile(root / font.file))
            problems.push_back(ContentLoader::Message(font.file, "", *why));
}

// The store's catalogue and the packs the game sells from it, read by the loaders the game uses.
void CheckStore(const fs::path& root, std::vector<std::string>& problems) {
    const char* catalogue = "store/catalogue.json";
    std::string why;
    std::error_code ec;
    // A missing catalogue gets its own short message; the reader is asked only about a file that
    // exists.
    if (!fs::exists(root / catalogue, ec))
        problems.push_back(ContentLoader::Message(catalogue, "", "missing"));
    else if (!engine::store::LocalStore::ReadCatalogue(root / catalogue, /*currency=*/"", &why))
        problems.push_back(std::string(catalogue) + ": " + why);
    const char* packs = "managers/InAppManager.json";
    // The loader adds its findings straight to the problem list and receives the short path to
    // name the file by, as the full path would depend on the root folder.
    InAppManager::LoadPacks(root / packs, &problems, packs);
}

}  // namespace

// Checks registries that are already loaded, and nothing beyond them and the files they refer to.
// With no load state given, the sets count as complete.
ContentCheckReport ContentCheck::Check(const GridCreator& levels, const CharacterDataManager& units,
                                       const fs::path& root) {
    return Checker(levels, units, root).Run();
}

// Checks the whole content folder. A registry that fails to load does not end the run, so the
// files outside the registries are still reported.
ContentCheckReport ContentCheck::Run(const fs::path& root) {
    ContentLoader::LevelFiles files;
    auto units = CharacterDataLoader::LoadCharacterDataManager(root);
    auto levels = ContentLoader::LoadGridCreator(root, &files);
    ContentCheckReport report;
    if (!units) report.problems.push_back(units.error);
    if (!levels) report.problems.push_back(levels.error);
    // The cross-checks need both registries. If one of them failed, its error is already in the
    // report and the unit, level and chain checks are left out.
    if (units && levels) {
        std::set<ItemID> skippedUnits;
        for (const auto& s : units.skipped)
            if (auto id = EnumUtil::Parse<ItemID>(s.name)) skippedUnits.insert(*id);
        Checker checker(*levels.value, *units.value, root);
        checker.SetLoadState(files, levels.skipped.empty(), std::move(skippedUnits), units.skipped.empty());
        // This replaces the whole report, which loses nothing: with both registries loaded, no
        // problem has been added before this point.
        report = checker.Run();
        if (!units.skipped.empty()) report.notes.push_back("the chain order and strength were not checked: a unit file did not load");
    }
    // The files that did not load come first, as the game logs them.
    std::vector<std::string> first;
    for (const auto* loaded : {&units.skipped, &levels.skipped})
        for (const auto& s : *loaded) first.push_back(s.error);
    // Inserted at the front, since a file that did not load is often the cause to look at before
    // the findings that follow it.
    report.problems.insert(report.problems.begin(), first.begin(), first.end());
    CheckUser(root, report.problems);
    for (auto& p : AttackContent::Check(root)) report.problems.push_back(std::move(p));
    CheckSpriteSettings(root, report.problems);
    CheckPictures(root, report.problems);
    CheckSpriteTable(root, report.problems);
    CheckFonts(root, report.problems);
    CheckStore(root, report.problems);
    return report;
}

// Prints problems and notes to err and only the success line to out, so a script can read the
// result from either stream or from the exit code, 0 or 1.
int ContentCheck::Command(const fs::path& root, std::ostream& out, std::ostream& err) {
    ContentCheckReport report = Run(root);
    for (const auto& p : report.problems) err << p << "\n";
    for (const auto& n : report.notes) err << "note: " << n << "\n";
    if (report.ok()) {
        out << "ok (" << report.units << " units, " << report.levels << " levels, " << report.bonusLevels
            << " bonus levels in " << root.string() << ")\n";
        return 0;
    }
    err << "content check: " << report.problems.size() << (report.problems.size() == 1 ? " problem" : " problems")
        << " in " << root.string() << "\n";
    return 1;
}

}  // namespace game
