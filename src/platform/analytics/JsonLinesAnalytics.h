#pragma once
// Analytics and attribution written as JSON lines to one file (analytics.jsonl in the data
// folder), one line per call:
//     {"time":"2026-12-25T19:35:57.123Z","session":1798226157123,"user_id":"3f…","kind":"event",
//      "name":"level_win","params":{"level":4,"time":95}}
// kind is "event", "user_property" (name, value), "user_id" (value), "attribution" (name),
// "collection" (enabled) or "session_timeout" (seconds). "session" is the start of the session
// in milliseconds since 1970; a call after more than the session timeout of quiet starts a new one.
//
// Calls only queue the record (under a lock, no formatting, no file access): a writer thread
// formats and appends them in batches, so a frame never waits for the disk. Past maxBytes the
// file becomes analytics.1.jsonl (replacing the older copy) and a new one begins. If the writer
// falls more than kMaxPending records behind, newer ones are dropped and counted in the log.
// Destroying the service writes what is queued, then stops the writer.

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/analytics/AnalyticsService.h"

namespace engine::analytics {

class JsonLinesAnalytics : public AnalyticsService, public AttributionService {
public:
    static constexpr std::string_view kFileName = "analytics.jsonl";
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
    static constexpr size_t kMaxPending = 1u << 16;

    explicit JsonLinesAnalytics(std::filesystem::path file, std::uintmax_t maxBytes = kMaxFileBytes);
    ~JsonLinesAnalytics() override;
    JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
    JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

    // "analytics.jsonl" -> "analytics.1.jsonl".
    static std::filesystem::path RotatedPath(const std::filesystem::path& file);
    const std::filesystem::path& file() const { return file_; }

    // Available once the file could be opened for appending, else UnavailableOther (logged).
    std::future<DependencyStatus> CheckAndFixDependencies() override;
    void SetAnalyticsCollectionEnabled(bool enabled) override;
    void SetUserProperty(std::string_view name, std::string_view value) override;
    void SetUserId(std::string_view id) override;
    void SetSessionTimeoutDuration(std::chrono::milliseconds timeout) override;
    void LogEvent(std::string_view name, Params params = {}) override;
    void TrackEvent(std::string_view name) override;

    // Blocks until everything queued so far is in the file (tests, shutdown).
    void Flush();

private:
    enum class Kind { Event, UserProperty, UserId, Attribution, Collection, SessionTimeout };
    struct Record {
        Kind kind;
        std::chrono::system_clock::time_point time;
        std::string name;
        std::string value;
        Params params;
        int64_t number = 0;
    };

    void Push(Record record);
    void Run();
    void WriteBatch(std::vector<Record>& batch);
    bool OpenFile();  // writer thread only

    std::filesystem::path file_;
    std::uintmax_t maxBytes_;

    std::mutex mutex_;
    std::condition_variable wake_, flushed_;
    std::vector<Record> pending_;
    uint64_t queued_ = 0, written_ = 0;
    uint64_t dropped_ = 0;
    bool stop_ = false;
    bool checkWanted_ = false;
    bool flushWanted_ = false;
    std::optional<std::promise<DependencyStatus>> check_;

    // Writer thread only.
    std::FILE* out_ = nullptr;
    std::uintmax_t size_ = 0;
    bool openFailed_ = false;
    bool rotateFailed_ = false;
    bool collecting_ = true;
    std::string userId_;
    std::chrono::milliseconds sessionTimeout_{30 * 60 * 1000};
    std::chrono::system_clock::time_point lastActivity_{};
    int64_t session_ = 0;

    std::thread writer_;
};

}  // namespace engine::analytics
