/*
 * Stands between the game and an ad network: it decides when banners, interstitials and rewarded
 * videos may appear, and turns the network's events into success or failure callbacks for the
 * caller. Installing it fills the hooks in services, and Init then starts the network and the
 * scene and pause listeners. A show request stores its callbacks, and the later opened, rewarded,
 * closed or failed events pause or resume the game and consume them. Delayed work such as load
 * retries goes through one timer list, run once per frame. The time of the last ad is shared by
 * the interstitial cooldown and the check made when the application resumes.
 */
#include "services/AdsManager.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "audio/AudioAssistant.h"
#include "board/GameState.h"
#include "board/ItemID.h"
#include "core/EnumUtil.h"
#include "game/GameManager.h"
#include "platform/AppEvents.h"
#include "platform/DataFolder.h"
#include "platform/ads/LocalAdNetwork.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "services/AppOpenAdManager.h"
#include "services/FirebaseManager.h"

namespace game {

using engine::ads::AdFormat;

// Runs the manager's timers once per frame, on an object kept across scene loads.
class AdsTicker : public engine::ComponentT<AdsTicker> {
public:
    // Cleared by the manager's destructor, so an Update that comes after it does nothing.
    AdsManager* ads = nullptr;
    void Update() override {
        // Unscaled time keeps retries and the late-reward wait running while Pause holds the time
        // scale at 0.
        if (ads) ads->Tick(engine::Time::unscaledDeltaTime());
    }
};

namespace {

// The game's own local network and the manager, held together so the manager (declared last)
// always goes first, also when the process exits with both still installed.
struct Holder {
    std::unique_ptr<engine::ads::LocalAdNetwork> local;
    std::unique_ptr<AdsManager> manager;
};

Holder& Holding() {
    static Holder holder;
    return holder;
}

std::unique_ptr<AdsManager>& Held() { return Holding().manager; }

// "Local Mediation" -> "localmediation" (joined) or "local_mediation".
std::string LowerName(const std::string& name, const char* separator) {
    std::string out;
    for (char c : name) {
        if (c == ' ')
            out += separator;
        else
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

// With no hook set the built-in defaults count as the answer. An empty result from the hook means
// the values are not there yet, and WaitForRemote keeps asking.
std::optional<AdsRemote> AdsManager::Remote() {
    if (!remote) return AdsRemote{};
    return remote();
}

// The fill is settled in three steps, the last one winning: the fallback, then the settings file,
// which replaces the whole struct, then fillOption. With fallback A, a file saying B and no
// option, B is used; an option of C beats both.
AdsManager& AdsManager::InstallLocal(std::optional<engine::ads::AdFill> fillOption, engine::ads::AdFill fallback) {
    std::unique_ptr<engine::ads::LocalAdNetwork>& local = Holding().local;
    engine::ads::AdSettings settings;
    settings.fill = fallback;
    if (auto read = engine::ads::AdSettings::ReadFile(engine::DataFolder::Path() / engine::ads::AdSettings::kFileName))
        settings = *read;
    if (fillOption) settings.fill = *fillOption;
    Uninstall();  // the manager goes before the network it listens to
    local = std::make_unique<engine::ads::LocalAdNetwork>(settings);
    engine::Log::Info("Ads: ", engine::ads::FillName(settings.fill));
    AdsManager& m = Install(*local);
    m.canFill = settings.fill != engine::ads::AdFill::NoFill;
    return m;
}

// Only a reference to the network is kept, and the destructor still calls it, so the network must
// outlive the manager. The hooks capture the raw manager pointer and are valid only until
// Uninstall clears them.
AdsManager& AdsManager::Install(engine::ads::AdNetwork& network) {
    Uninstall();
    Held().reset(new AdsManager(network));
    AdsManager* m = Held().get();
    services::ShowVideoReward = [m](AdLocation loc, std::function<void()> ok, std::function<void()> fail) {
        m->ShowVideoReward(loc, std::move(ok), std::move(fail));
    };
    services::TryToShowInterstitial = [m](const std::string& where, std::function<void()> ok,
                                          std::function<void()> fail) {
        return m->TryToShowInterstitial(where, std::move(ok), std::move(fail));
    };
    services::ShowBanner = [m] { m->ShowBanner(); };
    services::HideBanner = [m] { m->HideBanner(); };
    services::BannerHeight = [m] { return m->bannerHeight(); };
    return *m;
}

void AdsManager::Uninstall() {
    // With no manager installed the hooks are left untouched, so ones set elsewhere survive this
    // call.
    if (!Held()) return;
    services::ShowVideoReward = nullptr;
    services::TryToShowInterstitial = nullptr;
    services::ShowBanner = nullptr;
    services::HideBanner = nullptr;
    services::BannerHeight = nullptr;
    Held().reset();
}

AdsManager* AdsManager::Instance() { return Held().get(); }

// True when the player gets unrequested ads: no RemoveAds item and no purchase counted. Banners
// and interstitials depend on it; rewarded videos, which the player asks for, do not.
bool AdsManager::IsSpamAds() {
    const User& user = User::Instance();
    return user.Item(ItemID::RemoveAds) <= 0 && user.Item(ItemID::IAP_Count) <= 0;
}

AdsManager::AdsManager(engine::ads::AdNetwork& network)
    : network_(network), appOpen_(std::make_unique<AppOpenAdManager>(*this)) {
    network_.AddListener(this);
    network_.AddListener(appOpen_.get());
}

AdsManager::~AdsManager() {
    // Both listeners are removed while appOpen_ still exists; members are destroyed only after
    // this body, so the network is never left with a dangling pointer.
    network_.RemoveListener(this);
    network_.RemoveListener(appOpen_.get());
    if (sceneListener_) engine::SceneManager::RemoveActiveSceneChanged(sceneListener_);
    if (pauseListener_) engine::AppEvents::RemoveListener(pauseListener_);
    if (AdsTicker* t = ticker_.Get()) {
        t->ads = nullptr;
        engine::Destroy(&t->gameObject());
    }
}

float AdsManager::Now() { return engine::Time::time(); }

// Queues fn for a later Tick and never calls it directly, even for a delay of 0 or less. The
// ticker object is made on first use, and again when the old one is gone and an engine is running.
void AdsManager::After(float seconds, std::function<void()> fn) {
    if (!ticker_ && engine::Engine::TryCurrent()) {
        timers_.clear();  // a new engine: the old one's timers are gone with it
        engine::SceneObject* holder = engine::SceneObject::Create("AdsManager");
        engine::SceneManager::DontDestroyOnLoad(*holder);
        auto* t = holder->AddComponent<AdsTicker>();
        t->ads = this;
        ticker_ = engine::Ref<AdsTicker>(t);
    }
    timers_.push_back({std::max(0.0f, seconds), std::move(fn)});
}

void AdsManager::Tick(float dt) {
    // Due callbacks are moved out first and run after the loop, because they may call After, and
    // growing timers_ would invalidate the iterator. It also makes a zero-delay timer set by a
    // callback wait for the next Tick, so WaitForRemote polls once per frame instead of spinning.
    std::vector<std::function<void()>> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        it->left -= dt;
        if (it->left <= 0) {
            due.push_back(std::move(it->fn));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& fn : due) fn();
}

// ---- start-up ----

void AdsManager::Init() {
    // A second call would register the scene and pause listeners twice and lose the handles of the
    // first pair.
    if (started_) return;
    started_ = true;
    bool consent = User::Instance().Item(ItemID::AdConsent) == 1;
    network_.SetConsent(consent);
    network_.Init(appKey, [this] { OnInitialized(); });
    // A reward callback never reaches a screen that no longer exists.
    sceneListener_ = engine::SceneManager::AddActiveSceneChanged([this](const std::string&, const std::string&) {
        OnRewardSuccess = nullptr;
        OnRewardFail = nullptr;
        rewardedLoc = AdLocation::None;
    });
    pauseListener_ = engine::AppEvents::AddPauseListener([this](bool paused) { OnApplicationPause(paused); });
    WaitForRemote();
}

void AdsManager::WaitForRemote() {
    std::optional<AdsRemote> values = Remote();
    // Until values arrive, interCooldown and interFromLevel keep what they held before.
    if (!values) {
        After(0, [this] { WaitForRemote(); });  // one frame at a time until the fetch is over
        return;
    }
    interCooldown = values->time_show_inter;
    interFromLevel = values->level_show_inter;
    remoteApplied_ = true;
}

void AdsManager::OnInitialized() {
    engine::Log::Info("[Ads] initialised");
    appOpen_->Init();
    // Rewarded videos are not requested here, since the network loads those by itself.
    if (IsSpamAds()) {
        LoadBanner(0);
        LoadInterstitial(0);
    }
}

void AdsManager::LoadInterstitial(float delay) {
    if (delay <= 0)
        network_.Load(AdFormat::Interstitial);
    else
        After(delay, [this] { network_.Load(AdFormat::Interstitial); });
}

void AdsManager::LoadBanner(float delay) {
    if (delay <= 0)
        network_.Load(AdFormat::Banner);
    else
        After(delay, [this] { network_.Load(AdFormat::Banner); });
}

void AdsManager::ShowBanner() {
    if (IsSpamAds()) network_.ShowBanner();
}

void AdsManager::HideBanner() { network_.HideBanner(); }

float AdsManager::bannerHeight() const { return IsSpamAds() ? network_.bannerHeight() : 0.0f; }

// ---- rewarded videos ----

void AdsManager::ShowVideoReward(AdLocation loc, std::function<void()> successAction, std::function<void()> failAction) {
    // Resets what the previous video left behind. The new serial makes a late-reward timer from an
    // earlier video recognise that it is out of date and leave these callbacks alone.
    isRewardSuccess = false;
    isRewardShowing = false;
    ++videoSerial_;
    OnRewardSuccess = std::move(successAction);
    OnRewardFail = std::move(failAction);
    rewardedLoc = loc;
    if (network_.IsReady(AdFormat::Rewarded)) {
        // Set before Show, so an event delivered from inside that call finds the flag up and its
        // own change to it is not overwritten.
        isRewardShowing = true;
        network_.Show(AdFormat::Rewarded, EnumUtil::ToString(loc));
        return;
    }
    engine::Log::Info("[Video] not available for ", EnumUtil::ToString(loc));
    // The callback is taken out of the member before it runs, so it can request another video
    // without its new callbacks being wiped afterwards.
    if (auto fail = std::exchange(OnRewardFail, nullptr)) {
        OnRewardSuccess = nullptr;
        fail();
    }
}

// ---- interstitials ----

bool AdsManager::TryToShowInterstitial(const std::string& where, std::function<void()> callbackSuccess,
                                       std::function<void()> callbackFail) {
    adLocation = where;
    // Never over a battle or under a finger that drags a unit.
    GameManager* gm = GameManager::HasInstance() ? GameManager::Instance() : nullptr;
    bool busy = gm && (gm->state() == GameState::Playing || gm->dragging);
    // The level limit is inclusive: with interFromLevel at 5, level 5 may see an interstitial and
    // level 4 may not.
    bool allowed = IsSpamAds() && User::Instance().Item(ItemID::PlayingLevel) >= interFromLevel && !busy &&
                   !isRewardShowing && !isInterShowing;
    if (allowed) {
        callbackInterSuccess = nullptr;
        callbackInterFail = nullptr;
        // With a cooldown of 30 and the last ad at time 100, a request at 129 is refused and one
        // at 130 can show.
        if (Now() - lastTimeShowAds >= interCooldown && network_.IsReady(AdFormat::Interstitial)) {
            callbackInterSuccess = std::move(callbackSuccess);
            callbackInterFail = std::move(callbackFail);
            isInterShowing = true;
            network_.Show(AdFormat::Interstitial, where);
            return true;
        }
    }
    // Reached only when nothing was shown, so callbackFail has not been moved from. A false result
    // means it has already run; after true, the outcome comes later through the network events.
    if (callbackFail) callbackFail();
    return false;
}

// ---- pause ----

void AdsManager::Pause() {
    // Without this guard a second Pause would record the muted state: music on is stored as true
    // and switched off, then stored again as false, and Resume would leave it off.
    if (isPause) return;
    isPause = true;
    User& user = User::Instance();
    resumeMusic = user.EnableMusic();
    resumeSound = user.EnableSound();
    engine::Time::SetTimeScale(0);
    if (resumeMusic) user.SetEnableMusic(false);
    if (resumeSound) user.SetEnableSound(false);
}

void AdsManager::Resume() {
    if (!isPause) return;
    isPause = false;
    // An open popup that pauses the game keeps time stopped after the ad has gone.
    engine::Time::SetTimeScale(popupPauses && popupPauses() ? 0.0f : 1.0f);
    User& user = User::Instance();
    if (user.EnableMusic() != resumeMusic) user.SetEnableMusic(resumeMusic);
    if (user.EnableSound() != resumeSound) user.SetEnableSound(resumeSound);
}

void AdsManager::OnApplicationPause(bool paused) {
    engine::Log::Info("[Ads] application ", paused ? "paused" : "resumed");
    network_.OnApplicationPause(paused);
    // The network hears of both changes; the rest concerns only the return to the game, when an
    // app-open ad may be shown.
    if (paused) return;
    bool iap = showingIAP && showingIAP();
    float sinceAds = Now() - lastTimeShowAds;
    // Without a purchase hook the large value stands for "long ago", so the 3-second test below
    // passes.
    float sinceIap = lastTimeShowIAP ? Now() - lastTimeShowIAP() : 1e9f;
    // Coming back from an ad or a purchase also resumes the application, so an app-open ad is held
    // back during either and until more than 3 seconds after. Exactly 3 is still too soon.
    if (iap || isInterShowing || isRewardShowing || sinceAds <= 3 || sinceIap <= 3) return;
    engine::Log::Info("[AOA] secondFromLastAds ", sinceAds, " secondFromLastIap ", sinceIap);
    engine::Log::Info("isInterShowing ", isInterShowing, " isRewardShowing ", isRewardShowing);
    appOpen_->ShowAdIfAvailable();
}

// ---- network events ----

void AdsManager::OnAdLoaded(AdFormat format, const std::string&) {
    // Goes through ShowBanner to repeat the IsSpamAds test, as the player may have bought
    // something while the banner loaded.
    if (format == AdFormat::Banner) ShowBanner();
}

void AdsManager::OnAdLoadFailed(AdFormat format, const std::string&, const std::string& error) {
    switch (format) {
        case AdFormat::Banner:
            engine::Log::Info("[Banner] BannerOnAdLoadFailedEvent ", error);
            // Each failure schedules one new load, so retries go on at this interval until a load
            // succeeds or IsSpamAds turns false.
            if (IsSpamAds()) LoadBanner(kRetryDelay);
            break;
        case AdFormat::Interstitial: {
            engine::Log::Info("[Inter] OnAdLoadFailedEvent ", error);
            if (IsSpamAds()) LoadInterstitial(kRetryDelay);
            callbackInterSuccess = nullptr;
            // Anyone still waiting for an interstitial is told it failed, at most once, because
            // the exchange empties the member before the call.
            if (auto fail = std::exchange(callbackInterFail, nullptr)) fail();
            break;
        }
        case AdFormat::Rewarded:
            engine::Log::Info("[Video] OnAdLoadFailedEvent ", error);
            // The network loads videos by itself; try again later so one is there when asked.
            After(kRetryDelay, [this] { network_.Load(AdFormat::Rewarded); });
            break;
        case AdFormat::AppOpen:
            break;
    }
}

void AdsManager::OnAdOpened(AdFormat format, const std::string& info) {
    if (format == AdFormat::Interstitial) {
        engine::Log::Info("[Inter] OnAdOpenedEvent ", info);
        Pause();
        isInterShowing = true;
        // Stamped here and again on closing, so the cooldown counts from the end of the ad,
        // however long it stayed open.
        lastTimeShowAds = Now();
        if (FirebaseManager* fm = FirebaseManager::main()) fm->Interstitial_show(adLocation);
    } else if (format == AdFormat::Rewarded) {
        engine::Log::Info("[Video] OnAdOpenedEvent ", info);
        lastTimeShowAds = Now();
        isRewardShowing = true;
        Pause();
    }
}

void AdsManager::OnAdRewarded(const std::string& placement) {
    engine::Log::Info("[Video] OnAdRewardedEvent With Placement", placement, "And AdInfo ", placement);
    // Has to come before rewardedLoc is reset below, or the event would be logged with None.
    if (FirebaseManager* fm = FirebaseManager::main()) fm->rewarded_video_show(rewardedLoc);
    // Tells OnAdClosed not to start the grace timer, or a timer already waiting to give up.
    // Together with clearing OnRewardFail this keeps failure from following a reward.
    isRewardSuccess = true;
    AudioAssistant::PlaySound("Rewarded");
    OnRewardFail = nullptr;
    rewardedLoc = AdLocation::None;
    lastTimeShowAds = Now();
    isRewardShowing = false;
    // The game comes back when the video closes (at once if it already has).
    if (auto ok = std::exchange(OnRewardSuccess, nullptr)) ok();
}

void AdsManager::OnAdClosed(AdFormat format, const std::string& info) {
    if (format == AdFormat::Interstitial) {
        engine::Log::Info("[Inter] OnAdClosedEvent ", info);
        LoadInterstitial(0);
        callbackInterFail = nullptr;
        // Taken out now but called last, once the flags are down and sound and time are restored,
        // so the callback meets a running game and may ask for another ad.
        auto ok = std::exchange(callbackInterSuccess, nullptr);
        lastTimeShowAds = Now();
        isInterShowing = false;
        Resume();
        if (ok) ok();
    } else if (format == AdFormat::Rewarded) {
        engine::Log::Info("[Video] OnAdClosedEvent ", info);
        lastTimeShowAds = Now();
        isRewardShowing = false;
        Resume();
        // Some networks send the reward just after the close: wait a moment before the video
        // counts as failed, so a player never sees both the failure and the reward.
        if (!isRewardSuccess) {
            // The timer remembers which video it belongs to. If video 4 closes without a reward
            // and video 5 is requested during the wait, 4 no longer equals videoSerial_ and the
            // callbacks of video 5 stay untouched.
            int video = videoSerial_;
            After(kLateRewardGrace, [this, video] {
                if (video != videoSerial_ || isRewardSuccess) return;
                OnRewardSuccess = nullptr;
                if (auto fail = std::exchange(OnRewardFail, nullptr)) fail();
            });
        }
    }
}

void AdsManager::OnAdShowFailed(AdFormat format, const std::string& error) {
    if (format == AdFormat::Interstitial) {
        engine::Log::Info("[Inter] OnAdShowFailedEvent ", error, " And AdInfo ", adLocation);
        LoadInterstitial(0);
        callbackInterSuccess = nullptr;
        auto fail = std::exchange(callbackInterFail, nullptr);
        isInterShowing = false;
        // A failed interstitial starts the cooldown too, so the next attempt waits as if one had
        // been shown. The rewarded branch leaves the time alone.
        lastTimeShowAds = Now();
        Resume();
        if (fail) fail();
    } else if (format == AdFormat::Rewarded) {
        engine::Log::Info("[Video] OnAdShowFailedEvent ", error);
        isRewardShowing = false;
        OnRewardSuccess = nullptr;
        auto fail = std::exchange(OnRewardFail, nullptr);
        // Does nothing if the video failed before it opened, since Pause was never called.
        Resume();
        if (fail) fail();
    }
}

void AdsManager::OnAdClicked(AdFormat format, const std::string& placement) {
    if (format != AdFormat::Rewarded) return;
    engine::Log::Info("[Video] ReardedVideoOnAdClickedEvent With Placement", placement, "And AdInfo ", placement);
    // A click can lead out of the game; the fresh time counts as a recent ad if the player returns
    // within 3 seconds.
    lastTimeShowAds = Now();
}

void AdsManager::OnImpression(const engine::ads::AdImpression& i) {
    engine::Log::Info("[Ads] impression ", i.allData());
    // Reports need a named network and a revenue value, which is dereferenced below; a revenue of
    // zero that is present still counts. App-open impressions are only logged.
    if (i.adNetwork.empty() || !i.revenue || i.format == AdFormat::AppOpen) return;
    FirebaseManager* fm = FirebaseManager::main();
    if (!fm) return;
    fm->ad_impression("ad_Impression_" + LowerName(kMediationName, ""),
                      {{"ad_platform", LowerName(kMediationName, "_")},
                       {"ad_source", i.adNetwork},
                       {"ad_unit_name", i.adUnit},
                       {"currency", std::string("USD")},
                       {"value", *i.revenue},
                       {"placement", i.placement},
                       {"country_code", i.country},
                       {"ad_format", i.instanceName}});
}

}  // namespace game
