// The game's records as NRBF graphs: round trips, the class layout .NET gives them, tolerance of
// older or foreign files, and errors that name the field.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Samples.h"
#include "profile/nrbf/NrbfWriter.h"

namespace game {
namespace {

using namespace nrbf;

// The full names .NET puts between the inner brackets of a generic type's name. The runtime's own
// Int32 comes from mscorlib, so it has a different version and key token from the game's types.
const std::string kItemIdName = "ItemID, GridLegion, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kInt32Name =
    "System.Int32, mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Follows a reference to its object. The value must be one that refers to an object, not a null or
// a primitive.
const Object& Obj(const Graph& g, const Value& v) {
    return g.at(v.object);
}
const Value& MemberOf(const Graph& g, const Object& o, const std::string& name) {
    // Values have no names of their own: position i in the class's member list is position i in
    // the object's values. A missing name gives -1, and the expectation reports which one it was
    // before that index is used.
    int i = o.classInfo->Find(name);
    EXPECT_GE(i, 0) << name;
    (void)g;
    return o.values.at(static_cast<size_t>(i));
}

// Graph edits for hand-made variants of a record.
class Edit {
public:
    // Keeps a reference to the object, not a copy, so the object must stay where it is while the
    // Edit is in use. Code that adds objects to the graph does so before making one.
    explicit Edit(Object& object) : object_(object) {}

