#pragma once
// Plain line log: normal and error lines go to stderr, to the log file once one is opened
// (the app opens "log.txt" in the data folder), and to any sinks (tests capture lines with one).
// In the file each line starts with its local time ("2026-12-23 15:34:00.123 +0100 "); once the
// file passes its size limit it becomes the one old copy ("log.txt" -> "log.1.txt", replacing
// the previous copy) and a new file is started.
// Safe to call from any thread; sinks are called under the log's lock, so they must not log.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view line)>;

    // Writes one normal line; the parts are streamed together ("loaded ", 3, " items").
    template <class... Parts>
    static void Info(const Parts&... parts) {
        Write(LogLevel::Info, Join(parts...));
    }
    // Writes one error line (prefixed "Error: " on stderr and in the file, not for sinks).
    template <class... Parts>
    static void Error(const Parts&... parts) {
        Write(LogLevel::Error, Join(parts...));
    }

    static void Write(LogLevel level, std::string_view line);

    // Size past which the log file is rotated.
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;

    // Appends lines to this file from now on (creating it, or rotating it first when it is
    // already past maxBytes); false when it cannot be opened.
    static bool OpenFile(const std::filesystem::path& path, std::uintmax_t maxBytes = kMaxFileBytes);
    // Where the old copy of a log file goes: "log.txt" -> "log.1.txt".
    static std::filesystem::path RotatedPath(const std::filesystem::path& path);
    static void CloseFile();
    // Whether lines also go to stderr (on by default).
    static void SetStderr(bool on);

    // Adds a sink that receives every line; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Collects lines while alive (for tests): Capture cap; ...; cap.lines(), cap.Contains("x").
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        struct Line {
            LogLevel level;
            std::string text;
        };
        std::vector<Line> lines() const;
        bool Contains(std::string_view part, LogLevel level = LogLevel::Info) const;
        bool ContainsError(std::string_view part) const { return Contains(part, LogLevel::Error); }
        size_t errorCount() const;

    private:
        struct State;
        std::shared_ptr<State> state_;
        int id_ = 0;
    };

private:
    template <class... Parts>
    static std::string Join(const Parts&... parts) {
        if constexpr (sizeof...(Parts) == 1 && (std::is_convertible_v<Parts, std::string_view> && ...)) {
            return std::string(std::string_view(parts...));
        } else {
            std::ostringstream out;
            (out << ... << parts);
            return out.str();
        }
    }
};

}  // namespace engine
