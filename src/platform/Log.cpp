/*
 * Sends each line to stderr, to an optional file and to the registered sinks, in that order and
 * under one mutex held in a process-wide state. Write() counts the bytes it adds to the file and
 * calls OpenLocked() to rotate it at the limit; OpenFile() goes through the same function. Capture
 * is built on the sinks: it registers one that copies lines into a state it shares, and removes it
 * on destruction.
 */
#include "platform/Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace engine {

namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    std::filesystem::path filePath;
    std::uintmax_t fileBytes = 0;  // size of the open file, counted as lines are written
    std::uintmax_t maxBytes = Log::kMaxFileBytes;
    bool toStderr = true;
    int nextSinkId = 1;
    std::map<int, Log::Sink> sinks;
};

// Leaked on purpose: lines may be written from static destructors after main returns.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

// "2026-12-23 15:34:00.123 +0100 ": local time, so it matches the player's clock.
std::string TimeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps only the milliseconds within the current second.
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&secs, &tm);
    char date[32], zone[8];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &tm);
    std::strftime(zone, sizeof zone, "%z", &tm);
    char out[64];
    std::snprintf(out, sizeof out, "%s.%03d %s ", date, static_cast<int>(millis), zone);
    return out;
}

// Opens s.filePath for appending, first moving it to its old copy when it is already full.
// Caller holds the lock.
bool OpenLocked(LogState& s) {
    // An ofstream that is still open refuses a second open(), and the file should be closed before
    // it is renamed.
    if (s.file.is_open()) s.file.close();
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(s.filePath, ec);
    // A file that does not exist yet sets ec and skips the rotation.
    if (!ec && size >= s.maxBytes) {
        std::filesystem::rename(s.filePath, Log::RotatedPath(s.filePath), ec);
        if (ec) {
            // Written straight to stderr because the caller holds the log's mutex, which is not
            // recursive; Log::Error() would lock it again.
            std::fprintf(stderr, "Error: the log %s cannot be rotated (%s); it goes on growing\n",
                         s.filePath.string().c_str(), ec.message().c_str());
        }
    }
    s.file.open(s.filePath, std::ios::app);
    // Measured after opening, so it is 0 for a new file and the old size when appending or after a
    // failed rename.
    size = std::filesystem::file_size(s.filePath, ec);
    s.fileBytes = ec ? 0 : size;
    return s.file.is_open();
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* prefix = level == LogLevel::Error ? "Error: " : "";
    if (s.toStderr) {
        // A string_view need not end in a null character, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        std::string stamp = TimeStamp();
        s.file << stamp << prefix << line << '\n';
        s.file.flush();
        // The 1 is the newline. With a stamp of 30 characters, an error line of 10 adds 30 + 7 +
        // 10 + 1 = 48.
        s.fileBytes += stamp.size() + std::char_traits<char>::length(prefix) + line.size() + 1;
        // The line that reaches the limit stays in the old file; the new one starts with the next
        // line.
        if (s.fileBytes >= s.maxBytes) {
            OpenLocked(s);
            // A failed rotation leaves the file growing; the next try waits for another full file.
            if (s.fileBytes >= s.maxBytes) s.fileBytes = 0;
        }
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

bool Log::OpenFile(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.filePath = path;
    s.maxBytes = maxBytes;
    return OpenLocked(s);
}

std::filesystem::path Log::RotatedPath(const std::filesystem::path& path) {
    std::filesystem::path rotated = path;
    // Only the last extension moves: "a.b.txt" becomes "a.b.1.txt", and a plain "log" becomes
    // "log.1".
    rotated.replace_filename(path.stem().string() + ".1" + path.extension().string());
    return rotated;
}

void Log::CloseFile() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
}

void Log::SetStderr(bool on) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.toStderr = on;
}

int Log::AddSink(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count up from 1 and are not reused, so a stale id cannot remove a newer sink.
    int id = s.nextSinkId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

// Takes the same lock under which sinks are called, so after it returns the sink is neither
// running nor called again. An unknown id does nothing.
void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

// Has its own mutex, so lines can be read while other threads log. Write() takes the log's lock
// first and this one second; the readers take only this one, so the two cannot deadlock.
struct Log::Capture::State {
    std::mutex mutex;
    std::vector<Line> lines;
};

Log::Capture::Capture() : state_(std::make_shared<State>()) {
    // The sink holds its own shared_ptr to the state rather than a pointer to the Capture.
    id_ = AddSink([st = state_](LogLevel level, std::string_view line) {
        std::lock_guard lock(st->mutex);
        st->lines.push_back({level, std::string(line)});
    });
}

Log::Capture::~Capture() {
    RemoveSink(id_);
}

std::vector<Log::Capture::Line> Log::Capture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool Log::Capture::Contains(std::string_view part, LogLevel level) const {
    std::lock_guard lock(state_->mutex);
    for (const Line& l : state_->lines) {
        // The level must match exactly, so an error line is not found with the default Info. An
        // empty part matches any line of the level.
        if (l.level == level && l.text.find(part) != std::string::npos) return true;
    }
    return false;
}

size_t Log::Capture::errorCount() const {
    std::lock_guard lock(state_->mutex);
    size_t n = 0;
    for (const Line& l : state_->lines) n += l.level == LogLevel::Error;
    return n;
}

}  // namespace engine
