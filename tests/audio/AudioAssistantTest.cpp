/*
 * Runs the game's sound player on a silent audio device that records starts, stops and volume
 * changes, and checks what reaches the device. Most tests get a player from the fixture, call it,
 * let real time pass with RunReal, then read the record or the sources themselves. Stored volumes
 * have to be written before the player is made, because its set-up is what applies them. Several
 * tests change the time scale to tell what runs on real time from what runs on game time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "AudioFixture.h"
#include "core/CollectionUtil.h"

using namespace audiotest;
using engine::AudioEvent;
using game::AudioAssistant;

namespace {

// A set drops order and repeats, leaving only which clips were started.
std::set<std::string> Clips(const std::vector<AudioEvent>& events) {
    std::set<std::string> out;
    for (const auto& e : events) out.insert(e.clip);
    return out;
}

// Volume events of one clip, in order.
std::vector<AudioEvent> Volumes(const engine::SilentAudioDevice& d, std::string_view clip) {
    // The events are copied out, so the result stays usable after the device's record grows or is
    // cleared.
    std::vector<AudioEvent> out;
    for (const auto& e : d.record())
        if (e.kind == AudioEvent::Kind::Volume && e.clip == clip) out.push_back(e);
    return out;
}

}  // namespace

// ---- the sound table ----

TEST_F(AudioTest, Table_GameTableHasEveryNameTheGamePlays) {
    auto& a = Player();
    // A clip file that cannot be found is logged as an error while the table loads, so a count of
    // zero also shows that the table's files are there.
    EXPECT_EQ(log().errorCount(), 0u);
    for (const char* name : {"BtnClick",    "BtnSelect",
                             "Win",         "Lose",
                             "SpawnQua",    "Wind",
                             "ICE",         "BALL",
                             "CAB_Beep",    "CAB_Run",
                             "GUN_Shoot",   "GUN_Hit",
                             "Shoot",       "RocketExplosion",
                             "Death",       "Coin",
                             "NewHero",     "UnlockHero",
                             "UpgradeHero", "PopupEvovleDone",
                             "Rewarded",    "Spawn",
                             "LuckySpin",   "Danh_Gan_1",
                             "Danh_Xa_10",  "Boss_meo_3"}) {
        const game::Sound* s = a.GetSoundByName(name);
        ASSERT_NE(s, nullptr) << name;
        EXPECT_FALSE(s->clips.empty()) << name;
    }
    for (const char* name : {"Menu", "Battle"}) {
        const game::MusicTrack* m = a.GetMusicByName(name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_NE(m->track, nullptr) << name;
        EXPECT_GT(m->track->length(), 10.0f) << name;
    }
    // The three takes that the random-pick test further down expects to hear.
    EXPECT_EQ(a.GetSoundByName("Shoot")->clips.size(), 3u);
}

TEST_F(AudioTest, Table_ErrorsNameTheFileAndField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // The path in a message counts list entries from 0: "sounds[0].clips[1]" is the second clip of
    // the first sound. An empty clips list is accepted but an absent one is not, which is why the
    // case with sounds A and B complains about sounds[1].
    const Case cases[] = {
        {"{\"musics\": [], \"sounds\": [", "not valid JSON"},
        {"[]", "expected an object"},
        {"{\"sounds\": []}", "musics: missing"},
        {"{\"musics\": [], \"sounds\": {}}", "sounds: expected a list"},
        {"{\"musics\": [{\"file\": \"a.wav\"}], \"sounds\": []}", "musics[0].name: missing"},
        {"{\"musics\": [{\"name\": \"M\"}], \"sounds\": []}", "musics[0].file: missing"},
        {"{\"musics\": [], \"sounds\": [{\"name\": \"\", \"clips\": []}]}", "sounds[0].name: empty"},
        {"{\"musics\": [], \"sounds\": [{\"name\": \"A\", \"clips\": []}, {\"name\": \"B\"}]}",
         "sounds[1].clips: missing"},
        {"{\"musics\": [], \"sounds\": [{\"name\": \"A\", \"clips\": [\"x.wav\", 3]}]}",
         "sounds[0].clips[1]: expected a text"},
        {"{\"musics\": [], \"sounds\": [{\"name\": \"A\", \"clips\": [], \"id\": \"7\"}]}",
         "sounds[0].id: expected a whole number"},
    };
    for (const Case& c : cases) {
        auto file = dir / "table.json";
        // The stream is a temporary, closed at the end of this statement, so the loader below
        // reads the whole text.
        std::ofstream(file) << c.json;
        std::string error;
        EXPECT_FALSE(game::LoadSoundTable(file, &error)) << c.json;
        EXPECT_NE(error.find(file.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(game::LoadSoundTable(dir / "absent.json", &error));
    EXPECT_NE(error.find("absent.json: cannot be read"), std::string::npos) << error;
}

TEST_F(AudioTest, Table_MissingClipFileIsLoggedAndLeftOut) {
    auto file = dir / "table.json";
    // One take of Coin does not exist and the other is the real file beside the default table,
    // given by its full path, so the sound should come out with one clip instead of being dropped.
    std::ofstream(file)
        << "{\"musics\": [{\"name\": \"M\", \"file\": \"gone.wav\"}], \"sounds\": [{\"name\": \"Coin\", "
           "\"path\": \"UI\", \"clips\": [\"missing_take.wav\", \""
        << (AudioAssistant::DefaultTable().parent_path() / "Coin.wav").string() << "\"]}]}";
    auto& a = Player();
    ASSERT_TRUE(a.LoadTable(file));
    EXPECT_TRUE(log().ContainsError("missing_take.wav"));
    EXPECT_TRUE(log().ContainsError("gone.wav"));
    ASSERT_EQ(a.sounds.size(), 1u);
    EXPECT_EQ(a.sounds[0].clips.size(), 1u);
    EXPECT_EQ(a.sounds[0].fullName, "UI/Coin");
    // A track without its clip: nothing plays and the game goes on.
    EXPECT_EQ(a.PlayMusic("M"), 0.0f);
    RunReal(0.5);
    EXPECT_TRUE(Plays().empty());
    // The one clip left is enough to play. The sound is asked for by its full name, folder
    // included.
    EXPECT_GT(AudioAssistant::PlaySound("UI/Coin"), 0.0f);
    // A table that cannot be read leaves the loaded one in place.
    EXPECT_FALSE(a.LoadTable(dir / "absent.json"));
    EXPECT_EQ(a.sounds.size(), 1u);
}

// ---- set-up ----

TEST_F(AudioTest, Init_MakesTheSourcesOnceInOrder) {
    auto& a = Player();
    // The player from the fixture is already set up, so this second call must add nothing.
    a.Init();
    ASSERT_TRUE(a.musicSource);
    EXPECT_EQ(a.musicSource->name(), "MusicSource");
    EXPECT_TRUE(a.musicSource->loop());
    ASSERT_EQ(a.soundSources.size(), 20u);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(a.soundSources[i]);
        EXPECT_EQ(a.soundSources[i]->name(), "SoundSource" + std::to_string(i + 1));
        EXPECT_FALSE(a.soundSources[i]->loop());
        EXPECT_FALSE(a.soundSources[i]->playOnAwake());
    }
    // One music source and twenty sound sources; a repeated set-up would have left 42.
    EXPECT_EQ(a.gameObject().childCount(), 21u);
    EXPECT_TRUE(a.gameObject().isDontDestroyOnLoad());
    EXPECT_EQ(AudioAssistant::main(), &a);
}

// ---- the mix buffer ----

TEST_F(AudioTest, MixBuffer_OneStartPerNameWithinATenthOfASecond) {
    Player();
    float first = AudioAssistant::PlaySound("Shoot");
    EXPECT_GT(first, 0.1f);
    // A held-back call returns 0 and starts nothing, so these nine repeats leave no trace and the
    // record below holds just one Shoot and one Coin.
    for (int unit = 1; unit < 10; ++unit) EXPECT_EQ(AudioAssistant::PlaySound("Shoot"), 0.0f);
    EXPECT_GT(AudioAssistant::PlaySound("Coin"), 0.0f);  // other names are not held back
    EXPECT_EQ(Plays().size(), 2u);

    RunReal(0.05);
    EXPECT_EQ(AudioAssistant::PlaySound("Shoot"), 0.0f);
    RunReal(0.10);  // 0.15 s after the first call
    EXPECT_GT(AudioAssistant::PlaySound("Shoot"), 0.0f);
    EXPECT_EQ(Plays().size(), 3u);
}

TEST_F(AudioTest, MixBuffer_ClearsOnRealTimeWhileTheGameIsPaused) {
    Player();
    // Game time stands still from here. A buffer cleared on game time would hold the name for
    // good, and the last call would return 0.
    engine::Time::SetTimeScale(0);
    EXPECT_GT(AudioAssistant::PlaySound("BtnClick"), 0.0f);
    EXPECT_EQ(AudioAssistant::PlaySound("BtnClick"), 0.0f);
    RunReal(0.15);
    EXPECT_GT(AudioAssistant::PlaySound("BtnClick"), 0.0f);
    EXPECT_EQ(Plays("BtnClick").size(), 2u);
}

TEST_F(AudioTest, PlaySound_PicksAmongTheNamesClipsAtRandom) {
    Player();
    // A fixed seed gives the same picks on each run, so the test cannot fail by chance when one
    // take goes unpicked.
    game::CollectionUtil::SeedRandom(3);
    for (int i = 0; i < 40; ++i) {
        EXPECT_GT(AudioAssistant::PlaySound("Shoot"), 0.0f);
        // Just over the tenth of a second for which a name is held, so each of the 40 calls is
        // accepted.
        RunReal(0.12);
    }
    // Comparing sets checks both ways: each take was heard at least once, and no other clip was.
    EXPECT_EQ(Clips(Plays()), (std::set<std::string>{"Shoot", "Shoot_2", "Shoot_3"}));
}

TEST_F(AudioTest, PlaySound_ReturnsTheClipLengthAndSpreadsOverFreeSources) {
    Player();
    struct Case {
        const char* name;
        const char* source;
    };
    // The order matters: no time passes between the calls, so the earlier sounds still occupy
    // their sources and each new one takes the next free one. The names differ, so the mix buffer
    // does not hold them back.
    const Case cases[] = {{"Win", "SoundSource1"}, {"Lose", "SoundSource2"}, {"NewHero", "SoundSource3"}};
    for (const Case& c : cases) {
        float length = AudioAssistant::PlaySound(c.name);
        auto plays = Plays(c.name);
        ASSERT_EQ(plays.size(), 1u) << c.name;
        EXPECT_EQ(plays[0].source, c.source);
        EXPECT_FALSE(plays[0].loop);
        EXPECT_NEAR(length, audio->GetSoundByName(c.name)->clips[0]->length(), 1e-6);
    }
    // "Win" (1.87 s) is done after 2 s: its source is free again.
    RunReal(2.0);
    // The index counts from 0 while the source names count from 1, so 0 is SoundSource1, the one
    // that played "Win".
    EXPECT_EQ(audio->GetUnusedAudioSourceIdx(), 0);
}

TEST_F(AudioTest, PlaySound_AllSourcesBusyMixesIntoTheFirst) {
    auto& a = Player();
    const engine::AudioClip* clip = a.GetSoundByName("Lose")->clips[0];
    for (int i = 0; i < 20; ++i) EXPECT_GT(AudioAssistant::PlaySound(clip), 0.0f);  // clips skip the buffer
    EXPECT_EQ(Plays("SoundSource20").size(), 1u);
    // Index 0 is the answer both when the first source is free and when none is. Here all twenty
    // are playing, so it is the fallback.
    EXPECT_EQ(a.GetUnusedAudioSourceIdx(), 0);
    AudioAssistant::PlaySound("Coin");
    // The long clip from the loop and the Coin on top of it, both started on the first source.
    EXPECT_EQ(Plays("SoundSource1").size(), 2u);
    EXPECT_TRUE(a.soundSources[0]->isPlaying());
    a.StopSound();
    for (auto& s : a.soundSources) EXPECT_FALSE(s->isPlaying());
    // The cast picks the form that takes a clip over the one that takes a name.
    EXPECT_EQ(AudioAssistant::PlaySound(static_cast<const engine::AudioClip*>(nullptr)), 0.0f);
}

TEST_F(AudioTest, PlaySound_MissingOrUnfoundNamesPlayNothing) {
    auto& a = Player();
    a.sounds.push_back({"Tap", "UI", "", a.GetSoundByName("BtnClick")->clips, 99});
    a.sounds.push_back({"Empty", "", "", {}, 100});
    // These entries were added by hand, not by LoadTable, so their full names have to be brought
    // up to date before "UI/Tap" can be found. "Tap" alone still finds nothing, and "Empty" is
    // found but has no clip to play.
    a.UpdatePath();
    for (const char* name : {"Nope", "", "Tap", "Empty", "UI"})
        EXPECT_EQ(AudioAssistant::PlaySound(name), 0.0f);
    EXPECT_TRUE(Plays().empty());
    EXPECT_GT(AudioAssistant::PlaySound("UI/Tap"), 0.0f);
    EXPECT_EQ(log().errorCount(), 0u);
}

TEST_F(AudioTest, StaticCallsWithoutAPlayerDoNothing) {
    // No player made in this test: main reads empty once the previous one was destroyed.
    ASSERT_EQ(AudioAssistant::main(), nullptr);
    EXPECT_EQ(AudioAssistant::PlaySound("Coin"), 0.0f);
    // The condition never ends, so a loop started by mistake would still be in the record after
    // the wait.
    AudioAssistant::PlaySoundWhile("LuckySpin", [] { return true; });
    RunReal(0.1);
    EXPECT_TRUE(Plays().empty());
}

// ---- volumes ----

TEST_F(AudioTest, Volumes_ReadOneWhenAbsentAndAreStoredWhenWritten) {
    auto& a = Player();
    EXPECT_EQ(a.musicVolume(), 1.0f);
    EXPECT_EQ(a.soundVolume(), 1.0f);

    a.SetSoundVolume(0);  // sound switched off in the settings
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Settings::GetFloat("SFX Volume", -1), 0.0f);
    for (auto& s : a.soundSources) EXPECT_EQ(s->volume(), 0.0f);
    AudioAssistant::PlaySound("Coin");
    // Silence does not suppress the start: the sound is still sent to the device, at volume 0.
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Plays()[0].volume, 0.0f);

    a.SetMusicVolume(0.4f);
    EXPECT_FLOAT_EQ(engine::Settings::GetFloat("Music Volume", -1), 0.4f);
    EXPECT_FLOAT_EQ(a.musicSource->volume(), 0.4f);

    // Changing a source's volume stores nothing.
    a.ChangeSoundVolume(0.7f);
    a.ChangeMusicVolume(0.2f);
    EXPECT_FLOAT_EQ(a.soundSources[19]->volume(), 0.7f);
    EXPECT_FLOAT_EQ(a.musicSource->volume(), 0.2f);
    // The getters give the stored settings, 0 and 0.4, not the 0.7 and 0.2 that the sources have
    // now.
    EXPECT_EQ(a.soundVolume(), 0.0f);
    EXPECT_FLOAT_EQ(a.musicVolume(), 0.4f);
}

TEST_F(AudioTest, Volumes_StoredValuesApplyAtInit) {
    engine::Settings::SetFloat("Music Volume", 0.25f);
    engine::Settings::SetFloat("SFX Volume", 0.5f);
    auto& a = Player();
    EXPECT_FLOAT_EQ(a.musicSource->volume(), 0.25f);
    for (auto& s : a.soundSources) EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    AudioAssistant::PlaySound("Coin");
    EXPECT_FLOAT_EQ(Plays()[0].volume, 0.5f);
}

TEST_F(AudioTest, Volumes_StoredOutOfRangeAreHeldInRangeAndLogged) {
    // An edited settings file: too loud and below silent.
    engine::Settings::SetFloat("Music Volume", 3.5f);
    engine::Settings::SetFloat("SFX Volume", -2);
    auto& a = Player();
    EXPECT_EQ(a.musicSource->volume(), 1.0f);
    for (auto& s : a.soundSources) EXPECT_EQ(s->volume(), 0.0f);
    // The corrected values are also written back, 3.5 as 1 and -2 as 0, so the settings no longer
    // hold the bad ones.
    EXPECT_EQ(engine::Settings::GetFloat("Music Volume", -1), 1.0f);
    EXPECT_EQ(engine::Settings::GetFloat("SFX Volume", -1), 0.0f);
    EXPECT_TRUE(log().ContainsError("\"Music Volume\" is 3.5"));
    EXPECT_TRUE(log().ContainsError("\"SFX Volume\" is -2"));
}

// ---- music ----

TEST_F(AudioTest, Music_FadesInOverPointThreeSecondsOfRealTime) {
    auto& a = Player();
    a.SetMusicVolume(0.8f);
    engine::Time::SetTimeScale(0);  // fades run on real time
    // Device events are compared with this unscaled clock, as game time does not move in this
    // test.
    double start = engine::Time::unscaledTimeAsDouble();
    float length = a.PlayMusic("Menu");
    EXPECT_NEAR(length, a.GetMusicByName("Menu")->track->length(), 1e-6);
    auto plays = Plays("Menu");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(plays[0].source, "MusicSource");
    // The track starts silent; the volume events that follow raise it.
    EXPECT_EQ(plays[0].volume, 0.0f);

    RunReal(0.5);
    auto volumes = Volumes(device(), "Menu");
    // Ten or more steps that never go down show a gradual fade and not a jump. It ends at the
    // stored 0.8, not at full volume.
    ASSERT_GE(volumes.size(), 10u);
    for (size_t i = 1; i < volumes.size(); ++i) EXPECT_GE(volumes[i].volume, volumes[i - 1].volume);
    EXPECT_FLOAT_EQ(volumes.back().volume, 0.8f);
    EXPECT_NEAR(volumes.back().time - start, 0.3, 0.02);
    EXPECT_EQ(a.currentMusic, "Menu");
}

TEST_F(AudioTest, Music_SameTrackGoesOnAndAnotherCrossFades) {
    auto& a = Player();
    a.PlayMusic("Menu");
    RunReal(0.5);
    // Drops the events of the first fade-in, so an empty record after the next call proves that
    // asking for the same track touched nothing, not even its volume.
    device().ClearRecord();

    EXPECT_EQ(a.PlayMusic("Menu"), 0.0f);
    RunReal(0.2);
    EXPECT_TRUE(device().record().empty());

    double start = engine::Time::unscaledTimeAsDouble();
    EXPECT_GT(a.PlayMusic("Battle"), 0.0f);
    RunReal(0.6);
    // Menu drops to a tenth and fades out over 0.1 s, then Battle replaces it and fades in over 0.3 s.
    auto menu = Volumes(device(), "Menu");
    ASSERT_FALSE(menu.empty());
    // The stored volume is 1 by default, so a tenth of it is 0.1.
    EXPECT_NEAR(menu.front().volume, 0.1f, 1e-6);
    EXPECT_LE(menu.back().time - start, 0.1 + 1e-6);
    auto battle = Plays("Battle");
    ASSERT_EQ(battle.size(), 1u);
    EXPECT_NEAR(battle[0].time - start, 0.1, 0.02);
    // Both tracks share the one music source, so Menu has to stop no later than Battle starts. If
    // Menu stopped more than once, the last stop decides.
    bool menuStopped = false;
    for (const auto& e : device().record())
        if (e.kind == AudioEvent::Kind::Stop && e.clip == "Menu") menuStopped = e.time <= battle[0].time;
    EXPECT_TRUE(menuStopped);
    auto fadeIn = Volumes(device(), "Battle");
    ASSERT_FALSE(fadeIn.empty());
    EXPECT_FLOAT_EQ(fadeIn.back().volume, 1.0f);
    // Measured from Battle's own start. The whole change takes about 0.1 + 0.3 = 0.4 s, within the
    // 0.6 s waited above.
    EXPECT_NEAR(fadeIn.back().time - battle[0].time, 0.3, 0.02);
    EXPECT_EQ(a.musicSource->clip()->name(), "Battle");
}

TEST_F(AudioTest, Music_UnknownNameIsRememberedAndStopClearsIt) {
    auto& a = Player();
    EXPECT_EQ(a.PlayMusic("Boss"), 0.0f);
    EXPECT_EQ(a.currentMusic, "Boss");
    // The name was remembered although no such track exists, and asking again still returns 0.
    EXPECT_EQ(a.PlayMusic("Boss"), 0.0f);
    a.PlayMusic("Battle");
    RunReal(0.05);
    // Stopping in the middle of the fade-in stops for good.
    a.StopMusic();
    // Longer than a whole fade-in, so a fade left running after the stop would have had time to
    // show itself.
    RunReal(0.5);
    EXPECT_FALSE(a.musicSource->isPlaying());
    EXPECT_FALSE(a.currentMusic);
    // A stop that kept the name would make this look like the track already playing, and the call
    // would return 0.
    EXPECT_GT(a.PlayMusic("Battle"), 0.0f);
}

// ---- play-while and delayed shots ----

TEST_F(AudioTest, PlaySoundWhile_LoopsUntilTheConditionEnds) {
    auto& a = Player();
    bool spinning = true;
    // The condition reads spinning by reference, so the test can end the loop later by changing
    // it; the variable must outlive the loop.
    AudioAssistant::PlaySoundWhile("LuckySpin", [&] { return spinning; });
    auto plays = Plays("LuckySpin");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_TRUE(plays[0].loop);
    engine::AudioSource& source = *a.soundSources[0];
    RunReal(3.0);  // longer than the clip: the loop goes on
    EXPECT_TRUE(source.isPlaying());
    EXPECT_TRUE(source.loop());
    // Refused like PlaySound while the name is in the mix buffer.
    AudioAssistant::PlaySoundWhile("Coin", [] { return true; });
    AudioAssistant::PlaySoundWhile("Coin", [] { return true; });
    // LuckySpin and a single Coin: the second Coin call came while the name was held.
    EXPECT_EQ(Plays().size(), 2u);
    EXPECT_EQ(Plays("SoundSource2").size(), 1u);

    spinning = false;
    RunReal(0.05);
    EXPECT_FALSE(source.isPlaying());
    // The source is handed back without clip or loop. A loop flag left on would make the next
    // one-shot sound on this source repeat.
    EXPECT_EQ(source.clip(), nullptr);
    EXPECT_FALSE(source.loop());
    bool stopped = false;
    for (const auto& e : device().record())
        stopped |= e.kind == AudioEvent::Kind::Stop && e.clip == "LuckySpin";
    EXPECT_TRUE(stopped);
}

TEST_F(AudioTest, ShotDelay_PlaysAfterTheDelayInGameTime) {
    auto& a = Player();
    // At half speed the 0.5 s delay takes 1 s of real time. The first wait reaches 0.45 s of game
    // time and the second 0.55 s, one on each side of the delay.
    engine::Time::SetTimeScale(0.5f);
    a.ShotDelay("Win", 0.5f);
    RunReal(0.9);  // 0.45 s of game time
    EXPECT_TRUE(Plays("Win").empty());
    RunReal(0.2);
    EXPECT_EQ(Plays("Win").size(), 1u);
}