    // The object's own copy of its class, so edits leave other objects of the class alone.
    ClassInfo& Info() {
        // Copies the class on the first change only; later edits through the same Edit keep
        // working on that copy.
        if (!own_) {
            own_ = std::make_shared<ClassInfo>(*object_.classInfo);
            object_.classInfo = own_;
        }
        return *own_;
    }
    void Remove(const std::string& name) {
        int i = object_.classInfo->Find(name);
        ASSERT_GE(i, 0) << name;
        auto& members = Info().members;
        // Both lists lose the same index. Erasing from one alone would shift every later value
        // onto the wrong member.
        members.erase(members.begin() + i);
        object_.values.erase(object_.values.begin() + i);
    }
    void Set(const std::string& name, Value v) {
        // Replaces the value but not the declared type. When the new value is of another kind,
        // SetType has to go with it, as in the mismatch cases below.
        object_.values.at(static_cast<size_t>(object_.classInfo->Find(name))) = v;
    }
    void SetType(const std::string& name, TypeInfo t) {
        Info().members.at(static_cast<size_t>(object_.classInfo->Find(name))).type = std::move(t);
    }
    void Add(const std::string& name, TypeInfo t, Value v) {
        Info().members.push_back({name, std::move(t)});
        object_.values.push_back(std::move(v));
    }

private:
    Object& object_;
    // Null until the first change to the class, so an Edit that only sets values leaves the shared
    // class in place.
    std::shared_ptr<ClassInfo> own_;
};

template <class T>
Decoded<T> ThroughBytes(const Graph& g) {
    // Writing and reading again puts the edited graph through the real stream format, so the
    // decoder sees what it would find in a file.
    return DecodeRecord<T>(Write(g));
}

TEST(RecordCodec, EveryRecordRoundTrips) {
    for (const AnyRecord& record : test::AllSamples()) {
        DecodedAny back = DecodeAnyRecord(EncodeAnyRecord(record));
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_TRUE(*back.value == record) << AnyRecordJson(record).dump();
    }
    // The amount pairs of price lists and rewards.
    std::vector<ItemValue> prices = {{ItemID::Gold, 288}, {ItemID::Danh_Gan_1, -1}};
    Decoded<std::vector<ItemValue>> list = DecodeRecord<std::vector<ItemValue>>(EncodeRecord(prices));
    ASSERT_TRUE(list.ok()) << list.error;
    EXPECT_EQ(*list.value, prices);
    ItemValueFloat f{ItemID::Gold, 0.1f};
    // Compares the optional result itself, so a failed decode, which holds no value, fails here
    // too.
    EXPECT_EQ(DecodeRecord<ItemValueFloat>(EncodeRecord(f)).value, f);
}

// Records are written straight to bytes, not through a graph: the generic writer, given the
// graph read back, must produce the same stream (ids, layout reuse, order of referred objects).
TEST(RecordCodec, RecordWriterAgreesWithGraphWriter) {
    for (const AnyRecord& record : test::AllSamples()) {
        // The visit gives each record its own static type, which the templates inside need.
        std::visit(
            [](const auto& r) {
                EXPECT_EQ(Write(ToGraph(r)), EncodeRecord(r)) << RecordTypeName<std::decay_t<decltype(r)>>();
            },
            record);
    }
    std::vector<ItemValue> prices = {{ItemID::Gold, 288}, {ItemID::Danh_Gan_1, -1}};
    EXPECT_EQ(Write(ToGraph(prices)), EncodeRecord(prices));
    ItemValueFloat f{ItemID::Gold, 0.1f};
    EXPECT_EQ(Write(ToGraph(f)), EncodeRecord(f));
}

TEST(RecordCodec, ProfileHasTheClassLayoutOfDotNet) {
    Graph g = ToGraph(test::SampleProfile());
    const Object& root = g.at(g.root);
    EXPECT_EQ(root.classInfo->name, "UserData");
    EXPECT_EQ(root.classInfo->library, kGameLibrary);
    std::vector<std::string> names;
    for (const auto& m : root.classInfo->members) names.push_back(m.name);
    std::vector<std::string> want = {"items",
                                     "heroes",
                                     "heroIDs",
                                     "tutCompleted",
                                     "usingHero",
                                     "map",
                                     "winCountMap",
                                     "doiHinh",
                                     "sessionCount",
                                     "completedTutID",
                                     "_goldBuyMeele",
                                     "_goldBuyRange",
                                     "_mapIndex",
                                     "_spriteBossIndex",
                                     "thuaSlotRangeAds",
                                     "thuaSlotMeeleAds",
                                     "isWatchAdsBuyUnit",
                                     "_usingSkill",
                                     "skills",
                                     "nextSkill",
                                     "isOpenPopupCard"};
    // Comparing whole vectors fixes the order and the number of the members, so index 0 below is
    // known to be "items".
    EXPECT_EQ(names, want);

    // Map of ItemID -> Int32 with its comparer record and pairs.
    const std::string dict =
        "System.Collections.Generic.Dictionary`2[[" + kItemIdName + "],[" + kInt32Name + "]]";
    EXPECT_EQ(root.classInfo->members[0].type, TypeInfo::SystemClass(dict));
    const Object& items = Obj(g, MemberOf(g, root, "items"));
    EXPECT_TRUE(items.classInfo->system);
    std::vector<std::string> dictMembers;
    for (const auto& m : items.classInfo->members) dictMembers.push_back(m.name);
    // The fourth member is there because this map has entries; a map that never held one has only
    // the first three.
    EXPECT_EQ(dictMembers, (std::vector<std::string>{"Version", "Comparer", "HashSize", "KeyValuePairs"}));
    const Object& comparer = Obj(g, MemberOf(g, items, "Comparer"));
    // The comparer depends on the key type: an enum key gets this one, while the Int32 keys of
    // winCountMap below get GenericEqualityComparer. It has no members, so its class name is all
    // it carries.
    EXPECT_EQ(comparer.classInfo->name,
              "System.Collections.Generic.EnumEqualityComparer`1[[" + kItemIdName + "]]");
    EXPECT_TRUE(comparer.classInfo->members.empty());
    // .NET sizes its hash tables by primes, here going from 3 to 7, so six entries need a table of
    // seven.
    EXPECT_EQ(MemberOf(g, items, "HashSize").primitive.AsInt64(), 7);  // six entries
    const Object& pairs = Obj(g, MemberOf(g, items, "KeyValuePairs"));
    // The pairs array has exactly one element per entry, without the spare slots a list's array
    // has.
    ASSERT_EQ(pairs.values.size(), 6u);
    const Object& pair = Obj(g, pairs.values[0]);
    EXPECT_EQ(pair.classInfo->name,
              "System.Collections.Generic.KeyValuePair`2[[" + kItemIdName + "],[" + kInt32Name + "]]");
    const Object& key = Obj(g, MemberOf(g, pair, "key"));
    // An enum is a value type, so the key is written in place inside its pair rather than referred
    // to.
    EXPECT_TRUE(key.inlineValue);
    EXPECT_EQ(key.classInfo->name, "ItemID");
    EXPECT_EQ(key.classInfo->members,
              (std::vector<MemberInfo>{{"value__", TypeInfo::Of(PrimitiveType::Int32)}}));

    const Object& wins = Obj(g, MemberOf(g, root, "winCountMap"));
    EXPECT_EQ(Obj(g, MemberOf(g, wins, "Comparer")).classInfo->name,
              "System.Collections.Generic.GenericEqualityComparer`1[[" + kInt32Name + "]]");

    // Lists keep the capacity .NET's growth gives them: five heroes in eight slots.
    const Object& heroes = Obj(g, MemberOf(g, root, "heroes"));
    EXPECT_EQ(heroes.classInfo->name,
              "System.Collections.Generic.List`1[[UserHero, " + std::string(kGameLibrary) + "]]");
    EXPECT_EQ(heroes.classInfo->members[0].type, TypeInfo::Class("UserHero[]", kGameLibrary));
    const Object& heroItems = Obj(g, MemberOf(g, heroes, "_items"));
    // Capacity starts at 4 and doubles, so the fifth hero takes it to 8 and leaves slots 5 to 7
    // null.
    ASSERT_EQ(heroItems.values.size(), 8u);
    EXPECT_TRUE(heroItems.values[5].IsNull() && heroItems.values[7].IsNull());
    // Spare slots of a value-type array hold zero values, not nulls.
    const Object& ids = Obj(g, MemberOf(g, Obj(g, MemberOf(g, root, "heroIDs")), "_items"));
    ASSERT_EQ(ids.values.size(), 8u);
    // Slot 6 lies beyond the count and still holds a complete ItemID object, whose value__ is 0.
    EXPECT_EQ(Obj(g, ids.values[6]).values[0], Value::Of(Primitive::Int32(0)));
    const Object& tut = Obj(g, MemberOf(g, Obj(g, MemberOf(g, root, "completedTutID")), "_items"));
    // Plain integers form a primitive array, with no object per element.
    EXPECT_EQ(tut.elementType, TypeInfo::Of(PrimitiveType::Int32));

    EXPECT_TRUE(Obj(g, MemberOf(g, root, "usingHero")).inlineValue);
    // The two members differ as value and reference types do in .NET: usingHero sits in place,
    // doiHinh is an object that is referred to.
    EXPECT_FALSE(Obj(g, MemberOf(g, root, "doiHinh")).inlineValue);
}

TEST(RecordCodec, MapThatNeverHeldAnEntryHasNoPairs) {
    Graph g = ToGraph(test::FreshProfile());
    const Object& root = g.at(g.root);
    for (const char* name : {"items", "winCountMap"}) {
        const Object& map = Obj(g, MemberOf(g, root, name));
        // The pairs member is left out altogether instead of being null, so a reader has to take
        // its absence as an empty map.
        EXPECT_EQ(map.classInfo->Find("KeyValuePairs"), -1) << name;
        EXPECT_EQ(MemberOf(g, map, "HashSize").primitive.AsInt64(), 0) << name;
    }
    Decoded<UserData> back = ThroughBytes<UserData>(g);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_TRUE(back.value->items.empty());
    EXPECT_TRUE(back.value->winCountMap.empty());
}

TEST(RecordCodec, OnlyTheListCountIsRead) {
    Graph g = ToGraph(test::SampleShop());  // two items in four slots
    // MemberOf gives read-only access, so the object's index is used to reach it again for
    // editing. Nothing is added to the graph here, so both references stay good.
    Object& list = g.objects[MemberOf(g, g.at(g.root), "listUserShopItem").object];
    Object& items = g.objects[MemberOf(g, list, "_items").object];
    ASSERT_EQ(items.values.size(), 4u);
    items.values[2] = items.values[0];  // something other than null beyond the count
    Decoded<UserShopData> back = ThroughBytes<UserShopData>(g);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.value->listUserShopItem.size(), 2u);

