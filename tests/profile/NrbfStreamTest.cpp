// The NRBF reader and writer on hand-made streams: what .NET writers produce that our own writer
// never does, and hostile or damaged streams that must fail with a message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Samples.h"
#include "profile/nrbf/NrbfReader.h"
#include "profile/nrbf/NrbfWriter.h"

namespace game {
namespace {

// Emits raw NRBF records.
class Stream {
public:
    // Every emitter appends here and returns the stream itself, so a chain of calls reads in the
    // order of the bytes. Nothing is validated, which lets the same class build both good and
    // broken streams.
    std::vector<uint8_t> bytes;

    Stream& U8(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Stream& I32(int32_t v) {
        // Least significant byte first. The value becomes unsigned before the shift, so a negative
        // id comes out as its two's complement: -1 gives FF FF FF FF.
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Stream& Str(const std::string& s) {
        size_t n = s.size();
        // The length goes out seven bits at a time, lowest first, with the high bit set while more
        // follow: 200 becomes C8 01. The loop body runs before the test, so an empty string still
        // gets its one zero byte.
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? (b | 0x80) : b);
        } while (n);
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    // Record type 0, the root's object id, a header id of -1, then format version 1.0: 17 bytes in
    // all.
    Stream& Header(int32_t root) { return U8(0).I32(root).I32(-1).I32(1).I32(0); }
    Stream& Library(int32_t id, const std::string& name) { return U8(12).I32(id).Str(name); }
    Stream& End() { return U8(11); }
    Stream& Ref(int32_t id) { return U8(9).I32(id); }
    Stream& Null() { return U8(10); }
    // Starts a ClassWithMembersAndTypes record; `types` are (binary type, extra) pairs written
    // by the caller through `info`.
    Stream& Class(int32_t id, const std::string& name, std::vector<std::string> members) {
        // Stops after the member names. The caller goes on with one type byte per member, then the
        // extra information of those members that need it, then the library id, then the values. A
        // class without members goes straight to the library id, as in Class(1, "A", {}).I32(2).
        U8(5).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
        for (auto& m : members) Str(m);
        return *this;
    }
    // Unlike Class, this record has no library id, so the values follow directly after the type
    // information.
    Stream& SystemClass(int32_t id, const std::string& name, std::vector<std::string> members) {
        U8(4).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
        for (auto& m : members) Str(m);
        return *this;
    }
    // The second argument is the id of an earlier object whose names and types are used again.
    // Only the member values follow, with no type information and no library id.
    Stream& ClassWithId(int32_t id, int32_t metadata) { return U8(1).I32(id).I32(metadata); }
    // An ItemID value object in place.
    Stream& ItemIdValue(int32_t id, int32_t library, int32_t value) {
        // One member of type Primitive (0), which is Int32 (8), then the library id and the number
        // itself.
        return Class(id, "ItemID", {"value__"}).U8(0).U8(8).I32(library).I32(value);
    }
};

// A library other than the game's own: the foreign stream decodes only if records are matched
// without regard to the library name.
const std::string kOtherLibrary = "Some.Other.Build, Version=3.1.0.0, Culture=neutral, PublicKeyToken=null";
const std::string kCollectionList = "System.Collections.Generic.List`1[[UserCollection, Some.Other.Build]]";

// A CollectionData as another writer might lay it out: an unusual root id and library name,
// negative ids for value objects, the array before the list that refers to it, a reference to
// an object defined later, metadata reused through ClassWithId, and both kinds of null runs.
std::vector<uint8_t> ForeignCollectionStream() {
    Stream s;
    s.Header(70).Library(9, kOtherLibrary);
    // Type byte 3 is a system class and carries only a class name, so the 9 after it is already
    // the library id of CollectionData. The value refers to object 30, which comes later in the
    // stream.
    s.Class(70, "CollectionData", {"userCollections"}).U8(3).Str(kCollectionList).I32(9).Ref(30);
    // _items: BinaryArray, Single, rank 1, length 7, element type Class UserCollection.
    s.U8(7).I32(40).U8(0).I32(1).I32(7).U8(4).Str("UserCollection").I32(9);
    s.Ref(50);  // [0] defined later
    // This object is defined in place as element 1. Type bytes 4 and 0 (class, primitive) come
    // first for both members, then their extras: "ItemID" with library 9, and Boolean. The last 9
    // is the library of UserCollection itself.
    s.Class(60, "UserCollection", {"id", "isClaimed"}).U8(4).U8(0).Str("ItemID").I32(9).U8(1).I32(9);
    s.ItemIdValue(-3, 9, 204).U8(1);  // [1]
    s.U8(13).U8(2);                   // [2, 3]
    // Record 14 holds its count in four bytes where record 13 has one. The slots add up to the
    // declared length: 1 + 1 + 2 + 2 + 1 = 7.
    s.U8(14).I32(2);                  // [4, 5]
    s.Null();                         // [6]
    // _items has a class type whose extra is the array's class name and library, while _size and
    // _version are Int32. The values are array 40, a size of 2 and a version of 17, so only the
    // first two of the seven slots count.
    s.SystemClass(30, kCollectionList, {"_items", "_size", "_version"})
        .U8(4)
        .U8(0)
        .U8(0)
        .Str("UserCollection[]")
        .I32(9)
        .U8(8)
        .U8(8)
        .Ref(40)
        .I32(2)
        .I32(17);
    // Object 50 takes its layout from 60, and the ItemID inside it takes its own from value object
    // -3. This fills slot 0, to which the array referred before the object existed.
    s.ClassWithId(50, 60).ClassWithId(-4, -3).I32(103).U8(0);
    s.End();
    return s.bytes;
}

TEST(NrbfStream, ReadsForeignLayout) {
    auto bytes = ForeignCollectionStream();
    Decoded<CollectionData> d = DecodeRecord<CollectionData>(bytes);
    ASSERT_TRUE(d.ok()) << d.error;
    // Order follows the array's slots, not the stream: 103 is defined last but sits in slot 0.
    std::vector<UserCollection> want = {{test::Id(103), false}, {test::Id(204), true}};
    EXPECT_EQ(d.value->userCollections, want);
}

TEST(NrbfStream, ReadsUntypedMembersAndTypedPrimitives) {
    // ClassWithMembers carries no member types: every value is a record of its own.
    Stream s;
    s.Header(1).Library(2, "GridLegion");
    // The first 2 is the member count and the last is the library id, with no type bytes between
    // the names and it.
    s.U8(3).I32(1).Str("UserSpinTalent").I32(2).Str("spinCount").Str("spinFree").I32(2);
    s.U8(8).U8(8).I32(12);  // MemberPrimitiveTyped Int32
    s.U8(8).U8(1).U8(1);    // MemberPrimitiveTyped Boolean
    s.End();
    Decoded<UserSpinTalent> d = DecodeRecord<UserSpinTalent>(s.bytes);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(*d.value, (UserSpinTalent{12, true}));
}

TEST(NrbfStream, WriterRoundTripsEveryKindOfValue) {
    using namespace nrbf;
    Graph g;
    auto info = std::make_shared<ClassInfo>();
    info->name = "Everything";
    info->library = "Lib, Version=1.0.0.0";
    info->members = {{"b", TypeInfo::Of(PrimitiveType::Boolean)},
                     {"c", TypeInfo::Of(PrimitiveType::Char)},
                     {"m", TypeInfo::Of(PrimitiveType::Decimal)},
                     {"f", TypeInfo::Of(PrimitiveType::Single)},
                     {"u", TypeInfo::Of(PrimitiveType::UInt64)},
                     {"s8", TypeInfo::Of(PrimitiveType::SByte)},
                     {"o", TypeInfo::Of(BinaryType::Object)},
                     {"text", TypeInfo::Of(BinaryType::String)},
                     {"again", TypeInfo::Of(BinaryType::String)},
                     {"objs", TypeInfo::Of(BinaryType::ObjectArray)},
                     {"strs", TypeInfo::Of(BinaryType::StringArray)},
                     {"self", TypeInfo::Class("Everything", info->library)}};
    Object text;
    text.kind = ObjectKind::String;
    // The accented letter takes two bytes in UTF-8, so the text has five characters but a length
    // of six bytes.
    text.text = "h\xC3\xA9llo";
    uint32_t textIndex = g.Add(text);
    Object objs;
    objs.kind = ObjectKind::Array;
    objs.elementType = TypeInfo::Of(BinaryType::Object);
    // The first element is a primitive in an array of objects, so its type must travel with the
    // value. The three nulls after it make a short run in the middle of the array.
    objs.values = {Value::Of(Primitive::Int64(-9)), Value::Null(), Value::Null(), Value::Null(),
                   Value::Ref(textIndex)};
    // The 300 added values are nulls by default, which the check after reading confirms. That is
    // more than a one-byte run count can hold, whereas the three nulls above fit in one.
    objs.values.resize(300 + 5);  // a long null run
    uint32_t objsIndex = g.Add(objs);
    Object strs;
    strs.kind = ObjectKind::Array;
    strs.elementType = TypeInfo::Of(BinaryType::String);
    strs.values = {Value::Ref(textIndex), Value::Null()};
    uint32_t strsIndex = g.Add(strs);
    // A code point above U+FFFF, which takes four bytes in UTF-8.
    Primitive c{PrimitiveType::Char, 0x1F600, {}};
    // A decimal is kept as text, so its number field stays 0 and the trailing zero of -12.50 is
    // part of the value.
    Primitive m{PrimitiveType::Decimal, 0, "-12.50"};
    Primitive u{PrimitiveType::UInt64, UINT64_MAX, {}};
    // The number is sign-extended to 64 bits, 0xFFFFFFFFFFFFFF9C, rather than held as the single
    // byte 0x9C.
    Primitive s8{PrimitiveType::SByte, static_cast<uint64_t>(int64_t{-100}), {}};
    Object root;
    root.classInfo = info;
    root.values = {Value::Of(Primitive::Boolean(true)),
                   Value::Of(c),
                   Value::Of(m),
                   Value::Of(Primitive::Single(1.25f)),
                   Value::Of(u),
                   Value::Of(s8),
                   Value::Of(Primitive::Double(2.5)),
                   Value::Ref(textIndex),
                   Value::Ref(textIndex),
                   Value::Ref(objsIndex),
                   Value::Ref(strsIndex),
                   Value::Null()};
    g.root = g.Add(root);
    // The root's index is known only once it has been added, so the member starts as null and is
    // patched inside the graph. The local copy named root keeps the null.
    g.objects[g.root].values.back() = Value::Ref(g.root);  // a cycle through the root

    ReadResult r = Read(Write(g));
    ASSERT_TRUE(r.ok()) << r.error;
    const Graph& back = *r.graph;
    const Object& o = back.at(back.root);
    EXPECT_EQ(*o.classInfo, *info);
    // Only the first seven values hold their data themselves. The others are object indexes, which
    // belong to one graph, so they are followed to their objects below instead of compared.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6}) EXPECT_EQ(o.values[i], root.values[i]) << info->members[i].name;
    EXPECT_EQ(back.at(o.values[7].object).text, "h\xC3\xA9llo");
    EXPECT_EQ(o.values[7].object, o.values[8].object);  // one string, written once
    const Object& a = back.at(o.values[9].object);
    ASSERT_EQ(a.values.size(), 305u);
    EXPECT_EQ(a.values[0], Value::Of(Primitive::Int64(-9)));
    EXPECT_EQ(back.at(a.values[4].object).text, "h\xC3\xA9llo");
    for (size_t i = 5; i < a.values.size(); ++i) ASSERT_TRUE(a.values[i].IsNull()) << i;
    EXPECT_EQ(o.values[11].object, back.root);
}

// ---- failures ------------------------------------------------------------------------------------

struct BadCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;  // part of the expected error
};

// The emitters return a reference, so a chain begun on a temporary is copied into this parameter
// before the temporary is gone.
std::vector<uint8_t> Bytes(Stream s) {
    return s.bytes;
}

// A read graph keeps its value lists in an arena it owns: copies and moves must stay usable
// after the graph they came from is gone (the sanitizer build catches a list left behind).
TEST(NrbfStream, ReadGraphsCopyAndMoveSafely) {
    using namespace nrbf;
    const std::vector<uint8_t> bytes = EncodeRecord(test::SampleProfile());
    Graph copy;
    Graph moved;
    {
        ReadResult r = Read(bytes);
        ASSERT_TRUE(r.ok()) << r.error;
        copy = *r.graph;
        // The result read here is gone at the end of the statement, so the new graph has to hold
        // its own lists from then on.
        Graph other = *Read(bytes).graph;
        moved = std::move(other);
        moved = std::move(*r.graph);  // replaces a read graph by another
    }
    // Runs after every source graph has been destroyed. Growing and shrinking the list again
    // leaves the same contents, so the copy must still write the original bytes.
    copy.objects[copy.root].values.push_back(Value::Null());  // grows a copied list
    copy.objects[copy.root].values.pop_back();
    EXPECT_EQ(Write(copy), bytes);
    EXPECT_EQ(Write(moved), bytes);
}

TEST(NrbfStream, RejectsMalformedStreamsWithAMessage) {
    const std::string list = "System.Collections.Generic.List`1[[UserCollection]]";
    // Many of these streams stop right at the bad value, without an End record, so the expected
    // message also shows that the check comes before the reader runs out of bytes. The primitive
    // array claims 1000 Int32 values, 4000 bytes, with four present; the string past the end
    // claims FF 7F, or 16383 bytes.
    std::vector<BadCase> cases = {
        {"empty", {}, "the stream is empty"},
        {"not nrbf", {'P', 'K', 3, 4}, "not an NRBF stream"},
        {"version", Bytes(Stream().U8(0).I32(1).I32(-1).I32(2).I32(0)), "unsupported format version 2.0"},
        {"unknown record", Bytes(Stream().Header(1).U8(42)), "unknown record type 42"},
        {"remoting", Bytes(Stream().Header(1).U8(21)), "not supported"},
        {"no end", Bytes(Stream().Header(1).Library(2, "L")), "unexpected end of the stream"},
        {"missing root", Bytes(Stream().Header(5).Library(2, "L").End()),
         "root object 5 is not in the stream"},
        {"dangling reference",
         Bytes(Stream()
                   .Header(1)
                   .Library(2, "L")
                   .Class(1, "CollectionData", {"userCollections"})
                   .U8(2)
                   .I32(2)
                   .Ref(99)
                   .End()),
         "reference to object 99"},
        {"duplicate id",
         Bytes(Stream().Header(1).Library(2, "L").Class(1, "A", {}).I32(2).Class(1, "B", {}).I32(2).End()),
         "object id 1 is defined twice"},
        {"unknown library", Bytes(Stream().Header(1).Class(1, "A", {}).I32(7).End()), "unknown library id 7"},
        {"unknown metadata", Bytes(Stream().Header(1).ClassWithId(1, 8).End()), "metadata of object 8"},
        {"huge array", Bytes(Stream().Header(1).U8(16).I32(1).I32(INT32_MAX)), "exceeds the limit"},
        {"negative array", Bytes(Stream().Header(1).U8(16).I32(1).I32(-1)), "negative array length"},
        {"primitive array past end", Bytes(Stream().Header(1).U8(15).I32(1).I32(1000).U8(8).I32(0)),
         "longer than the rest of the stream"},
        {"huge member count", Bytes(Stream().Header(1).U8(5).I32(1).Str("A").I32(1 << 30)),
         "exceeds the limit"},
        {"string past end", Bytes(Stream().Header(1).U8(6).I32(1).U8(0xFF).U8(0x7F)), "unexpected end"},
        {"bad string length",
         Bytes(Stream().Header(1).U8(6).I32(1).U8(0xFF).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x7F)), "string"},
        {"null run overruns array", Bytes(Stream().Header(1).U8(16).I32(1).I32(3).U8(13).U8(4)),
         "overruns the array"},
        {"null run outside array",
         Bytes(Stream().Header(1).Library(2, "L").Class(1, "A", {"x"}).U8(2).I32(2).U8(13).U8(2)),
         "outside an array"},
        {"rank 2", Bytes(Stream().Header(1).U8(7).I32(1).U8(2).I32(2).I32(1).I32(1)), "rank 2"},
        {"bad boolean",
         Bytes(Stream().Header(1).Library(2, "L").Class(1, "A", {"b"}).U8(0).U8(1).I32(2).U8(7)),
         "invalid Boolean"},
        {"bad primitive type", Bytes(Stream().Header(1).Library(2, "L").Class(1, "A", {"b"}).U8(0).U8(18)),
         "invalid primitive type 18"},
        {"bad binary type", Bytes(Stream().Header(1).Library(2, "L").Class(1, "A", {"b"}).U8(9)),
         "invalid binary type 9"},
        {"top-level reference", Bytes(Stream().Header(1).Ref(1)),
         "unexpected MemberReference record at the top level"},
    };
    for (const auto& c : cases) {
        nrbf::ReadResult r = nrbf::Read(c.bytes);
        EXPECT_FALSE(r.ok()) << c.name;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.name << ": " << r.error;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the offset.
        EXPECT_EQ(r.error.rfind("at byte ", 0), 0u) << c.name << ": " << r.error;
    }
}

TEST(NrbfStream, ErrorsNameTheByteOffset) {
    Stream s;
    s.Header(1).Library(2, "L");
    // 24 here: 17 bytes of header and 7 of library record. The error must point at the record's
    // type byte, not at the position after it.
    size_t at = s.bytes.size();
    s.U8(42);
    nrbf::ReadResult r = nrbf::Read(s.bytes);
    EXPECT_EQ(r.errorOffset, at);
    EXPECT_EQ(r.error, "at byte " + std::to_string(at) + ": unknown record type 42");
}

TEST(NrbfStream, LimitsBoundNestingAndAmplification) {
    // Value objects nested in place 200 deep.
    Stream deep;
    deep.Header(1).Library(2, "L");
    // Each object's only member is the next object, so none is ever completed. The depth limit
    // must stop the reader at 64, before it reaches the end of the bytes and reports that instead.
    for (int i = 0; i < 200; ++i) deep.Class(i + 1, "N", {"n"}).U8(4).Str("N").I32(2).I32(2);
    nrbf::ReadResult r = nrbf::Read(deep.bytes);
    EXPECT_NE(r.error.find("nested more than 64 deep"), std::string::npos) << r.error;

    // A few bytes describing many nulls are held to the value budget.
    Stream nulls;
    // 14 bytes stand for 65536 values: nine for the array record and five for the null run. The
    // default limits accept that, a budget of 1000 does not.
    nulls.Header(1).U8(16).I32(1).I32(1 << 16).U8(14).I32(1 << 16).End();
    EXPECT_TRUE(nrbf::Read(nulls.bytes).ok());
    nrbf::Limits tight;
    tight.maxValues = 1000;
    r = nrbf::Read(nulls.bytes, tight);
    EXPECT_NE(r.error.find("more than 1000 values"), std::string::npos) << r.error;

    // ClassWithId repeats a wide class cheaply; the record budget stops it.
    Stream wide;
    wide.Header(1).Library(2, "L").Class(1, "W", {}).I32(2);
    // Each repeat costs nine bytes and has no values, so 2000 of them use up records without
    // touching the value budget.
    for (int i = 0; i < 2000; ++i) wide.ClassWithId(i + 2, 1);
    wide.End();
    // Back to the default limits first, so that the record budget is the only tight one in this
    // part.
    tight = {};
    tight.maxRecords = 1000;
    r = nrbf::Read(wide.bytes, tight);
    EXPECT_NE(r.error.find("more than 1000 records"), std::string::npos) << r.error;
}

TEST(NrbfStream, SharedWideObjectDecodesQuickly) {
    // 65536 list elements referring to one UserHero of 4000 members: the field lookups of a
    // layout are done once, not once per reference (it took seconds before).
    const std::string list = "System.Collections.Generic.List`1[[UserHero]]";
    const int count = 1 << 16, members = 4000;
    Stream wide;
    wide.Header(1).Library(2, "L").Class(1, "UserData", {"heroes"}).U8(2).I32(2);
    // The size comes before the items here, the reverse of the other list in these tests, so
    // members must be found by name. The array record that follows is the value of _items, written
    // in place.
    wide.SystemClass(3, list, {"_size", "_items"}).U8(0).U8(2).U8(8).I32(count);
    wide.U8(16).I32(4).I32(count);
    wide.Class(5, "UserHero", std::vector<std::string>(members, "m"));
    // The format groups by kind, not by member: all 4000 type bytes, then all 4000 primitive
    // types, then the library id, then all values. Merging these loops would produce a different
    // stream.
    for (int i = 0; i < members; ++i) wide.U8(0);
    for (int i = 0; i < members; ++i) wide.U8(8);
    wide.I32(2);
    for (int i = 0; i < members; ++i) wide.I32(i);
    // Starts at 1 because the object defined in place above is already element 0.
    for (int i = 1; i < count; ++i) wide.Ref(5);
    wide.End();
    Decoded<UserData> d = DecodeRecord<UserData>(wide.bytes);
    ASSERT_TRUE(d.ok()) << d.error;
    EXPECT_EQ(d.value->heroes.size(), size_t{count});
}

TEST(NrbfStream, EveryTruncationFailsCleanly) {
    for (const AnyRecord& record : test::AllSamples()) {
        std::vector<uint8_t> bytes = EncodeAnyRecord(record);
        // Covers lengths from 0 up to one byte short of the whole. Even a stream that lacks only
        // its final byte must fail, although all of the record's data is there.
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::span<const uint8_t> prefix(bytes.data(), n);
            DecodedAny d = DecodeAnyRecord(prefix);
            ASSERT_FALSE(d.ok()) << "prefix of " << n << " bytes";
            ASSERT_FALSE(d.error.empty());
        }
        // The same bytes in full do decode, so the failures above come from the cut alone.
        ASSERT_TRUE(DecodeAnyRecord(bytes).ok());
    }
}

TEST(NrbfStream, CorruptedBytesNeverCrash) {
    // Every byte of a profile replaced in turn by one of values that break lengths, ids and
    // types; each result is a record or an error, never a crash or a hang (the sanitizer build
    // checks memory).
    const uint8_t values[] = {0x00, 0x01, 0x07, 0x0D, 0x7F, 0x80, 0xFF};
    std::vector<uint8_t> bytes = EncodeRecord(test::SampleProfile());
    size_t failures = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> bad = bytes;
        // One value per position, chosen by the index modulo 7. Where the byte already has that
        // value its complement is used, so something does change: the leading 00 of the header
        // would get 00 and becomes FF.
        bad[i] = values[i % 7] == bad[i] ? static_cast<uint8_t>(~bad[i]) : values[i % 7];
        DecodedAny d = DecodeAnyRecord(bad);
        if (!d.ok()) {
            ++failures;
            ASSERT_FALSE(d.error.empty());
        }
    }
    // Many changes merely give another valid number, so success is allowed at any position. This
    // only makes sure that some of the damage was noticed.
    EXPECT_GT(failures, 0u);
}

}  // namespace
}  // namespace game
