/*
 * Builds WAV files byte by byte, runs them through the clip parser and loader, and plays the clips
 * on a silent device that records each request. The fixture writes its clips to a temporary
 * folder, and its tests compare the recorded plays, volume changes and stops with what the
 * AudioSource reports. Sounds advance only as engine frames run, so a test moves time on with
 * RunReal. The final test works without the fixture: it opens the mixer backend on SDL's dummy
 * driver, then checks the fall back to silence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "EngineFixture.h"
#include "platform/Time.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/scene/SceneObject.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// RIFF numbers are little-endian, so the low byte goes first whatever the host's byte order:
// 22050, or 0x5622, is written as 22 56 00 00.
void Put32(std::string& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b += char((v >> (8 * i)) & 0xff);
}
void Put16(std::string& b, uint16_t v) {
    b += char(v & 0xff);
    b += char(v >> 8);
}
// UINT32_MAX stands for the body's true length; another value writes a false size for the
// damaged-file cases. An odd body gets a pad byte that the size field leaves out: "abc" has size 3
// but takes 4 bytes.
std::string Chunk(const char* id, const std::string& body, uint32_t sizeField = UINT32_MAX) {
    std::string c = id;
    Put32(c, sizeField == UINT32_MAX ? uint32_t(body.size()) : sizeField);
    c += body;
    if (body.size() & 1) c += '\0';
    return c;
}
std::string Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string f;
    Put16(f, format);
    Put16(f, channels);
    Put32(f, rate);
    // Bytes per second and bytes per frame follow from the other fields: 22050 Hz mono at 16 bits
    // gives 44100 and 2.
    Put32(f, rate * channels * bits / 8);
    Put16(f, uint16_t(channels * bits / 8));
    Put16(f, bits);
    return Chunk("fmt ", f);
}
std::string Riff(const std::string& chunks) {
    std::string b = "RIFF";
    // The RIFF size counts what follows it, the 4 bytes of "WAVE" and the chunks, but not the 8
    // bytes of tag and size.
    Put32(b, uint32_t(4 + chunks.size()));
    return b + "WAVE" + chunks;
}
// A silent 16-bit WAV of that many frames.
std::string Wav(uint32_t frames, uint16_t channels = 1, uint32_t rate = 22050) {
    // A 16-bit sample of zero is silence, and each frame holds one 2-byte sample per channel.
    return Riff(Fmt(1, channels, rate, 16) + Chunk("data", std::string(frames * channels * 2, '\0')));
}

class AudioSourceTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        system = &eng().AddSystem(AudioSystem::Open(AudioBackend::Silent));
        // The random suffix keeps test processes running at the same time out of each other's
        // folders.
        dir = fs::temp_directory_path() / ("gl-clips-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The engine goes first, so nothing that plays a clip is left when the clip files are
        // deleted. The system pointer is dead from here on.
        EngineTest::TearDown();
        fs::remove_all(dir);
    }
    // A clip of `seconds` written to the temporary folder.
    const AudioClip* Clip(const std::string& name, double seconds) {
        auto path = dir / (name + ".wav");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before Load opens the file. The frame count is cut to a whole number.
        std::ofstream(path, std::ios::binary) << Wav(uint32_t(seconds * 22050));
        return AudioClip::Load(path);
    }
    AudioSource& Source(const std::string& name = "Speaker") {
        return *SceneObject::Create(name)->AddComponent<AudioSource>();
    }
    void RunReal(double seconds) {
        // The clock is a sum of frame steps; the small allowance stops rounding from costing one
        // frame too many. Unscaled time is used so that waiting also works at time scale 0.
        double until = Time::unscaledTimeAsDouble() + seconds - 1e-6;
        eng().RunUntil([&] { return Time::unscaledTimeAsDouble() >= until; }, 100000);
    }
    // Valid only because SetUp opens the Silent backend.
    SilentAudioDevice& device() { return *system->silent(); }
    // Counts all matching events still in the record, so expected numbers add up through a test
    // unless it calls ClearRecord.
    size_t Count(AudioEvent::Kind kind) {
        size_t n = 0;
        for (const auto& e : device().record()) n += e.kind == kind;
        return n;
    }

    AudioSystem* system = nullptr;
    fs::path dir;
};

}  // namespace

TEST(WavHeader, ReadsLengthsAndRefusesWhatItCannotPlay) {
    struct Case {
        const char* what;
        std::string bytes;
        int channels;
        uint64_t frames;
        const char* error;  // nullptr: readable
    };
    std::string list = Chunk("LIST", "abc");  // odd size: padded to an even length
    // Expected frames are data bytes divided by bytes per frame: 200 / 2 = 100 after the metadata,
    // 80 / 4 = 20 for 32-bit floats. Where the size field claims more than the file holds, the 10
    // bytes present count, which gives 5.
    const Case cases[] = {
        {"mono", Wav(22050), 1, 22050, nullptr},
        {"stereo", Wav(441, 2, 44100), 2, 441, nullptr},
        {"metadata before fmt", Riff(list + Fmt(1, 1, 22050, 16) + Chunk("data", std::string(200, '\0'))), 1,
         100, nullptr},
        {"float samples", Riff(Fmt(3, 1, 8000, 32) + Chunk("data", std::string(80, '\0'))), 1, 20, nullptr},
        {"data size beyond the file",
         Riff(Fmt(1, 1, 22050, 16) + Chunk("data", std::string(10, '\0'), 0xFFFFFFF0u)), 1, 5, nullptr},
        {"text file", "hello, this is not a sound", 0, 0, "not a RIFF/WAVE file"},
        {"no fmt", Riff(Chunk("data", "xxxx")), 0, 0, "before the fmt chunk"},
        {"no data", Riff(Fmt(1, 1, 22050, 16)), 0, 0, "no data chunk"},
        {"compressed", Riff(Fmt(2, 1, 22050, 4) + Chunk("data", "xxxx")), 0, 0, "only PCM"},
        {"zero rate", Riff(Fmt(1, 1, 0, 16) + Chunk("data", "xxxx")), 0, 0, "bad sample rate"},
        {"short fmt", Riff(Chunk("fmt ", "abcd")), 0, 0, "cut short"},
    };
    for (const Case& c : cases) {
        std::string error;
        auto info = AudioClip::ParseWav(c.bytes, &error);
        if (!c.error) {
            ASSERT_TRUE(info) << c.what << ": " << error;
            EXPECT_EQ(info->channels, c.channels) << c.what;
            EXPECT_EQ(info->frames, c.frames) << c.what;
        } else {
            EXPECT_FALSE(info) << c.what;
            // Only a part of the message is compared, so the wording around it may change.
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }
    EXPECT_FLOAT_EQ(AudioClip::ParseWav(Wav(11025))->length(), 0.5f);
}

TEST_F(AudioSourceTest, ClipsLoadOnceAndMissingFilesAreNamed) {
    const AudioClip* a = Clip("Bell", 0.5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Bell");
    EXPECT_NEAR(a->length(), 0.5, 1e-4);
    // The detour through a folder that was never created must still lead to the clip already
    // loaded, so the raw path text cannot be the key.
    EXPECT_EQ(AudioClip::Load(dir / "sub" / ".." / "Bell.wav"), a);

    EXPECT_EQ(AudioClip::Load(dir / "Gone.wav"), nullptr);
    EXPECT_TRUE(log().ContainsError("Gone.wav"));
    std::ofstream(dir / "Text.wav") << "not a sound";
    EXPECT_EQ(AudioClip::Load(dir / "Text.wav"), nullptr);
    EXPECT_TRUE(log().ContainsError("Text.wav cannot be played: not a RIFF/WAVE file"));
}

TEST_F(AudioSourceTest, PlayLastsTheClipLengthOnRealTime) {
    auto& s = Source();
    s.SetClip(Clip("Half", 0.5));
    s.SetVolume(0.6f);
    Time::SetTimeScale(0);  // sounds go on while the game is paused
    s.Play();
    ASSERT_EQ(device().plays().size(), 1u);
    const AudioEvent e = device().plays()[0];
    EXPECT_EQ(e.clip, "Half");
    EXPECT_EQ(e.source, "Speaker");
    EXPECT_FLOAT_EQ(e.volume, 0.6f);
    EXPECT_FALSE(e.loop);
    RunReal(0.25);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.25, 0.02);
    // 0.25 and 0.3 seconds make 0.55, just past the clip's half second. From then on time() reads
    // 0, not the clip's length.
    RunReal(0.3);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0f);
    // A sound that ended by itself needs no stop.
    s.Stop();
    EXPECT_EQ(Count(AudioEvent::Kind::Stop), 0u);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
    auto& s = Source();
    s.SetClip(Clip("Short", 0.1));
    s.SetLoop(true);
    s.Play();
    EXPECT_TRUE(device().plays()[0].loop);
    RunReal(1.05);
    EXPECT_TRUE(s.isPlaying());
    // 1.05 seconds are ten full rounds of the 0.1 second clip and half of the next, and time()
    // counts within the current round.
    EXPECT_NEAR(s.time(), 0.05, 0.02);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(Count(AudioEvent::Kind::Stop), 1u);
}

TEST_F(AudioSourceTest, OneShotsMixInAndFollowTheVolume) {
    auto& s = Source();
    const AudioClip* music = Clip("Long", 2);
    const AudioClip* ping = Clip("Ping", 0.2);
    s.SetClip(music);
    s.Play();
    s.PlayOneShot(ping);
    s.PlayOneShot(ping, 0.5f);
    s.PlayOneShot(nullptr);
    // The clip and two one-shots were played; the null one-shot is ignored without an event.
    EXPECT_EQ(device().plays().size(), 3u);
    s.SetVolume(0.5f);
    // Every voice follows the source's volume (the half-volume one-shot at half of it).
    std::vector<float> volumes;
    for (const auto& e : device().record())
        if (e.kind == AudioEvent::Kind::Volume) volumes.push_back(e.volume);
    EXPECT_EQ(volumes, (std::vector<float>{0.5f, 0.5f, 0.25f}));
    // Play() again restarts only its own sound.
    s.Play();
    // The single stop belongs to the old voice of the clip. Both one-shots keep sounding.
    EXPECT_EQ(Count(AudioEvent::Kind::Stop), 1u);
    RunReal(0.3);
    s.SetVolume(0.2f);  // the one-shots are over: only the clip follows
    // Three volume events came from the first change and one from this, since voices that have
    // ended receive none.
    EXPECT_EQ(Count(AudioEvent::Kind::Volume), 4u);
    // Changing the clip stops what Play() started.
    s.SetClip(ping);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(Count(AudioEvent::Kind::Stop), 2u);
}

TEST_F(AudioSourceTest, DisablingDestroyingOrInactiveStopsOrRefuses) {
    const AudioClip* clip = Clip("Tone", 5);
    struct Case {
        const char* what;
        void (*end)(AudioSource&);
    };
    const Case cases[] = {
        {"disable", [](AudioSource& s) { s.SetEnabled(false); }},
        {"deactivate", [](AudioSource& s) { s.gameObject().SetActive(false); }},
        {"destroy", [](AudioSource& s) { Destroy(&s.gameObject()); }},
    };
    // Each case clears the record and uses a new source. No frame runs between the ending and the
    // count, so the stop has to be sent at once, even for Destroy.
    for (const Case& c : cases) {
        device().ClearRecord();
        auto& s = Source(c.what);
        s.SetClip(clip);
        s.Play();
        c.end(s);
        EXPECT_EQ(Count(AudioEvent::Kind::Stop), 1u) << c.what;
    }
    auto& quiet = Source("Quiet");
    quiet.SetClip(clip);
    quiet.SetEnabled(false);
    device().ClearRecord();
    quiet.Play();
    quiet.PlayOneShot(clip);
    EXPECT_TRUE(device().record().empty());
    EXPECT_FALSE(quiet.isPlaying());
    // playOnAwake starts the clip when the source is enabled.
    quiet.SetPlayOnAwake(true);
    // The flag has to be set before this call, because it is the enabling that starts the clip.
    quiet.SetEnabled(true);
    EXPECT_TRUE(quiet.isPlaying());
}

TEST_F(AudioSourceTest, SilentRecordKeepsOnlyTheLatestEvents) {
    const AudioClip* ping = Clip("Ping", 0.2);
    SilentAudioDevice& d = device();
    d.ClearRecord();
    // Three events a sound (play, volume, stop), three times as many as the record keeps.
    const size_t limit = SilentAudioDevice::kRecordLimit;
    // The device is driven directly, without a source or frames, so the order of events is exact:
    // sound i makes events 3i, 3i + 1 and 3i + 2.
    for (size_t i = 0; i < limit; ++i) {
        VoiceId v = d.Play(*ping, 1, false, "S" + std::to_string(i));
        d.SetVolume(v, 0.5f);
        d.Stop(v);
    }
    ASSERT_EQ(d.record().size(), limit);
    EXPECT_EQ(d.record().back().kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(d.record().back().source, "S" + std::to_string(limit - 1));
    // The oldest kept is the event `limit` before the end: number 2 * limit of the run.
    const size_t first = 2 * limit;
    // With a limit of 4, say, 12 events are made and 8 to 11 kept. Event 8 is the stop of S2, as 8
    // / 3 = 2 and 8 % 3 = 2, and event 9 is the one play left, matching 4 / 3 = 1.
    EXPECT_EQ(d.record().front().source, "S" + std::to_string(first / 3));
    const AudioEvent::Kind kinds[] = {AudioEvent::Kind::Play, AudioEvent::Kind::Volume,
                                      AudioEvent::Kind::Stop};
    EXPECT_EQ(d.record().front().kind, kinds[first % 3]);
    EXPECT_EQ(d.plays().size(), limit / 3);
}

TEST_F(AudioSourceTest, CopiesTakeSettingsNotSounds) {
    auto& s = Source();
    s.SetClip(Clip("Tone", 5));
    s.SetVolume(0.3f);
    s.SetLoop(true);
    s.Play();
    auto* copy = Instantiate(s);
    EXPECT_EQ(copy->clip(), s.clip());
    EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
    EXPECT_TRUE(copy->loop());
    EXPECT_FALSE(copy->isPlaying());
    // The only play is the original's; copying a source that is sounding starts nothing.
    EXPECT_EQ(device().plays().size(), 1u);
}

TEST(AudioBackends, MixerPlaysOnTheDeviceAndFallsBackToSilent) {
    Log::SetStderr(false);
    Log::Capture log;
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer only tells whether the variable was set.
    std::string saved = before ? before : "";
    {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        auto audio = AudioSystem::Open(AudioBackend::Mixer);
        ASSERT_STREQ(audio->device().backendName(), "mixer")
            << (log.lines().empty() ? "" : log.lines().back().text);
        const AudioClip* clip = AudioClip::Load(fs::path(GL_CONTENT_DIR) / "sounds" / "Coin.wav");
        ASSERT_NE(clip, nullptr);
        VoiceId v = audio->device().Play(*clip, 0.5f, true, "test");
        EXPECT_NE(v, 0u);
        audio->device().SetVolume(v, 0.1f);
        audio->device().Stop(v);
        audio->device().Stop(v);  // twice is harmless
        audio->device().Update();
    }
    {
        ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
        // The driver name is read when the audio is opened, so it has to be set beforehand. The
        // first system has already closed at the end of its block.
        auto audio = AudioSystem::Open(AudioBackend::Mixer);
        EXPECT_STREQ(audio->device().backendName(), "silent");
        EXPECT_TRUE(log.ContainsError("the game runs silent"));
    }
    // A variable that was absent is removed again, since an empty value is not the same as none.
    if (before)
        ::setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        ::unsetenv("SDL_AUDIODRIVER");
    Log::SetStderr(true);
}
