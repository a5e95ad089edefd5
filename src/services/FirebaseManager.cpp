/*
 * Connects the game's event hooks and remote settings to the analytics service and the remote
 * configuration. Install fills the hooks and creates one manager object that outlives scene
 * changes. That object opens the service in Awake, starts a dependency check in Start and polls it
 * in Update; a good result turns sending on and starts the remote fetch. The game's events then
 * pass through LogEvent, which drops them until that point. The remote reader is shared by the
 * whole class and is made on first use.
 */
#include "services/FirebaseManager.h"

#include <algorithm>

#include "core/EnumUtil.h"
#include "game/GameScene.h"
#include "game/ScreenHooks.h"
#include "services/AdsManager.h"
#include "services/ConnectionCheck.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/analytics/DeviceId.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/remote/LocalRemoteConfig.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace game {

namespace {

using engine::analytics::DependencyStatus;
using engine::analytics::Params;

// A Ref rather than a plain pointer: users must check Get for null, as the object can be gone
// before Uninstall runs.
engine::Ref<FirebaseManager> g_main;
constexpr const char* kProbeBuilder = "ConnectionCheck";

GameScene::RemoteSettings ReadRemoteSettings() {
    FirebaseRemote& r = FirebaseManager::remote();
    GameScene::RemoteSettings s;
    s.ShowSkill = r.GetShowSkill();
    s.CheckInternet = r.GetCheckInternet();
    s.ShowBonusLevel = r.GetShowBonusLevel();
    return s;
}

// The operator's seconds, kept to what the game can live with: a cooldown of at most an hour,
// and a start that never waits more than half a minute for an app-open ad.
constexpr float kMaxInterCooldown = 3600, kMaxWaitAOA = 30;

// Returns a value within 0 to max unchanged and pulls others to the nearer end with a logged
// error. With a max of 3600, 5000 becomes 3600 and -5 becomes 0.
float Seconds(std::string_view key, float value, float max) {
    if (value >= 0 && value <= max) return value;
    float kept = std::clamp(value, 0.0f, max);
    engine::Log::Error("Remote configuration: ", key, " ", value, " is not from 0 to ", max, " seconds; ", kept, " is used");
    return kept;
}

// The ads' pacing once the fetch is over (its values, or the defaults when it failed); nothing
// while it runs, so the ads keep their own start values until then.
std::optional<AdsRemote> ReadAdsRemote() {
    FirebaseRemote& r = FirebaseManager::remote();
    if (!r.FetchDone) return std::nullopt;
    AdsRemote a;
    a.time_show_inter = Seconds(KeyRemote::TimeShowInter, r.GetTimeShowInter(), kMaxInterCooldown);
    a.level_show_inter = r.GetInterFromLevel();
    a.wait_aoa = Seconds(KeyRemote::WaitAOA, static_cast<float>(r.WaitAOA()), kMaxWaitAOA);
    a.show_aoa_level = r.GetIntValue(KeyRemote::ShowAOALevel, ValueRemote::ShowAOALevel);
    return a;
}

// Runs f on the manager if there is one. The hooks look it up on each call instead of capturing
// it, so an event raised without a manager is silently dropped.
template <class F>
void WithManager(F&& f) {
    if (FirebaseManager* fm = FirebaseManager::main()) f(*fm);
}

}  // namespace

// ---- installation ----

void FirebaseManager::Install(Options options) {
    // Stored first, because the probe address below and the path of the remote file are read from
    // it.
    options_ = std::move(options);
    GameScene::remoteSettings = &ReadRemoteSettings;
    AdsManager::remote = &ReadAdsRemote;
    services::LogEvent = [](const std::string& name, const services::EventParams& params) {
        // Copies the hook's parameter pairs into the analytics parameter type, so the caller's
        // list need not outlive the call.
        WithManager([&](FirebaseManager& fm) { fm.LogEvent(name, Params(params.begin(), params.end())); });
    };
    services::LevelStart = [](int32_t level) { WithManager([&](FirebaseManager& fm) { fm.level_start(level); }); };
    services::LevelWin = [](int32_t level, int64_t time) {
        WithManager([&](FirebaseManager& fm) { fm.level_win(level, time); });
    };
    services::LevelLose = [](int32_t level, int64_t time) {
        WithManager([&](FirebaseManager& fm) { fm.level_lose(level, time); });
    };
    services::TutorialBegin = [] { WithManager([](FirebaseManager& fm) { fm.tutorial_begin(); }); };
    services::TutorialComplete = [] { WithManager([](FirebaseManager& fm) { fm.tutorial_complete(); }); };
    std::string probe = options_.probeAddress.empty() ? ConnectionCheck::kDefaultProbe : options_.probeAddress;
    // The builder captures its own copy of the address, so later changes to the options do not
    // reach it.
    ScreenHooks::AddGameSceneBuilder(kProbeBuilder, [probe](engine::Scene& scene) { ConnectionCheck::Build(scene, probe); });
    // A new run reads its own operator's file, also when an earlier run in this process left its
    // reader behind.
    if (!g_main.Get()) _remote.reset();
    // The hooks are filled even without an engine, but the manager object needs one. A repeated
    // Install refreshes the hooks and options and keeps the existing manager.
    if (!engine::Engine::TryCurrent() || g_main.Get()) return;
    engine::SceneObject* object = engine::SceneObject::Create("FirebaseManager");
    engine::SceneManager::DontDestroyOnLoad(*object);
    g_main = engine::Ref<FirebaseManager>(object->AddComponent<FirebaseManager>());
}

