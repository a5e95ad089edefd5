#pragma once
// The remote-configuration service read from a file the operator writes (see RemoteConfigFile.h
// for its format). Fetch reads and checks the file on a worker thread of its own; a missing file
// is a failed fetch (the defaults stay), a bad one too, with one log line naming the file and
// the reason. The destructor waits for a running fetch.

#include <atomic>
#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/remote/RemoteConfigService.h"

namespace engine::remote {

class LocalRemoteConfig : public RemoteConfigService {
public:
    explicit LocalRemoteConfig(std::filesystem::path file);
    ~LocalRemoteConfig() override;
    LocalRemoteConfig(const LocalRemoteConfig&) = delete;
    LocalRemoteConfig& operator=(const LocalRemoteConfig&) = delete;

    const std::filesystem::path& file() const { return file_; }

    void SetDefaults(ValueMap defaults) override;
    void Fetch(std::chrono::seconds cacheExpiration, std::function<void(FetchOutcome)> done) override;
    void WaitForFetch() override;
    FetchInfo LastFetch() const override;
    void Activate() override;

    std::optional<int64_t> GetInt(std::string_view key) const override;
    std::optional<double> GetDouble(std::string_view key) const override;
    std::optional<std::string> GetString(std::string_view key) const override;
    std::optional<bool> GetBool(std::string_view key) const override;

private:
    void RunFetch(std::function<void(FetchOutcome)> done);
    const Value* Find(std::string_view key) const;  // under mutex_

    std::filesystem::path file_;
    mutable std::mutex mutex_;
    ValueMap defaults_, fetched_, active_;
    bool hasFetched_ = false;
    FetchInfo info_;
    std::atomic<bool> fetching_{false};
    std::mutex workerMutex_;  // guards worker_ (Fetch and WaitForFetch may come from two threads)
    std::thread worker_;
};

}  // namespace engine::remote
