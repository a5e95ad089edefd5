#pragma once
// SkeletonDataCache: every skeleton file is read once per process and shared by all skeletons
// made from it. Names are file stems under the skeleton folder ("Danh_Gan_1" ->
// <content>/skeletons/Danh_Gan_1.skel.json). A file that fails to load is reported once (an
// error line naming the file, field and reason) and stays failed. Safe to call from any thread.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/skeleton/SkeletonData.h"

namespace engine {

class SkeletonDataCache {
public:
    // The named skeleton, or nullptr when its file is missing or broken.
    static std::shared_ptr<const SkeletonData> Get(std::string_view name);
    // The same with the reason of a failure.
    static SkeletonLoadResult Load(std::string_view name);
    // Whether the name was asked for before (loaded or failed).
    static bool Contains(std::string_view name);

    // Folder of the skeleton files (default: the game's content/skeletons). Changing it forgets
    // everything loaded from the old folder.
    static void SetFolder(const std::filesystem::path& folder);
    static std::filesystem::path folder();
    // Forgets every entry (the data stays alive while skeletons hold it).
    static void Clear();
};

}  // namespace engine
