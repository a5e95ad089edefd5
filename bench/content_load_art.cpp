// Start-up content loading with the art: every unit definition, every level, every unit's
// skeletons and the sprite atlas of content/art. The atlas lists its files and rasterises a
// folder when a screen first draws from it, so the figures are:
//   BM_LoadUnitsLevelsAndArt    the start-up path (what the 300 ms budget covers)
//   BM_FirstBattleScreenArt     the same plus rasterising what level 1's board draws (background,
//                               slots, two player units and the level's enemies)
//   BM_RasteriseAllArt          every SVG at once, as start-up used to do (for comparison)
// Arguments: rasterising threads.

#include <benchmark/benchmark.h>

#include <set>

#include "battle/characters/CharacterDataManager.h"
#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"
#include "board/GridCreator.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

struct Loaded {
    game::CharacterDataManager units;
    game::GridCreator levels;
    std::map<std::string, std::shared_ptr<const engine::SkeletonData>> skeletons;
    std::unique_ptr<engine::SpriteAtlas> atlas;
};

// What the game does at start: definitions, levels, skeletons, and the art listed lazily.
bool LoadAll(Loaded& out, int threads, bool lazy, std::string& error) {
    auto root = game::ContentLoader::Root();
    auto units = game::CharacterDataLoader::LoadCharacterDataManager(root);
    auto levels = game::ContentLoader::LoadGridCreator(root);
    if (!units || !levels) {
        error = units.error + levels.error;
        return false;
    }
    out.units = std::move(*units.value);
    out.levels = std::move(*levels.value);
    for (const auto& unit : out.units.definitions()) {
        for (const game::SpineData* spine : {&unit->spineData, &unit->uiSpineData}) {
            if (spine->dataAsset.empty() || out.skeletons.count(spine->dataAsset)) continue;
            auto data = engine::SkeletonData::LoadFile(game::CharacterDataLoader::SkeletonFile(root, spine->dataAsset));
            if (!data) {
                error = data.error;
                return false;
            }
            out.skeletons[spine->dataAsset] = data.data;
        }
    }
    engine::AtlasOptions options;
    options.threads = threads;
    options.lazy = lazy;
    out.atlas = std::make_unique<engine::SpriteAtlas>(options);
    auto art = out.atlas->LoadFolder(root / "art");
    if (!art) {
        error = art.errors.front();
        return false;
    }
    return true;
}

// Looks up every sprite a unit's skin 1 draws, as its first drawn frame does.
void DrawUnit(const Loaded& loaded, const game::CharacterData& unit) {
    auto it = loaded.skeletons.find(unit.spineData.dataAsset);
    if (it == loaded.skeletons.end()) return;
    const engine::SkeletonData& data = *it->second;
    const engine::SkinData* skin =
        data.playableSkinCount() > 0 ? data.PlayableSkin(std::min(1, data.playableSkinCount() - 1)) : nullptr;
    for (const engine::SkinData* s : {data.defaultSkin(), skin}) {
        if (!s) continue;
        for (const auto& slot : s->slots)
            for (const auto& a : slot) benchmark::DoNotOptimize(loaded.atlas->TryFind(a.sprite));
    }
}

void BM_LoadUnitsLevelsAndArt(benchmark::State& state) {
    for (auto _ : state) {
        Loaded loaded;
        std::string error;
        if (!LoadAll(loaded, static_cast<int>(state.range(0)), true, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(loaded.atlas->pendingCount());
    }
}
BENCHMARK(BM_LoadUnitsLevelsAndArt)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_FirstBattleScreenArt(benchmark::State& state) {
    for (auto _ : state) {
        Loaded loaded;
        std::string error;
        if (!LoadAll(loaded, static_cast<int>(state.range(0)), true, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        for (const char* board : {"board/mapBG_1", "board/slot_player", "board/slot_enemy"})
            benchmark::DoNotOptimize(loaded.atlas->TryFind(board));
        std::set<game::ItemID> shown{game::ItemID::Danh_Gan_1, game::ItemID::Danh_Xa_1};
        if (!loaded.levels.levelDatas.empty()) {
            for (game::ItemID id : loaded.levels.levelDatas.front().doiHinh.quanIDs) shown.insert(id);
        }
        for (game::ItemID id : shown) {
            if (const game::CharacterData* unit = loaded.units.Find(id)) DrawUnit(loaded, *unit);
        }
        state.counters["rasterised"] =
            static_cast<double>(loaded.atlas->Names().size()) - loaded.atlas->pendingCount();
    }
}
BENCHMARK(BM_FirstBattleScreenArt)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_RasteriseAllArt(benchmark::State& state) {
    for (auto _ : state) {
        Loaded loaded;
        std::string error;
        if (!LoadAll(loaded, static_cast<int>(state.range(0)), false, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
}
BENCHMARK(BM_RasteriseAllArt)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
