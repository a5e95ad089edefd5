/*
 * Exercises the life of pooled units from template to pool and back. Templates come from the
 * fixture, Content::Emit makes or reuses a unit, and Kill, DestroyObj, a timer or KillEverything
 * ends its life. A killed unit waits in the pool, so the next emission from its template returns
 * the same pointer, which the tests compare to prove reuse. While a unit lives, the query settings
 * of its template decide which static ILiveContentPoolable lists hold it.
 */
#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "board/ContentPoolable.h"

using namespace game;
using coretest::Unit;

namespace {
class Poolable : public coretest::CoreTest {};
}  // namespace

// The change count follows two lives of one object: emitted 1, killed 2, emitted again 3,
// destroyed 4. The quiet template names the same list, but with isQuery false its unit neither
// joins a list nor raises the count.
TEST_F(Poolable, QueryListMembershipFollowsTheLife) {
    Unit& tmpl = UnitTemplate("Hero");
    tmpl.isQuery = true;
    tmpl.queryIndexs = {QueryID::AllCharacter};
    Unit& quiet = UnitTemplate("Quiet");
    quiet.isQuery = false;
    quiet.queryIndexs = {QueryID::AllCharacter, QueryID::Player};
    int changes = 0;
    ILiveContentPoolable::AddListener(QueryID::AllCharacter, this, "count", [&] { ++changes; });

    Unit* hero = Content::Emit<Unit>(&tmpl);
    Unit* other = Content::Emit<Unit>(&quiet);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ILiveContentPoolable::GetAll<Unit>(QueryID::AllCharacter), (std::vector<Unit*>{hero}));
    EXPECT_TRUE(ILiveContentPoolable::GetAll<Unit>(QueryID::Player).empty());
    hero->Kill();
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(ILiveContentPoolable::GetAll<Unit>(QueryID::AllCharacter).empty());

    Unit* again = Content::Emit<Unit>(&tmpl);  // the same pooled object, registered anew
    EXPECT_EQ(again, hero);
    EXPECT_EQ(ILiveContentPoolable::QueryCount(QueryID::AllCharacter), 1);
    again->DestroyObj();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(ILiveContentPoolable::QueryCount(QueryID::AllCharacter), 0);
    EXPECT_FALSE(again->gameObject().IsAlive());  // destroyed, not pooled
    EXPECT_NE(other, nullptr);
}

TEST_F(Poolable, SeveralListsComeListAfterList) {
    Unit& enemy = UnitTemplate("Enemy");
    enemy.isQuery = true;
    // AllCharacter is named twice and duplicates are kept, so the enemy is listed there two times
    // until one Kill clears both entries.
    enemy.queryIndexs = {QueryID::AllEnemy, QueryID::AllCharacter, QueryID::AllCharacter};
    Unit& player = UnitTemplate("Player");
    player.isQuery = true;
    player.queryIndexs = {QueryID::AllCharacter, QueryID::Player};
    Unit* e = Content::Emit<Unit>(&enemy);
    Unit* p = Content::Emit<Unit>(&player);
    EXPECT_EQ(ILiveContentPoolable::GetAll<Unit>(QueryID::AllCharacter), (std::vector<Unit*>{e, e, p}));
    // The lists are joined in the order of the ids asked for.
    EXPECT_EQ(ILiveContentPoolable::GetAll<Unit>({QueryID::AllEnemy, QueryID::Player}),
              (std::vector<Unit*>{e, p}));
    EXPECT_TRUE(ILiveContentPoolable::GetAll<Unit>(QueryID::None).empty());
    e->Kill();
    EXPECT_EQ(ILiveContentPoolable::GetAll<Unit>(QueryID::AllCharacter), (std::vector<Unit*>{p}));
}

