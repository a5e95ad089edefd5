#pragma once
// AdsManager: the game's side of the ad network. It starts the network once the player's consent
// is known, keeps an interstitial and a banner loaded while ads are shown to this player, shows
// rewarded videos and interstitials on request and hands their outcome back, pauses the game
// (time, music, sound) while a full-screen ad is up, reports impressions to analytics, and on a
// return from the background asks for an app-open ad.
//
//     AdsManager::Install(network);     // once at start-up: fills game::services' ads hooks
//     AdsManager::Instance()->Init();   // the splash, after the consent step
//
// Rules it keeps:
// - Exactly one of a rewarded video's two actions runs: success also when the reward arrives
//   just after the close (within kLateRewardGrace), none when the scene changed meanwhile.
// - No interstitial during a battle or while a unit is dragged.
// - Every full-screen ad that paused the game gives time, music and sound back when it ends.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/AdLocation.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSettings.h"
#include "platform/scene/Ref.h"

namespace game {

class AdsTicker;
class AppOpenAdManager;

// The remote values the ads follow, with the values the game uses until they have loaded.
struct AdsRemote {
    float time_show_inter = 10;
    int level_show_inter = 2;
    float wait_aoa = 6;
    int show_aoa_level = -1;
};

class AdsManager : public engine::ads::AdListener {
public:
    // The mediation's name, which names the impression event.
    static constexpr const char* kMediationName = "Local Mediation";
    // Retries of failed banner and interstitial loads, in seconds.
    static constexpr float kRetryDelay = 3;
    // How long after a rewarded video closed without its reward the reward may still come.
    static constexpr float kLateRewardGrace = 0.5f;

    // ---- the state of the ads (names as the rest of the game reads them) ----
    std::string appKey = "gl-local-ads-app";
    float interCooldown = 30;
    int interFromLevel = 3;
    bool isInterShowing = false;
    bool isRewardShowing = false;
    float lastTimeShowAds = 0;
    bool resumeMusic = false, resumeSound = false;
    std::string adLocation;
    std::function<void()> callbackInterSuccess, callbackInterFail;
    std::function<void()> OnRewardSuccess, OnRewardFail;
    AdLocation rewardedLoc = AdLocation::None;
    bool isRewardSuccess = false;
    bool isPause = false;
    // The network can fill ads at all (false: a local network told to have no fill).
    bool canFill = true;

    // ---- hooks filled by the program ----
    // Whether an open popup keeps the game paused (the popup manager); empty: none.
    static inline std::function<bool()> popupPauses;
    // A store purchase is in progress, and when the last one was (game time); empty: none.
    static inline std::function<bool()> showingIAP;
    static inline std::function<float()> lastTimeShowIAP;
    // The remote values once they have loaded (nullopt while fetching). Empty: no remote
    // configuration in this build, the defaults of AdsRemote hold at once.
    static inline std::function<std::optional<AdsRemote>()> remote;
    // The remote values now: the loaded ones, the defaults without a remote, nullopt while fetching.
    static std::optional<AdsRemote> Remote();

    // Makes the manager over the network (not owned; it must outlive the manager) and fills the
    // ads hooks of game::services. A second Install replaces the first.
    static AdsManager& Install(engine::ads::AdNetwork& network);
    // The game's start: the local ad network (held here) with the settings of the data folder's
    // ads.json, else `fill` (the command line's --ads, or the run's default), then Install.
    // `fillOption` given overrides the file's fill.
    static AdsManager& InstallLocal(std::optional<engine::ads::AdFill> fillOption, engine::ads::AdFill fallback);
    // Empties the hooks and destroys the manager.
    static void Uninstall();
    // The manager, or nullptr before Install.
    static AdsManager* Instance();

    // Ads (interstitials, banners, app-open ads) are shown to this player: nothing was bought.
    static bool IsSpamAds();

    ~AdsManager() override;

    // Starts the network with the consent of the profile (once; later calls do nothing).
    void Init();
    bool started() const { return started_; }
    void ShowVideoReward(AdLocation loc, std::function<void()> successAction, std::function<void()> failAction);
    bool TryToShowInterstitial(const std::string& adLocation, std::function<void()> callbackSuccess,
                               std::function<void()> callbackFail);
    void ShowBanner();
    void HideBanner();
    // Screen pixels the banner covers at the bottom now: 0 while none shows or ads are off.
    float bannerHeight() const;
    void LoadInterstitial(float delay);
    void LoadBanner(float delay);

    // The game stops (time scale 0, music and sound off) while a full-screen ad is up.
    void Pause();
    void Resume();
    // The engine's notice of going to or coming back from the background.
    void OnApplicationPause(bool paused);

    engine::ads::AdNetwork& network() { return network_; }
    AppOpenAdManager& appOpen() { return *appOpen_; }
    // Runs fn after `seconds` of real time (the manager's ticker; cleared with the engine).
    void After(float seconds, std::function<void()> fn);
    // The ticker's per-frame call.
    void Tick(float realSeconds);

    // ---- network events ----
    void OnAdLoaded(engine::ads::AdFormat format, const std::string& unit) override;
    void OnAdLoadFailed(engine::ads::AdFormat format, const std::string& unit, const std::string& error) override;
    void OnAdOpened(engine::ads::AdFormat format, const std::string& info) override;
    void OnAdClosed(engine::ads::AdFormat format, const std::string& info) override;
    void OnAdShowFailed(engine::ads::AdFormat format, const std::string& error) override;
    void OnAdRewarded(const std::string& placement) override;
    void OnAdClicked(engine::ads::AdFormat format, const std::string& placement) override;
    void OnImpression(const engine::ads::AdImpression& impression) override;

private:
    explicit AdsManager(engine::ads::AdNetwork& network);
    void OnInitialized();
    void WaitForRemote();
    static float Now();

    struct Timer {
        float left;
        std::function<void()> fn;
    };
    engine::ads::AdNetwork& network_;
    std::unique_ptr<AppOpenAdManager> appOpen_;
    std::vector<Timer> timers_;
    engine::Ref<AdsTicker> ticker_;
    bool started_ = false;
    bool remoteApplied_ = false;
    int sceneListener_ = 0, pauseListener_ = 0;
    int videoSerial_ = 0;
};

}  // namespace game
