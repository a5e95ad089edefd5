#include "platform/audio/AudioClip.h"

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

#include "platform/Log.h"

namespace engine {

namespace {

uint32_t U32(std::string_view b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

std::optional<WavInfo> Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return std::nullopt;
}

// Clips by normalised absolute path; never freed, so pointers handed out stay valid.
std::map<std::string, std::unique_ptr<AudioClip>>& Cache() {
    static auto* cache = new std::map<std::string, std::unique_ptr<AudioClip>>();
    return *cache;
}

}  // namespace

AudioClip::AudioClip(std::filesystem::path path, WavInfo info)
    : name_(path.stem().string()), path_(std::move(path)), info_(info) {}

std::optional<WavInfo> AudioClip::ParseWav(std::string_view b, std::string* error) {
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE")
        return Fail(error, "not a RIFF/WAVE file");
    std::optional<WavInfo> fmt;
    int blockAlign = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string_view id = b.substr(at, 4);
        uint64_t size = U32(b, at + 4);
        size_t body = at + 8;
        if (id == "fmt ") {
            if (size < 16 || body + 16 > b.size()) return Fail(error, "the fmt chunk is cut short");
            uint16_t format = U16(b, body);
            WavInfo w;
            w.channels = U16(b, body + 2);
            w.sampleRate = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            w.bitsPerSample = U16(b, body + 14);
            // 1 = integer PCM, 3 = float, 0xFFFE = extensible (its sub-format holds one of those).
            if (format != 1 && format != 3 && format != 0xFFFE)
                return Fail(error, "compressed WAV data is not supported (only PCM)");
            if (w.channels < 1 || w.channels > 8) return Fail(error, "bad channel count");
            if (w.sampleRate < 1000 || w.sampleRate > 384000) return Fail(error, "bad sample rate");
            if (blockAlign < 1) return Fail(error, "bad block size");
            fmt = w;
        } else if (id == "data") {
            if (!fmt) return Fail(error, "the data chunk comes before the fmt chunk");
            // A streaming writer may leave the size unset; count what the file holds.
            uint64_t avail = b.size() - body;
            if (size > avail) size = avail;
            fmt->frames = size / uint64_t(blockAlign);
            return fmt;
        }
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return Fail(error, fmt ? "no data chunk" : "no fmt chunk");
}

const AudioClip* AudioClip::Load(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) full = path;
    auto& cache = Cache();
    if (auto it = cache.find(full.string()); it != cache.end()) return it->second.get();

    std::ifstream in(full, std::ios::binary);
    if (!in) {
        Log::Error("Sound file missing: ", path.string());
        return nullptr;
    }
    // Sound files are small: read the whole file so the data size can be checked against it.
    // One block copy: a character-by-character read costs a second of start-up under the sanitizers.
    std::ostringstream whole;
    whole << in.rdbuf();
    std::string bytes = std::move(whole).str();
    std::string reason;
    auto info = ParseWav(bytes, &reason);
    if (!info) {
        Log::Error("Sound file ", path.string(), " cannot be played: ", reason);
        return nullptr;
    }
    auto clip = std::unique_ptr<AudioClip>(new AudioClip(full, *info));
    const AudioClip* out = clip.get();
    cache.emplace(full.string(), std::move(clip));
    return out;
}

}  // namespace engine
