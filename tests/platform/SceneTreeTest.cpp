/*
 * Pins down the behaviour of the object tree: when component callbacks run, when destroyed objects
 * vanish, how look-ups walk the tree and how transforms and activation follow parents. Recording
 * components append to a list that belongs to the fixture and is reached through a global pointer.
 * Most tests here change the tree, run frames and compare either the recorded sequence or the
 * state of the tree. Taking the events also empties the list, so a comparison covers only what
 * happened since the last one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "platform/Time.h"
#include "platform/scene/Layers.h"
#include "platform/scene/SceneManager.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

// Points at the running fixture's list between SetUp and TearDown. The recording callbacks check
// it for null before they write.
std::vector<std::string>* g_events = nullptr;

// Records every callback as "<name>.<callback>".
class Recorder : public ComponentT<Recorder> {
public:
    // The tag, not the object's name, heads each entry, so two recorders on one object can be told
    // apart.
    explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }

private:
    void Log(const char* what) {
        if (g_events) g_events->push_back(tag_ + "." + what);
    }
    std::string tag_;
};

class SceneTree : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events = &events;
    }
    void TearDown() override {
        // Callbacks triggered by the base tear-down still find the list. The pointer is cleared
        // afterwards, before the list dies with the fixture.
        EngineTest::TearDown();
        g_events = nullptr;
    }
    // Leaves an empty list behind, so the next comparison starts from nothing.
    std::vector<std::string> Take() { return std::exchange(events, {}); }
    std::vector<std::string> events;
};

using V = std::vector<std::string>;

// Types with only one of the steps, one of them inherited: the loop skips the missing step
// without losing the other, frame after frame.
class OnlyLate : public ComponentT<OnlyLate> {
public:
    void LateUpdate() override {
        if (g_events) g_events->push_back("late");
    }
};
class OnlyUpdate : public ComponentT<OnlyUpdate> {
public:
    void Update() override {
        if (g_events) g_events->push_back("update");
    }
};
// Overrides nothing itself; its Update comes from OnlyUpdate, named as the base in the second
// template argument.
class InheritsUpdate : public ComponentT<InheritsUpdate, OnlyUpdate> {};

TEST_F(SceneTree, ComponentsWithOneStepKeepIt) {
    SceneObject* o = SceneObject::Create("o");
    // The late component is added first, yet its entry must come second: the Update step precedes
    // LateUpdate whatever the order of adding.
    o->AddComponent<OnlyLate>();
    o->AddComponent<InheritsUpdate>();
    for (int frame = 0; frame < 3; ++frame) {
        eng().RunFrame();
        EXPECT_EQ(Take(), (V{"update", "late"})) << "frame " << frame;
    }
}

TEST_F(SceneTree, LifecycleRunsInOrder) {
    SceneObject* o = SceneObject::Create("o");
    o->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before any frame. Start waits for the first
    // frame.
    EXPECT_EQ(Take(), (V{"a.Awake", "a.OnEnable"}));
    eng().RunFrame();
    EXPECT_EQ(Take(), (V{"a.Start", "a.Update", "a.LateUpdate"}));
    eng().RunFrame();
    EXPECT_EQ(Take(), (V{"a.Update", "a.LateUpdate"}));
    o->SetActive(false);
    eng().RunFrame();
    EXPECT_EQ(Take(), (V{"a.OnDisable"}));
    o->SetActive(true);
    EXPECT_EQ(Take(), (V{"a.OnEnable"}));  // no second Awake or Start
    Destroy(o);
    // Destroy disables at once but holds OnDestroy back. The frame that follows runs no Update for
    // the object and delivers only OnDestroy.
    EXPECT_EQ(Take(), (V{"a.OnDisable"}));
    eng().RunFrame();
    EXPECT_EQ(Take(), (V{"a.OnDestroy"}));
}

TEST_F(SceneTree, InactiveObjectAwakesWhenFirstActivated) {
    SceneObject* parent = SceneObject::Create("p");
    parent->SetActive(false);
    SceneObject* child = SceneObject::Create("c", parent);
    // Under an inactive parent AddComponent runs no callback, so this component can be disabled
    // before it has ever been awake.
    auto* disabled = child->AddComponent<Recorder>("d");
    disabled->SetEnabled(false);
    child->AddComponent<Recorder>("e");
    eng().RunFrame();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    // Awake even for the disabled component; OnEnable only for the enabled one.
    EXPECT_EQ(Take(), (V{"d.Awake", "e.Awake", "e.OnEnable"}));
    disabled->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"d.OnEnable"}));
    eng().RunFrame();
    // Steps follow the order of enabling, not of adding: e was enabled together with the parent, d
    // only afterwards, although d was added first.
    EXPECT_EQ(Take(), (V{"e.Start", "d.Start", "e.Update", "d.Update", "e.LateUpdate", "d.LateUpdate"}));
}

TEST_F(SceneTree, DestroyedObjectRefsReadEmptyAtOnceMemoryAtEndOfFrame) {
    SceneObject* o = SceneObject::Create("o");
    SceneObject* child = SceneObject::Create("child", o);
    auto* rec = child->AddComponent<Recorder>("c");
    Ref<SceneObject> ro(o), rc(child);
    Ref<Recorder> rr(rec);
    // A reference converted to the base type must go empty together with the derived one.
    Ref<Component> asBase = rr;
    ASSERT_TRUE(ro && rc && rr && asBase);

    Destroy(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc);
    EXPECT_EQ(rr.Get(), nullptr);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(ro == Ref<SceneObject>(ro));  // identity survives for comparisons
    // Still in the tree until the frame ends, but no longer active.
    EXPECT_EQ(SceneManager::activeScene().rootCount(), 1u);
    EXPECT_FALSE(child->activeInHierarchy());
    eng().RunFrame();
    EXPECT_EQ(SceneManager::activeScene().rootCount(), 0u);
    // Start and the update steps are missing because the object was destroyed before its first
    // frame.
    EXPECT_EQ(Take(), (V{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnDestroy"}));
}

TEST_F(SceneTree, DestroyInsideUpdateIsSafeForEveryone) {
    struct Killer : ComponentT<Killer> {
        std::vector<Ref<SceneObject>> victims;
        void Update() override {
            // Destroying other objects, then its own, then creating a new one all happen while the
            // update loop is still running, so the loop must cope with changes to what it walks.
            for (auto& v : victims) Destroy(v);
            Destroy(&gameObject());
            SceneObject::Create("born in update");
        }
    };
    std::vector<Ref<SceneObject>> all;
    for (int i = 0; i < 5; ++i) {
        SceneObject* o = SceneObject::Create("o" + std::to_string(i));
        o->AddComponent<Recorder>("r" + std::to_string(i));
        all.emplace_back(o);
    }
    auto* k = SceneObject::Create("killer")->AddComponent<Killer>();
    k->victims = {all[0], all[2], all[4]};
    eng().RunFrame();
    // The second frame shows that the loop goes on after the removals. The killer is gone by then,
    // so "born in update" appears only once in the names below.
    eng().RunFrame();
    EXPECT_FALSE(all[0]);
    EXPECT_TRUE(all[1]);
    EXPECT_FALSE(all[2]);
    EXPECT_TRUE(all[3]);
    std::vector<std::string> names;
    for (SceneObject* r : SceneManager::activeScene().GetRootObjects()) names.push_back(r->name());
    EXPECT_EQ(names, (V{"o1", "o3", "born in update"}));
    EXPECT_EQ(log().errorCount(), 0u);
}

TEST_F(SceneTree, DestroyedComponentLeavesObjectAndLookups) {
    SceneObject* o = SceneObject::Create("o");
    auto* a = o->AddComponent<Recorder>("a");
    o->AddComponent<Recorder>("b");
    Take();
    Destroy(a);
    // Look-ups drop the destroyed component at once; componentCount is compared only after the
    // frame that removes it.
    EXPECT_EQ(o->GetComponents<Recorder>().size(), 1u);
    EXPECT_EQ(Take(), (V{"a.OnDisable"}));
    eng().RunFrame();
    EXPECT_EQ(o->componentCount(), 1u);
    // The destroyed component gets no Start or Update, and its OnDestroy comes after the whole
    // frame of its neighbour.
    EXPECT_EQ(Take(), (V{"b.Start", "b.Update", "b.LateUpdate", "a.OnDestroy"}));
}

TEST_F(SceneTree, CallbackExceptionIsLoggedAndFrameGoesOn) {
    struct Thrower : ComponentT<Thrower> {
        void Update() override { throw std::runtime_error("boom"); }
    };
    SceneObject::Create("bad")->AddComponent<Thrower>();
    SceneObject::Create("good")->AddComponent<Recorder>("g");
    // Two frames, because a throwing component must not cost the others their update in the same
    // frame or in the next.
    eng().RunFrames(2);
    EXPECT_TRUE(log().ContainsError("boom"));
    int updates = 0;
    for (auto& e : events) updates += e == "g.Update";
    EXPECT_EQ(updates, 2);
}

TEST_F(SceneTree, LookupsFollowTreeOrderAndActiveFlags) {
    struct Tagged : ComponentT<Tagged> {
        explicit Tagged(int v = 0) : value(v) {}
        // Numbered in depth-first order, parent before children, so a result in tree order reads
        // as a rising sequence.
        int value;
    };
    // root(1) -> a(2) -> a1(3) ; root -> b(inactive, 4) -> b1(5) ; root -> c(6)
    SceneObject* root = SceneObject::Create("root");
    root->AddComponent<Tagged>(1);
    SceneObject* a = SceneObject::Create("a", root);
    a->AddComponent<Tagged>(2);
    SceneObject::Create("a1", a)->AddComponent<Tagged>(3);
    SceneObject* b = SceneObject::Create("b", root);
    b->AddComponent<Tagged>(4);
    SceneObject* b1 = SceneObject::Create("b1", b);
    b1->AddComponent<Tagged>(5);
    SceneObject::Create("c", root)->AddComponent<Tagged>(6);
    // This also hides b1, whose own flag stays on, so both 4 and 5 drop out of look-ups that skip
    // inactive objects.
    b->SetActive(false);

    auto values = [](const std::vector<Tagged*>& v) {
        std::vector<int> out;
        for (auto* t : v) out.push_back(t->value);
        return out;
    };
    EXPECT_EQ(values(root->GetComponentsInChildren<Tagged>()), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(values(root->GetComponentsInChildren<Tagged>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b->GetComponentInChildren<Tagged>(), nullptr);
    // The search starts at the object itself, so b's own 4 is found before the 5 of its child.
    // Without the flag nothing is found, as b is inactive.
    EXPECT_EQ(b->GetComponentInChildren<Tagged>(true)->value, 4);
    // The upward search starts at the object itself too: 5 from b1, not 4 from its parent.
    EXPECT_EQ(b1->GetComponentInParent<Tagged>(true)->value, 5);
    EXPECT_EQ(a->GetComponentInParent<Recorder>(), nullptr);
    EXPECT_EQ(values(FindObjectsOfType<Tagged>()), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(values(FindObjectsOfType<Tagged>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The path is relative to the transform it is called on, with a slash between levels, and it
    // resolves even though b is inactive.
    EXPECT_EQ(root->transform().Find("b/b1"), &b1->transform());
    EXPECT_EQ(root->transform().Find("b/zz"), nullptr);

    // Templates are detached: look-ups go by activeSelf there.
    auto tmpl = SceneObject::CreateDetached("tmpl");
    SceneObject* off = SceneObject::Create("off", tmpl.get());
    off->AddComponent<Tagged>(7);
    off->SetActive(false);
    SceneObject::Create("on", tmpl.get())->AddComponent<Tagged>(8);
    EXPECT_EQ(values(tmpl->GetComponentsInChildren<Tagged>()), (std::vector<int>{8}));
    EXPECT_EQ(FindObjectsOfType<Tagged>(true).size(), 6u);  // templates are in no scene
}

// Look-ups remember their answer per component type; asking again, through a base, a sibling
// or an interface that is no component, must keep giving each object's own answer.
TEST_F(SceneTree, LookupsByBaseSiblingAndInterfaceStayExact) {
    // Derives from Component directly, not through ComponentT, and must still work as a look-up
    // type.
    struct Shape : Component {
        int sides = 0;
    };
    struct Square : ComponentT<Square, Shape> {
        Square() { sides = 4; }
    };
    struct Triangle : ComponentT<Triangle, Shape> {
        Triangle() { sides = 3; }
    };
    // Shares no base with Component, so a look-up by this type has to reach across to another base
    // of the same object.
    struct Named {
        virtual ~Named() = default;
        virtual const char* label() const = 0;
    };
    struct Plate : ComponentT<Plate>, Named {
        const char* label() const override { return "plate"; }
    };
    SceneObject* sq = SceneObject::Create("sq");
    auto* square = sq->AddComponent<Square>();
    SceneObject* tri = SceneObject::Create("tri");
    // Plate sits in front of Triangle, so a look-up for Shape must pass over a component that does
    // not match. On sq the match is the first component.
    tri->AddComponent<Plate>();
    auto* triangle = tri->AddComponent<Triangle>();
    // The second round repeats the same questions once answers have been remembered; hits and
    // misses must both stay as they were.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(sq->GetComponent<Shape>(), square);
        EXPECT_EQ(tri->GetComponent<Shape>(), triangle);
        EXPECT_EQ(tri->GetComponent<Shape>()->sides, 3);
        EXPECT_EQ(sq->GetComponent<Triangle>(), nullptr);
        EXPECT_EQ(tri->GetComponent<Square>(), nullptr);
        EXPECT_EQ(sq->GetComponent<Named>(), nullptr);
        ASSERT_NE(tri->GetComponent<Named>(), nullptr);
        EXPECT_STREQ(tri->GetComponent<Named>()->label(), "plate");
        EXPECT_EQ(tri->GetComponents<Component>().size(), 2u);
    }
}

TEST_F(SceneTree, TransformWorldValuesFollowParents) {
    SceneObject* p = SceneObject::Create("p");
    p->transform().SetLocalPosition({10, 0, 1});
    p->transform().SetLocalRotation(90);
    p->transform().SetLocalScale({2, 2, 1});
    SceneObject* c = SceneObject::Create("c", p);
    c->transform().SetLocalPosition({1, 0, 0});

    auto near = [](Vec3 a, Vec3 b) { return Distance(a, b) < 1e-4f; };
    // Scale, then rotation, then offset: (1, 0, 0) doubled is (2, 0, 0), turned by 90 degrees it
    // is (0, 2, 0), and the parent's (10, 0, 1) makes (10, 2, 1).
    EXPECT_TRUE(near(c->transform().position(), {10, 2, 1}));
    EXPECT_FLOAT_EQ(c->transform().rotation(), 90);
    EXPECT_TRUE(near(c->transform().lossyScale(), {2, 2, 1}));

    // Setting a world position works backwards through the parent: (10, 4, 1) minus (10, 0, 1) is
    // (0, 4, 0), turned back it is (4, 0, 0), and halved it is the local (2, 0, 0).
    c->transform().SetPosition({10, 4, 1});
    EXPECT_TRUE(near(c->transform().localPosition(), {2, 0, 0}));
    p->transform().SetLocalPosition({0, 0, 0});  // cached world values refresh
    EXPECT_TRUE(near(c->transform().position(), {0, 4, 0}));

    // Reparent keeping the world placement, then without.
    SceneObject* q = SceneObject::Create("q");
    q->transform().SetLocalPosition({5, 5, 0});
    // The new parent is neither turned nor scaled and sits at (5, 5, 0), so the local values must
    // be rewritten for the world placement to stay put.
    ASSERT_TRUE(c->transform().SetParent(&q->transform(), true));
    EXPECT_TRUE(near(c->transform().position(), {0, 4, 0}));
    EXPECT_FLOAT_EQ(c->transform().rotation(), 90);
    // Without keeping the placement the local values stay, and with no parent they are the world
    // values as well.
    ASSERT_TRUE(c->transform().SetParent(nullptr, false));
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_TRUE(near(c->transform().position(), c->transform().localPosition()));

    // Moving under your own child is refused.
    SceneObject* cc = SceneObject::Create("cc", c);
    // Accepting this would close a loop, c above cc above c, and a walk up the parents would never
    // reach a root.
    EXPECT_FALSE(c->transform().SetParent(&cc->transform()));
    EXPECT_TRUE(log().ContainsError("cannot move"));
}

TEST_F(SceneTree, ReparentingMovesActivationAndSiblingOrder) {
    SceneObject* off = SceneObject::Create("off");
    off->SetActive(false);
    SceneObject* o = SceneObject::Create("o");
    o->AddComponent<Recorder>("o");
    Take();
    // The object's own flag stays on; it stops being active only because of its new parent, and
    // leaving that parent enables it again without a second Awake.
    o->transform().SetParent(&off->transform());
    EXPECT_EQ(Take(), (V{"o.OnDisable"}));
    o->transform().SetParent(nullptr);
    EXPECT_EQ(Take(), (V{"o.OnEnable"}));

    SceneObject* p = SceneObject::Create("p");
    for (const char* n : {"a", "b", "c"}) SceneObject::Create(n, p);
    // Moves c to the front and keeps the rest in order: a, b, c becomes c, a, b, which leaves a at
    // index 1.
    p->GetChild(2)->transform().SetAsFirstSibling();
    std::string order;
    p->ForEachChild([&](SceneObject& ch) { order += ch.name(); });
    EXPECT_EQ(order, "cab");
    EXPECT_EQ(p->GetChild(1)->transform().GetSiblingIndex(), 1u);
}

TEST_F(SceneTree, LayerNamesAndMasks) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Slot"), 6);
    EXPECT_EQ(Layers::NameToLayer("nope"), -1);
    // Each layer sets the bit of its own number, 6 for Slot and 7 for Ground.
    EXPECT_EQ(Layers::GetMask({"Slot", "Ground"}), (1u << 6) | (1u << 7));
    SceneObject* o = SceneObject::Create("o");
    // A number out of range is clamped to the highest layer, 31. Wrapping round at 32 would give 8
    // instead.
    o->SetLayer(40);
    EXPECT_EQ(o->layer(), 31);
}

}  // namespace
