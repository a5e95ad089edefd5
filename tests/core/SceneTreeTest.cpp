/*
 * Checks the tree helpers in Utils on a small fixed hierarchy that the fixture rebuilds for each
 * test. The helpers list descendants, find one by path, reset a transform, destroy children and
 * set a layer on a whole subtree. Two objects share the name x, so lookups by name also show the
 * order in which the tree is searched.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Utils.h"
#include "platform/scene/Layers.h"

using namespace game;

namespace {

// root
//   a
//     a1
//       x
//   b
//     x
class SceneTree : public coretest::CoreTest {
protected:
    engine::SceneObject *root, *a, *a1, *ax, *b, *bx;
    void SetUp() override {
        CoreTest::SetUp();
        root = engine::SceneObject::Create("root");
        a = engine::SceneObject::Create("a", root);
        a1 = engine::SceneObject::Create("a1", a);
        ax = engine::SceneObject::Create("x", a1);
        b = engine::SceneObject::Create("b", root);
        bx = engine::SceneObject::Create("x", b);
    }
    static std::vector<std::string> Names(const std::vector<engine::Transform*>& ts) {
        std::vector<std::string> out;
        // A star marks an object without a parent, so a root that slipped into a listing would
        // show up as "root*".
        for (auto* t : ts) out.push_back(t->gameObject().name() + (t->gameObject().parent() ? "" : "*"));
        return out;
    }
};

}  // namespace

TEST_F(SceneTree, AllChildIsDepthFirst) {
    EXPECT_EQ(Names(Utils::AllChild(root->transform(), true)),
              (std::vector<std::string>{"a", "a1", "x", "b", "x"}));
    EXPECT_EQ(Names(Utils::AllChild(root->transform(), false)), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Names(Utils::AndAllChild(a->transform())), (std::vector<std::string>{"a", "a1", "x"}));
}

// Each path segment is searched among all descendants of the previous match, with either slash as
// separator. "b/a1" finds nothing because a1 lies under a, not b, and empty paths give nullptr
// too.
TEST_F(SceneTree, GetChildByPath) {
    struct Case {
        const char* path;
        engine::SceneObject* expected;
    } cases[] = {
        {"a", nullptr},                                          // filled below
        {"a/a1/x", nullptr}, {"b\\x", nullptr}, {"x", nullptr},  // the first x in depth-first order
        {"a/x", nullptr},  // matches among all descendants, not only children
        {"b/a1", nullptr},   {"", nullptr},     {"/", nullptr}, {"a/zzz", nullptr},
    };
    cases[0].expected = a;
    cases[1].expected = ax;
    cases[2].expected = bx;
    cases[3].expected = ax;
    cases[4].expected = ax;
    for (const auto& c : cases) {
        engine::Transform* t = Utils::GetChildByPath(root->transform(), c.path);
        EXPECT_EQ(t ? &t->gameObject() : nullptr, c.expected) << c.path;
    }
}

TEST_F(SceneTree, ResetAndDestroyChilds) {
    a->transform().SetLocalPosition({1, 2, 3});
    a->transform().SetLocalRotation(30);
    a->transform().SetLocalScale({2, 2, 2});
    Utils::Reset(a->transform());
    EXPECT_EQ(a->transform().localPosition(), (engine::Vec3{0, 0, 0}));
    EXPECT_EQ(a->transform().localRotation(), 0);
    EXPECT_EQ(a->transform().localScale(), (engine::Vec3{1, 1, 1}));

    // These references turn false once their objects are destroyed, whereas the raw pointers of
    // the fixture must not be used after the next call. The reference to the deeper x shows that
    // whole subtrees go, and no frame is run before the checks.
    engine::Ref<engine::SceneObject> ra(a), rb(b), rax(ax);
    Utils::DestroyChilds(root->transform(), true);
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rax);
    EXPECT_EQ(root->childCount(), 0u);
}

TEST_F(SceneTree, SetLayerRecursive) {
    EXPECT_TRUE(Utils::SetLayerRecursive(*a, "Character"));
    int character = engine::Layers::NameToLayer("Character");
    EXPECT_EQ(a->layer(), character);
    EXPECT_EQ(ax->layer(), character);
    EXPECT_EQ(b->layer(), 0);
    // An unknown layer name is reported through the return value.
    EXPECT_FALSE(Utils::SetLayerRecursive(*a, "NoSuchLayer"));
}
