/*
 * Plays the part of an ad provider with a queue of delayed callbacks and an overlay built from UI
 * objects. Load, Show and Close change the state flags at once and queue their events through
 * After; Tick, driven once per frame by AdDriver, counts down the ad on screen and then runs the
 * callbacks that are due. EnsureDriver ties all this to the current engine, and the overlay and
 * banner are children of the driver's object. A format's ready flag is set by a finished load and
 * used up by a full-screen show, while the banner's stays set.
 */
#include "platform/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/render/Sprites.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::ads {

const char* FormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::Rewarded: return "rewarded";
        case AdFormat::Banner: return "banner";
        case AdFormat::AppOpen: return "app_open";
    }
    return "interstitial";
}

// An absent revenue is written as "none", so the log tells it apart from a revenue of 0.
std::string AdImpression::allData() const {
    std::ostringstream out;
    out << "format=" << FormatName(format) << " adNetwork=" << adNetwork << " adUnit=" << adUnit
        << " placement=" << placement << " country=" << country << " instanceName=" << instanceName
        << " revenue=";
    if (revenue)
        out << *revenue;
    else
        out << "none";
    out << " currency=" << currency;
    return out.str();
}

// Runs the network's clock once per frame; lives on the object that holds the overlay.
class AdDriver : public ComponentT<AdDriver> {
public:
    LocalAdNetwork* network = nullptr;
    // Unscaled time keeps loads and queued events moving, as well as the countdown, while
    // timeScale is 0.
    void Update() override {
        if (network) network->Tick(Time::unscaledDeltaTime());
    }
};

namespace {

ui::RectTransform* Rect_(SceneObject* parent, const char* name) {
    return SceneObject::Create(name, parent)->AddComponent<ui::RectTransform>();
}

// Found art is drawn in white so that its own colours show; the given colour tints only the square
// that replaces missing art.
ui::Image* Fill(ui::RectTransform* rt, std::string_view sprite, Color color) {
    auto* img = rt->gameObject().AddComponent<ui::Image>();
    SpritePtr s = Sprites::TryFind(sprite);
    img->SetSprite(s ? s : Sprites::TryFind("shapes/square"));
    img->SetColor(s ? Color::White() : color);
    return img;
}

ui::Text* Label(ui::RectTransform* rt, const std::string& text, float size) {
    auto* t = rt->gameObject().AddComponent<ui::Text>();
    t->SetText(text);
    t->font = "Fredoka-Bold";
    t->fontSize = size;
    t->outlineWidth = 2;
    // Text lets taps through, so a tap on the ad's title still reaches the art's button beneath
    // it.
    t->raycastTarget = false;
    return t;
}

// Top-anchored element: width x height, its centre `y` below the top edge, `x` from the centre.
void Top(ui::RectTransform* rt, float x, float y, float w, float h) {
    // Anchored to the middle of the top edge, where positions below the edge are negative: y = 250
    // becomes -250.
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    rt->SetSizeDelta({w, h});
    rt->SetAnchoredPosition({x, -y});
}

}  // namespace

LocalAdNetwork::LocalAdNetwork(AdSettings settings) : settings_(std::move(settings)) {}

LocalAdNetwork::~LocalAdNetwork() {
    if (AdDriver* d = driver_.Get()) {
        // Cleared before Destroy, so an Update that still comes finds no network instead of a dead
        // pointer.
        d->network = nullptr;
        Destroy(&d->gameObject());
    }
}

void LocalAdNetwork::AddListener(AdListener* listener) {
    // A listener added twice is kept once, so it hears each event once and one RemoveListener is
    // enough.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void LocalAdNetwork::RemoveListener(AdListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// Calls the listeners before returning and does not keep the function, which is why callers may
// capture locals by reference.
void LocalAdNetwork::Notify(const std::function<void(AdListener&)>& call) {
    // A listener may remove itself (or another) while being told.
    std::vector<AdListener*> now = listeners_;
    // Walks the copy but checks the live list before each call: a listener removed meanwhile may
    // already be destroyed. One added meanwhile hears only later events.
    for (AdListener* l : now)
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) call(*l);
}

