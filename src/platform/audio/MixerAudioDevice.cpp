// The sound card through SDL_mixer. Every voice takes a mixing channel of its own, so one
// source can mix several one-shots and each voice keeps its own volume.

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/audio/AudioDevice.h"

namespace engine {

namespace {

constexpr int kFirstChannels = 32;
// The game's clips are 22050 Hz: mixing at their rate loads them without resampling, which held
// the whole music track several times over in float buffers while it loaded.
constexpr int kRate = 22050;
constexpr int kMaxChannels = 256;

int MixVolume(float v) {
    if (!(v > 0)) return 0;
    return v >= 1 ? MIX_MAX_VOLUME : static_cast<int>(std::lround(v * MIX_MAX_VOLUME));
}

class MixerAudioDevice final : public AudioDevice {
public:
    ~MixerAudioDevice() override {
        if (!open_) return;
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Error("Audio: cannot start SDL audio: ", SDL_GetError());
            return false;
        }
        // A clip at another rate is converted when it loads. 512 frames keep the latency of
        // 1024 at 44100 Hz.
        if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 512) != 0) {
            Log::Error("Audio: cannot open the sound device: ", Mix_GetError());
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        open_ = true;
        Mix_AllocateChannels(kFirstChannels);
        owner_.assign(kFirstChannels, 0);
        Log::Info("Audio: sound device open (",
                  SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", ")");
        return true;
    }

    const char* backendName() const override { return "mixer"; }

    VoiceId Play(const AudioClip& clip, float volume, bool loop, std::string_view) override {
        Mix_Chunk* chunk = ChunkOf(clip);
        if (!chunk) return 0;
        int ch = FreeChannel();
        if (ch < 0) {
            Log::Error("Audio: all ", kMaxChannels, " mixing channels busy; ", clip.name(), " not played");
            return 0;
        }
        // Volume first, so the first samples already play at the right level.
        Mix_Volume(ch, MixVolume(volume));
        if (Mix_PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            Log::Error("Audio: cannot play ", clip.name(), ": ", Mix_GetError());
            return 0;
        }
        VoiceId id = next_++;
        owner_[ch] = id;
        channelOf_[id] = ch;
        return id;
    }

    void Stop(VoiceId voice) override {
        int ch = ChannelOf(voice);
        if (ch >= 0) Mix_HaltChannel(ch);
        Forget(voice);
    }

    void SetVolume(VoiceId voice, float volume) override {
        int ch = ChannelOf(voice);
        if (ch >= 0) Mix_Volume(ch, MixVolume(volume));
    }

    // -1: every channel, so voices started before the pause all hold.
    void SetPaused(bool paused) override {
        if (paused) {
            Mix_Pause(-1);
        } else {
            Mix_Resume(-1);
        }
    }

    void Update() override {
        for (auto it = channelOf_.begin(); it != channelOf_.end();) {
            if (!Mix_Playing(it->second) || owner_[it->second] != it->first) {
                if (owner_[it->second] == it->first) owner_[it->second] = 0;
                it = channelOf_.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    Mix_Chunk* ChunkOf(const AudioClip& clip) {
        auto [it, added] = chunks_.try_emplace(&clip, nullptr);
        if (added) {
            it->second = Mix_LoadWAV(clip.path().string().c_str());
            if (!it->second) Log::Error("Audio: cannot load ", clip.path().string(), ": ", Mix_GetError());
        }
        return it->second;  // a file that failed once stays silent instead of logging every play
    }

    // The voice's channel while that voice still owns it, else -1.
    int ChannelOf(VoiceId voice) const {
        auto it = channelOf_.find(voice);
        if (it == channelOf_.end() || owner_[it->second] != voice || !Mix_Playing(it->second)) return -1;
        return it->second;
    }
    void Forget(VoiceId voice) {
        auto it = channelOf_.find(voice);
        if (it == channelOf_.end()) return;
        if (owner_[it->second] == voice) owner_[it->second] = 0;
        channelOf_.erase(it);
    }

    int FreeChannel() {
        int count = static_cast<int>(owner_.size());
        for (int ch = 0; ch < count; ++ch)
            if (!Mix_Playing(ch)) {
                if (owner_[ch]) channelOf_.erase(owner_[ch]);
                owner_[ch] = 0;
                return ch;
            }
        if (count >= kMaxChannels) return -1;
        int grown = std::min(count * 2, kMaxChannels);
        Mix_AllocateChannels(grown);
        owner_.resize(grown, 0);
        return count;
    }

    std::unordered_map<const AudioClip*, Mix_Chunk*> chunks_;
    std::unordered_map<VoiceId, int> channelOf_;
    std::vector<VoiceId> owner_;  // voice on each channel, 0 for none
    VoiceId next_ = 1;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeMixerDevice() {
    auto device = std::make_unique<MixerAudioDevice>();
    if (!device->Open()) return nullptr;
    return device;
}

}  // namespace engine
