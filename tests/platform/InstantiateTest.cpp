/*
 * Clones object trees and checks what the copy shares with its source. Linker carries one
 * reference of each shape to be remapped (object, component, list) and counts its awakes. The
 * tests build a detached template, instantiate it and compare both sides: references into the
 * copied tree must move to the copy, references out of it must stay, and a part wakes once it is
 * active in the copy.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "platform/scene/SceneManager.h"

using namespace engine;
using enginetest::EngineTest;

namespace {

struct Linker : ComponentT<Linker> {
    int value = 0;
    Ref<SceneObject> target;
    Ref<Linker> peer;
    std::vector<Ref<Component>> list;
    int awakes = 0;
    void Awake() override { ++awakes; }
    void RemapRefs(const RefRemap& m) override {
        m.Remap(target);
        m.Remap(peer);
        m.Remap(list);
    }
};

using Instantiation = EngineTest;

TEST_F(Instantiation, InnerRefsPointIntoTheCopyOuterRefsStay) {
    SceneObject* outside = SceneObject::Create("outside");
    auto* outsideLinker = outside->AddComponent<Linker>();

    auto tmpl = SceneObject::CreateDetached("unit");
    tmpl->transform().SetLocalPosition({1, 2, 0});
    tmpl->SetLayer(11);
    tmpl->SetTag("Player");
    SceneObject* body = SceneObject::Create("body", tmpl.get());
    auto* rootLinker = tmpl->AddComponent<Linker>();
    auto* bodyLinker = body->AddComponent<Linker>();
    rootLinker->value = 7;
    rootLinker->target = body;
    rootLinker->peer = bodyLinker;
    // One entry inside the tree and one outside, so a single list shows both outcomes: entry 0
    // moves to the copy, entry 1 stays.
    rootLinker->list = {bodyLinker, outsideLinker};
    bodyLinker->target = outside;
    // The two peers point at each other, so whichever Linker is copied first refers to one that
    // has no copy yet.
    bodyLinker->peer = rootLinker;
    EXPECT_EQ(rootLinker->awakes, 0);  // templates never wake

    SceneObject* copy = Instantiate(*tmpl);
    ASSERT_NE(copy, nullptr);
    auto* c = copy->GetComponent<Linker>();
    SceneObject* cbody = copy->GetChild(0);
    auto* cb = cbody->GetComponent<Linker>();
    EXPECT_EQ(copy->name(), "unit");
    EXPECT_EQ(copy->layer(), 11);
    EXPECT_EQ(copy->tag(), "Player");
    EXPECT_EQ(copy->transform().position(), Vec3(1, 2, 0));
    EXPECT_EQ(c->value, 7);
    EXPECT_EQ(c->target.Get(), cbody);
    EXPECT_EQ(c->peer.Get(), cb);
    ASSERT_EQ(c->list.size(), 2u);
    EXPECT_EQ(c->list[0].Get(), cb);
    EXPECT_EQ(c->list[1].Get(), outsideLinker);
    EXPECT_EQ(cb->target.Get(), outside);
    EXPECT_EQ(cb->peer.Get(), c);
    EXPECT_EQ(c->awakes, 1);
    EXPECT_TRUE(copy->activeInHierarchy());
    // The template is untouched.
    EXPECT_EQ(rootLinker->target.Get(), body);
    EXPECT_FALSE(tmpl->activeInHierarchy());

    // Copying a live copy works the same, and the placement overload sets the world position.
    SceneObject* again = Instantiate(*copy, Vec3{5, 5, 0}, 45, outside);
    EXPECT_EQ(again->parent(), outside);
    EXPECT_EQ(again->transform().position(), Vec3(5, 5, 0));
    EXPECT_EQ(again->GetComponent<Linker>()->target.Get(), again->GetChild(0));
    // Given a component, Instantiate copies the object that owns it and returns the matching
    // component of the new object.
    auto* fromComponent = Instantiate(*cb);
    ASSERT_NE(fromComponent, nullptr);
    EXPECT_EQ(fromComponent->peer.Get(), c);  // the copied object's root was body: rootLinker is outside
}

TEST_F(Instantiation, InactiveTemplatePartsStayInactiveInTheCopy) {
    auto tmpl = SceneObject::CreateDetached("t");
    SceneObject* hidden = SceneObject::Create("hidden", tmpl.get());
    hidden->SetActive(false);
    auto* l = hidden->AddComponent<Linker>();
    (void)l;
    SceneObject* copy = Instantiate(*tmpl);
    EXPECT_FALSE(copy->GetChild(0)->activeInHierarchy());
    EXPECT_EQ(copy->GetChild(0)->GetComponent<Linker>()->awakes, 0);
    // Awake was only put off: the first activation runs it inside SetActive, with no frame in
    // between.
    copy->GetChild(0)->SetActive(true);
    EXPECT_EQ(copy->GetChild(0)->GetComponent<Linker>()->awakes, 1);
}

TEST_F(Instantiation, DestroyingADetachedRootIsRefused) {
    auto tmpl = SceneObject::CreateDetached("t");
    // The unique_ptr owns the detached root, so Destroy leaves it alive and logs an error instead.
    Destroy(tmpl.get());
    EXPECT_TRUE(tmpl->IsAlive());
    EXPECT_TRUE(log().ContainsError("detached root"));
}

}  // namespace