void LocalAdNetwork::After(float seconds, std::function<void()> run) {
    // Must come before the push: for a new engine EnsureDriver clears pending_, and would drop
    // this run with the rest.
    EnsureDriver();
    pending_.push_back({std::max(0.0f, seconds), std::move(run)});
}

bool LocalAdNetwork::EnsureDriver() {
    if (driver_) return true;
    if (!Engine::TryCurrent()) return false;
    // A new engine: what was pending belonged to the old one's scenes.
    pending_.clear();
    showing_.reset();
    SceneObject* holder = SceneObject::Create("LocalAdNetwork");
    SceneManager::DontDestroyOnLoad(*holder);
    auto* d = holder->AddComponent<AdDriver>();
    d->network = this;
    // Set before MakeBanner, which returns without a driver and whose After calls EnsureDriver
    // again; with driver_ in place that inner call returns at once.
    driver_ = Ref<AdDriver>(d);
    if (bannerWanted_) MakeBanner();
    return true;
}

void LocalAdNetwork::Init(const std::string& appKey, std::function<void()> onDone) {
    Log::Info("Ads: the local ad network starts (", FillName(settings_.fill), ", key of ", appKey.size(),
              " characters, consent ", consent_ ? "given" : "not given", ")");
    After(settings_.loadSeconds, [this, onDone = std::move(onDone)] {
        // Set before onDone so that loads asked for inside it are accepted. They are also queued
        // ahead of the rewarded load that follows.
        initialized_ = true;
        if (onDone) onDone();
        Load(AdFormat::Rewarded);
    });
}

void LocalAdNetwork::Load(AdFormat format, const std::string& unit) {
    // The enum's value is the index into loading_ and ready_, which hold four entries each; a new
    // format needs both to grow.
    int i = static_cast<int>(format);
    if (format == AdFormat::AppOpen) appOpenUnit_ = unit;
    // Before Init has finished, the request is answered with a failure. A repeat while one is
    // loading or ready is dropped without an event of its own.
    if (!initialized_ || loading_[i] || ready(format)) {
        if (!initialized_) After(0, [this, format, unit] { Notify([&](AdListener& l) { l.OnAdLoadFailed(format, unit, "Not initialised"); }); });
        return;
    }
    loading_[i] = true;
    // The delay is fixed now, but the fill is read when the run comes, so SetSettings during the
    // wait still changes the outcome.
    After(settings_.loadSeconds, [this, format, unit, i] {
        loading_[i] = false;
        if (settings_.fill == AdFill::NoFill) {
            Notify([&](AdListener& l) { l.OnAdLoadFailed(format, unit, "No Fill"); });
            return;
        }
        // AdFill::Fail gets here too: its loads succeed, and Show turns the ad down later.
        ready(format) = true;
        Notify([&](AdListener& l) { l.OnAdLoaded(format, unit); });
        // Serves a ShowBanner that came before the load. The banner_ check is needed because a
        // listener may have called ShowBanner while being told just above.
        if (format == AdFormat::Banner && bannerWanted_ && !banner_) MakeBanner();
    });
}

bool LocalAdNetwork::IsReady(AdFormat format) const { return initialized_ && ready(format); }

