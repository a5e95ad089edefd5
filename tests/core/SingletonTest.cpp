/*
 * Checks how single instances are found, kept and released. Singleton looks up an existing
 * component when Instance is called and never creates one, while HasInstance only reports whether
 * one is already held. ComponentAssistant instead points at the component constructed last. The
 * last test loads a scene to show which objects survive.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/ComponentAssistant.h"
#include "core/DontDestroy.h"
#include "board/GameEvent.h"
#include "core/Singleton.h"
#include "platform/scene/SceneManager.h"

using namespace game;

namespace {

struct Manager : engine::ComponentT<Manager, Singleton<Manager>> {
    // Tells the two managers apart while debugging; no expectation reads it.
    int tag = 0;
};
struct Player : engine::ComponentT<Player, ComponentAssistant<Player>> {};

class Singletons : public coretest::CoreTest {};

}  // namespace

TEST_F(Singletons, FoundOnAnInactiveChildWithoutCreatingOne) {
    EXPECT_EQ(Manager::Instance(), nullptr);  // none exists and none is made
    EXPECT_FALSE(Manager::HasInstance());
    engine::SceneObject* root = engine::SceneObject::Create("Root");
    engine::SceneObject* child = engine::SceneObject::Create("Hidden", root);
    child->SetActive(false);
    Manager* m = child->AddComponent<Manager>();  // never awakes while inactive
    EXPECT_FALSE(Manager::HasInstance());
    // Instance searches the scene, inactive objects included, and holds on to what it finds, so
    // HasInstance changes from false to true across this call.
    EXPECT_EQ(Manager::Instance(), m);
    EXPECT_TRUE(Manager::HasInstance());
}

TEST_F(Singletons, FirstStaysUntilDestroyedThenTheOtherIsFound) {
    Manager* first = engine::SceneObject::Create("A")->AddComponent<Manager>();
    Manager* second = engine::SceneObject::Create("B")->AddComponent<Manager>();
    first->tag = 1;
    second->tag = 2;
    EXPECT_EQ(Manager::Instance(), first);
    engine::Destroy(&first->gameObject());
    // Destroying the held manager only empties the slot; the second one takes its place at the
    // next call of Instance.
    EXPECT_FALSE(Manager::HasInstance());
    EXPECT_EQ(Manager::Instance(), second);
    second->Destroy();
    EXPECT_FALSE(Manager::HasInstance());
    // The frame runs before the last search, so the destroyed manager is gone by then.
    eng().RunFrame();
    EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(Singletons, GameEventIsASingletonComponent) {
    GameEvent* bus = engine::SceneObject::Create("Bus")->AddComponent<GameEvent>();
    EXPECT_EQ(GameEvent::Instance(), bus);
}

TEST_F(Singletons, AssistantMainIsTheLastConstructed) {
    Player* a = engine::SceneObject::Create("A")->AddComponent<Player>();
    EXPECT_EQ(Player::main(), a);
    Player* b = engine::SceneObject::Create("B")->AddComponent<Player>();
    EXPECT_EQ(Player::main(), b);
    engine::Destroy(&b->gameObject());
    EXPECT_EQ(Player::main(), nullptr);  // not handed back to a: it reads empty instead of dangling
}

TEST_F(Singletons, DontDestroyKeepsItsObjectAcrossLoads) {
    engine::SceneManager::Register("Next", [](engine::Scene&) {});
    engine::Ref<engine::SceneObject> kept(engine::SceneObject::Create("Kept"));
    kept->AddComponent<DontDestroy>();
    engine::Ref<engine::SceneObject> dropped(engine::SceneObject::Create("Dropped"));
    // This frame must come before the load, since the component protects its object only once it
    // has started.
    eng().RunFrame();  // DontDestroy starts
    ASSERT_TRUE(engine::SceneManager::LoadScene("Next"));
    eng().RunFrames(2);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(dropped);
}
