/*
 * Checks a component that plays animation clips under an object's own names, on an engine stepped
 * frame by frame. Make builds a chest with a clip player and a child lid, and the clips slide that
 * lid from x 0 to 10, so the lid's x tells how far a clip has got. RunGame advances by scaled game
 * time, while RunReal from the fixture advances by unscaled time and so still makes progress when
 * the time scale is 0.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/ContentAnimation.h"
#include "platform/scene/SceneObject.h"

using namespace audiotest;
using engine::AnimatedProperty;
using engine::AnimationClip;
using engine::ClipAnimation;
using game::ContentAnimation;

namespace {

// Moves the child "Lid" from x 0 to x 10 over `length` seconds.
std::shared_ptr<AnimationClip> Slide(const char* name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    c->curves.push_back({"Lid", AnimatedProperty::PositionX, {{0, 0}, {length, 10}}});
    return c;
}

class ContentAnimationTest : public AudioTest {
protected:
    // The object stays inactive while its parts are added, so the component starts up with its
    // full clip list. `lid` and `player` then point at the newest object; a second call within a
    // test replaces them.
    ContentAnimation& Make(std::vector<ContentAnimation::Clip> clips) {
        engine::SceneObject* o = engine::SceneObject::Create("Chest");
        o->SetActive(false);
        lid = engine::SceneObject::Create("Lid", o);
        player = o->AddComponent<ClipAnimation>();
        auto* c = o->AddComponent<ContentAnimation>();
        c->clips = std::move(clips);
        o->SetActive(true);
        return *c;
    }
    void RunGame(double seconds) {
        double until = engine::Time::timeAsDouble() + seconds - 1e-6;
        eng().RunUntil([&] { return engine::Time::timeAsDouble() >= until; }, 100000);
    }
    float LidX() const { return lid->transform().localPosition().x; }

    engine::SceneObject* lid = nullptr;
    ClipAnimation* player = nullptr;
};

}  // namespace

TEST_F(ContentAnimationTest, PlaysMappedClipsUnderTheirOwnNames) {
    auto& c = Make({{"open", Slide("LidOpen", 1, false)}, {"none", nullptr}});
    ASSERT_EQ(c.anim.Get(), player);
    EXPECT_EQ(player->AnimationNames(), (std::vector<std::string>{"LidOpen"}));
    ASSERT_NE(c.Item("none"), nullptr);
    EXPECT_EQ(c.Item("missing"), nullptr);

    // "none" is a known name whose clip is null: Item finds it, but playing it starts nothing.
    c.Play("none");
    c.Play("LidOpen");  // the player's name is not a name of this object
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_FALSE(c.current_clip);

    c.Play("open");
    EXPECT_EQ(c.current_clip, "open");
    EXPECT_TRUE(c.IsPlaying("open"));
    // Half of a 1 s slide to x 10 puts the lid near 5; the tolerance allows for whole frame steps.
    RunGame(0.5);
    EXPECT_NEAR(LidX(), 5, 0.3);
    RunGame(0.6);  // a clip that does not loop ends on its last pose
    EXPECT_FALSE(c.IsPlaying("open"));
    EXPECT_FLOAT_EQ(LidX(), 10);

    c.Play("open");
    c.Stop();
    EXPECT_FALSE(c.IsPlaying());
    EXPECT_FALSE(c.current_clip);
}

TEST_F(ContentAnimationTest, PlayAndWaitLastsWhileTheClipPlays) {
    auto& c = Make({{"open", Slide("LidOpen", 0.5f, false)}});
    EXPECT_FALSE(c.PlayAndWait("shut").KeepWaiting());
    engine::Wait w = c.PlayAndWait("open");
    EXPECT_TRUE(w.KeepWaiting());
    RunGame(0.4);
    EXPECT_TRUE(w.KeepWaiting());
    RunGame(0.2);
    EXPECT_FALSE(w.KeepWaiting());
    // Without a player the wait is over at once.
    engine::Destroy(player);
    eng().RunFrame();
    EXPECT_FALSE(c.PlayAndWait("open").KeepWaiting());
}

TEST_F(ContentAnimationTest, CompleteEndsALoopAtTheStartOfItsCycle) {
    auto& c = Make({{"wobble", Slide("Wobble", 1, true)}});
    c.Play("wobble");
    RunGame(0.5);
    // The call comes halfway through a 1 s cycle, and the loop runs that cycle out first: still
    // playing at 0.8 s, over by 1.1 s. The lid then rests at 0, the start of the slide, not at 10.
    c.Complete("wobble");
    RunGame(0.3);
    EXPECT_TRUE(c.IsPlaying("wobble"));
    EXPECT_EQ(c.current_clip, "wobble");
    RunGame(0.3);  // about 0.5 s after the call
    EXPECT_FALSE(c.IsPlaying("wobble"));
    EXPECT_FALSE(c.current_clip);
    EXPECT_NEAR(LidX(), 0, 1e-4);
}

TEST_F(ContentAnimationTest, CompleteAndPlayWaitsForThePlayer) {
    auto& c = Make({{"open", Slide("LidOpen", 0.5f, false)}, {"wobble", Slide("Wobble", 1, true)}});
    c.Play("open");
    // "open" lasts 0.5 s, so it still plays at 0.3 s and "wobble" has taken over by 0.6 s.
    c.CompleteAndPlay("wobble");
    RunGame(0.3);
    EXPECT_TRUE(c.IsPlaying("open"));
    EXPECT_FALSE(c.IsPlaying("wobble"));
    RunGame(0.3);
    EXPECT_TRUE(c.IsPlaying("wobble"));
    EXPECT_EQ(c.current_clip, "wobble");
}

TEST_F(ContentAnimationTest, IgnoreTimeScaleKeepsTheClipGoingWhilePaused) {
    for (bool ignore : {false, true}) {
        auto& c = Make({{"open", Slide("LidOpen", 1, false)}});
        c.ignoreTimeScale = ignore;
        engine::Time::SetTimeScale(0);
        c.Play("open");
        RunReal(0.5);
        EXPECT_NEAR(LidX(), ignore ? 5 : 0, 0.3) << ignore;
        // The time scale is global, so each pass sets it back before the next chest is built.
        engine::Time::SetTimeScale(1);
    }
}

TEST_F(ContentAnimationTest, NamesAreSortedDistinctAndRepeatsAreLogged) {
    auto& c = Make({{"open", Slide("LidOpen", 1, false)},
                    {"open", Slide("Other", 1, false)},
                    {"shut", Slide("LidShut", 1, false)}});
    EXPECT_TRUE(log().ContainsError("'open' is listed twice"));
    auto* extra = c.gameObject().AddComponent<ClipAnimation>();
    extra->AddClip(Slide("LidOpen", 1, false), "LidOpen");
    extra->AddClip(Slide("Idle", 1, true), "Idle");
    // Names come from both players on the object and are those of the clips, not of the entries:
    // "shut" shows up as "LidShut". "LidOpen" is in both players but is listed once, and "Other"
    // went with its repeated entry.
    EXPECT_EQ(c.GetClipNames(), (std::vector<std::string>{"Idle", "LidOpen", "LidShut"}));
}