// Undoes Install: the hooks are emptied before the object is destroyed, so the game can no longer
// reach the manager through them.
void FirebaseManager::Uninstall() {
    GameScene::remoteSettings = nullptr;
    AdsManager::remote = nullptr;
    ScreenHooks::RemoveGameSceneBuilder(kProbeBuilder);
    services::LogEvent = nullptr;
    services::LevelStart = nullptr;
    services::LevelWin = services::LevelLose = nullptr;
    services::TutorialBegin = services::TutorialComplete = nullptr;
    if (FirebaseManager* fm = g_main.Get()) engine::Destroy(&fm->gameObject());
    // Emptied here so that main() returns null at once, whenever the destruction takes effect.
    g_main = {};
    _remote.reset();
    options_ = {};
}

FirebaseManager* FirebaseManager::main() { return g_main.Get(); }

std::filesystem::path FirebaseManager::RemoteConfigPath() {
    if (!options_.remoteConfigFile.empty()) return options_.remoteConfigFile;
    return engine::DataFolder::Path() / "remote_config.json";
}

std::filesystem::path FirebaseManager::AnalyticsPath() {
    return engine::DataFolder::Path() / engine::analytics::JsonLinesAnalytics::kFileName;
}

// Makes the local reader on the first call and returns the same one until it is reset or replaced.
// The file path is taken at that moment, so options set later do not affect an existing reader.
FirebaseRemote& FirebaseManager::remote() {
    if (!_remote)
        _remote = std::make_unique<FirebaseRemote>(std::make_unique<engine::remote::LocalRemoteConfig>(RemoteConfigPath()));
    return *_remote;
}

// Replaces the reader, which ends the life of the old one: references obtained from remote()
// earlier must not be used afterwards. Passing null makes the next remote() build the local
// reader.
void FirebaseManager::UseRemote(std::unique_ptr<FirebaseRemote> reader) { _remote = std::move(reader); }

// ---- lifecycle ----

FirebaseManager::FirebaseManager() = default;
// Only the component base is copied. The service belongs to one manager, so a copy starts without
// it and opens its own in Awake.
FirebaseManager::FirebaseManager(const FirebaseManager& other) : ComponentT(other) {}
FirebaseManager::~FirebaseManager() = default;

// The service must exist before Start, which calls it. The player's profile receives this manager
// as its analytics target until OnDestroy withdraws it.
void FirebaseManager::Awake() {
    service_ = std::make_unique<engine::analytics::JsonLinesAnalytics>(AnalyticsPath());
    User::Instance().SetAnalytics(this);
}

void FirebaseManager::Start() { dependencyCheck_ = service_->CheckAndFixDependencies(); }

