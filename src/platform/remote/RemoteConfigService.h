#pragma once
// The remote-configuration service as the game's reader sees it: defaults registered in code, one
// fetch that completes on a worker thread, activation of what it fetched, and typed reads.
//
// - Reads answer from the activated values, else from the registered defaults; a key neither
//   knows, or a value of another kind than asked for, is no answer (std::nullopt).
// - Fetch's `done` runs on the service's worker thread, never on the caller's: it must only set
//   flags and log.
// - SetDefaults, Activate and the reads are safe to call from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace engine::remote {

// A default or a fetched value: bool, 64-bit integer, double or text.
using Value = std::variant<bool, int64_t, double, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;

// How the fetch task itself ended.
enum class FetchOutcome { Completed, Faulted, Canceled };
// What the last fetch left behind.
enum class LastFetchStatus { Success, Failure, Pending };
enum class FetchFailureReason { None, Throttled, Error };

struct FetchInfo {
    LastFetchStatus status = LastFetchStatus::Pending;
    FetchFailureReason reason = FetchFailureReason::None;
    std::chrono::system_clock::time_point fetchTime{};
    std::chrono::system_clock::time_point throttledEndTime{};
    std::string error;  // why the fetch failed, naming the source
};

class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;

    virtual void SetDefaults(ValueMap defaults) = 0;
    // Starts one fetch (cacheExpiration zero: never answer from a cache); done(outcome) runs on
    // a worker thread once it has finished. A second call while one runs is refused (Canceled).
    virtual void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchOutcome)> done) = 0;
    // Blocks until a running fetch, its `done` included, has finished (at once when none runs).
    virtual void WaitForFetch() = 0;
    virtual FetchInfo LastFetch() const = 0;
    // Makes the last successful fetch's values the ones reads answer with.
    virtual void Activate() = 0;

    virtual std::optional<int64_t> GetInt(std::string_view key) const = 0;
    virtual std::optional<double> GetDouble(std::string_view key) const = 0;
    virtual std::optional<std::string> GetString(std::string_view key) const = 0;
    virtual std::optional<bool> GetBool(std::string_view key) const = 0;
};

}  // namespace engine::remote
