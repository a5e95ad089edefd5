#pragma once
// The tunables operators change without a new build: ad pacing, feature switches and update
// notices. The reader registers the in-code defaults with the remote-configuration service,
// fetches once per start, and answers typed getters that fall back to the in-code default while
// the fetched values are not ready or cannot be read.
//
//     FirebaseRemote& remote = FirebaseManager::remote();
//     if (remote.FetchDone) interval = remote.GetTimeShowInter();   // polled once per frame
//
// Threads: FetchComplete runs on the service's worker thread and only writes the two flags and
// logs; everything else is main-thread code that polls FetchDone and reads IsInit before each
// lookup. Values are read when needed, never cached here.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/remote/RemoteConfigService.h"

namespace game {

struct KeyRemote {
    static constexpr std::string_view LevelShowInter = "level_show_inter";
    static constexpr std::string_view AndroidVersion = "android_version";
    static constexpr std::string_view IosVersion = "ios_version";
    static constexpr std::string_view AndroidVersionDescription = "android_version_description";
    static constexpr std::string_view IosVersionDescription = "ios_version_description";
    static constexpr std::string_view AndroidForceUpdate = "android_force_update";
    static constexpr std::string_view IOSForceUpdate = "ios_force_update";
    static constexpr std::string_view TimeShowInter = "time_show_inter";
    static constexpr std::string_view ShowAOALevel = "show_aoa_level";
    static constexpr std::string_view APPID_IOS = "app_id";
    static constexpr std::string_view APPID_ANDROID = "app_id_android";
    static constexpr std::string_view WaitAOA = "wait_aoa";
    static constexpr std::string_view ShowSkill = "show_skill";
    static constexpr std::string_view ShowBonusLevel = "show_bonus_level";
    static constexpr std::string_view CheckInternet = "check_internet";
};

struct ValueRemote {
    static constexpr int32_t LevelShowInter = 2;
    static constexpr std::string_view VersionCurrent = "0";
    static constexpr std::string_view VersionDescription = "Fix Bug";
    static constexpr bool ForceUpdate = false;
    static constexpr int32_t TimeShowInter = 10;
    static constexpr int32_t ShowAOALevel = -1;
    static constexpr std::string_view APPID_IOS = "app_id";
    static constexpr std::string_view APPID_ANDROID = "com.gridlegion.game";
    static constexpr int32_t WaitAOA = 6;
    static constexpr bool ShowSkill = true;
    static constexpr bool ShowBonusLevel = true;
    static constexpr bool CheckInternet = false;
};

class FirebaseRemote {
public:
    // Registers the defaults with the service at once; fetching waits for FetchDataAsync.
    explicit FirebaseRemote(std::unique_ptr<engine::remote::RemoteConfigService> service);
    ~FirebaseRemote();
    FirebaseRemote(const FirebaseRemote&) = delete;
    FirebaseRemote& operator=(const FirebaseRemote&) = delete;

    // The last fetch succeeded and its values were activated.
    std::atomic<bool> IsInit{false};
    // The fetch has finished, whatever its outcome.
    std::atomic<bool> FetchDone{false};
    // The in-code default of every key, by key.
    const engine::remote::ValueMap defaults;

    // Hands the defaults to the service and fetches, never from a cache; FetchComplete follows on
    // the service's thread.
    void FetchDataAsync();
    void FetchComplete(engine::remote::FetchOutcome outcome);

    // valueDefault unless IsInit and the service has a value of that kind for key. Integers are
    // cut to their low 32 bits.
    int32_t GetIntValue(std::string_view key, int32_t valueDefault) const;
    float GetFloatValue(std::string_view key, float valueDefault) const;
    std::string GetStringValue(std::string_view key, std::string_view valueDefault) const;
    bool GetBooleanValue(std::string_view key, bool valueDefault) const;

    std::string GetVersion() const;
    std::string GetVersionDescription() const;
    bool GetForceUpdate() const;
    float GetTimeShowInter() const;  // seconds
    int32_t GetInterFromLevel() const;
    int32_t WaitAOA() const;  // seconds
    std::string GetAppID() const;
    bool GetShowSkill() const;
    bool GetShowBonusLevel() const;
    bool GetCheckInternet() const;
    // The held PlayingLevel is at least "show_aoa_level" (always, with the default -1).
    bool isShowAOA() const;

    engine::remote::RemoteConfigService& service() { return *service_; }

private:
    std::unique_ptr<engine::remote::RemoteConfigService> service_;
};

}  // namespace game
