#include "platform/Log.h"

#include <cstdio>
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
    bool toStderr = true;
    int nextSinkId = 1;
    std::map<int, Log::Sink> sinks;
};

// Leaked on purpose: lines may be written from static destructors after main returns.
LogState& State() {
    static LogState* state = new LogState();
    return *state;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    const char* prefix = level == LogLevel::Error ? "Error: " : "";
    if (s.toStderr) {
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << prefix << line << '\n';
        s.file.flush();
    }
    for (auto& [id, sink] : s.sinks) sink(level, line);
}

bool Log::OpenFile(const std::filesystem::path& path) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file.is_open()) s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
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
    int id = s.nextSinkId++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

struct Log::Capture::State {
    std::mutex mutex;
    std::vector<Line> lines;
};

Log::Capture::Capture() : state_(std::make_shared<State>()) {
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
