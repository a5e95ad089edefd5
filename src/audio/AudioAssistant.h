#pragma once
// AudioAssistant: plays the game's music and sounds. One looping music source and 20 sound
// sources (children "MusicSource", "SoundSource1".."SoundSource20", made once by Init()), the
// stored volumes "Music Volume" and "SFX Volume", a short cross-fade between music tracks, and a
// mix buffer that lets one sound name start at most once per 0.1 s of real time, however many
// callers ask in that time. Sounds are named; a name with several clips plays one at random.
//
//     AudioAssistant* audio = AudioAssistant::Create();    // kept across scenes, table loaded
//     audio->Init();
//     audio->PlayMusic("Menu");
//     AudioAssistant::PlaySound("Coin");                    // static: through `main`
//
// Unknown names play nothing and return 0. Without a `main`, the static operations do nothing.
// Main thread only; fades, the mix buffer, delayed shots and play-while are its routines.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/SoundTable.h"
#include "core/ComponentAssistant.h"
#include "platform/audio/AudioSource.h"
#include "platform/scene/Ref.h"

namespace game {

class AudioAssistant : public engine::ComponentT<AudioAssistant, ComponentAssistant<AudioAssistant>> {
public:
    static constexpr int kSoundSourceCount = 20;
    static constexpr const char* kMusicVolumeKey = "Music Volume";
    static constexpr const char* kSoundVolumeKey = "SFX Volume";

    engine::Ref<engine::AudioSource> musicSource;
    std::vector<engine::Ref<engine::AudioSource>> soundSources;
    std::vector<MusicTrack> musics;
    std::vector<Sound> sounds;
    std::optional<std::string> currentMusic;

    // Sound names started recently; emptied every mixBufferClearDelay seconds of real time.
    static inline std::vector<std::string> mixBuffer;
    static inline float mixBufferClearDelay = 0.1f;

    // A root object "AudioAssistant" kept across scene loads, with the tables read from `table`
    // (default: the game's sounds.json; an unreadable table is logged and leaves them empty).
    static AudioAssistant* Create(const std::filesystem::path& table = DefaultTable());
    static std::filesystem::path DefaultTable();
    // Replaces musics and sounds with the table's; false (error line naming file and field) when
    // it cannot be read, leaving them as they were.
    bool LoadTable(const std::filesystem::path& table);

    // ---- volumes: stored settings, 1 when absent ----
    float musicVolume() const;
    // Stores the volume and applies it to the music source at once.
    void SetMusicVolume(float v);
    float soundVolume() const;
    // Stores the volume and applies it to every sound source.
    void SetSoundVolume(float v);
    // Set the sources' volumes without storing anything.
    void ChangeMusicVolume(float v);
    void ChangeSoundVolume(float v);

    // CreateAudioSource(), then UpdatePath().
    void Init();
    // Makes the sources when missing, starts the mix-buffer routine, applies the stored volumes.
    void CreateAudioSource();
    // Recomputes fullName of every sound and music track.
    void UpdatePath();

    // Cross-fades to the track of that name (by name); returns its length, 0 when it is the
    // current music already or unknown.
    float PlayMusic(std::string_view name);
    void StopMusic();
    // Stops every sound source.
    void StopSound();
    // Plays the sound after delay seconds of game time.
    void ShotDelay(std::string name, float delay);

    MusicTrack* GetMusicByName(std::string_view name);
    Sound* GetSoundByName(std::string_view fullName);
    // The first sound source that is not playing; 0 when all are busy; -1 before Init().
    int GetUnusedAudioSourceIdx(const engine::AudioClip* clip = nullptr) const;

    // Plays a random clip of the sound with that full name once; returns its length, 0 when
    // nothing plays (unknown name, no clips, or the name already started within the mix buffer).
    static float PlaySound(std::string_view name);
    // Plays the clip once (no mix-buffer check); its length, 0 for none.
    static float PlaySound(const engine::AudioClip* clip);
    // Loops a random clip of the sound while condition() holds, then stops that source.
    static void PlaySoundWhile(std::string_view name, std::function<bool()> condition);

    void OnEnable() override;
    void RemapRefs(const engine::RefRemap& remap) override {
        remap.Remap(musicSource);
        remap.Remap(soundSources);
    }

private:
    engine::Routine MixBufferRoutine();
    engine::Routine FadeRoutine(const engine::AudioClip* clip);
    engine::Routine ShotDelayRoutine(std::string name, float delay);
    engine::Routine PlayWhileRoutine(engine::Ref<engine::AudioSource> source, const engine::AudioClip* clip,
                                     std::function<bool()> condition);
    // Steps 1-3 of PlaySound(name): the sound to play, or null when it is refused.
    Sound* TakeSound(std::string_view name);
    engine::AudioSource* MakeSource(const std::string& name, bool loop);

    engine::RoutineHandle mixRoutine_;
    engine::RoutineHandle fadeRoutine_;
};

}  // namespace game