// Each pass uses its own template name, so its unit starts with no kills. The 1.5 s limit is
// checked from both sides: registered after 1.4 s, gone after 1.6 s.
TEST_F(Poolable, AutoKillOncePerEmission) {
    for (bool notices : {false, true}) {
        SCOPED_TRACE(notices ? "pool notices on" : "pool notices off");
        pool().sendNotices = notices;
        Unit& tmpl = UnitTemplate(notices ? "FxOn" : "FxOff");
        tmpl.autoKill = true;
        tmpl.liveTime = 1.5f;
        Unit* fx = Content::Emit<Unit>(&tmpl);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->routineCount(), 1u);  // one timer even when both the notice and the registration ask
        RunSeconds(1.4);
        EXPECT_TRUE(fx->isRegistered());
        RunSeconds(0.2);
        EXPECT_FALSE(fx->isRegistered());
        EXPECT_EQ(fx->kills, 1);
        EXPECT_TRUE(pool().IsKept(fx->gameObject()));

        // A second life times itself anew; killing it early leaves no timer behind.
        Unit* again = Content::Emit<Unit>(&tmpl);
        ASSERT_EQ(again, fx);
        RunSeconds(0.5);
        again->Kill();
        Unit* third = Content::Emit<Unit>(&tmpl);
        // A timer left over from the life killed at 0.5 s would fire 1.0 s into this one, so being
        // registered at 1.2 s rules it out.
        RunSeconds(1.2);
        EXPECT_TRUE(third->isRegistered());  // the killed life's timer did not carry over
        RunSeconds(0.4);
        EXPECT_FALSE(third->isRegistered());
        EXPECT_EQ(fx->kills, 3);
    }
}

TEST_F(Poolable, ZeroLiveTimeNeverRemovesItself) {
    Unit& tmpl = UnitTemplate("Forever");
    tmpl.autoKill = true;
    // Even with autoKill set, a liveTime of 0 means no time limit, not an immediate kill.
    tmpl.liveTime = 0;
    Unit* fx = Content::Emit<Unit>(&tmpl);
    RunSeconds(3);
    EXPECT_TRUE(fx->isRegistered());
}

TEST_F(Poolable, SpawnAndDespawnListenersLastOneLife) {
    Unit& tmpl = UnitTemplate("Cell");
    Unit* cell = Content::Emit<Unit>(&tmpl);
    cell->Kill();  // now waiting in the pool
    int spawned = 0, despawned = 0;
    cell->OnSpawnEvent.AddListener(this, "s", [&] { ++spawned; });
    cell->OnDespawnEvent.AddListener(this, "d", [&] { ++despawned; });
    ASSERT_EQ(Content::Emit<Unit>(&tmpl), cell);
    EXPECT_EQ(spawned, 1);
    cell->Kill();
    cell->Kill();  // a second kill of the same life does nothing
    EXPECT_EQ(despawned, 1);
    // Counts the kill made before the listeners were added and the first of the two above.
    EXPECT_EQ(cell->kills, 2);
    ASSERT_EQ(Content::Emit<Unit>(&tmpl), cell);
    cell->Kill();
    EXPECT_EQ(spawned, 1);
    EXPECT_EQ(despawned, 1);
}

TEST_F(Poolable, EmitByItemID) {
    UnitTemplate("Slot", ItemID::Slot_0);
    UnitTemplate("Mark", ItemID::CanMerge_fx);
    // Two templates share this id and the earlier one wins, as the name check below shows.
    UnitTemplate("Mark2", ItemID::CanMerge_fx);
    Item* mark = ContentPoolable::Emit(ItemID::CanMerge_fx);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->id, ItemID::CanMerge_fx);
    EXPECT_EQ(mark->name(), "Mark");
    // No template bears the id: the first Item template is copied.
    Item* fallback = ContentPoolable::Emit(ItemID::Gold);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->id, ItemID::Slot_0);
    mark->Kill();
    EXPECT_EQ(ContentPoolable::Emit(ItemID::CanMerge_fx), mark);  // reused from the pool
}

TEST_F(Poolable, KillEverythingDropsQueryListeners) {
    Unit& tmpl = UnitTemplate("Hero");
    tmpl.isQuery = true;
    tmpl.queryIndexs = {QueryID::Enemy};
    int changes = 0;
    ILiveContentPoolable::AddListener(QueryID::Enemy, this, "count", [&] { ++changes; });
    Unit* a = Content::Emit<Unit>(&tmpl);
    Content::Emit<Unit>(&tmpl);
    EXPECT_EQ(changes, 2);
    ContentPoolable::KillEverything();
    EXPECT_EQ(changes, 2);  // removals after the listeners were dropped
    EXPECT_EQ(ILiveContentPoolable::QueryCount(QueryID::Enemy), 0);
    EXPECT_EQ(a->kills, 1);
    ILiveContentPoolable::InitAll();
    // The list fills again after InitAll, but the dropped listener stays gone, so the count
    // remains 2.
    Content::Emit<Unit>(&tmpl);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ILiveContentPoolable::QueryCount(QueryID::Enemy), 1);
}
