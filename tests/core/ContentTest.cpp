/*
 * Checks how registered templates become live copies and how those copies are found and removed.
 * The fixture builds an engine and a registry for each test, and its helpers register detached
 * templates. Emit copies a template, initializes the copy and enters it in the live list that the
 * ILiveContent queries read, while GetItem makes a copy that stays off that list. Kill takes an
 * object off the list and runs OnKill, after which pooled content returns to the pool and other
 * content is destroyed.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/Content.h"
#include "board/ContentPoolable.h"

using namespace game;
using coretest::Marker;
using coretest::Plain;
using coretest::Unit;

namespace {
// The trailing underscore keeps this name apart from game::Content, which the using directive
// makes visible; without it, unqualified uses of Content would be ambiguous.
class Content_ : public coretest::CoreTest {};
}  // namespace

TEST_F(Content_, FirstRegisteredTemplateWins) {
    Unit& a = UnitTemplate("A");
    Unit& b = UnitTemplate("B");
    // Unit A keeps the default hp of 10, so the predicate hp > 50 further down can match only this
    // template.
    b.hp = 99;
    Template("Bare");
    EXPECT_EQ(Content::GetPrefab("B"), &b.gameObject());
    EXPECT_EQ(Content::GetPrefab("Nope"), nullptr);
    EXPECT_EQ(Content::GetPrefab<Unit>("B"), &b);
    // A known name whose template lacks the requested component gives nullptr, not an error.
    EXPECT_EQ(Content::GetPrefab<Plain>("B"), nullptr);
    EXPECT_EQ(Content::GetPrefab<Unit>(), &a);
    EXPECT_EQ(Content::GetPrefab<Unit>([](Unit& u) { return u.hp > 50; }), &b);
    EXPECT_EQ(Content::GetPrefabList<Unit>(), (std::vector<Unit*>{&a, &b}));  // "Bare" has no Unit
    // A null reference is allowed and means any template with a Unit; the first one registered is
    // A.
    Unit* clone = Content::Emit<Unit>(nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->original.Get(), &a.gameObject());
}

TEST_F(Content_, EmitFromACloneCopiesItsTemplate) {
    Unit& tmpl = UnitTemplate("Soldier");
    Unit* first = Content::Emit<Unit>(&tmpl);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Soldier");
    EXPECT_EQ(first->inits, 1);
    first->hp = 3;
    // Emitting from a live clone goes back to the template recorded in its original, so the hp of
    // 3 set above is not carried over.
    Unit* second = Content::Emit<Unit>(first);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->hp, 10);  // the template's state, not the clone's
    EXPECT_EQ(second->original.Get(), &tmpl.gameObject());
    // The live list keeps the order of emission, and this comparison depends on it.
    EXPECT_EQ(ILiveContent::GetAll<Unit>(), (std::vector<Unit*>{first, second}));
    EXPECT_EQ(tmpl.inits, 0);  // the template itself is never registered
}

TEST_F(Content_, EmitByNameAndByType) {
    Template("Flag").AddComponent<Marker>();
    UnitTemplate("Soldier");
    ILiveContent* flag = Content::Emit("Flag");
    ASSERT_NE(flag, nullptr);
    EXPECT_NE(dynamic_cast<Marker*>(flag), nullptr);
    Unit* soldier = Content::Emit<Unit>("Soldier");
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->name(), "Soldier");
    // Without a name the type alone decides: "Flag" was registered first but has no Unit, so
    // "Soldier" is chosen.
    ILiveContent* any = Content::Emit(ComponentType::Of<Unit>(), std::nullopt);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->name(), "Soldier");
    // Asking for the base type counts live content of any kind: the flag and the two soldiers.
    EXPECT_EQ(ILiveContent::Count<ILiveContent>(), 3);
}

TEST_F(Content_, FailedEmitsRaiseTheirTextAndEmitNothing) {
    Unit& tmpl = UnitTemplate("Soldier");
    Template("Bare").AddComponent<Plain>();
    // This Unit was built by hand, so it is neither a registered template nor a clone of one, and
    // Emit has nothing to copy from.
    engine::SceneObject* stray = engine::SceneObject::Create("Stray");
    Unit* foreign = stray->AddComponent<Unit>();
    // Taken after the stray object is created, so that object is part of the baseline and any
    // further root would be a leftover of a failed emit.
    size_t roots = RootCount();
    struct Case {
        const char* what;
        std::function<void()> emit;
        std::string message;
    } cases[] = {
        {"unknown name", [] { Content::Emit<Unit>("Nobody"); }, Content::kWrongName},
        {"unknown name, untyped", [] { Content::Emit("Nobody"); }, Content::kWrongName},
        {"unknown name by type", [] { Content::Emit(ComponentType::Of<Unit>(), "Nobody"); },
         Content::kWrongName},
        {"not live content", [] { Content::Emit(ComponentType::Of<Plain>(), "Bare"); },
         Content::kWrongRefType},
        {"foreign reference", [&] { Content::Emit<Unit>(foreign); }, Content::kWrongReference},
    };
    for (const auto& c : cases) {
        try {
            c.emit();
            // ADD_FAILURE records the missing error without leaving the test, so the remaining
            // cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ContentError& e) {
            // The message is a std::string, so this compares text and not pointers.
            EXPECT_EQ(e.what(), c.message) << c.what;
        }
    }
    EXPECT_STREQ(Content::kWrongName,
                 "This is a wrong name. Content manager dosn't contain anything like this.");
    EXPECT_EQ(ILiveContent::all().count(), 0u);
    EXPECT_EQ(RootCount(), roots);
    EXPECT_EQ(tmpl.inits, 0);
}

TEST_F(Content_, GetItemMakesCopiesThatAreNotLive) {
    UnitTemplate("Soldier");
    engine::SceneObject* copy = Content::GetItem("Soldier", {1, 2, 0}, 45);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), (engine::Vec3{1, 2, 0}));
    EXPECT_FLOAT_EQ(copy->transform().rotation(), 45);
    EXPECT_NE(Content::GetItem<Unit>("Soldier"), nullptr);
    EXPECT_NE(Content::GetItem<Unit>(), nullptr);
    // An unknown name yields nullptr here, where Emit would throw.
    EXPECT_EQ(Content::GetItem("Nobody"), nullptr);
    EXPECT_TRUE(ILiveContent::GetAll<Unit>().empty());
}

TEST_F(Content_, DuplicateTemplateNamesFailTheBuild) {
    UnitTemplate("Twin");
    UnitTemplate("Twin");
    // Registering both twins succeeds; the clash surfaces only when the registry is built. The
    // failed build leaves it uninitialized, so the later lookup throws as well instead of picking
    // one of the two.
    EXPECT_THROW(registry->Initialize(), ContentError);
    EXPECT_FALSE(registry->IsInitialized());
    EXPECT_THROW(Content::GetPrefab("Twin"), ContentError);
}

TEST_F(Content_, NoRegistryMeansNothing) {
    UnitTemplate("Soldier");
    // With the registry object gone Content::main() is null, and from then on lookups and emits
    // return null or empty, without throwing.
    engine::Destroy(registryObject);
    EXPECT_EQ(Content::main(), nullptr);
    EXPECT_EQ(Content::GetPrefab("Soldier"), nullptr);
    EXPECT_TRUE(Content::GetPrefabList<Unit>().empty());
    EXPECT_EQ(Content::Emit<Unit>("Soldier"), nullptr);
    EXPECT_EQ(ContentPoolable::Emit(ItemID::Danh_Gan_1), nullptr);
}

TEST_F(Content_, LiveListMatchRuleAndKill) {
    Unit& a = UnitTemplate("A");
    Unit& b = UnitTemplate("B");
    Template("Flag").AddComponent<Marker>();
    Unit* a1 = Content::Emit<Unit>(&a);
    Unit* b1 = Content::Emit<Unit>(&b);
    Unit* a2 = Content::Emit<Unit>(&a);
    auto* flag = dynamic_cast<Marker*>(Content::Emit("Flag"));
    a2->hp = 1;
    EXPECT_EQ(ILiveContent::GetAll<Unit>(), (std::vector<Unit*>{a1, b1, a2}));
    // A null predicate sets no condition; the second argument keeps only clones of the given
    // template, which leaves out b1.
    EXPECT_EQ(ILiveContent::GetAll<Unit>(nullptr, &a.gameObject()), (std::vector<Unit*>{a1, a2}));
    EXPECT_EQ(ILiveContent::GetAll<Unit>([](Unit& u) { return u.hp < 5; }), (std::vector<Unit*>{a2}));
    EXPECT_EQ(ILiveContent::Count<ILiveContent>(), 4);
    EXPECT_TRUE(ILiveContent::Contains<Marker>());
    EXPECT_FALSE(ILiveContent::Contains<Unit>([](Unit& u) { return u.hp > 100; }));

    // Content is equal when it stems from the same template, whatever its state: a2 has hp 1 and
    // a1 has 10.
    EXPECT_TRUE(a1->EqualContent(a2));
    EXPECT_FALSE(a1->EqualContent(b1));
    EXPECT_TRUE(a1->EqualContent(&a));  // one is the other's template
    EXPECT_TRUE(a.EqualContent(a1));
    EXPECT_FALSE(a1->EqualContent(nullptr));
    EXPECT_TRUE(a1->EqualContent(a1));

    a1->Kill();
    flag->Kill();
    EXPECT_EQ(ILiveContent::GetAll<Unit>(), (std::vector<Unit*>{b1, a2}));
    EXPECT_FALSE(ILiveContent::Contains<Marker>());
    EXPECT_EQ(flag->kills, 1);
    EXPECT_FALSE(flag->gameObject().IsAlive());    // plain live content is destroyed
    EXPECT_TRUE(pool().IsKept(a1->gameObject()));  // pooled content goes back
}

TEST_F(Content_, KillEverythingKillsEachOnce) {
    Unit& a = UnitTemplate("A");
    Template("Flag").AddComponent<Marker>();
    std::vector<engine::Ref<Unit>> units;
    // Held through Ref because a Ref tests false once its object is destroyed, which lets the loop
    // below confirm that pooled units survive the sweep.
    for (int i = 0; i < 40; ++i) units.emplace_back(Content::Emit<Unit>(&a));
    auto* flag = dynamic_cast<Marker*>(Content::Emit("Flag"));
    engine::Ref<Marker> flagRef(flag);
    // This unit is off the list before the sweep, so its count must still be 1 afterwards; a
    // second OnKill would make it 2.
    units[3]->Kill();  // already gone before the sweep
    ILiveContent::KillEverything();
    EXPECT_EQ(ILiveContent::all().count(), 0u);
    EXPECT_TRUE(ILiveContent::GetAll<ILiveContent>().empty());
    for (auto& u : units) {
        ASSERT_TRUE(u);
        EXPECT_EQ(u->kills, 1);
        EXPECT_TRUE(pool().IsKept(u->gameObject()));
    }
    EXPECT_FALSE(flagRef);  // destroyed, once (its OnKill ran before)
}

TEST_F(Content_, LiveListSurvivesManyRemovals) {
    Unit& a = UnitTemplate("A");
    std::vector<Unit*> live;
    // Of the 300 units, indices 0, 3, ... 297 stay, so 100 are kept and 200 killed. The list is
    // compared in order, so removals must not reorder the survivors.
    for (int i = 0; i < 300; ++i) live.push_back(Content::Emit<Unit>(&a));
    // Kill every unit whose index is not a multiple of 3, front to back: many squeezes.
    std::vector<Unit*> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 3 == 0)
            kept.push_back(live[i]);
        else
            live[i]->Kill();
    }
    EXPECT_EQ(ILiveContent::GetAll<Unit>(), kept);
    for (Unit* u : kept) u->Kill();
    EXPECT_TRUE(ILiveContent::GetAll<Unit>().empty());
}