void LocalAdNetwork::Show(AdFormat format, const std::string& placement) {
    if (format == AdFormat::Banner) {
        ShowBanner();
        return;
    }
    if (!IsReady(format) || showing_) {
        // When both reasons hold, the ad on screen is the one reported.
        std::string why = showing_ ? "Another ad is showing" : "No ad loaded";
        After(0, [this, format, why] { Notify([&](AdListener& l) { l.OnAdShowFailed(format, why); }); });
        return;
    }
    // One load pays for one show, and a show that fails below uses it up too.
    ready(format) = false;
    if (settings_.fill == AdFill::Fail) {
        After(0, [this, format] {
            Notify([&](AdListener& l) { l.OnAdShowFailed(format, "The ad could not be displayed"); });
            if (format == AdFormat::Rewarded) Load(AdFormat::Rewarded);
        });
        return;
    }
    float seconds = format == AdFormat::Rewarded ? settings_.rewardedSeconds
                    : format == AdFormat::AppOpen ? settings_.appOpenSeconds
                                                  : settings_.interstitialSeconds;
    // Set before OpenOverlay, whose RefreshOverlay reads it for the countdown text and the close
    // button.
    showing_ = Showing{format, placement, seconds};
    OpenOverlay(format);
    AdImpression impression = Impression(format, placement);
    // The impression is captured by value, so the events stay correct even if the ad is closed
    // before they run. Opened goes to all listeners before the impression does.
    After(0, [this, format, impression] {
        Notify([&](AdListener& l) { l.OnAdOpened(format, impression.allData()); });
        Notify([&](AdListener& l) { l.OnImpression(impression); });
    });
}

AdImpression LocalAdNetwork::Impression(AdFormat format, const std::string& placement) const {
    AdImpression i;
    i.format = format;
    i.adNetwork = kNetworkName;
    i.adUnit = FormatName(format);
    i.placement = placement;
    i.country = settings_.country;
    // For a rewarded video the unit is "rewarded" and the instance "local_rewarded".
    i.instanceName = std::string(kNetworkName) + "_" + FormatName(format);
    i.revenue = settings_.revenue;
    return i;
}

bool LocalAdNetwork::canClose() const {
    if (!showing_) return false;
    // A rewarded video can be left at any moment, at the cost of its reward; the others must count
    // down first. A countdown of 0 seconds is closable from the start.
    return showing_->format == AdFormat::Rewarded || showing_->left <= 0;
}

void LocalAdNetwork::Close() {
    if (!canClose()) return;
    // Copied before the reset, since the queued events still need the format, placement and paid
    // flag.
    Showing ad = *showing_;
    showing_.reset();
    CloseOverlay();
    std::string info = std::string(FormatName(ad.format)) + " at " + ad.placement;
    // True only for a video that ran to its end; without rewardAfterClose, Tick has already sent
    // its reward.
    bool lateReward = ad.format == AdFormat::Rewarded && ad.paid && settings_.rewardAfterClose;
    After(0, [this, ad, info, lateReward] {
        Notify([&](AdListener& l) { l.OnAdClosed(ad.format, info); });
        if (lateReward) Notify([&](AdListener& l) { l.OnAdRewarded(ad.placement); });
        // Only rewarded videos refill themselves; the other formats wait for the game to call
        // Load.
        if (ad.format == AdFormat::Rewarded) Load(AdFormat::Rewarded);
    });
}

// Holds the countdown only; queued loads and events go on whenever Tick runs.
void LocalAdNetwork::OnApplicationPause(bool paused) { paused_ = paused; }

void LocalAdNetwork::Tick(float dt) {
    // Requiring time left makes the step to zero happen once per ad, so the reward is paid once.
    // With 0.01 left and a dt of 0.016, left becomes 0 and paid is set in this same call.
    if (showing_ && !paused_ && showing_->left > 0) {
        showing_->left = std::max(0.0f, showing_->left - dt);
        if (showing_->left <= 0 && showing_->format == AdFormat::Rewarded) {
            showing_->paid = true;
            if (!settings_.rewardAfterClose) {
                // Copied because a listener may call Close, which resets showing_ while the others
                // are still being told. RefreshOverlay below checks showing_ again for the same
                // reason.
                std::string placement = showing_->placement;
                Notify([&](AdListener& l) { l.OnAdRewarded(placement); });
            }
        }
        RefreshOverlay();
    }
    // Run what is due; what a run adds waits for the next frame.
    size_t n = pending_.size();
    std::vector<std::function<void()>> due;
    // Erasing moves the next entry into slot i, so i advances only past entries that stay. With
    // delays 0.5 and 0 and a dt of 0.016, the first drops to 0.484 and stays, the second moves to
    // due, and n falls from 2 to 1, ending the loop.
    for (size_t i = 0; i < n && i < pending_.size();) {
        Pending& p = pending_[i];
        p.delay -= dt;
        if (p.delay <= 0) {
            due.push_back(std::move(p.run));
            pending_.erase(pending_.begin() + static_cast<long>(i));
            --n;
        } else {
            ++i;
        }
    }
    // Run after the loop because a callback may add to pending_, or clear it through EnsureDriver,
    // which would upset the indices above.
    for (auto& run : due) run();
    if (SceneObject* b = banner_.Get()) {
        auto* canvas = b->GetComponent<ui::Canvas>();
        auto* strip = b->GetChild(0) ? ui::RectTransform::Of(*b->GetChild(0)) : nullptr;
        // Canvas units are divided by the scale to keep the strip at 60 logical pixels: at a scale
        // of 2 it is 30 units high. It is redone each frame as the scale may change, and the 0.01
        // floor avoids a division by zero.
        if (canvas && strip) strip->SetSizeDelta({0, kBannerHeight / std::max(0.01f, canvas->scaleFactor())});
    }
}

