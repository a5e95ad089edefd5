/*
 * Turns a remote-configuration service into typed settings with in-code fallbacks. FetchDataAsync
 * starts a fetch whose callback, FetchComplete, activates the new values, raises IsInit and
 * finally raises FetchDone. The named getters go through the typed Get...Value readers, which
 * return the caller's fallback until IsInit is set. The callback and the main thread share the two
 * atomic flags, so the order in which they are raised has to stay as it is.
 */
#include "services/FirebaseRemote.h"

#include <chrono>
#include <ctime>
#include <exception>
#include <iomanip>
#include <sstream>

#include "platform/Log.h"
#include "profile/User.h"

namespace game {

namespace {

using engine::remote::FetchFailureReason;
using engine::remote::FetchOutcome;
using engine::remote::LastFetchStatus;
using engine::remote::Value;
using engine::remote::ValueMap;

// Uses the same constants that the named getters pass as fallbacks, so a setting reads the same
// before a fetch and after one that leaves its key out. Whole numbers are widened to int64_t, the
// type GetIntValue reads back and narrows.
ValueMap MakeDefaults() {
    auto text = [](std::string_view s) { return Value{std::string(s)}; };
    auto whole = [](int32_t v) { return Value{int64_t{v}}; };
    return ValueMap{
        {std::string(KeyRemote::LevelShowInter), whole(ValueRemote::LevelShowInter)},
        {std::string(KeyRemote::AndroidVersion), text(ValueRemote::VersionCurrent)},
        {std::string(KeyRemote::IosVersion), text(ValueRemote::VersionCurrent)},
        {std::string(KeyRemote::AndroidVersionDescription), text(ValueRemote::VersionDescription)},
        {std::string(KeyRemote::IosVersionDescription), text(ValueRemote::VersionDescription)},
        {std::string(KeyRemote::AndroidForceUpdate), Value{ValueRemote::ForceUpdate}},
        {std::string(KeyRemote::IOSForceUpdate), Value{ValueRemote::ForceUpdate}},
        {std::string(KeyRemote::TimeShowInter), whole(ValueRemote::TimeShowInter)},
        {std::string(KeyRemote::ShowAOALevel), whole(ValueRemote::ShowAOALevel)},
        {std::string(KeyRemote::APPID_IOS), text(ValueRemote::APPID_IOS)},
        {std::string(KeyRemote::APPID_ANDROID), text(ValueRemote::APPID_ANDROID)},
        {std::string(KeyRemote::WaitAOA), whole(ValueRemote::WaitAOA)},
        {std::string(KeyRemote::ShowSkill), Value{ValueRemote::ShowSkill}},
        {std::string(KeyRemote::ShowBonusLevel), Value{ValueRemote::ShowBonusLevel}},
        {std::string(KeyRemote::CheckInternet), Value{ValueRemote::CheckInternet}},
    };
}

// Uses localtime_r with a buffer of its own because FetchComplete calls this off the main thread,
// where the shared buffer of std::localtime could be overwritten by another caller.
std::string LocalTimeText(std::chrono::system_clock::time_point t) {
    std::time_t c = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    localtime_r(&c, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%d %H:%M:%S");
    return out.str();
}

}  // namespace

// The service must not be null: it is used here, in the destructor and in the fetch without a
// check.
FirebaseRemote::FirebaseRemote(std::unique_ptr<engine::remote::RemoteConfigService> service)
    : defaults(MakeDefaults()), service_(std::move(service)) {
    service_->SetDefaults(defaults);
}

// A running fetch's completion writes this object's flags: it has to be over first.
FirebaseRemote::~FirebaseRemote() { service_->WaitForFetch(); }

void FirebaseRemote::FetchDataAsync() {
    engine::Log::Info("Fetching remote data...");
    service_->SetDefaults(defaults);
    // A maximum age of zero rules out cached values. The callback captures this, which is why the
    // destructor has to wait for a running fetch.
    service_->Fetch(std::chrono::seconds(0), [this](FetchOutcome outcome) { FetchComplete(outcome); });
}

// The outcome only picks the first log line; the status from LastFetch decides whether values are
// activated. When a first fetch is throttled, for example, IsInit stays false and FetchDone
// becomes true, so GetTimeShowInter answers with its fallback of 10.
void FirebaseRemote::FetchComplete(FetchOutcome outcome) {
    // Whatever goes wrong in here, the fetch is over: readers waiting on FetchDone go on with
    // the defaults instead of waiting for ever.
    try {
        if (outcome == FetchOutcome::Canceled)
            engine::Log::Info("Fetch canceled.");
        else if (outcome == FetchOutcome::Faulted)
            engine::Log::Info("Fetch encountered an error.");
        else
            engine::Log::Info("Fetch completed successfully!");
        engine::remote::FetchInfo info = service_->LastFetch();
        switch (info.status) {
            case LastFetchStatus::Success:
                // Activation comes before IsInit, since a getter that sees the flag goes straight
                // to the service. If Activate throws, the flag is not raised here.
                service_->Activate();
                IsInit = true;
                engine::Log::Info("Remote data loaded and ready (last fetch time ", LocalTimeText(info.fetchTime),
                                  ").");
                engine::Log::Info("Remote configuration active");
                break;
            case LastFetchStatus::Failure:
                if (info.reason == FetchFailureReason::Throttled)
                    engine::Log::Info("Fetch throttled until ", LocalTimeText(info.throttledEndTime));
                else
                    engine::Log::Info("Fetch failed for unknown reason");
                break;
            case LastFetchStatus::Pending:
                engine::Log::Info("Latest Fetch call still pending.");
                break;
        }
    } catch (const std::exception& e) {
        engine::Log::Error("Remote configuration: ", e.what(), "; the built-in defaults stay");
    }
    // Set last and outside the try block, so a reader that sees it also sees the final IsInit of
    // this fetch, and a caught exception still ends the wait.
    FetchDone = true;
}

int32_t FirebaseRemote::GetIntValue(std::string_view key, int32_t valueDefault) const {
    if (!IsInit) return valueDefault;
    // An empty result, when the service has no integer for the key, falls back as well. A value
    // outside the 32-bit range wraps: 4294967298, which is 2^32 + 2, comes back as 2.
    std::optional<int64_t> v = service_->GetInt(key);
    // The low 32 bits, as the 64-bit value is cut to the game's integers.
    return v ? static_cast<int32_t>(static_cast<uint32_t>(*v)) : valueDefault;
}

float FirebaseRemote::GetFloatValue(std::string_view key, float valueDefault) const {
    if (!IsInit) return valueDefault;
    // The service answers in double; narrowing to float can lose digits.
    std::optional<double> v = service_->GetDouble(key);
    return v ? static_cast<float>(*v) : valueDefault;
}

std::string FirebaseRemote::GetStringValue(std::string_view key, std::string_view valueDefault) const {
    if (!IsInit) return std::string(valueDefault);
    std::optional<std::string> v = service_->GetString(key);
    // The result is a copy, so it stays valid whatever happens later to the service's values or
    // the caller's fallback.
    return v ? *v : std::string(valueDefault);
}

bool FirebaseRemote::GetBooleanValue(std::string_view key, bool valueDefault) const {
    if (!IsInit) return valueDefault;
    std::optional<bool> v = service_->GetBool(key);
    return v ? *v : valueDefault;
}

// Reads the Android key on whichever platform this runs, as do the description, the forced update
// and the app id below.
std::string FirebaseRemote::GetVersion() const {
    return GetStringValue(KeyRemote::AndroidVersion, ValueRemote::VersionCurrent);
}
std::string FirebaseRemote::GetVersionDescription() const {
    return GetStringValue(KeyRemote::AndroidVersionDescription, ValueRemote::VersionDescription);
}
// The fallback is false, so no update is forced before fetched values are active.
bool FirebaseRemote::GetForceUpdate() const {
    return GetBooleanValue(KeyRemote::AndroidForceUpdate, ValueRemote::ForceUpdate);
}
// Read as a whole number and then converted, so the fallback gives 10.0 seconds.
float FirebaseRemote::GetTimeShowInter() const {
    return static_cast<float>(GetIntValue(KeyRemote::TimeShowInter, ValueRemote::TimeShowInter));
}
int32_t FirebaseRemote::GetInterFromLevel() const {
    return GetIntValue(KeyRemote::LevelShowInter, ValueRemote::LevelShowInter);
}
int32_t FirebaseRemote::WaitAOA() const { return GetIntValue(KeyRemote::WaitAOA, ValueRemote::WaitAOA); }
std::string FirebaseRemote::GetAppID() const {
    return GetStringValue(KeyRemote::APPID_ANDROID, ValueRemote::APPID_ANDROID);
}
bool FirebaseRemote::GetShowSkill() const { return GetBooleanValue(KeyRemote::ShowSkill, ValueRemote::ShowSkill); }
bool FirebaseRemote::GetShowBonusLevel() const {
    return GetBooleanValue(KeyRemote::ShowBonusLevel, ValueRemote::ShowBonusLevel);
}
bool FirebaseRemote::GetCheckInternet() const {
    return GetBooleanValue(KeyRemote::CheckInternet, ValueRemote::CheckInternet);
}

// The comparison includes the threshold: with a remote value of 5, a held level of 4 gives false
// and 5 gives true.
bool FirebaseRemote::isShowAOA() const {
    return User::Instance().Item(ItemID::PlayingLevel) >= GetIntValue(KeyRemote::ShowAOALevel, ValueRemote::ShowAOALevel);
}

}  // namespace game