void FirebaseManager::Update() {
    // The future is invalid before Start and again after get(), so the result is handled once and
    // later frames return here.
    if (!dependencyCheck_.valid()) return;
    // A wait of zero seconds only asks for the state, so an unfinished check does not hold up the
    // frame.
    if (dependencyCheck_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    dependencyStatus = dependencyCheck_.get();
    if (dependencyStatus == DependencyStatus::Available)
        InitializeFirebase();
    else
        engine::Log::Error("Could not resolve all Firebase dependencies: ", engine::analytics::ToString(dependencyStatus));
}

void FirebaseManager::OnDestroy() {
    // Withdrawn only if the profile still points here, so that another target set meanwhile stays
    // in place.
    if (User::Instance().analytics() == this) User::Instance().SetAnalytics(nullptr);
    firebaseInitialized = false;
    service_.reset();  // writes what is queued
}

// Runs once the dependencies are available. Collection, user and session are set up before the
// login event, so that event already carries them. The fetch comes last; ReadAdsRemote returns
// nothing until it is over.
void FirebaseManager::InitializeFirebase() {
    engine::Log::Info("Enabling data collection.");
    service_->SetAnalyticsCollectionEnabled(true);
    service_->SetUserProperty(engine::analytics::kUserPropertySignUpMethod, "Google");
    service_->SetUserId(engine::analytics::DeviceUniqueIdentifier(engine::DataFolder::Path()));
    service_->SetSessionTimeoutDuration(std::chrono::minutes(30));
    // From here on LogEvent and UserProperty let calls through.
    firebaseInitialized = true;
    service_->LogEvent(engine::analytics::kEventLogin);
    remote().FetchDataAsync();
}

// ---- sending ----

int64_t FirebaseManager::PlayingLevel() const { return User::Instance().Item(ItemID::PlayingLevel); }

// Events that arrive before initialization or after OnDestroy are discarded, not queued for later.
void FirebaseManager::LogEvent(std::string_view name, Params parameters) {
    if (!firebaseInitialized || !service_) return;
    service_->LogEvent(name, std::move(parameters));
}

// The third argument is accepted but has no effect.
void FirebaseManager::UserProperty(std::string_view name, std::string_view value, std::string_view) {
    if (!firebaseInitialized || !service_) return;
    service_->SetUserProperty(name, value);
}

void FirebaseManager::level_start(int64_t level) {
    engine::Log::Info("___________ start_level ___________");
    LogEvent("level_start", {{"level", level}});
}

void FirebaseManager::level_win(int64_t level, int64_t time) {
    engine::Log::Info("___________ level_win ___________");
    LogEvent("level_win", {{"level", level}, {"time", time}});
}

void FirebaseManager::level_lose(int64_t level, int64_t time) {
    LogEvent("level_lose", {{"level", level}, {"time", time}});
}

// Reports currency gained, with the place it came from. A location of None means the change is not
// to be reported, and neither the log nor the service sees it.
void FirebaseManager::earn_virtual_currency(ItemID item_id, int64_t value, AdLocation location) {
    std::string placement = EnumUtil::ToString(location);
    if (placement == "None") return;
    engine::Log::Info("___________ earn_virtual_currency ___________");
    engine::Log::Info("itemsID: ", EnumUtil::ToString(item_id));
    engine::Log::Info("value: ", value);
    engine::Log::Info("location: ", placement);
    LogEvent("earn_virtual_currency",
             {{"item_id", EnumUtil::ToString(item_id)}, {"value", value}, {"placement", placement}});
}

// Follows the same rule as earning: a location of None sends nothing.
void FirebaseManager::spend_virtual_currency(ItemID item_id, int64_t value, AdLocation location) {
    std::string placement = EnumUtil::ToString(location);
    if (placement == "None") return;
    engine::Log::Info("___________ spend_virtual_currency ___________");
    engine::Log::Info("item_id: ", EnumUtil::ToString(item_id));
    engine::Log::Info("value: ", value);
    engine::Log::Info("location: ", placement);
    LogEvent("spend_virtual_currency",
             {{"item_id", EnumUtil::ToString(item_id)}, {"value", value}, {"placement", placement}});
}

// Sends the show twice by different routes. TrackEvent needs only the service, while LogEvent also
// needs initialization, so a video shown during the dependency check is tracked but not logged as
// an event.
void FirebaseManager::rewarded_video_show(AdLocation location) {
    std::string placement = EnumUtil::ToString(location);
    int64_t level = PlayingLevel();
    engine::Log::Info("___________ videoAds ___________");
    engine::Log::Info("location: ", placement, " level ", level);
    if (service_) service_->TrackEvent("rewarded_video_show");
    LogEvent("rewarded_video_show", {{"level", level}, {"placement", placement}});
}

// Uses the same two routes as rewarded videos, but the placement is the caller's text, passed on
// unchanged.
void FirebaseManager::Interstitial_show(std::string_view location) {
    engine::Log::Info("___________ showInter ___________");
    if (service_) service_->TrackEvent("Interstitial_show");
    LogEvent("Interstitial_show", {{"level", PlayingLevel()}, {"placement", std::string(location)}});
}

void FirebaseManager::iapPurchased(ItemID sku) {
    std::string name = EnumUtil::ToString(sku);
    int64_t level = PlayingLevel();
    engine::Log::Info("___________ iapPurchased ___________");
    engine::Log::Info("item_id: ", name, "\nlevel: ", level);
    LogEvent("iapPurchased", {{"item_id", name}, {"level", level}});
}

void FirebaseManager::tutorial_begin() {
    engine::Log::Info("___________ tutorial_begin ___________");
    LogEvent("tutorial_begin");
}

void FirebaseManager::tutorial_complete() {
    engine::Log::Info("___________ tutorial_complete ___________");
    LogEvent("tutorial_complete");
}

// Goes straight to the service without the initialization check of LogEvent, so impressions are
// handed over even while the dependency check runs. The caller chooses the event's name.
void FirebaseManager::ad_impression(std::string_view name, Params parameters) {
    if (service_) service_->LogEvent(name, std::move(parameters));
}

void FirebaseManager::winrate(int64_t level, bool win, int64_t firstWinCount) {
    std::string status = win ? "win" : "lose";
    engine::Log::Info("___________ winrate ___________", level);
    engine::Log::Info("level: ", level);
    engine::Log::Info("status: ", status);
    engine::Log::Info("firstWinCount: ", firstWinCount);
    // Level and count are sent as text here, whereas level_start sends its level as a number:
    // level 7 arrives as "7".
    LogEvent("winrate", {{"level", std::to_string(level)}, {"status", status}, {"firstWinCount", std::to_string(firstWinCount)}});
}

}  // namespace game
