#pragma once
// AudioClip: a sound file known by its name and length. Clips are loaded once per file and kept
// for the life of the process (only the header is read here; a device backend loads the samples
// when it first plays the clip), so a `const AudioClip*` never dangles. Main thread only.
//
//     const AudioClip* c = AudioClip::Load("content/sounds/Coin.wav");  // nullptr + error line if bad
//     float seconds = c->length();

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// What a WAV header says about its samples.
struct WavInfo {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    uint64_t frames = 0;
    float length() const { return sampleRate > 0 ? static_cast<float>(double(frames) / sampleRate) : 0.0f; }
};

class AudioClip {
public:
    // The clip of this WAV file, loaded on first use; nullptr with an error line naming the file
    // and the reason when it is missing or not a WAV file we can play. Failures are not cached.
    static const AudioClip* Load(const std::filesystem::path& path);
    // Reads a WAV header from memory; the reason in *error when it is not one.
    static std::optional<WavInfo> ParseWav(std::string_view bytes, std::string* error = nullptr);

    // The file name without its extension ("Coin_2").
    const std::string& name() const { return name_; }
    const std::filesystem::path& path() const { return path_; }
    // Seconds of sound.
    float length() const { return info_.length(); }
    const WavInfo& info() const { return info_; }

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

private:
    AudioClip(std::filesystem::path path, WavInfo info);
    std::string name_;
    std::filesystem::path path_;
    WavInfo info_;
};

}  // namespace engine
