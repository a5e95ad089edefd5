/*
 * Shows unit skeletons on screen, either one unit large with a chosen clip and skin, or every
 * definition in a grid with names. Check is meant to run first and turns bad options into a
 * message, since BuildGallery simply stops when a unit cannot be found. Register stores the
 * options in the scene's builder, which spawns the skeleton pictures, measures their poses, scales
 * them into their areas and starts looping clips. The background and the texts are collected in
 * one GalleryBoard, which draws them itself.
 */
#include "app/UnitGallery.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "battle/characters/SpineGraphicUtils.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "platform/render/Drawable.h"
#include "platform/render/Sprites.h"
#include "platform/scene/SceneManager.h"
#include "platform/skeleton/SkeletonDataCache.h"

namespace game {

namespace {

// The background and the labels of the gallery, in screen pixels.
class GalleryBoard : public engine::ComponentT<GalleryBoard>, public engine::Drawable {
public:
    // One line of text with its box in screen pixels, y down; BuildGallery fills the list and Draw
    // only reads it.
    struct Label {
        std::string text;
        engine::Rect box;
        float size = 11;
    };
    std::vector<Label> labels;

    void Draw(engine::DrawList& list, const engine::DrawContext& context) const override {
        engine::DrawParams p;
        p.space = engine::DrawSpace::Screen;
        p.layer = engine::SortingLayers::Resolve("Background");
        // Looked up on the first draw and kept; while the sprite is not found, each draw asks
        // again and leaves the background out.
        if (!background_) background_ = engine::Sprites::Find(UnitGallery::kBackground);
        if (background_) {
            list.AddImage(background_.get(), {0, 0, context.screenSize.x, context.screenSize.y}, p, {});
        }
        // The same parameters are reused for the texts, so layer and order must be changed after
        // the background was added, not before.
        p.layer = engine::SortingLayers::Resolve("UI");
        p.order = 100;
        for (const Label& label : labels) {
            engine::TextStyle style;
            style.size = label.size;
            // The outline grows with the text: 3.5 for size 28, 2 for size 16. Sizes below 8 keep
            // the minimum of 1.
            style.outlineWidth = std::max(1.0f, label.size / 8);
            style.outlineColor = engine::Color::Black();
            style.alignV = engine::TextAlignV::Top;
            list.AddText(label.text, style, label.box, p);
        }
    }

private:
    // Mutable because Draw is const but fills this cache.
    mutable engine::SpritePtr background_;
};

// Every definition in gallery order: melee chain, ranged chain, then monsters and bosses.
std::vector<const CharacterData*> AllUnits(const CharacterDataManager& units) {
    // The pointers are borrowed from the manager's lists, so they must not outlive the
    // definitions.
    std::vector<const CharacterData*> out;
    for (const auto* list : {&units.meelesMergerOrder, &units.rangesMergerOrder, &units.enemyDatas})
        out.insert(out.end(), list->begin(), list->end());
    return out;
}

// Prefers the skeleton meant for the interface and falls back to the battle one. Check and
// BuildGallery both count skins through this function, so a skin number means the same in both.
const SpineData& ScreenSpine(const CharacterData& unit) {
    return unit.uiSpineData.dataAsset.empty() ? unit.spineData : unit.uiSpineData;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

// The animation kind an --anim text names, when it is a kind's name.
std::optional<AnimID> AnimKind(const std::string& text) {
    // The match is exact, including case. None is left out, so that text is treated as a clip name
    // like any other unknown word.
    for (const auto& e : EnumTraits<AnimID>::entries)
        if (e.name == text && e.value != AnimID::None) return e.value;
    return std::nullopt;
}

// The bounds of the skeleton's current pose in skeleton units (y up).
engine::Rect PoseBounds(engine::SkeletonGraphic& graphic) {
    std::vector<engine::SkeletonDrawItem> items;
    graphic.skeleton()->CollectDrawItems(items);
    // The limits start inverted, so the first corner replaces all four. If nothing is measured
    // they stay inverted, which the test at the end detects.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const engine::SkeletonDrawItem& item : items) {
        engine::SpritePtr sprite = engine::Sprites::TryFind(item.sprite);
        if (!sprite) continue;
        engine::Vec2 size = sprite->pixelSize;
        // The lower-left corner relative to the pivot: a sprite 100 wide with pivot 0.5 spans -50
        // to 50.
        float l = -item.pivot.x * size.x, b = -item.pivot.y * size.y;
        // All four corners go through the transform, because after a rotation or a mirrored scale
        // any of them can be the outermost.
        for (engine::Vec2 corner : {engine::Vec2{l, b}, engine::Vec2{l + size.x, b}, engine::Vec2{l, b + size.y},
                                    engine::Vec2{l + size.x, b + size.y}}) {
            engine::Vec2 p = item.world.Apply(corner);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    // No drawable sprite was found: a 1 by 1 box standing on the origin keeps the later fitting
    // from working with inverted sizes.
    if (x0 > x1) return {-0.5f, 0, 1, 1};
    return {x0, y0, x1 - x0, y1 - y0};
}

engine::Rect Union(engine::Rect a, engine::Rect b) {
    // The smallest rectangle around both: {0, 0, 2, 2} and {1, 1, 3, 1} give {0, 0, 4, 2}.
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// The bounds of the set-up pose and of the clip sampled over its length.
engine::Rect ClipBounds(engine::SkeletonGraphic& graphic, const std::string& clip) {
    graphic.ClearTracks();
    engine::Rect b = PoseBounds(graphic);
    const engine::Animation* animation = graphic.skeleton()->data().FindAnimation(clip);
    // An empty or unknown clip name ends here with the bounds of the unanimated pose.
    if (!animation) return b;
    // Not looped, so the last of the twelve steps measures the clip's end instead of wrapping to
    // its start. A clip of 1.2 seconds is sampled every 0.1.
    graphic.state()->SetAnimation(0, *animation, false);
    const int samples = 12;
    for (int i = 0; i < samples; ++i) {
        graphic.Advance(animation->duration / samples);
        b = Union(b, PoseBounds(graphic));
    }
    // Leaves no clip playing, so the caller has to start the one it wants afterwards.
    graphic.ClearTracks();
    return b;
}

// Scales and places the picture so that bounds b (skeleton units) fill `area` (screen pixels),
// centred.
void FitInto(engine::SkeletonGraphic& graphic, engine::Rect b, engine::Rect area, float maxPixelScale) {
    if (!graphic.skeleton()) return;
    float ppu = graphic.skeleton()->data().pixelsPerUnit();
    // k is screen pixels per skeleton unit, the tightest of width, height and the scale cap.
    // Bounds of 2 by 4 in an area of 360 by 487.5 at 100 pixels per unit give min(180, 121.875,
    // 250) = 121.875. The small floor avoids a division by zero for flat bounds.
    float k = std::min({area.w / std::max(b.w, 1e-3f), area.h / std::max(b.h, 1e-3f), maxPixelScale * ppu});
    graphic.pixelScale = k / ppu;
    // A zero-size rectangle puts the skeleton's origin at its corner.
    float cx = area.x + area.w / 2, cy = area.y + area.h / 2;
    // Skeleton y points up and screen y down, so x is subtracted and y added. In that example,
    // bounds centred at height 2 put the origin 243.75 pixels below the area's centre.
    graphic.screenRect = {cx - (b.x + b.w / 2) * k, cy + (b.y + b.h / 2) * k, 0, 0};
}

int DefaultSkin(const CharacterData& unit, const std::optional<int>& skin) {
    // The index is resolved against this unit's own number of skins, with 1 as the choice when
    // none was given, because units can differ in how many they have.
    int count = static_cast<int>(ScreenSpine(unit).skins.size());
    return SpineGraphicUtils::ClampIndex(skin.value_or(1), count);
}

void BuildGallery(const GalleryOptions& options, engine::Scene&) {
    CharacterDataManager& units = CharacterDataManager::Instance();
    engine::SceneObject* root = engine::SceneObject::Create("UnitGallery");
    auto* board = root->AddComponent<GalleryBoard>();
    const float W = 450, H = 975;

    if (!options.unit.empty()) {
        const CharacterData* unit = UnitGallery::FindUnit(units, options.unit);
        if (!unit) return;  // Check() reported it
        int skin = DefaultSkin(*unit, options.skin);
        // Stays empty when the text is the name of a single clip. The unit is then spawned with
        // Idle, and the clip named in the options replaces it below.
        std::optional<AnimID> kind = AnimKind(options.anim.empty() ? "Idle" : options.anim);
        engine::SkeletonGraphic* g =
            SpineGraphicUtils::Spawn(*unit, skin, kind.value_or(AnimID::Idle), 0, &root->transform(), false);
        if (!g) return;
        std::string clip = kind ? SpineGraphicUtils::ClipName(*unit, *kind, 0) : options.anim;
        // Fitted to the whole clip, so a raised weapon stays in the picture. Sprites are
        // rasterised at twice their art size: larger than about that shows blocks.
        FitInto(*g, ClipBounds(*g, clip), {W * 0.1f, H * 0.22f, W * 0.8f, H * 0.5f}, 2.5f);
        // Measuring cleared the tracks, so the clip is started again here, this time looping.
        if (!clip.empty()) g->state()->SetAnimation(0, clip, true);
        const auto& skins = ScreenSpine(*unit).skins;
        std::string skinName = skins.empty() ? "default" : skins[skin];
        board->labels.push_back({unit->characterName, {0, H * 0.06f, W, 40}, 28});
        board->labels.push_back({ToString(unit->id) + "   clip \"" + clip + "\"   skin " + std::to_string(skin) +
                                     " " + skinName,
                                 {0, H * 0.06f + 40, W, 24},
                                 16});
        return;
    }

    std::vector<const CharacterData*> all = AllUnits(units);
    const int columns = 5;
    // Rounds up, so a partly filled last row counts: 23 units give (23 + 4) / 5 = 5 rows.
    int rows = (static_cast<int>(all.size()) + columns - 1) / columns;
    const float top = 12, nameH = 16;
    // The floor of one row avoids dividing by zero when there are no units. Five rows give cells
    // of 90 by 190.2 pixels.
    float cellW = W / columns, cellH = (H - top * 2) / std::max(rows, 1);
    for (size_t i = 0; i < all.size(); ++i) {
        const CharacterData& unit = *all[i];
        // Fills row by row: index 7 is column 2 of row 1, at x = 180 and, with five rows, y =
        // 202.2.
        float x = (i % columns) * cellW, y = top + (i / columns) * cellH;
        engine::SkeletonGraphic* g =
            SpineGraphicUtils::Spawn(unit, DefaultSkin(unit, options.skin), AnimID::Idle, 0, &root->transform(), false);
        // A unit whose picture cannot be spawned leaves its cell empty but still gets its name, so
        // the gap can be identified.
        if (g) {
            std::string clip = SpineGraphicUtils::ClipName(unit, AnimID::Idle, 0);
            // Cleared before measuring, so the fit uses the pose without the idle clip; the clip
            // is started only after the picture is placed.
            g->ClearTracks();
            FitInto(*g, PoseBounds(*g), {x + cellW * 0.1f, y + cellH * 0.08f, cellW * 0.8f, cellH * 0.84f - nameH},
                    2.5f);
            if (!clip.empty()) g->state()->SetAnimation(0, clip, true);
        }
        board->labels.push_back({unit.characterName, {x, y + cellH - nameH - 2, cellW, nameH}, 10});
    }
}

}  // namespace

const CharacterData* UnitGallery::FindUnit(const CharacterDataManager& units, const std::string& name) {
    // Accepts either the id's text or the character name, matched exactly. If several units match,
    // the first in gallery order wins.
    for (const CharacterData* unit : AllUnits(units)) {
        if (ToString(unit->id) == name || unit->characterName == name) return unit;
    }
    return nullptr;
}

std::string UnitGallery::Check(const GalleryOptions& options, const CharacterDataManager& units) {
    // An empty result means the options can be used. Conflicts between options are reported before
    // the units are looked at, and the first problem found is the one returned.
    if (options.gallery && !options.unit.empty()) return "--unit-gallery and --unit cannot be used together";
    if (!options.anim.empty() && options.unit.empty()) return "--anim needs --unit NAME";
    std::vector<const CharacterData*> all = AllUnits(units);
    if (all.empty()) return "no unit definitions could be loaded (see the log)";
    if (options.skin && !options.wanted()) return "--skin needs --unit NAME or --unit-gallery";
    if (options.skin && *options.skin < 0) return "--skin: must be 0 or more";
    if (options.unit.empty()) {
        // The gallery shows each unit in the skin when it has it: some unit must have it.
        size_t most = 0;
        for (const CharacterData* u : all) most = std::max(most, ScreenSpine(*u).skins.size());
        // Units without any skins still accept 0, hence the floor of one. With at most 4 skins, 0
        // to 3 pass.
        if (options.skin && static_cast<size_t>(*options.skin) >= std::max<size_t>(most, 1))
            return "--skin: the units have at most " + std::to_string(most) + " skins; give 0 to " +
                   std::to_string(most > 0 ? most - 1 : 0);
        return {};
    }

    const CharacterData* unit = FindUnit(units, options.unit);
    if (!unit) {
        std::vector<std::string> names;
        for (const CharacterData* u : all) names.push_back(ToString(u->id));
        return "--unit: unknown unit \"" + options.unit + "\"; units: " + Join(names);
    }
    const SpineData& spine = ScreenSpine(*unit);
    // The skeleton is loaded here so a failure gives a message, and because its clip list is
    // needed to check the animation name.
    auto data = engine::SkeletonDataCache::Get(spine.dataAsset);
    if (!data) return "--unit " + options.unit + ": its skeleton \"" + spine.dataAsset + "\" does not load";
    int skins = static_cast<int>(spine.skins.size());
    if (options.skin && *options.skin >= std::max(skins, 1)) {
        return "--skin: " + options.unit + " has " + std::to_string(skins) + " skins (" + Join(spine.skins) +
               "); give 0 to " + std::to_string(std::max(skins - 1, 0));
    }
    if (options.anim.empty()) return {};
    std::vector<std::string> kinds, clips;
    for (const AnimInfo& info : unit->animInfos) {
        // Kinds without any animation data are left out, so naming one is an error even though the
        // kind exists.
        if (!info.animDatas.empty()) kinds.push_back(EnumUtil::ToString(info.id));
    }
    for (const engine::Animation& clip : data->animations()) clips.push_back(clip.name);
    // A kind's name takes precedence over a clip with the same name, in the same way as when the
    // scene is built.
    if (std::optional<AnimID> kind = AnimKind(options.anim)) {
        if (std::find(kinds.begin(), kinds.end(), options.anim) == kinds.end()) {
            return "--anim: " + options.unit + " has no " + options.anim + " animation; kinds: " + Join(kinds);
        }
        return {};
    }
    // Not a kind, so it must be one of the skeleton's own clips; the message lists both sets of
    // valid names.
    if (!data->FindAnimation(options.anim)) {
        return "--anim: unknown animation \"" + options.anim + "\" for " + options.unit + "; kinds: " + Join(kinds) +
               "; clips: " + Join(clips);
    }
    return {};
}

void UnitGallery::Register(const GalleryOptions& options) {
    // The options are captured by copy, because the builder runs later, when the caller's object
    // may be gone.
    engine::SceneManager::Register(kScene, [options](engine::Scene& scene) { BuildGallery(options, scene); });
}

}  // namespace game
