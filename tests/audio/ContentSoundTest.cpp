/*
 * Checks a component that plays sounds under an object's own names by passing them to the game's
 * audio player. Tests that play something call Player() first, then build the object with Make and
 * read back the play events recorded by the silent device. The last test only gathers names from
 * components, so it needs no player.
 */
#include <gtest/gtest.h>

#include "AudioFixture.h"
#include "audio/ContentSound.h"
#include "platform/scene/SceneObject.h"

using namespace audiotest;
using game::ContentSound;

namespace {

// A component that offers sound names, as an authoring picker would read them.
struct Offers : engine::ComponentT<Offers>, game::SoundNameSource {
    std::vector<std::string> names;
    std::vector<std::string> SoundNames() const override { return names; }
};

class ContentSoundTest : public AudioTest {
protected:
    // An object whose ContentSound maps its entries when the object first becomes active.
    ContentSound& Make(std::vector<ContentSound::Sound> clips) {
        engine::SceneObject* o = engine::SceneObject::Create("Chest");
        o->SetActive(false);
        auto* c = o->AddComponent<ContentSound>();
        c->clips = std::move(clips);
        o->SetActive(true);
        return *c;
    }
};

}  // namespace

TEST_F(ContentSoundTest, PlaysTheMappedSoundAndNothingForOtherNames) {
    Player();
    auto& c = Make({{"open", "Coin"}, {"close", "BtnClick"}, {"broken", "NoSuchSound"}});
    EXPECT_TRUE(c.onlyDuringSession);
    c.Play("open");
    c.Play("Coin");  // a sound name of the player is not a name of this object
    // "broken" is a valid name here, but its sound is not in the player's table: nothing plays and
    // no error is logged.
    c.Play("broken");
    auto plays = Plays();
    ASSERT_EQ(plays.size(), 1u);
    // rfind with position 0 is a prefix test, so a clip name that merely begins with "Coin"
    // passes.
    EXPECT_EQ(plays[0].clip.rfind("Coin", 0), 0u);
    EXPECT_EQ(log().errorCount(), 0u);
}

TEST_F(ContentSoundTest, PlayWhileLoopsThroughThePlayer) {
    auto& a = Player();
    auto& c = Make({{"spin", "LuckySpin"}});
    bool on = true;
    // The condition reads `on` by reference, so clearing it later ends the loop within the 0.05 s
    // run below.
    c.PlayWhile("spin", [&] { return on; });
    c.PlayWhile("missing", [] { return true; });
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_TRUE(Plays()[0].loop);
    on = false;
    RunReal(0.05);
    EXPECT_FALSE(a.soundSources[0]->isPlaying());
}

TEST_F(ContentSoundTest, RepeatedNameKeepsTheFirstAndIsLogged) {
    Player();
    auto& c = Make({{"hit", "Win"}, {"hit", "Lose"}});
    EXPECT_TRUE(log().ContainsError("'hit' is listed twice"));
    c.Play("hit");
    ASSERT_EQ(Plays().size(), 1u);
    EXPECT_EQ(Plays()[0].clip, "Win");
    // Entries compare by name alone, so different sounds under one name count as equal.
    EXPECT_TRUE((ContentSound::Sound{"hit", "Win"} == ContentSound::Sound{"hit", "Lose"}));
}

TEST_F(ContentSoundTest, ClipNamesAreSortedAndDistinctOverTheObjectsComponents) {
    auto& c = Make({});
    c.gameObject().AddComponent<Offers>()->names = {"Win", "Coin", "Win"};
    c.gameObject().AddComponent<Offers>()->names = {"BtnClick", "Coin"};
    // "Coin" is offered by both components and "Win" twice by one; each appears once.
    EXPECT_EQ(c.GetClipNames(), (std::vector<std::string>{"BtnClick", "Coin", "Win"}));
}
