// Writes the seed corpus of the save-file fuzzer: every sample record of the profile tests (full
// and new-record variants) as our writer stores it, named after the file that holds it, plus two
// streams with the records our writer never uses (untyped members, typed primitives, strings,
// primitive and string arrays, null runs, references ahead, reused metadata).
//   fuzz_make_corpus DIR

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "profile/Samples.h"
#include "profile/nrbf/NrbfWriter.h"

namespace {

namespace fs = std::filesystem;
using namespace game::nrbf;

bool Save(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
    return true;
}

// A class of every primitive, a string written once and referred to again, object and string
// arrays with a long null run, and a cycle through the root.
std::vector<uint8_t> EveryValueKind() {
    Graph g;
    auto info = std::make_shared<ClassInfo>();
    info->name = "Everything";
    info->library = "Lib";
    info->members = {
        {"b", TypeInfo::Of(PrimitiveType::Boolean)},     {"c", TypeInfo::Of(PrimitiveType::Char)},
        {"m", TypeInfo::Of(PrimitiveType::Decimal)},     {"f", TypeInfo::Of(PrimitiveType::Single)},
        {"u", TypeInfo::Of(PrimitiveType::UInt64)},      {"t", TypeInfo::Of(PrimitiveType::DateTime)},
        {"o", TypeInfo::Of(BinaryType::Object)},         {"s", TypeInfo::Of(BinaryType::String)},
        {"a", TypeInfo::Of(BinaryType::ObjectArray)},    {"z", TypeInfo::Of(BinaryType::StringArray)},
        {"p", TypeInfo::Of(BinaryType::PrimitiveArray)}, {"self", TypeInfo::Class("Everything", "Lib")}};
    info->members[10].type.primitive = PrimitiveType::Int16;
    Object text(ObjectKind::String);
    text.text = "h\xC3\xA9llo";
    uint32_t textIndex = g.Add(text);
    Object objs(ObjectKind::Array);
    objs.elementType = TypeInfo::Of(BinaryType::Object);
    objs.values = {Value::Of(Primitive::Int64(-9)), Value::Null(), Value::Ref(textIndex)};
    objs.values.resize(300);
    uint32_t objsIndex = g.Add(objs);
    Object strs(ObjectKind::Array);
    strs.elementType = TypeInfo::Of(BinaryType::String);
    strs.values = {Value::Ref(textIndex), Value::Null()};
    uint32_t strsIndex = g.Add(strs);
    Object shorts(ObjectKind::Array);
    shorts.elementType = TypeInfo::Of(PrimitiveType::Int16);
    for (int16_t v : {1, -2, 300})
        shorts.values.push_back(Value::Of({PrimitiveType::Int16, static_cast<uint64_t>(v), {}}));
    uint32_t shortsIndex = g.Add(shorts);
    Object root(ObjectKind::Class);
    root.classInfo = info;
    root.values = {Value::Of(Primitive::Boolean(true)),
                   Value::Of({PrimitiveType::Char, 0xE9, {}}),
                   Value::Of({PrimitiveType::Decimal, 0, "-12.50"}),
                   Value::Of(Primitive::Single(1.25f)),
                   Value::Of({PrimitiveType::UInt64, UINT64_MAX, {}}),
                   Value::Of({PrimitiveType::DateTime, 638712345678901234, {}}),
                   Value::Of(Primitive::Double(2.5)),
                   Value::Ref(textIndex),
                   Value::Ref(objsIndex),
                   Value::Ref(strsIndex),
                   Value::Ref(shortsIndex),
                   Value::Null()};
    g.root = g.Add(root);
    g.objects[g.root].values.back() = Value::Ref(g.root);
    return Write(g);
}

// Raw records, for the layouts only other writers produce.
struct Raw {
    std::vector<uint8_t> bytes;
    Raw& U8(uint8_t b) {
        bytes.push_back(b);
        return *this;
    }
    Raw& I32(int32_t v) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Raw& Str(const std::string& s) {
        U8(static_cast<uint8_t>(s.size()));  // every string here is shorter than 128 bytes
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// A CollectionData with an array ahead of its list, a reference to an element defined later,
// metadata reused through ClassWithId, both kinds of null run and an untyped class whose
// members arrive as typed primitives.
std::vector<uint8_t> ForeignCollections() {
    const std::string list = "System.Collections.Generic.List`1[[UserCollection, Other]]";
    Raw s;
    s.U8(0).I32(70).I32(-1).I32(1).I32(0).U8(12).I32(9).Str("Other, Version=3.1.0.0");
    s.U8(5).I32(70).Str("CollectionData").I32(1).Str("userCollections").U8(3).Str(list).I32(9);
    s.U8(9).I32(30);
    s.U8(7).I32(40).U8(0).I32(1).I32(7).U8(4).Str("UserCollection").I32(9);
    s.U8(9).I32(50);
    s.U8(5)
        .I32(60)
        .Str("UserCollection")
        .I32(2)
        .Str("id")
        .Str("isClaimed")
        .U8(4)
        .U8(0)
        .Str("ItemID")
        .I32(9)
        .U8(1)
        .I32(9);
    s.U8(3).I32(-3).Str("ItemID").I32(1).Str("value__").I32(9).U8(8).U8(8).I32(204).U8(1);
    s.U8(13).U8(2).U8(14).I32(2).U8(10);
    s.U8(4).I32(30).Str(list).I32(3).Str("_items").Str("_size").Str("_version").U8(4).U8(0).U8(0);
    s.Str("UserCollection[]").I32(9).U8(8).U8(8).U8(9).I32(40).I32(2).I32(17);
    s.U8(1).I32(50).I32(60).U8(1).I32(-4).I32(-3).I32(103).U8(0);
    s.U8(11);
    return s.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    fs::path dir = argv[1];
    fs::create_directories(dir);
    std::map<std::string, int> count;
    for (const game::AnyRecord& record : game::test::AllSamples()) {
        std::string file(game::RecordFiles::all[record.index()]);
        if (!Save(dir / (file + "." + std::to_string(count[file]++)), game::EncodeAnyRecord(record)))
            return 1;
    }
    if (!Save(dir / "generic.0", EveryValueKind())) return 1;
    if (!Save(dir / "CollectionManagerPath.foreign", ForeignCollections())) return 1;
    return 0;
}
