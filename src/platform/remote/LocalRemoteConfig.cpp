/*
 * Serves typed configuration values from a local file that is read on a worker thread. Values pass
 * through three maps: RunFetch parses the file into fetched_, Activate copies that into active_,
 * and the getters look in active_ before defaults_. New values therefore stay invisible until
 * Activate is called. mutex_ guards the maps and info_, workerMutex_ guards the thread object, and
 * the atomic fetching_ lets one fetch run at a time.
 */
#include "platform/remote/LocalRemoteConfig.h"

#include <fstream>
#include <system_error>

#include "platform/Log.h"
#include "platform/remote/RemoteConfigFile.h"

namespace engine::remote {

namespace {

// Outcome of one read. The error is worded to follow the file's path in a message, as in "<path>
// cannot be opened"; missing is kept apart because it is logged more quietly.
struct FileText {
    std::string text;
    std::string error;
    bool missing = false;
};

// Reads at most kMaxConfigBytes + 1 bytes, so a huge file costs no more than that.
FileText ReadBounded(const std::filesystem::path& file) {
    FileText out;
    std::error_code ec;
    auto status = std::filesystem::status(file, ec);
    // Any failure to query the status counts as missing too, not just an absent file.
    if (ec || !std::filesystem::exists(status)) {
        out.missing = true;
        return out;
    }
    if (!std::filesystem::is_regular_file(status)) {
        out.error = "is not a file";
        return out;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.error = "cannot be opened";
        return out;
    }
    // The one extra byte distinguishes a file over the limit from one exactly at it.
    out.text.resize(kMaxConfigBytes + 1);
    in.read(out.text.data(), static_cast<std::streamsize>(out.text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is normal here, so only badbit
    // is treated as an error.
    if (in.bad()) {
        out.error = "cannot be read";
        return out;
    }
    // Trims the buffer to what was read: a 10-byte file leaves 10 characters and no padding zeros.
    out.text.resize(static_cast<size_t>(in.gcount()));
    return out;
}

}  // namespace

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path file) : file_(std::move(file)) {}

// The worker uses this object through its captured pointer, and destroying a joinable std::thread
// would terminate the program.
LocalRemoteConfig::~LocalRemoteConfig() { WaitForFetch(); }

void LocalRemoteConfig::WaitForFetch() {
    std::lock_guard lock(workerMutex_);
    // The id check covers a call made from the done callback, which runs on the worker; a thread
    // cannot join itself.
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

void LocalRemoteConfig::SetDefaults(ValueMap defaults) {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
}

void LocalRemoteConfig::Fetch(std::chrono::seconds, std::function<void(FetchOutcome)> done) {
    // A file has no cache to skip: every fetch reads it again.
    if (fetching_.exchange(true)) {
        if (done) done(FetchOutcome::Canceled);
        return;
    }
    std::lock_guard workerLock(workerMutex_);
    if (worker_.joinable()) worker_.join();  // the previous fetch, already finished
    {
        std::lock_guard lock(mutex_);
        // From here until the worker finishes, LastFetch() reports a blank record rather than the
        // previous result.
        info_ = FetchInfo{};
    }
    // The lambda is mutable so that its captured callback can be moved on into RunFetch.
    worker_ = std::thread([this, done = std::move(done)]() mutable { RunFetch(std::move(done)); });
}

void LocalRemoteConfig::RunFetch(std::function<void(FetchOutcome)> done) {
    FileText read = ReadBounded(file_);
    ValueMap defaults;
    {
        std::lock_guard lock(mutex_);
        // Copying the defaults lets reading and parsing run without mutex_, so getters are not
        // held up by the disk. Defaults set after this point do not affect this parse.
        defaults = defaults_;
    }
    ParsedConfig parsed;
    if (read.missing) {
        parsed.error = "missing";
        Log::Info("No remote configuration at ", file_.string(), "; the built-in defaults stay");
    } else if (!read.error.empty()) {
        parsed.error = read.error;
    } else {
        parsed = ParseRemoteConfig(read.text, defaults);
    }
    if (!parsed.ok() && !read.missing)
        Log::Error("Remote configuration ", file_.string(), " ", parsed.error, "; the built-in defaults stay");
    if (parsed.ok() && !parsed.ignored.empty()) {
        std::string names;
        // Builds a quoted, comma-separated list: keys a and b give "a", "b".
        for (const std::string& n : parsed.ignored) names += (names.empty() ? "\"" : ", \"") + n + "\"";
        Log::Info("Remote configuration ", file_.string(), ": unknown keys ignored: ", names);
    }
    {
        // Status and values change under one lock, so no reader sees a success without its values.
        // A failure leaves fetched_ as it was, and an earlier good fetch can still be activated.
        std::lock_guard lock(mutex_);
        info_.fetchTime = std::chrono::system_clock::now();
        if (parsed.ok()) {
            info_.status = LastFetchStatus::Success;
            fetched_ = std::move(parsed.values);
            hasFetched_ = true;
        } else {
            info_.status = LastFetchStatus::Failure;
            info_.reason = FetchFailureReason::Error;
            info_.error = file_.string() + " " + parsed.error;
        }
    }
    fetching_ = false;
    // Called on the worker thread with mutex_ released, after info_ is stored, so the callback can
    // call LastFetch(), Activate() or the getters.
    if (done) done(parsed.ok() ? FetchOutcome::Completed : FetchOutcome::Faulted);
}

FetchInfo LocalRemoteConfig::LastFetch() const {
    std::lock_guard lock(mutex_);
    return info_;
}

void LocalRemoteConfig::Activate() {
    std::lock_guard lock(mutex_);
    // Copies instead of moving, so activating twice is harmless. Before the first successful fetch
    // it does nothing and the defaults keep showing.
    if (hasFetched_) active_ = fetched_;
}

// The pointer refers into a map that SetDefaults or Activate may replace, so it is valid only
// while the caller holds mutex_.
const Value* LocalRemoteConfig::Find(std::string_view key) const {
    if (auto it = active_.find(key); it != active_.end()) return &it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return &it->second;
    return nullptr;
}

std::optional<int64_t> LocalRemoteConfig::GetInt(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(key);
    // An active value of another type still hides the default: the result is nullopt, not the
    // default's integer.
    if (v && std::holds_alternative<int64_t>(*v)) return std::get<int64_t>(*v);
    return std::nullopt;
}

std::optional<double> LocalRemoteConfig::GetDouble(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(key);
    if (!v) return std::nullopt;
    if (std::holds_alternative<double>(*v)) return std::get<double>(*v);
    // Whole numbers are widened, so a stored 3 reads as 3.0. GetInt does not do the reverse, and
    // integers beyond 2^53 may be rounded.
    if (std::holds_alternative<int64_t>(*v)) return static_cast<double>(std::get<int64_t>(*v));
    return std::nullopt;
}

std::optional<std::string> LocalRemoteConfig::GetString(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(key);
    if (v && std::holds_alternative<std::string>(*v)) return std::get<std::string>(*v);
    return std::nullopt;
}

std::optional<bool> LocalRemoteConfig::GetBool(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const Value* v = Find(key);
    if (v && std::holds_alternative<bool>(*v)) return std::get<bool>(*v);
    return std::nullopt;
}

}  // namespace engine::remote