// ---- the overlay ----

void LocalAdNetwork::OpenOverlay(AdFormat format) {
    if (!EnsureDriver()) return;
    // Removes any earlier overlay first, so there is one at a time.
    CloseOverlay();
    SceneObject* root = SceneObject::Create("AdOverlay", &driver_.Get()->gameObject());
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortingOrder = kOverlayOrder;
    overlay_ = Ref<SceneObject>(root);

    auto* bg = Rect_(root, "bg");
    bg->Stretch();
    Fill(bg, "", Color(0.07f, 0.05f, 0.12f, 1));  // solid: stops every touch under the ad

    const char* art = format == AdFormat::Rewarded ? "ads/ad_rewarded"
                      : format == AdFormat::AppOpen ? "ads/ad_app_open"
                                                    : "ads/ad_interstitial";
    auto* picture = Rect_(root, "art");
    picture->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    picture->SetSizeDelta({420, 700});
    picture->SetAnchoredPosition({0, -30});
    Fill(picture, art, Color(0.3f, 0.5f, 0.9f, 1))->preserveAspect = true;
    auto* click = picture->gameObject().AddComponent<ui::Button>();
    click->onClick.AddListener([this] {
        // The ad is looked up at the moment of the tap. The tap is only reported; the countdown
        // and the overlay carry on.
        if (!showing_) return;
        AdFormat f = showing_->format;
        std::string placement = showing_->placement;
        Notify([&](AdListener& l) { l.OnAdClicked(f, placement); });
    });

    auto* badge = Rect_(root, "badge");
    badge->SetAnchors({0, 1}, {0, 1});
    badge->SetSizeDelta({64, 32});
    badge->SetAnchoredPosition({48, -36});
    Fill(badge, "", Color(1, 0.8f, 0.2f, 1))->raycastTarget = false;
    auto* badgeText = Rect_(&badge->gameObject(), "txt");
    badgeText->Stretch();
    Label(badgeText, "AD", 22);

    // The advertised game's name and line, over the art.
    auto* title = Rect_(root, "title");
    Top(title, 0, 250, 400, 60);
    Label(title, format == AdFormat::Rewarded ? "SKY ORCHARD" : format == AdFormat::AppOpen ? "GRID LEGION" : "PEBBLE PORT", 44);
    auto* line = Rect_(root, "line");
    Top(line, 0, 300, 400, 40);
    Label(line, format == AdFormat::Rewarded ? "Grow, pick, repeat!" : format == AdFormat::AppOpen ? "Welcome back, commander" : "Build the busiest harbour", 26);

    auto* count = Rect_(root, "countdown");
    Top(count, 0, 36, 260, 40);
    countdown_ = Ref<ui::Text>(Label(count, "", 26));

    auto* close = Rect_(root, "btnClose");
    close->SetAnchors({1, 1}, {1, 1});
    close->SetSizeDelta({64, 64});
    close->SetAnchoredPosition({-44, -36});
    Fill(close, "ui/close", Color(0.9f, 0.2f, 0.2f, 1));
    auto* btn = close->gameObject().AddComponent<ui::Button>();
    btn->onClick.AddListener([this] { Close(); });
    closeButton_ = Ref<ui::Button>(btn);
    // Fills the empty countdown and sets the close button's visibility now, instead of leaving
    // both until the next Tick.
    RefreshOverlay();
}

