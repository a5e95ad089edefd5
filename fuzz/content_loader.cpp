// libFuzzer target for the content readers. The first byte of an input picks the reader and the
// rest is the file: a level, a bonus level, a unit definition, a skeleton summary, a skeleton for
// the runtime, or (from a folder of its own) the level asset or the unit lists. One reader per
// input, since parsing the JSON is most of the cost. Besides the sanitizers it checks that every
// reader gives a value or a message naming the file, never both or neither; that reading is
// deterministic; that the bounds the readers promise hold in what they return; and that a listed
// name never reaches outside the content folder (the folder holds nothing but the one file).

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "battle/characters/CharacterDataLoader.h"
#include "board/ContentLoader.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

namespace fs = std::filesystem;
using namespace game;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "content_loader: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

bool StartsWith(const std::string& text, std::string_view head) {
    return text.compare(0, head.size(), head) == 0;
}

// With GL_FUZZ_SHOW set, each reader's message is printed (to see why a seed is refused).
void Show(const std::string& error) {
    static const bool show = std::getenv("GL_FUZZ_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "%s\n", error.empty() ? "read" : error.c_str());
}

// A value xor a message, the message naming the source.
template <class T>
void CheckOutcome(const Loaded<T>& loaded, std::string_view source) {
    Show(loaded.error);
    Check(loaded.value.has_value() == loaded.error.empty(), "a value and a message together, or neither");
    if (!loaded) Check(StartsWith(loaded.error, source), "a message that does not name the file");
}

bool Finite(float v) {
    return std::isfinite(v);
}

void CheckUnit(const CharacterData& d) {
    Check(d.star >= 0 && d.star <= 100, "star out of range");
    Check(d.mergeOrder >= 0 && d.mergeOrder <= 1000, "mergeOrder out of range");
    Check(d.baseHP >= 1 && d.baseAtk >= 0 && d.rateUpgradeHP >= 0, "base values out of range");
    Check(Finite(d.rateUpgradeAtk) && d.rateUpgradeAtk >= 0, "rateUpgradeAtk out of range");
    Check(d.soLanEvovle >= 0 && d.soLanEvovle <= 100 && d.videoUnlock >= 0, "evolution counts out of range");
    for (const auto& info : d.animInfos) {
        Check(!info.animDatas.empty(), "an animation kind with no variant");
        for (const auto& a : info.animDatas) {
            Check(Finite(a.anim.duration) && a.anim.duration > 0 && a.anim.duration <= 3600, "clip duration");
            Check(Finite(a.duration) && a.duration > 0 && a.duration <= 3600, "attack duration");
            Check(Finite(a.attackRange) && a.attackRange > 0 && a.attackRange <= 1000, "attack range");
            Check(Finite(a.animEvent) && a.animEvent >= 0 && a.animEvent <= 3600, "hit moment");
            for (const auto& e : a.effects) Check(Finite(e.delay) && e.delay >= 0 && e.delay <= 3600, "delay");
        }
    }
}

void CheckSkeleton(const SkeletonSummary& s) {
    for (const auto& clip : s.clips) {
        Check(Finite(clip.duration) && clip.duration >= 0, "a clip length that is not a time");
        if (clip.hit) Check(Finite(*clip.hit), "a hit moment that is not a time");
    }
}

void ReadLevel(std::string_view text) {
    auto level = ContentLoader::ParseLevelData(text, "levels/x.json");
    CheckOutcome(level, "levels/x.json");
    if (level) Check(level.value->level >= 0, "a negative level number");
    auto again = ContentLoader::ParseLevelData(text, "levels/x.json");
    Check(again.error == level.error &&
              (!again || (again.value->level == level.value->level &&
                          again.value->doiHinh.quanSlots.size() == level.value->doiHinh.quanSlots.size())),
          "reading a level twice gave two answers");
}

void ReadBonus(std::string_view text) {
    auto bonus = ContentLoader::ParseLevelBonusData(text, "levels/b.json");
    CheckOutcome(bonus, "levels/b.json");
    if (bonus) Check(bonus.value->level >= 0, "a negative bonus level number");
}

void ReadUnit(std::string_view text) {
    auto unit = CharacterDataLoader::ParseCharacterData(text, "units/x.json");
    CheckOutcome(unit, "units/x.json");
    if (unit) CheckUnit(*unit.value);
    auto again = CharacterDataLoader::ParseCharacterData(text, "units/x.json");
    Check(again.error == unit.error, "reading a unit twice gave two answers");
}

void ReadSummary(std::string_view text) {
    auto summary = CharacterDataLoader::ParseSkeletonSummary(text, "skeletons/x.skel.json");
    CheckOutcome(summary, "skeletons/x.skel.json");
    if (summary) CheckSkeleton(*summary.value);
}

void ReadSkeleton(std::string_view text) {
    engine::SkeletonLoadResult skeleton = engine::SkeletonData::Parse(text, "skeletons/x.skel.json");
    Show(skeleton.error);
    Check((skeleton.data != nullptr) == skeleton.error.empty(), "a skeleton and a message together, or neither");
    if (skeleton.data) {
        Check(skeleton.data->updateOrder().size() == skeleton.data->bones().size(), "bones left out of the order");
        for (int i : skeleton.data->updateOrder())
            Check(i >= 0 && static_cast<size_t>(i) < skeleton.data->bones().size(), "an order past the bones");
    }
}

// The managers read from a folder: the input is the one file in it, so every listed level or unit
// file is missing and must be skipped, never found elsewhere.
const fs::path& Folder() {
    static const fs::path folder = [] {
        const char* shm = "/dev/shm";
        fs::path base = fs::is_directory(shm) ? fs::path(shm) : fs::temp_directory_path();
        fs::path f = base / ("gl-fuzz-content-" + std::to_string(::getpid()));
        fs::create_directories(f / "managers");
        return f;
    }();
    return folder;
}

void Write(const fs::path& file, std::string_view text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    Check(static_cast<bool>(out), "cannot write the fuzz folder");
}

void ReadGridCreator(std::string_view text) {
    const fs::path& root = Folder();
    Write(root / "managers" / "GridCreator.json", text);
    ContentLoader::LevelFiles files;
    auto asset = ContentLoader::LoadGridCreator(root, &files);
    CheckOutcome(asset, "managers/GridCreator.json");
    if (asset) {
        Check(asset.value->levelDatas.empty() && asset.value->levelBonusDatas.empty(),
              "a level read from a file that does not exist");
        for (const auto& skipped : asset.skipped) Check(!skipped.error.empty(), "a skipped level with no message");
    }
}

void ReadUnitLists(std::string_view text) {
    const fs::path& root = Folder();
    Write(root / "managers" / "CharacterDataManager.json", text);
    auto lists = CharacterDataLoader::LoadCharacterDataManager(root);
    CheckOutcome(lists, "managers/CharacterDataManager.json");
    if (lists)
        for (const auto& skipped : lists.skipped) Check(!skipped.error.empty(), "a skipped unit with no message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    using Reader = void (*)(std::string_view);
    static constexpr Reader kReaders[] = {ReadLevel,    ReadBonus,       ReadUnit,     ReadSummary,
                                          ReadSkeleton, ReadGridCreator, ReadUnitLists};
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    kReaders[data[0] % std::size(kReaders)](text);
    return 0;
}
