#pragma once
// The analytics and attribution services as the game's analytics manager sees them.
//
// - Every call is cheap on the caller's thread: the service may do its writing elsewhere and
//   later, but it keeps the order of the calls.
// - CheckAndFixDependencies answers through a future that the caller polls (the manager does so
//   once per frame, so its continuation runs on the main thread).

#include <chrono>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::analytics {

// A parameter's value: a 64-bit integer, a double or a text.
using ParamValue = std::variant<int64_t, double, std::string>;
using Params = std::vector<std::pair<std::string, ParamValue>>;

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view ToString(DependencyStatus status);

// The service's predefined names.
inline constexpr std::string_view kEventLogin = "login";
inline constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual std::future<DependencyStatus> CheckAndFixDependencies() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserProperty(std::string_view name, std::string_view value) = 0;
    virtual void SetUserId(std::string_view id) = 0;
    // Inactivity after which the next call starts a new session.
    virtual void SetSessionTimeoutDuration(std::chrono::milliseconds timeout) = 0;
    virtual void LogEvent(std::string_view name, Params params = {}) = 0;
};

// The attribution service: named events without values.
class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void TrackEvent(std::string_view name) = 0;
};

}  // namespace engine::analytics
