/*
 * Plays music and sounds through sources that CreateAudioSource() makes, so Create() has to be
 * followed by Init() before anything is heard. PlayMusic() finds a track and hands its clip to
 * FadeRoutine(), which sets the music source's volume frame by frame while it runs. The static
 * calls that take a name go through main(): TakeSound() looks the name up and enters it in the
 * shared mixBuffer, GetUnusedAudioSourceIdx() picks a source, and a random clip plays there.
 * MixBufferRoutine() empties that buffer on unscaled time. The volumes live in the settings and
 * are read from there, not cached here.
 */
#include "audio/AudioAssistant.h"
#include "platform/ContentFolder.h"

#include <algorithm>
#include <cmath>

#include "core/CollectionUtil.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Settings.h"
#include "platform/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"

namespace game {

using engine::AudioClip;
using engine::AudioSource;

namespace {

float ValidVolume(float v) {
    // NaN is tested first because std::clamp only compares, and comparisons with NaN are false, so
    // it would hand NaN back. Thus 1.4 gives 1, -0.2 gives 0 and NaN gives 0.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

// ---- set-up ----

std::filesystem::path AudioAssistant::DefaultTable() {
    return engine::ContentFolder::Path() / "sounds" / "sounds.json";
}

AudioAssistant* AudioAssistant::Create(const std::filesystem::path& table) {
    if (!engine::Engine::TryCurrent()) {
        engine::Log::Error("AudioAssistant::Create needs a current Engine");
        return nullptr;
    }
    engine::SceneObject* object = engine::SceneObject::Create("AudioAssistant");
    engine::SceneManager::DontDestroyOnLoad(*object);
    auto* audio = object->AddComponent<AudioAssistant>();
    audio->LoadTable(table);
    return audio;
}

bool AudioAssistant::LoadTable(const std::filesystem::path& table) {
    std::string error;
    auto loaded = LoadSoundTable(table, &error);
    if (!loaded) {
        engine::Log::Error("Sound table not loaded: ", error);
        return false;
    }
    // Replacing the lists ends the life of the old entries, so pointers from GetMusicByName() or
    // GetSoundByName() must not be kept across a load. The loader leaves fullName to UpdatePath(),
    // and sounds are found by fullName.
    musics = std::move(loaded->musics);
    sounds = std::move(loaded->sounds);
    UpdatePath();
    return true;
}

void AudioAssistant::Init() {
    CreateAudioSource();
    UpdatePath();
}

AudioSource* AudioAssistant::MakeSource(const std::string& name, bool loop) {
    engine::SceneObject* child = engine::SceneObject::Create(name, &gameObject());
    auto* source = child->AddComponent<AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetLoop(loop);
    return source;
}

void AudioAssistant::CreateAudioSource() {
    if (!musicSource) musicSource = MakeSource("MusicSource", true);
    if (soundSources.empty()) {
        soundSources.reserve(kSoundSourceCount);
        for (int i = 1; i <= kSoundSourceCount; ++i)
            soundSources.emplace_back(MakeSource("SoundSource" + std::to_string(i), false));
    }
    // While the player is disabled no routine is started here; OnEnable() does it later, once the
    // sources exist.
    if (!IsRoutineRunning(mixRoutine_) && isActiveAndEnabled())
        mixRoutine_ = StartRoutine(MixBufferRoutine());
    // A stored volume out of 0..1 (an edited settings file) is stored back in range.
    for (const char* key : {kMusicVolumeKey, kSoundVolumeKey}) {
        float stored = engine::Settings::GetFloat(key, 1);
        // NaN differs from the 0 that replaces it, so it is reported as well.
        if (stored != ValidVolume(stored))
            engine::Log::Error("Stored setting \"", key, "\" is ", stored, ", outside 0 to 1; using ", ValidVolume(stored));
    }
    // Reading clamps and setting writes back: a stored 1.5 is read as 1, saved as 1 and applied.
    // This has to follow the making of the sources, since ChangeMusicVolume() and
    // ChangeSoundVolume() skip what does not exist yet.
    SetMusicVolume(musicVolume());
    SetSoundVolume(soundVolume());
}

void AudioAssistant::OnEnable() {
    // Disabling ended the mix-buffer routine; it runs for as long as the player does.
    if (!soundSources.empty() && !IsRoutineRunning(mixRoutine_))
        mixRoutine_ = StartRoutine(MixBufferRoutine());
}

// Needed again whenever a name or path changes, or GetSoundByName() goes on matching the old
// fullName.
void AudioAssistant::UpdatePath() {
    for (auto& s : sounds) s.fullName = FullName(s.path, s.name);
    for (auto& m : musics) m.fullName = FullName(m.path, m.name);
}

engine::Routine AudioAssistant::MixBufferRoutine() {
    float timer = 0;
    for (;;) {
        co_await engine::NextFrame();
        timer += engine::Time::unscaledDeltaTime();
        // The timer is for the whole buffer and restarts from 0. With frames of 0.03 s and a delay
        // of 0.1 it reaches 0.12 on the fourth frame, and then every name is free again.
        if (timer >= mixBufferClearDelay) {
            mixBuffer.clear();
            timer = 0;
        }
    }
}

// ---- volumes ----

float AudioAssistant::musicVolume() const {
    return ValidVolume(engine::Settings::GetFloat(kMusicVolumeKey, 1));
}

void AudioAssistant::SetMusicVolume(float v) {
    v = ValidVolume(v);
    engine::Settings::SetFloat(kMusicVolumeKey, v);
    ChangeMusicVolume(v);
}

float AudioAssistant::soundVolume() const {
    return ValidVolume(engine::Settings::GetFloat(kSoundVolumeKey, 1));
}

void AudioAssistant::SetSoundVolume(float v) {
    v = ValidVolume(v);
    engine::Settings::SetFloat(kSoundVolumeKey, v);
    ChangeSoundVolume(v);
}

void AudioAssistant::ChangeMusicVolume(float v) {
    if (AudioSource* s = musicSource.Get()) s->SetVolume(v);
}

void AudioAssistant::ChangeSoundVolume(float v) {
    for (auto& ref : soundSources)
        if (AudioSource* s = ref.Get()) s->SetVolume(v);
}

// ---- music ----

MusicTrack* AudioAssistant::GetMusicByName(std::string_view name) {
    for (auto& m : musics)
        if (m.name == name) return &m;
    return nullptr;
}

float AudioAssistant::PlayMusic(std::string_view name) {
    if (currentMusic && *currentMusic == name) return 0;
    currentMusic = std::string(name);
    MusicTrack* track = GetMusicByName(name);
    if (!track) return 0;
    // A newer request replaces a fade still running, so two fades never fight over the source.
    if (fadeRoutine_) StopRoutine(fadeRoutine_);
    if (musicSource && isActiveAndEnabled()) fadeRoutine_ = StartRoutine(FadeRoutine(track->track));
    return track->track ? track->track->length() : 0;
}

engine::Routine AudioAssistant::FadeRoutine(const AudioClip* clip) {
    if (!musicSource) co_return;
    if (musicSource->clip()) {
        // The old music drops to a tenth and fades out over 0.1 s.
        for (float d = 0.1f; d > 0; d -= engine::Time::unscaledDeltaTime()) {
            if (!musicSource) co_return;
            // The volume setting is read anew in each pass, so a change made during the fade is
            // followed instead of overwritten with an old value.
            musicSource->SetVolume(d * musicVolume());
            co_await engine::NextFrame();
        }
    }
    // The source can be destroyed while the routine waits for a frame, so it is tested again after
    // each wait.
    if (!musicSource) co_return;
    musicSource->SetClip(clip);
    // A track can lack its clip when its file did not load. The old music is faded out by then,
    // and StopMusic() also clears currentMusic.
    if (!clip) {
        StopMusic();
        co_return;
    }
    musicSource->SetVolume(0);
    if (!musicSource->isPlaying()) musicSource->Play();
    for (float d = 0; d < 0.3f; d += engine::Time::unscaledDeltaTime()) {
        if (!musicSource) co_return;
        musicSource->SetVolume(d * musicVolume());
        co_await engine::NextFrame();
    }
    if (musicSource) musicSource->SetVolume(musicVolume());
}

void AudioAssistant::StopMusic() {
    // A fade still running would start the music again.
    if (fadeRoutine_) StopRoutine(fadeRoutine_);
    fadeRoutine_ = {};
    if (AudioSource* s = musicSource.Get()) s->Stop();
    currentMusic.reset();
}

// ---- sounds ----

void AudioAssistant::StopSound() {
    for (auto& ref : soundSources)
        if (AudioSource* s = ref.Get()) s->Stop();
}

// Unlike GetMusicByName(), which matches the bare name, this compares the name with its path:
// "Coin" with path "UI" is found as "UI/Coin", not as "Coin". The first match wins.
Sound* AudioAssistant::GetSoundByName(std::string_view fullName) {
    for (auto& s : sounds)
        if (s.fullName == fullName) return &s;
    return nullptr;
}

int AudioAssistant::GetUnusedAudioSourceIdx(const AudioClip*) const {
    if (soundSources.empty()) return -1;
    for (size_t i = 0; i < soundSources.size(); ++i) {
        const AudioSource* s = soundSources[i].Get();
        if (s && !s->isPlaying()) return static_cast<int>(i);
    }
    return 0;
}

// The checks come before the entry into mixBuffer, so an unknown name or a sound without clips
// does not fill it. A name that passes is held until the next clearing, even if the caller then
// finds no source.
Sound* AudioAssistant::TakeSound(std::string_view name) {
    Sound* sound = GetSoundByName(name);
    if (!sound || sound->clips.empty()) return nullptr;
    if (std::find(mixBuffer.begin(), mixBuffer.end(), name) != mixBuffer.end()) return nullptr;
    mixBuffer.emplace_back(name);
    return sound;
}

float AudioAssistant::PlaySound(std::string_view name) {
    AudioAssistant* self = main();
    if (!self) return 0;
    Sound* sound = self->TakeSound(name);
    if (!sound) return 0;
    // TakeSound() has refused sounds without clips, so there is one to pick.
    const AudioClip* clip = *CollectionUtil::GetRandom(sound->clips);
    int idx = self->GetUnusedAudioSourceIdx(clip);
    AudioSource* source = idx >= 0 ? self->soundSources[idx].Get() : nullptr;
    if (!source) return 0;
    // A one-shot: on a busy source 0 it mixes in with what plays there.
    source->PlayOneShot(clip);
    return clip->length();
}

float AudioAssistant::PlaySound(const AudioClip* clip) {
    AudioAssistant* self = main();
    if (!self || !clip) return 0;
    int idx = self->GetUnusedAudioSourceIdx(clip);
    AudioSource* source = idx >= 0 ? self->soundSources[idx].Get() : nullptr;
    if (!source) return 0;
    source->PlayOneShot(clip);
    return clip->length();
}

void AudioAssistant::PlaySoundWhile(std::string_view name, std::function<bool()> condition) {
    AudioAssistant* self = main();
    // An empty condition is turned away before TakeSound(), so it does not use up the name's turn
    // in the mix buffer.
    if (!self || !condition) return;
    Sound* sound = self->TakeSound(name);
    if (!sound) return;
    const AudioClip* clip = *CollectionUtil::GetRandom(sound->clips);
    int idx = self->GetUnusedAudioSourceIdx(clip);
    if (idx < 0 || !self->soundSources[idx] || !self->isActiveAndEnabled()) return;
    self->StartRoutine(self->PlayWhileRoutine(self->soundSources[idx], clip, std::move(condition)));
}

engine::Routine AudioAssistant::PlayWhileRoutine(engine::Ref<AudioSource> source, const AudioClip* clip,
                                                 std::function<bool()> condition) {
    // Stops the loop however the routine ends: condition over, a throwing condition, or the
    // player disabled or destroyed.
    struct StopWhenDone {
        // Held as a Ref because the source may be gone when the routine ends; Get() then gives
        // null and nothing is touched.
        engine::Ref<AudioSource> source;
        ~StopWhenDone() {
            if (AudioSource* s = source.Get()) {
                s->Stop();
                s->SetClip(nullptr);
                s->SetLoop(false);
            }
        }
    } stop{source};
    source->SetLoop(true);
    source->SetClip(clip);
    source->Play();
    co_await engine::WaitWhile(std::move(condition));
}

void AudioAssistant::ShotDelay(std::string name, float delay) {
    if (!isActiveAndEnabled()) return;
    StartRoutine(ShotDelayRoutine(std::move(name), delay));
}

engine::Routine AudioAssistant::ShotDelayRoutine(std::string name, float delay) {
    co_await engine::WaitSeconds(delay);
    // The name meets the mix buffer only now, after the delay, and goes through whichever player
    // main() gives at this moment.
    PlaySound(name);
}

}  // namespace game
