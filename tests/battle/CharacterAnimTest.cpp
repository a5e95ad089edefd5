/*
 * Plays clips on spawned units and checks which variant is chosen, how playback speed rescales
 * timing, when effect sounds reach the device, how facing mirrors the skeleton and when the idle
 * routine runs. A test edits a definition first and then spawns a unit from it, stepping frames by
 * hand at 60 to a second of game time. Units spawn without a skeleton, so most results are read
 * from the AnimData, the anim module or the silent device's list of plays.
 */
#include <filesystem>
#include <random>

#include "BattleFixture.h"
#include "audio/AudioAssistant.h"
#include "platform/Settings.h"
#include "platform/audio/AudioSystem.h"
#include "platform/skeleton/SkeletonAnimation.h"

using namespace battletest;
using game::AnimData;
using game::AnimDirection;
using game::AnimEffect;

class CharacterAnimTest : public BattleTest {
protected:
    // A test that never called Audio() leaves settingsDir_ empty and skips this block. Otherwise
    // the settings let go of the temporary file before its directory is deleted.
    void TearDown() override {
        if (!settingsDir_.empty()) {
            engine::Settings::Reset();
            engine::Settings::UseFile({});
            std::filesystem::remove_all(settingsDir_);
        }
        BattleTest::TearDown();
    }
    // With a null rotation WithTriggers adds just the hit, stun, die and end game tasks, so no
    // rotation task plays clips between a test's own PlayAnim calls.
    game::MainCharacter& Unit(game::CharacterData& def) {
        return Spawn(Template(def, WithTriggers(nullptr)), CharacterSide::Player, {1, 1, 0});
    }
    // The silent audio device, with the game's player made from the real sound table.
    engine::SilentAudioDevice& Audio() {
        settingsDir_ =
            std::filesystem::temp_directory_path() / ("gl-anim-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(settingsDir_);
        engine::Settings::UseFile(settingsDir_ / "settings.json");
        auto& system = eng().AddSystem(engine::AudioSystem::Open(engine::AudioBackend::Silent));
        // mixBuffer is static and outlives a test, so it is emptied before the new player is made.
        game::AudioAssistant::mixBuffer.clear();
        if (auto* a = game::AudioAssistant::Create()) a->Init();
        return *system.silent();
    }
    // Both delays start equal because a speed change recomputes delay from delayNormal: 0.2 s at
    // speed 2 becomes 0.1 s.
    static AnimEffect Sound(const char* name, float delay = 0, bool alwayPlay = true) {
        AnimEffect e;
        e.sounds = {name};
        e.delay = e.delayNormal = delay;
        e.alwayPlay = alwayPlay;
        return e;
    }

private:
    std::filesystem::path settingsDir_;
};

TEST_F(CharacterAnimTest, Variants_DirectionFallsBackToAnyAndIndexWrapsAround) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    def.GetAnimInfo(AnimID::Attack)->animDatas = {Variant(AnimID::Attack, "a0", 0.5f),
                                                  Variant(AnimID::Attack, "a1", 0.6f)};
    game::MainCharacter& u = Unit(def);
    for (int i = 0; i < 20; ++i) {
        AnimData* d = u.anim->GetAnimData(AnimID::Attack, AnimDirection::Xuong, 1);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->direction, AnimDirection::Len);
    }
    // Index 5 over two variants gives 5 % 2 = 1, so a1; index 4 gives 0, so a0.
    EXPECT_EQ(u.anim->PlayAnim(AnimID::Attack, false, 1, 5, true)->name, "a1");
    EXPECT_EQ(u.anim->PlayAnim(AnimID::Attack, false, 1, 4, true)->name, "a0");
    // No Ultimate in the table: the idle info stands in.
    EXPECT_EQ(u.anim->PlayAnim(AnimID::Ultimate, false, 1, 0, true)->id, AnimID::Idle);
    EXPECT_EQ(u.anim->curAnimID, AnimID::Idle);
}

TEST_F(CharacterAnimTest, TimeScale_TwoHalvesTheTimingAndOneRestoresIt) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    AnimData attack = Variant(AnimID::Attack, "attack", 0.8f, 0.4f);
    attack.effects = {Sound("Shoot", 0.2f)};
    def.GetAnimInfo(AnimID::Attack)->animDatas = {attack};
    game::MainCharacter& u = Unit(def);
    // PlayAnim rescales this entry in place, so the same pointer shows the new timing: at speed 2
    // the 0.8 s attack lasts 0.4 s.
    AnimData* d = u.anim->GetAnimData(AnimID::Attack, AnimDirection::Len, 1);
    u.anim->PlayAnim(*d, false, 2, true);
    EXPECT_FLOAT_EQ(d->duration, 0.4f);
    EXPECT_FLOAT_EQ(d->animEvent, 0.2f);
    EXPECT_FLOAT_EQ(d->effects[0].delay, 0.1f);
    EXPECT_FLOAT_EQ(u.anim->timeScale(), 2);
    u.anim->PlayAnim(*d, false, 1, true);
    EXPECT_FLOAT_EQ(d->duration, 0.8f);
    EXPECT_FLOAT_EQ(d->animEvent, 0.4f);
    EXPECT_FLOAT_EQ(d->effects[0].delay, 0.2f);
}

