#pragma once
// The game's one sender of analytics events and user properties, with one method per event so
// the names and parameters live here only. It starts the analytics service, owns the
// remote-configuration reader (`remote()`) and fills the hooks through which the lower layers
// reach it (services::LogEvent, User::SetAnalytics, the game screen's remote settings and its
// connection check).
//
//     FirebaseManager::Install({.remoteConfigFile = "ops.json"});   // once, at start-up
//     if (FirebaseManager* fm = FirebaseManager::main()) fm->level_start(level);
//
// Until the service has said it is ready (`firebaseInitialized`), every event and user property
// is dropped, not queued. Main thread only, except where a comment says otherwise.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "board/ItemID.h"
#include "core/AdLocation.h"
#include "platform/scene/Component.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "services/FirebaseRemote.h"

namespace game {

class FirebaseManager : public engine::ComponentT<FirebaseManager> {
public:
    struct Options {
        // The operator's remote-configuration file; empty: remote_config.json in the data folder.
        std::filesystem::path remoteConfigFile;
    };

    // Fills the hooks and, when an engine runs, makes the manager on an object kept across
    // scenes. Safe to call again (the hooks are set again, one manager is kept).
    static void Install(Options options = {});
    // Empties the hooks and drops the reader (tests that install put every global back).
    static void Uninstall();

    // The manager of this run; null before Install or once its engine is gone.
    static FirebaseManager* main();
    // The remote-configuration reader, made on first access (defaults only until its fetch).
    static FirebaseRemote& remote();
    // Replaces the reader (tests); null goes back to one made on the next access.
    static void UseRemote(std::unique_ptr<FirebaseRemote> reader);
    // Where remote() reads from when it makes its reader.
    static std::filesystem::path RemoteConfigPath();

private:
    static inline Options options_;
    static inline std::unique_ptr<FirebaseRemote> _remote;
};

}  // namespace game
