/*
 * Turns analytics calls into JSON lines through a queue shared by the callers and one writer
 * thread. The setters and event calls build a Record stamped with the current time and hand it to
 * Push; Run swaps out the queue, answers a waiting dependency check and passes the batch to
 * WriteBatch, which updates the session state, formats the text and appends it. The queue,
 * counters and request flags are guarded by mutex_, while the file handle and session state belong
 * to the writer thread until the destructor has joined it.
 */
#include "platform/analytics/JsonLinesAnalytics.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/Log.h"

namespace engine::analytics {

std::string_view ToString(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {

// How long the writer lets records gather before it writes them.
constexpr auto kWriteInterval = std::chrono::milliseconds(100);
// A batch this big wakes the writer at once.
constexpr size_t kWakeAt = 4096;

// Splits the count into whole seconds for the calendar fields and a remainder for the fraction:
// 1798227357123 ms gives 1798227357 s and 123 ms, written as 2026-12-25T19:35:57.123Z.
std::string UtcText(std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

int64_t Millis(std::chrono::system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {
    pending_.reserve(1024);
    // Started in the body, when the other members are already initialised, because Run uses them
    // at once.
    writer_ = std::thread([this] { Run(); });
}

JsonLinesAnalytics::~JsonLinesAnalytics() {
    {
        // Setting stop_ under the lock keeps the writer from missing it between testing its wait
        // condition and going to sleep. The file is closed only after the join, since the last
        // batches still use it.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    writer_.join();
    if (out_) std::fclose(out_);
}

std::filesystem::path JsonLinesAnalytics::RotatedPath(const std::filesystem::path& file) {
    std::filesystem::path p = file;
    return p.replace_filename(file.stem().string() + ".1" + file.extension().string());
}

// ---- the caller's side: queue only ----

void JsonLinesAnalytics::Push(Record record) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (pending_.size() >= kMaxPending) {
            // A dropped record is left out of queued_, so Flush never waits for something that
            // will not be written.
            ++dropped_;
            return;
        }
        pending_.push_back(std::move(record));
        ++queued_;
        // Equality makes only the push that reaches 4096 notify; the 4097th finds the writer
        // already woken.
        wake = pending_.size() == kWakeAt;
    }
    if (wake) wake_.notify_one();
}

// The promise is fulfilled on the writer thread, which opens the file, so the caller touches no
// disk but waits if it calls get() on the future early.
std::future<DependencyStatus> JsonLinesAnalytics::CheckAndFixDependencies() {
    std::future<DependencyStatus> answer;
    {
        std::lock_guard lock(mutex_);
        check_.emplace();
        answer = check_->get_future();
        checkWanted_ = true;
    }
    wake_.notify_one();
    return answer;
}

void JsonLinesAnalytics::SetAnalyticsCollectionEnabled(bool enabled) {
    Push({Kind::Collection, std::chrono::system_clock::now(), {}, {}, {}, enabled ? 1 : 0});
}

void JsonLinesAnalytics::SetUserProperty(std::string_view name, std::string_view value) {
    Push({Kind::UserProperty, std::chrono::system_clock::now(), std::string(name), std::string(value), {}, 0});
}

void JsonLinesAnalytics::SetUserId(std::string_view id) {
    Push({Kind::UserId, std::chrono::system_clock::now(), {}, std::string(id), {}, 0});
}

void JsonLinesAnalytics::SetSessionTimeoutDuration(std::chrono::milliseconds timeout) {
    Push({Kind::SessionTimeout, std::chrono::system_clock::now(), {}, {}, {}, timeout.count()});
}

void JsonLinesAnalytics::LogEvent(std::string_view name, Params params) {
    Push({Kind::Event, std::chrono::system_clock::now(), std::string(name), {}, std::move(params), 0});
}

void JsonLinesAnalytics::TrackEvent(std::string_view name) {
    Push({Kind::Attribution, std::chrono::system_clock::now(), std::string(name), {}, {}, 0});
}

void JsonLinesAnalytics::Flush() {
    std::unique_lock lock(mutex_);
    // Only records queued before this point are awaited: with queued_ at 10 and written_ at 7, the
    // wait ends when written_ reaches 10, even if others keep pushing.
    uint64_t target = queued_;
    flushWanted_ = true;
    wake_.notify_one();
    flushed_.wait(lock, [&] { return written_ >= target || stop_; });
}

// ---- the writer thread ----

bool JsonLinesAnalytics::OpenFile() {
    if (out_) return true;
    // One failed open is final for this object: later batches are discarded without another
    // attempt or log line.
    if (openFailed_) return false;
    out_ = std::fopen(file_.c_str(), "ab");
    if (!out_) {
        openFailed_ = true;
        Log::Error("Analytics file ", file_.string(), " cannot be opened: ", std::strerror(errno),
                   "; analytics are not written this session");
        return false;
    }
    std::error_code ec;
    // Append mode continues a file left by an earlier run, so its existing bytes must count
    // towards the size limit.
    size_ = std::filesystem::file_size(file_, ec);
    if (ec) size_ = 0;
    return true;
}

void JsonLinesAnalytics::Run() {
    std::vector<Record> batch;
    // This vector and pending_ trade places each round, and clear() keeps the capacity, so both
    // buffers are reused.
    batch.reserve(1024);
    for (;;) {
        std::optional<std::promise<DependencyStatus>> check;
        uint64_t dropped = 0;
        bool stopping = false;
        {
            std::unique_lock lock(mutex_);
            // The condition is tested under the lock before sleeping, so a request made while the
            // writer was busy is seen at once, even though its notification found nobody waiting.
            wake_.wait_for(lock, kWriteInterval, [&] {
                return stop_ || checkWanted_ || flushWanted_ || pending_.size() >= kWakeAt;
            });
            // A trickle gathers for the interval instead of waking the writer per line.
            batch.swap(pending_);
            flushWanted_ = false;
            if (checkWanted_) {
                check = std::move(check_);
                check_.reset();
                checkWanted_ = false;
            }
            dropped = dropped_;
            dropped_ = 0;
            stopping = stop_;
        }
        // Answered outside the lock, because opening the file can be slow and callers need the
        // mutex to queue.
        if (check) check->set_value(OpenFile() ? DependencyStatus::Available : DependencyStatus::UnavailableOther);
        if (dropped)
            Log::Error("Analytics: ", dropped, " records dropped, the writer fell ", kMaxPending, " behind");
        size_t count = batch.size();
        if (count) WriteBatch(batch);
        batch.clear();
        {
            std::lock_guard lock(mutex_);
            // Counts each record taken from the queue, including events skipped while collection
            // is off and batches whose write failed; otherwise Flush would wait forever on them.
            written_ += count;
        }
        flushed_.notify_all();
        // Records pushed during the last write get another round: stop_ stays set, so the next
        // wait returns immediately, and the loop ends once the queue is empty.
        if (stopping) {
            std::lock_guard lock(mutex_);
            if (pending_.empty()) break;
        }
    }
    flushed_.notify_all();
}

void JsonLinesAnalytics::WriteBatch(std::vector<Record>& batch) {
    std::string text;
    text.reserve(batch.size() * 128);
    for (Record& r : batch) {
        // State changes are applied in queue order, so an event logged before collection was
        // turned off is still written, even from the same batch.
        if (r.kind == Kind::Collection) collecting_ = r.number != 0;
        if (r.kind == Kind::UserId) userId_ = r.value;
        if (r.kind == Kind::SessionTimeout) sessionTimeout_ = std::chrono::milliseconds(std::max<int64_t>(0, r.number));
        // Skipped before the session lines below, so a suppressed event neither starts a session
        // nor keeps one alive. The other kinds are written regardless.
        if (r.kind == Kind::Event && !collecting_) continue;
        // The gap must exceed the timeout: with the default 30 minutes, a record exactly 30
        // minutes after the last one stays in the session, and one a millisecond later starts a
        // new one.
        if (session_ == 0 || r.time - lastActivity_ > sessionTimeout_) session_ = Millis(r.time);
        // Moves forward only, since callers take the time before they get the lock and records can
        // be queued slightly out of order.
        if (r.time > lastActivity_) lastActivity_ = r.time;

        nlohmann::ordered_json line;
        line["time"] = UtcText(r.time);
        line["session"] = session_;
        if (!userId_.empty()) line["user_id"] = userId_;
        switch (r.kind) {
            case Kind::Event: {
                line["kind"] = "event";
                line["name"] = r.name;
                nlohmann::ordered_json params = nlohmann::ordered_json::object();
                for (auto& [key, value] : r.params) {
                    std::visit(
                        [&](auto& v) {
                            // JSON has no NaN or infinity, so such a value is written as null.
                            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, double>)
                                params[key] = std::isfinite(v) ? nlohmann::ordered_json(v) : nlohmann::ordered_json();
                            else
                                params[key] = v;
                        },
                        value);
                }
                line["params"] = std::move(params);
                break;
            }
            case Kind::UserProperty:
                line["kind"] = "user_property";
                line["name"] = r.name;
                line["value"] = r.value;
                break;
            case Kind::UserId:
                line["kind"] = "user_id";
                line["value"] = r.value;
                break;
            case Kind::Attribution:
                line["kind"] = "attribution";
                line["name"] = r.name;
                break;
            case Kind::Collection:
                line["kind"] = "collection";
                line["enabled"] = r.number != 0;
                break;
            case Kind::SessionTimeout:
                line["kind"] = "session_timeout";
                // Whole seconds, rounded towards zero: 1500 ms is written as 1.
                line["seconds"] = r.number / 1000;
                break;
        }
        // Without the replace handler, a string that is not valid UTF-8 would make dump throw on
        // the writer thread and end the process.
        text += line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        text += '\n';
    }
    // A batch of nothing but suppressed events leaves no text, and then the file is not even
    // created.
    if (text.empty() || !OpenFile()) return;
    // An empty file is never rotated, so a batch larger than maxBytes_ is still written whole.
    if (size_ > 0 && size_ + text.size() > maxBytes_) {
        // The whole batch goes into the new file, so no line is split between the two.
        std::fclose(out_);
        // OpenFile returns early while the handle is set, so it must be cleared for the reopen
        // below.
        out_ = nullptr;
        std::error_code ec;
        std::filesystem::rename(file_, RotatedPath(file_), ec);
        if (ec && !rotateFailed_)
            Log::Error("Analytics file ", file_.string(), " not rotated: ", ec.message(), "; it grows on");
        // After a failed rename the old file is reopened with its full size, so each later batch
        // tries again; the flag keeps that to one log line.
        rotateFailed_ = rotateFailed_ || ec;
        if (!OpenFile()) return;
        if (!ec) size_ = 0;
    }
    if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0) {
        Log::Error("Analytics file ", file_.string(), ": write failed: ", std::strerror(errno));
        return;
    }
    size_ += text.size();
}

}  // namespace engine::analytics