    // A count of 5 over an array of 4 must be an error, as the fifth element does not exist.
    Edit{list}.Set("_size", Value::Of(Primitive::Int32(5)));
    back = ThroughBytes<UserShopData>(g);
    EXPECT_NE(back.error.find("UserShopData.listUserShopItem: list size 5 exceeds its capacity 4"),
              std::string::npos)
        << back.error;
}

TEST(RecordCodec, OlderAndForeignFilesStillRead) {
    Graph g = ToGraph(test::SampleProfile());
    Edit root{g.objects[g.root]};
    root.Remove("nextSkill");
    root.Remove("isOpenPopupCard");
    // A member the record does not know must be skipped without disturbing the fields around it.
    root.Add("addedLater", TypeInfo::Of(PrimitiveType::Int64), Value::Of(Primitive::Int64(5)));
    // A null list or map reads as empty, and a null object as one with its default values.
    root.Set("completedTutID", Value::Null());
    root.Set("doiHinh", Value::Null());
    root.Set("winCountMap", Value::Null());
    Decoded<UserData> back = ThroughBytes<UserData>(g);
    ASSERT_TRUE(back.ok()) << back.error;
    UserData want = test::SampleProfile();
    // A missing field takes the value of a new record, not zero, which is why this is 1.
    want.nextSkill = 1;  // new-record values
    want.isOpenPopupCard = false;
    want.completedTutID.clear();
    want.doiHinh = {};
    want.winCountMap.clear();
    EXPECT_EQ(*back.value, want);
}

TEST(RecordCodec, MismatchesNameTheField) {
    struct Case {
        const char* name;
        std::function<void(Graph&)> edit;
        const char* message;
    };
    auto profileCase = [](auto edit) {
        return [edit](Graph& g) {
            // Each case starts from a fresh, complete profile, so its one edit is the only thing
            // that can cause the error.
            g = ToGraph(test::SampleProfile());
            edit(g);
        };
    };
    std::vector<Case> cases = {
        {"string for an int", profileCase([](Graph& g) {
             Object s;
             s.kind = ObjectKind::String;
             s.text = "12";
             // The string is added before the Edit takes its reference into the graph's objects.
             uint32_t i = g.Add(s);
             Edit e{g.objects[g.root]};
             e.SetType("map", TypeInfo::Of(BinaryType::String));
             e.Set("map", Value::Ref(i));
         }),
         "UserData.map: expected Int32, found a string"},
        {"int out of range", profileCase([](Graph& g) {
             Edit e{g.objects[g.root]};
             e.SetType("sessionCount", TypeInfo::Of(PrimitiveType::Int64));
             // 1 << 40 is 1099511627776, far above the Int32 maximum of 2147483647. It must be
             // refused, not cut down to its low 32 bits, which are all zero.
             e.Set("sessionCount", Value::Of(Primitive::Int64(int64_t{1} << 40)));
         }),
         "UserData.sessionCount: value 1099511627776 is out of range for Int32"},
        {"wrong nested class", profileCase([](Graph& g) {
             const Object& doi = g.at(MemberOf(g, g.at(g.root), "doiHinh").object);
             const Object& slots = g.at(MemberOf(g, doi, "quanSlots").object);
             Value slot = g.at(MemberOf(g, slots, "_items").object).values[0];
             // Points doiHinh at an existing element of its own slot list. The reference is valid,
             // so only the class check can find the mistake.
             Edit{g.objects[g.root]}.Set("doiHinh", slot);
         }),
         "UserData.doiHinh: expected DoiHinh, found int2"},
        {"null element", profileCase([](Graph& g) {
             const Object& heroes = g.at(MemberOf(g, g.at(g.root), "heroes").object);
             g.objects[MemberOf(g, heroes, "_items").object].values[1] = Value::Null();
         }),
         "UserData.heroes[1]: null element"},
        {"duplicate key", profileCase([](Graph& g) {
             const Object& items = g.at(MemberOf(g, g.at(g.root), "items").object);
             Object& pairs = g.objects[MemberOf(g, items, "KeyValuePairs").object];
             // Both elements now refer to the same pair, with key -5. The error gives index 1,
             // where the key turns up the second time.
             pairs.values[1] = pairs.values[0];
         }),
         "UserData.items[1]: duplicate key -5"},
        {"bool for an enum", profileCase([](Graph& g) {
             Edit e{g.objects[g.root]};
             e.SetType("usingHero", TypeInfo::Of(PrimitiveType::Boolean));
             // A primitive stands where the enum object would be, so the message names the enum's
             // underlying Int32 and not ItemID.
             e.Set("usingHero", Value::Of(Primitive::Boolean(true)));
         }),
         "UserData.usingHero: expected Int32, found Boolean"},
    };
    for (auto& c : cases) {
        Graph g;
        c.edit(g);
        Decoded<UserData> d = ThroughBytes<UserData>(g);
        EXPECT_FALSE(d.ok()) << c.name;
        // The root is a UserData in every case, so the failure must be reported as a bad field and
        // not as a file of another type.
        EXPECT_FALSE(d.wrongRoot) << c.name;
        EXPECT_EQ(d.error, c.message) << c.name;
    }
}

TEST(RecordCodec, RootOfAnotherTypeIsNotTheRecord) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    std::vector<Case> cases = {
        {EncodeRecord(test::SampleSchedules()), "the root is a List<ScheduleTask>, not a UserData"},
        {EncodeRecord(test::SampleSpin()), "the root is a UserSpinTalent, not a UserData"},
        {EncodeRecord(std::vector<UserHero>{}), "the root is a List<UserHero>, not a UserData"},
    };
    for (const auto& c : cases) {
        // The list of heroes is empty, so its type has to come from the class name and not from
        // its elements.
        Decoded<UserData> d = DecodeRecord<UserData>(c.bytes);
        EXPECT_FALSE(d.ok());
        EXPECT_TRUE(d.wrongRoot);
        EXPECT_EQ(d.error, c.message);
    }
    // A UserHero is a known class but occurs only inside other records, so as a root it matches
    // none of them.
    DecodedAny any = DecodeAnyRecord(EncodeRecord(test::SampleProfile().heroes[0]));
    EXPECT_EQ(any.error, "the root is a UserHero, which is none of the game's records");
}

TEST(RecordCodec, JsonShowsEveryField) {
    nlohmann::ordered_json j = AnyRecordJson(test::SampleProfile());
    EXPECT_EQ(j["type"], "UserData");
    const auto& v = j["value"];
    EXPECT_EQ(v.size(), 21u);
    // JSON object keys are strings, so the numeric id -5 becomes "-5" while its amount stays a
    // number.
    EXPECT_EQ(v["items"]["-5"], -7);
    EXPECT_EQ(v["winCountMap"]["2"], 11);
    EXPECT_EQ(v["heroes"][0]["id"], 101);
    EXPECT_EQ(v["doiHinh"]["quanSlots"][0], (nlohmann::ordered_json{{"x", 4}, {"y", 0}}));
    EXPECT_EQ(v.begin().key(), "items");  // declaration order
    EXPECT_EQ((--v.end()).key(), "isOpenPopupCard");
    // The largest 64-bit integer must come through exactly; as a double it would round up to
    // 9223372036854775808.
    EXPECT_EQ(AnyRecordJson(test::SampleSchedules())["value"][2]["startTime"], INT64_MAX);
}

}  // namespace
}  // namespace game
