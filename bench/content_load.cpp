// Reading every unit definition and every level of the shipped content (the JSON part of start-up;
// drawing the skeletons' SVG parts belongs to the renderer's figures).

#include <benchmark/benchmark.h>

#include "app/ContentCheck.h"
#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"

namespace {

void BM_LoadUnitsAndLevels(benchmark::State& state) {
    auto root = game::ContentLoader::Root();
    for (auto _ : state) {
        auto units = game::CharacterDataLoader::LoadCharacterDataManager(root);
        auto levels = game::ContentLoader::LoadGridCreator(root);
        if (!units || !levels) {
            state.SkipWithError((units.error + levels.error).c_str());
            break;
        }
        benchmark::DoNotOptimize(units.value->definitions().size() + levels.value->levelDatas.size());
    }
}
BENCHMARK(BM_LoadUnitsAndLevels)->Unit(benchmark::kMillisecond);

// The whole content check, skeleton summaries and sound table included.
void BM_ContentCheck(benchmark::State& state) {
    auto root = game::ContentLoader::Root();
    for (auto _ : state) {
        auto report = game::ContentCheck::Run(root);
        if (!report.ok()) {
            state.SkipWithError(report.problems.front().c_str());
            break;
        }
        benchmark::DoNotOptimize(report.units);
    }
}
BENCHMARK(BM_ContentCheck)->Unit(benchmark::kMillisecond);

}  // namespace