void LocalAdNetwork::RefreshOverlay() {
    if (!showing_) return;
    if (ui::Text* t = countdown_.Get()) {
        // Rounded up so that the text does not reach 0 early: 2.3 seconds left reads "Close in 3".
        int s = static_cast<int>(std::ceil(showing_->left));
        if (showing_->format == AdFormat::Rewarded)
            t->SetText(showing_->left > 0 ? "Reward in " + std::to_string(s) : "Reward granted");
        else
            t->SetText(showing_->left > 0 ? "Close in " + std::to_string(s) : "");
    }
    if (ui::Button* b = closeButton_.Get()) b->gameObject().SetActive(canClose());
}

void LocalAdNetwork::CloseOverlay() {
    if (SceneObject* o = overlay_.Get()) Destroy(o);
    // The references are cleared with the object, so RefreshOverlay and closeButtonRect find
    // nothing to use from here on.
    overlay_ = {};
    countdown_ = {};
    closeButton_ = {};
}

Rect LocalAdNetwork::closeButtonRect() const {
    ui::Button* b = closeButton_.Get();
    if (!b || !b->gameObject().activeInHierarchy()) return {};
    auto* rt = ui::RectTransform::Of(b->gameObject());
    SceneObject* root = overlay_.Get();
    auto* canvas = root ? root->GetComponent<ui::Canvas>() : nullptr;
    if (!rt || !canvas) return {};
    auto corners = rt->worldCorners();
    Vec2 a = canvas->WorldToScreen(corners[0]), c = canvas->WorldToScreen(corners[2]);
    // Corners 0 and 2 are taken as opposite. Using min and abs gives a positive size whichever way
    // y runs: (10, 90) and (74, 26) give x 10, y 26, 64 by 64.
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y)};
}

// ---- the banner ----

void LocalAdNetwork::ShowBanner() {
    // Remembered even when nothing has loaded, so that Load, or EnsureDriver under a new engine,
    // can make the banner later.
    bannerWanted_ = true;
    if (!ready(AdFormat::Banner)) return;  // shown once one has loaded
    if (!banner_ && EnsureDriver()) MakeBanner();
}

void LocalAdNetwork::HideBanner() {
    // Cleared so that a load finishing later does not bring the banner back. The ready flag stays,
    // so the next ShowBanner needs no new load.
    bannerWanted_ = false;
    if (SceneObject* b = banner_.Get()) Destroy(b);
    banner_ = {};
}

bool LocalAdNetwork::bannerShown() const { return static_cast<bool>(banner_); }

void LocalAdNetwork::MakeBanner() {
    if (!ready(AdFormat::Banner) || !driver_) return;
    SceneObject* root = SceneObject::Create("AdBanner", &driver_.Get()->gameObject());
    auto* canvas = root->AddComponent<ui::Canvas>();
    canvas->sortingOrder = kBannerOrder;
    auto* strip = Rect_(root, "strip");
    strip->SetAnchors({0, 0}, {1, 0});
    strip->SetPivot({0.5f, 0});
    strip->SetSizeDelta({0, kBannerHeight});
    strip->SetAnchoredPosition({0, 0});
    Fill(strip, "ads/ad_banner", Color(0.2f, 0.3f, 0.6f, 1));
    banner_ = Ref<SceneObject>(root);
    AdImpression impression = Impression(AdFormat::Banner, "banner");
    // Queued each time a banner is made, so hiding and showing it again counts as another
    // impression. Unlike a full-screen ad, a banner sends no Opened event.
    After(0, [this, impression] { Notify([&](AdListener& l) { l.OnImpression(impression); }); });
}

}  // namespace engine::ads