TEST_F(CharacterAnimTest, Sounds_FollowTheirDelayButNotFromDeathsAfterTheEndOrWhenLeftOut) {
    engine::SilentAudioDevice& device = Audio();
    auto& def = Definition(ItemID::Danh_Gan_1);
    def.GetAnimInfo(AnimID::Attack)->animDatas[0].effects = {Sound("Shoot", 0.25f)};
    def.GetAnimInfo(AnimID::Hit)->animDatas[0].effects = {Sound("range_1_attack", 0, /*alwayPlay=*/false)};
    def.GetAnimInfo(AnimID::Die)->animDatas[0].effects = {Sound("Shoot")};
    game::MainCharacter& u = Unit(def);
    // Plays of a sound name: its clips are "<name>", "<name>_2", ...
    auto plays = [&](const std::string& name) {
        // The device's list is not cleared during the test, so counts add up: a later expected 1
        // for Shoot means that nothing new was played.
        size_t n = 0;
        for (const auto& e : device.plays()) n += e.clip == name || e.clip.rfind(name + "_", 0) == 0;
        return n;
    };

    u.anim->PlayAnim(*u.anim->GetAnimData(AnimID::Attack, AnimDirection::Len, 1), false, 1, true);
    // Ten frames are about 0.17 s, short of the 0.25 s delay; the next ten reach about 0.33 s.
    Frames(10);
    EXPECT_EQ(plays("Shoot"), 0u) << "not before its delay";
    Frames(10);
    EXPECT_EQ(plays("Shoot"), 1u);

    u.anim->PlayAnim(*u.anim->GetAnimData(AnimID::Hit, AnimDirection::Len, 1), false, 1,
                     /*playEffect=*/false);
    Frames(2);
    EXPECT_EQ(plays("range_1_attack"), 0u) << "an effect that is not always played is left out";
    u.anim->PlayAnim(*u.anim->GetAnimData(AnimID::Hit, AnimDirection::Len, 1), false, 1, true);
    Frames(2);
    EXPECT_EQ(plays("range_1_attack"), 1u);

    u.anim->PlayAnim(*u.anim->GetAnimData(AnimID::Die, AnimDirection::Len, 1), false, 1, true);
    Frames(10);
    EXPECT_EQ(plays("Shoot"), 1u) << "a death is silent";

    game::BattleContext::state = game::GameState::Win;
    u.anim->PlayAnim(*u.anim->GetAnimData(AnimID::Attack, AnimDirection::Len, 1), false, 1, true);
    // Half a second is twice the effect's delay, so a sound that was merely late would show up.
    Frames(30);
    EXPECT_EQ(plays("Shoot"), 1u) << "no effect sounds once the battle is over";
}

TEST_F(CharacterAnimTest, Facing_MirrorsTheSkeletonOnlyWhenNotFacingRight) {
    auto& def = Definition(ItemID::Danh_Gan_1);
    game::MainCharacter& u = Unit(def);
    auto* skel =
        engine::SceneObject::Create("Skeleton", &u.gameObject())->AddComponent<engine::SkeletonAnimation>();
    u.anim->anim = engine::Ref<engine::SkeletonAnimation>(skel);
    struct Case {
        game::Direction facing;
        float scaleX;
    };
    // Right follows each mirrored facing, so the scale also has to come back from -1 to 1. Len is
    // mirrored just like Left.
    for (Case c : {Case{game::Direction::Left, -1}, Case{game::Direction::Right, 1},
                   Case{game::Direction::Len, -1}, Case{game::Direction::Right, 1}}) {
        u.anim->SetDirection(c.facing);
        EXPECT_EQ(u.anim->direction(), c.facing);
        EXPECT_FLOAT_EQ(skel->transform().localScale().x, c.scaleX);
    }
}

TEST_F(CharacterAnimTest, IdleVariety_RunsForRangedUnitsUntilTheBattleStarts) {
    auto& ranged = Definition(ItemID::Danh_Xa_1);
    game::MainCharacter& archer = Unit(ranged);
    EXPECT_EQ(archer.anim->routineCount(), 1u);
    // Five seconds cover both idle clips (1 s and 1.5 s) twice over, so a routine that ended after
    // one change would be gone by now.
    Frames(60 * 5);
    EXPECT_EQ(archer.anim->routineCount(), 1u) << "it keeps alternating the idles";
    EXPECT_EQ(archer.anim->curAnimID, AnimID::Idle);
    archer.ChangeState(game::BaseCharacter::State::Start);
    EXPECT_EQ(archer.anim->routineCount(), 0u);

    auto& melee = Definition(ItemID::Danh_Gan_1);
    game::MainCharacter& swordsman = Unit(melee);
    EXPECT_EQ(swordsman.anim->routineCount(), 0u) << "melee units simply loop one idle";
    EXPECT_EQ(swordsman.anim->curAnimID, AnimID::Idle);
}
