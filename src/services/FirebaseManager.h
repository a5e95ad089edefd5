#pragma once
// The game's one sender of analytics events and user properties, with one method per event so
// the names and parameters live here only. It starts the analytics service (a JSON-lines file in
// the data folder), owns the remote-configuration reader (`remote()`) and fills the hooks through
// which the lower layers reach it (services::LogEvent and the level and tutorial events,
// User::SetAnalytics, the game screen's remote settings).
//
//     FirebaseManager::Install(options);   // once, at start-up (app)
//     if (FirebaseManager* fm = FirebaseManager::main()) fm->level_start(level);
//
// When the manager starts it asks the service to check itself; the answer is polled every frame,
// so InitializeFirebase runs on the main thread. Until then (and for the whole run when the check
// fails) every event and user property is dropped, not queued, and the remote settings keep their
// built-in values. Attribution events are sent either way. Main thread only.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include "board/ItemID.h"
#include "core/AdLocation.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/scene/Component.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "services/FirebaseRemote.h"

namespace engine::analytics {
class JsonLinesAnalytics;
}

namespace game {

class FirebaseManager : public engine::ComponentT<FirebaseManager>, public UserAnalytics {
public:
    struct Options {
        // The operator's remote-configuration file; empty: remote_config.json in the data folder.
        std::filesystem::path remoteConfigFile;
        // Where the game screen's connection check connects (numbers only); empty: the default.
        std::string probeAddress;
    };

    // Fills the hooks and, when an engine runs, makes the manager on an object kept across
    // scenes (with a fresh remote reader for this run). Safe to call again.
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
    // The analytics file of the data folder.
    static std::filesystem::path AnalyticsPath();

    FirebaseManager();
    // A copy starts uninitialised, with a service of its own once it wakes.
    FirebaseManager(const FirebaseManager& other);
    ~FirebaseManager() override;

    // ---- state ----
    bool firebaseInitialized = false;
    engine::analytics::DependencyStatus dependencyStatus = engine::analytics::DependencyStatus::UnavailableOther;

    // ---- sending ----
    void InitializeFirebase();
    void LogEvent(std::string_view name, engine::analytics::Params parameters = {});
    void UserProperty(std::string_view name, std::string_view value, std::string_view location);

    void level_start(int64_t level);
    void level_win(int64_t level, int64_t time);
    void level_lose(int64_t level, int64_t time);
    void earn_virtual_currency(ItemID item_id, int64_t value, AdLocation location) override;
    void spend_virtual_currency(ItemID item_id, int64_t value, AdLocation location) override;
    void rewarded_video_show(AdLocation location);
    void Interstitial_show(std::string_view location);
    void iapPurchased(ItemID sku);
    void tutorial_begin();
    void tutorial_complete();
    void winrate(int64_t level, bool win, int64_t firstWinCount);
    // The ad network's impression with its revenue: straight to the service, initialised or not,
    // as the network reports impressions from its own start.
    void ad_impression(std::string_view name, engine::analytics::Params parameters);

    // UserAnalytics: the profile's user properties.
    void UserProperty(std::string_view name, std::string_view value) override { UserProperty(name, value, {}); }

    // The service of this manager (tests flush it before reading the file).
    engine::analytics::JsonLinesAnalytics* service() { return service_.get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    int64_t PlayingLevel() const;

    std::unique_ptr<engine::analytics::JsonLinesAnalytics> service_;
    std::future<engine::analytics::DependencyStatus> dependencyCheck_;

    static inline Options options_;
    static inline std::unique_ptr<FirebaseRemote> _remote;
};

}  // namespace game
