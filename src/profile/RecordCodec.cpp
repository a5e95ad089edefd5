/*
 * Translates the game's records to and from the binary object stream of .NET's serializer, and to
 * JSON. A compile-time table gives each record its stored name and fields, and Codec<T> picks the
 * matching treatment for numbers, enumerations, lists, maps and records, recursing through their
 * parts. Writing starts at the root and queues referred objects in an Encoder, which must be
 * drained before the stream is finished. Reading first builds a graph, then walks it through a
 * Source that remembers member positions. A mapping failure is thrown as a MappingError and turned
 * into an error text in FromGraph.
 */
#include "profile/RecordCodec.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "profile/nrbf/NrbfEmitter.h"

namespace game {
namespace {

using json = nlohmann::ordered_json;
using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::Graph;
using nrbf::MemberInfo;
using nrbf::Object;
using nrbf::ObjectKind;
using nrbf::Primitive;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;

const std::string kGame = nrbf::kGameLibrary;
const std::string kCore = nrbf::kCoreLibrary;
const std::string kList = "System.Collections.Generic.List`1";
const std::string kDictionary = "System.Collections.Generic.Dictionary`2";
const std::string kKeyValuePair = "System.Collections.Generic.KeyValuePair`2";

// Not derived from std::exception: FromGraph catches this type by name, and a handler for standard
// exceptions would not see it.
struct MappingError {
    std::string message;
};

[[noreturn]] void Fail(const std::string& path, const std::string& what) {
    throw MappingError{path + ": " + what};
}

// Where a value sits in the record ("UserData.heroes[3].id"), for messages. Decoding hands these
// down the record; the text is only made when something fails.
class Path {
public:
    // Holds addresses only, of the root text and of the parent step. Both must outlive the path,
    // which works because paths are passed down the call stack and not stored.
    explicit Path(const std::string& root) : root_(&root) {}
    Path Field(const char* name) const { return Path(this, name, 0); }
    Path Index(size_t i) const { return Path(this, nullptr, i); }
    std::string Text() const {
        if (root_) return *root_;
        // Climbs to the root first and appends on the way back, so the parts come out in reading
        // order, as in "CollectionData.userCollections[2].isClaimed".
        std::string s = parent_->Text();
        // A null field name marks a step made by Index; index_ means nothing for a step made by
        // Field.
        if (field_) return s + "." + field_;
        return s + "[" + std::to_string(index_) + "]";
    }

private:
    Path(const Path* parent, const char* field, size_t index)
        : parent_(parent), field_(field), index_(index) {}
    const std::string* root_ = nullptr;
    const Path* parent_ = nullptr;
    const char* field_ = nullptr;
    size_t index_ = 0;
};

[[noreturn]] void Fail(const Path& path, const std::string& what) {
    Fail(path.Text(), what);
}

// ---- writing records -----------------------------------------------------------------------------

// A layout made once for the process: every codec keeps its layouts in function-local constants,
// so encoding builds no member lists and no type names per object (and the emitter knows a
// layout it has written by its address).
ClassInfo MakeLayout(const std::string& name, const std::string& library, std::vector<MemberInfo> members) {
    ClassInfo info;
    info.name = name;
    // A core library class is marked by the flag and leaves the library name empty; only classes
    // of other libraries carry their name.
    info.system = library == kCore;
    info.library = info.system ? std::string() : library;
    info.members = std::move(members);
    return info;
}

// Writes a record straight to the stream, in the order .NET's writer visits its objects: value
// objects (enumerations, map pairs) in place, every other object by reference, written after the
// objects before it in the order they were referred to.
class Encoder {
public:
    using WriteFn = void (*)(Encoder&, const void* object, int32_t id);

    explicit Encoder(size_t expectedBytes) : out(expectedBytes) {}

    nrbf::Emitter out;

    // A reference to `object`, which `write` writes once its turn comes.
    void Later(const void* object, WriteFn write) {
        // The id is taken and the reference written now, while the body follows in Drain. The
        // object is kept by address, so it must stay alive and unmoved until then: pass a part of
        // the record itself, not a temporary.
        int32_t id = out.NewId();
        out.Reference(id);
        pending_.push_back({object, write, id});
    }
    // Writes everything referred to so far, and what that refers to in turn.
    void Drain() {
        // First in, first out. For CollectionData the root queues its list, the list queues its
        // items array, the array queues its UserCollection objects, and each of those writes its
        // ItemID in place. The size is read again on each pass, so objects queued meanwhile get
        // their turn as well.
        for (size_t next = 0; next < pending_.size(); ++next) {
            Pending p = pending_[next];  // writing may grow the list
            p.write(*this, p.object, p.id);
        }
    }

private:
    struct Pending {
        const void* object;
        WriteFn write;
        int32_t id;
    };
    std::vector<Pending> pending_;
};

// ---- reading graphs ------------------------------------------------------------------------------

// The graph being decoded. One object may be referred to from many places, so where a field sits
// in a class layout is looked up once per layout instead of once per reference: a wide class
// shared by a long list then costs no more than a list of small objects.
class Source {
public:
    // Refers to the graph's objects without copying them, so the graph must outlive the Source and
    // the value pointers obtained from it.
    explicit Source(const Graph& graph) : objects(graph.objects) {}

    const std::vector<Object>& objects;

    // The value of a named member, or nullptr when the class has no such member. `name` is a
    // string constant: the lookup is kept by its address, in a small open-addressed table that
    // needs no allocation (a decode asks a few hundred times about a few dozen slots).
    const Value* Member(const Object& o, const char* name) const {
        // The object must be of kind Class, since its layout is used without a check; callers get
        // it from ClassObject, which makes sure of that.
        const ClassInfo* info = o.classInfo.get();
        // Mixes both addresses, so different members of one layout spread over the table. Two
        // constants with equal text at different addresses merely take two slots, but a buffer
        // reused for another name would find the old answer.
        const size_t hash = (reinterpret_cast<uintptr_t>(info) >> 4) * 0x9E3779B97F4A7C15ull ^
                            (reinterpret_cast<uintptr_t>(name) * 0xC2B2AE3D27D4EB4Full);
        // -2 says the table gave no answer, while a stored -1 is an answer: the layout has no such
        // member. Absent members are thus remembered too.
        int slot = -2;
        for (size_t probe = 0; probe < kProbes; ++probe) {
            Slot& s = slots_[(hash + probe) & (kSlots - 1)];
            if (s.info == info && s.name == name) {
                slot = s.index;
                break;
            }
            // Entries are never removed, so an empty slot proves that this pair was not stored
            // further along, and the slot can take it.
            if (s.info == nullptr) {
                s = {info, name, Find(*info, name)};
                slot = s.index;
                break;
            }
        }
        if (slot == -2) slot = Find(*info, name);  // table crowded: look it up directly
        // The position in the layout is also the position in the object's values, which run
        // parallel to the member list.
        return slot < 0 ? nullptr : &o.values[static_cast<size_t>(slot)];
    }

private:
    // With a repeated member name the first one wins.
    static int Find(const ClassInfo& info, std::string_view name) {
        for (size_t i = 0; i < info.members.size(); ++i) {
            if (info.members[i].name == name) return static_cast<int>(i);
        }
        return -1;
    }

    struct Slot {
        const ClassInfo* info = nullptr;
        const char* name = nullptr;
        int index = -1;
    };
    // Must stay a power of two, since the mask kSlots - 1 replaces a modulo and makes the probes
    // wrap around the end.
    static constexpr size_t kSlots = 256;
    static constexpr size_t kProbes = 8;
    // Mutable because lookups are const but fill the table. One Source must therefore not be used
    // from two threads at once; FromGraph makes its own for each call.
    mutable std::array<Slot, kSlots> slots_{};
};

// Supplies the "found ..." half of the error messages, so it has to cope with null, which refers
// to no object.
const char* KindName(const Value& v, const Source& g) {
    if (v.kind == Value::Kind::Null) return "null";
    if (v.kind == Value::Kind::Primitive) return nrbf::ToString(v.primitive.type);
    switch (g.objects[v.object].kind) {
        case ObjectKind::Class:
            return "an object";
        case ObjectKind::String:
            return "a string";
        case ObjectKind::Array:
            return "an array";
    }
    return "?";
}

const Primitive& PrimitiveOf(const Source& g, const Value& v, const Path& path, const char* expected) {
    if (v.kind != Value::Kind::Primitive)
        Fail(path, std::string("expected ") + expected + ", found " + KindName(v, g));
    return v.primitive;
}

// The class object a value refers to; `base` is the class name, or the base of a generic name.
const Object& ClassObject(const Source& g, const Value& v, const Path& path, const std::string& base) {
    // The kind is tested first, because the object index may be used only when the value is a
    // reference. A null fails here, so callers that accept null test for it beforehand.
    if (v.kind != Value::Kind::Object || g.objects[v.object].kind != ObjectKind::Class) {
        Fail(path, "expected " + nrbf::ShortTypeName(base) + ", found " + KindName(v, g));
    }
    const Object& o = g.objects[v.object];
    // Only the base name is compared for lists, maps and pairs. A list with the wrong element type
    // is noticed when its first element is decoded, and an empty one passes.
    if (!nrbf::HasTypeBase(o.classInfo->name, base)) {
        Fail(path,
             "expected " + nrbf::ShortTypeName(base) + ", found " + nrbf::ShortTypeName(o.classInfo->name));
    }
    return o;
}

int64_t Integer(const Source& g, const Value& v, const Path& path, int64_t lo, int64_t hi, const char* type) {
    const Primitive& p = PrimitiveOf(g, v, path, type);
    // The stored width need not be that of the field: what counts is that the type is integral and
    // the number fits. The value 3000000000 is refused for an Int32, whose limit is 2147483647.
    if (!nrbf::IsIntegral(p.type))
        Fail(path, std::string("expected ") + type + ", found " + nrbf::ToString(p.type));
    // Values above INT64_MAX would turn negative in a signed 64-bit number and might then pass the
    // range test, so they are caught on the raw bits.
    if (p.type == PrimitiveType::UInt64 && p.bits > static_cast<uint64_t>(INT64_MAX)) {
        Fail(path, "value " + std::to_string(p.bits) + " is out of range for " + type);
    }
    int64_t n = p.AsInt64();
    if (n < lo || n > hi) Fail(path, "value " + std::to_string(n) + " is out of range for " + type);
    return n;
}

// ---- type mapping --------------------------------------------------------------------------------
// Codec<T> describes how one C++ type is stored:
//   Type()          the member type of a field of this type
//   Qualified()     the assembly-qualified name used inside generic type names
//   ArrayType()     the member type of an array of it (a list's `_items`)
//   Put             write a value into a slot of its type: in place, or a reference to an
//                   object written later
//   PutSpare        the value .NET leaves in unused list capacity (kNullSpare: a null)
//   Decode          read it back (into a value that already holds the new-record default)
//   Json            its JSON form

template <class T, class = void>
struct Codec;

// Declared without a body: the record codec below is chosen by the presence of kName, so a field
// whose type has no codec stops the build instead of being skipped.
template <class T>
struct RecordTraits;  // name and fields of a game record

template <class T>
struct EnumTraits;  // name of a stored enumeration

// Shared part of the number codecs, which pass themselves in as T. Codec<T>::kType is used only
// inside function bodies, so it need not be known until they are instantiated.
template <class T>
struct PrimitiveCodec {
    static TypeInfo ArrayType() { return TypeInfo::ArrayOf(Codec<T>::kType); }
    static TypeInfo Type() { return TypeInfo::Of(Codec<T>::kType); }
    static constexpr bool kNullSpare = false;
    // An array of plain numbers has no room for nulls, so its unused slots hold T{}, which is 0 or
    // false.
    static void PutSpare(Encoder& e) { Codec<T>::Put(e, T{}); }
    static json Json(const T& v) { return v; }
};

template <>
struct Codec<int32_t> : PrimitiveCodec<int32_t> {
    static constexpr PrimitiveType kType = PrimitiveType::Int32;
    static std::string Qualified() { return "System.Int32, " + kCore; }
    static void Put(Encoder& e, int32_t v) { e.out.I32(v); }
    static void Decode(const Source& g, const Value& v, int32_t& out, const Path& path) {
        // Integer has already checked the bounds, so the cast loses nothing.
        out = static_cast<int32_t>(Integer(g, v, path, INT32_MIN, INT32_MAX, "Int32"));
    }
};

template <>
struct Codec<int64_t> : PrimitiveCodec<int64_t> {
    static constexpr PrimitiveType kType = PrimitiveType::Int64;
    static std::string Qualified() { return "System.Int64, " + kCore; }
    // The cast to unsigned keeps the bit pattern: -1 goes out as eight bytes of 0xFF.
    static void Put(Encoder& e, int64_t v) { e.out.LittleEndian(static_cast<uint64_t>(v), 8); }
    static void Decode(const Source& g, const Value& v, int64_t& out, const Path& path) {
        // With the full 64-bit bounds the range test cannot fail; only an unsigned value too large
        // for Int64 is refused for its size.
        out = Integer(g, v, path, INT64_MIN, INT64_MAX, "Int64");
    }
};

template <>
struct Codec<bool> : PrimitiveCodec<bool> {
    static constexpr PrimitiveType kType = PrimitiveType::Boolean;
    static std::string Qualified() { return "System.Boolean, " + kCore; }
    static void Put(Encoder& e, bool v) { e.out.U8(v ? 1 : 0); }
    static void Decode(const Source& g, const Value& v, bool& out, const Path& path) {
        const Primitive& p = PrimitiveOf(g, v, path, "Boolean");
        // Strict on type: a stored integer 1 does not pass for true.
        if (p.type != PrimitiveType::Boolean)
            Fail(path, std::string("expected Boolean, found ") + nrbf::ToString(p.type));
        out = p.AsBool();
    }
};

template <>
struct Codec<double> : PrimitiveCodec<double> {
    static constexpr PrimitiveType kType = PrimitiveType::Double;
    static std::string Qualified() { return "System.Double, " + kCore; }
    static void Put(Encoder& e, double v) { e.out.LittleEndian(Primitive::Double(v).bits, 8); }
    static void Decode(const Source& g, const Value& v, double& out, const Path& path) {
        const Primitive& p = PrimitiveOf(g, v, path, "Double");
        // A Single is accepted because each float value has an exact double.
        if (p.type != PrimitiveType::Double && p.type != PrimitiveType::Single) {
            Fail(path, std::string("expected Double, found ") + nrbf::ToString(p.type));
        }
        out = p.AsDouble();
    }
};

template <>
struct Codec<float> : PrimitiveCodec<float> {
    static constexpr PrimitiveType kType = PrimitiveType::Single;
    static std::string Qualified() { return "System.Single, " + kCore; }
    static void Put(Encoder& e, float v) { e.out.LittleEndian(Primitive::Single(v).bits, 4); }
    static void Decode(const Source& g, const Value& v, float& out, const Path& path) {
        const Primitive& p = PrimitiveOf(g, v, path, "Single");
        // Unlike the double codec this one takes its own type only, since a stored Double could
        // lose digits when narrowed.
        if (p.type != PrimitiveType::Single)
            Fail(path, std::string("expected Single, found ") + nrbf::ToString(p.type));
        out = static_cast<float>(p.AsDouble());
    }
};

// Stored enumerations: a value object of the enumeration's class with the one member `value__`.
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string Name() { return EnumTraits<E>::kName; }
    static TypeInfo Type() { return TypeInfo::Class(Name(), kGame); }
    static TypeInfo ArrayType() { return TypeInfo::Class(Name() + "[]", kGame); }
    static std::string Qualified() { return Name() + ", " + kGame; }
    static constexpr bool kNullSpare = false;
    static void Put(Encoder& e, E v) {
        static const ClassInfo info =
            MakeLayout(Name(), kGame, {{"value__", TypeInfo::Of(PrimitiveType::Int32)}});
        // Written in place, yet it takes an id of its own like any class object, which moves on
        // the ids of whatever follows.
        e.out.BeginClass(info, e.out.NewId());
        e.out.I32(static_cast<int32_t>(v));
    }
    // Spare list slots hold whole enumeration objects of value 0: three ItemIDs in a capacity of
    // four are followed by one more object with its own id.
    static void PutSpare(Encoder& e) { Put(e, E{}); }
    static void Decode(const Source& g, const Value& v, E& out, const Path& path) {
        if (v.kind == Value::Kind::Primitive) {  // a bare number is accepted as well
            out = static_cast<E>(Integer(g, v, path, INT32_MIN, INT32_MAX, "Int32"));
            return;
        }
        const Object& o = ClassObject(g, v, path, Name());
        const Value* inner = g.Member(o, "value__");
        if (!inner) Fail(path, "the " + Name() + " value has no value__");
        // Only the Int32 range is checked, so a number without a matching enumerator is read as it
        // stands. Whoever uses the record has to expect such ids.
        out = static_cast<E>(Integer(g, *inner, path.Field("value__"), INT32_MIN, INT32_MAX, "Int32"));
    }
    static json Json(E v) { return static_cast<int32_t>(v); }
    static std::string Comparer() {
        return "System.Collections.Generic.EnumEqualityComparer`1[[" + Qualified() + "]]";
    }
};

// .NET's List<T>: `_items` holds the elements and the spare capacity, `_size` the count.
template <class T>
struct Codec<std::vector<T>> {
    using Element = Codec<T>;
    // Names nest through Qualified: a list of int32_t is kList followed by "[[System.Int32, " +
    // kCore + "]]", and a list of lists repeats the pattern inside.
    static std::string Name() { return kList + "[[" + Element::Qualified() + "]]"; }
    static TypeInfo Type() { return TypeInfo::SystemClass(Name()); }
    static TypeInfo ArrayType() { return TypeInfo::SystemClass(Name() + "[]"); }
    static std::string Qualified() { return Name() + ", " + kCore; }

    // The capacity a list reaches when its elements are added one by one.
    static size_t Capacity(size_t n) {
        if (n == 0) return 0;
        // Starts at 4 and doubles: 4 elements keep capacity 4, and 5 elements need 8. An empty
        // list is handled above and gets an array of length 0.
        size_t c = 4;
        while (c < n) c *= 2;
        return c;
    }

    static constexpr bool kNullSpare = true;
    static void Put(Encoder& e, const std::vector<T>& list) { e.Later(&list, &WriteObject); }
    static void WriteObject(Encoder& e, const void* object, int32_t id) {
        // The cast is valid because Put queues this function only together with a vector of the
        // same T.
        const auto& list = *static_cast<const std::vector<T>*>(object);
        static const ClassInfo info = MakeLayout(Name(), kCore,
                                                 {{"_items", Element::ArrayType()},
                                                  {"_size", TypeInfo::Of(PrimitiveType::Int32)},
                                                  {"_version", TypeInfo::Of(PrimitiveType::Int32)}});
        e.out.BeginClass(info, id);
        // The same list is queued a second time with another writer: it stands for two stored
        // objects, the list and its array. The reference goes out here because `_items` is the
        // first member of the layout.
        e.Later(&list, &WriteItems);
        int32_t size = static_cast<int32_t>(list.size());
        e.out.I32(size);
        // `_version` gets the count too, as in a list that has seen one Add for each element and
        // no other change.
        e.out.I32(size);
    }
    // `_items`: the elements, then the spare capacity.
    static void WriteItems(Encoder& e, const void* object, int32_t id) {
        const auto& list = *static_cast<const std::vector<T>*>(object);
        static const TypeInfo elementType = Element::Type();
        const size_t capacity = Capacity(list.size());
        e.out.BeginArray(elementType, id, capacity);
        // x refers into the vector's own storage, so records queued by Put keep a valid address
        // until Drain reaches them.
        for (const T& x : list) Element::Put(e, x);
        const size_t spare = capacity - list.size();
        // Five heroes in a capacity of 8 end with one run of 3 nulls, while five numbers end with
        // 3 written zeros. The test for 0 avoids an empty run when the list fills its array.
        if constexpr (Element::kNullSpare) {
            if (spare > 0) e.out.Nulls(spare);
        } else {
            for (size_t i = 0; i < spare; ++i) Element::PutSpare(e);
        }
    }

    static void Decode(const Source& g, const Value& v, std::vector<T>& out, const Path& path) {
        // A stored null gives an empty list, not the default the field held before. That default
        // survives only when the member is absent, because then Decode is not called at all.
        out.clear();
        if (v.IsNull()) return;
        const Object& o = ClassObject(g, v, path, kList);
        const Value* sizeValue = g.Member(o, "_size");
        const Value* itemsValue = g.Member(o, "_items");
        if (!sizeValue || !itemsValue) Fail(path, "the list has no _items or _size");
        int32_t size = 0;
        Codec<int32_t>::Decode(g, *sizeValue, size, path.Field("_size"));
        // Has to come before the cast to size_t, where -1 would become a huge count.
        if (size < 0) Fail(path, "negative list size " + std::to_string(size));
        if (itemsValue->IsNull()) {
            if (size != 0) Fail(path, "a list of " + std::to_string(size) + " without _items");
            return;
        }
        if (itemsValue->kind != Value::Kind::Object ||
            g.objects[itemsValue->object].kind != ObjectKind::Array) {
            Fail(path.Field("_items"), std::string("expected an array, found ") + KindName(*itemsValue, g));
        }
        const Object& items = g.objects[itemsValue->object];
        // The count is compared with the slots really present before the vector is resized, so a
        // false `_size` cannot cause a large allocation or a read past the array.
        if (static_cast<size_t>(size) > items.values.size()) {
            Fail(path, "list size " + std::to_string(size) + " exceeds its capacity " +
                           std::to_string(items.values.size()));
        }
        out.resize(static_cast<size_t>(size));
        for (size_t i = 0; i < out.size(); ++i) {
            Path at = path.Index(i);
            // Nulls are refused among the first `_size` slots only; the spare slots behind them
            // are not looked at. The test is needed because a record codec would quietly read a
            // null as a new record.
            if (items.values[i].IsNull()) Fail(at, "null element");
            Element::Decode(g, items.values[i], out[i], at);
        }
    }

    static json Json(const std::vector<T>& list) {
        json a = json::array();
        for (const T& e : list) a.push_back(Element::Json(e));
        return a;
    }
};

template <class K>
std::string ComparerName() {
    // Enumeration keys and other keys use different comparer classes in .NET, and the class name
    // is part of the stored layout.
    if constexpr (std::is_enum_v<K>) {
        return Codec<K>::Comparer();
    } else {
        return "System.Collections.Generic.GenericEqualityComparer`1[[" + Codec<K>::Qualified() + "]]";
    }
}

template <class K>
std::string JsonKey(const K& k) {
    // JSON object keys are text, so an enumeration key appears as its decimal number, matching the
    // way enumeration values are shown.
    if constexpr (std::is_enum_v<K>) {
        return std::to_string(static_cast<int32_t>(k));
    } else {
        return std::to_string(k);
    }
}

// Bucket count of a .NET Dictionary after its entries were added one by one: it starts at 3 and
// grows to the first table prime of at least twice its size whenever it is full.
int32_t HashSize(size_t count) {
    static const int32_t primes[] = {
        3,       7,       11,      17,      23,      29,     37,      47,      59,      71,      89,
        107,     131,     163,     197,     239,     293,    353,     431,     521,     631,     761,
        919,     1103,    1327,    1597,    1931,    2333,   2801,    3371,    4049,    4861,    5839,
        7013,    8419,    10103,   12143,   14591,   17519,  21023,   25229,   30293,   36353,   43627,
        52361,   62851,   75431,   90523,   108631,  130363, 156437,  187751,  225307,  270371,  324449,
        389357,  467237,  560689,  672827,  807403,  968897, 1162687, 1395263, 1674319, 2009191, 2411033,
        2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
    if (count == 0) return 0;
    int32_t size = 3;
    // Four entries: 3 is too small, the first prime of at least 6 is 7, and 7 suffices. Eight
    // entries go on from 7 to the first prime of at least 14, which is 17.
    while (static_cast<size_t>(size) < count) {
        int32_t next = size;
        for (int32_t p : primes) {
            if (p >= 2 * size) {
                next = p;
                break;
            }
        }
        // next stays equal to size only when no prime in the table is large enough; without this
        // return the loop would never end.
        if (next == size) return static_cast<int32_t>(count);  // beyond the table: any size holds them
        size = next;
    }
    return size;
}

// .NET's Dictionary<K, V>, written through its serialization interface.
template <class K, class V>
struct Codec<std::map<K, V>> {
    static std::string Arguments() {
        return "[[" + Codec<K>::Qualified() + "],[" + Codec<V>::Qualified() + "]]";
    }
    static std::string Name() { return kDictionary + Arguments(); }
    static std::string PairName() { return kKeyValuePair + Arguments(); }
    static TypeInfo Type() { return TypeInfo::SystemClass(Name()); }
    static TypeInfo ArrayType() { return TypeInfo::SystemClass(Name() + "[]"); }
    static std::string Qualified() { return Name() + ", " + kCore; }
    static constexpr bool kNullSpare = true;
    // Queues the map by address, like a list; its entries are reached from there.
    static void Put(Encoder& e, const std::map<K, V>& map) { e.Later(&map, &WriteObject); }

    static void WriteObject(Encoder& e, const void* object, int32_t id) {
        const auto& map = *static_cast<const std::map<K, V>*>(object);
        auto members = [](bool pairs) {
            std::vector<MemberInfo> m = {{"Version", TypeInfo::Of(PrimitiveType::Int32)},
                                         {"Comparer", TypeInfo::SystemClass(ComparerName<K>())},
                                         {"HashSize", TypeInfo::Of(PrimitiveType::Int32)}};
            if (pairs) m.push_back({"KeyValuePairs", TypeInfo::SystemClass(PairName() + "[]")});
            return m;
        };
        // Two layouts: a map that never held an entry has no KeyValuePairs member at all.
        static const ClassInfo emptyInfo = MakeLayout(Name(), kCore, members(false));
        static const ClassInfo pairsInfo = MakeLayout(Name(), kCore, members(true));
        // The layout chosen here must agree with the test before the pairs below: a member
        // announced but not written, or the reverse, would shift everything that follows in the
        // stream.
        e.out.BeginClass(map.empty() ? emptyInfo : pairsInfo, id);
        // `Version` gets the entry count, standing for one change per added entry.
        e.out.I32(static_cast<int32_t>(map.size()));
        // The comparer has no state, so there is no object to point to and its writer ignores the
        // argument. It is queued before the pairs and so precedes them in the stream.
        e.Later(nullptr, &WriteComparer);
        e.out.I32(HashSize(map.size()));
        if (!map.empty()) e.Later(&map, &WritePairs);
    }
    static void WriteComparer(Encoder& e, const void*, int32_t id) {
        static const ClassInfo info = MakeLayout(ComparerName<K>(), kCore, {});
        e.out.BeginClass(info, id);
    }
    static void WritePairs(Encoder& e, const void* object, int32_t id) {
        const auto& map = *static_cast<const std::map<K, V>*>(object);
        static const ClassInfo pairInfo =
            MakeLayout(PairName(), kCore, {{"key", Codec<K>::Type()}, {"value", Codec<V>::Type()}});
        static const TypeInfo pairType = TypeInfo::SystemClass(PairName());
        // Exactly as long as the map, without the spare slots a list has. The pairs follow in
        // ascending key order, since std::map is sorted.
        e.out.BeginArray(pairType, id, map.size());
        for (const auto& [k, v] : map) {
            // Pairs sit inside the array as value objects with their own ids. A value that is
            // itself an object is only referred to here and written later, from its address inside
            // the map node.
            e.out.BeginClass(pairInfo, e.out.NewId());
            Codec<K>::Put(e, k);
            Codec<V>::Put(e, v);
        }
    }

    static void Decode(const Source& g, const Value& v, std::map<K, V>& out, const Path& path) {
        out.clear();
        if (v.IsNull()) return;
        const Object& o = ClassObject(g, v, path, kDictionary);
        const Value* pairsValue = g.Member(o, "KeyValuePairs");
        // An empty map is written without this member, so its absence means no entries and is not
        // an error. `Version`, `Comparer` and `HashSize` are not read back.
        if (!pairsValue || pairsValue->IsNull()) return;
        if (pairsValue->kind != Value::Kind::Object ||
            g.objects[pairsValue->object].kind != ObjectKind::Array) {
            Fail(path.Field("KeyValuePairs"),
                 std::string("expected an array, found ") + KindName(*pairsValue, g));
        }
        const Object& pairs = g.objects[pairsValue->object];
        for (size_t i = 0; i < pairs.values.size(); ++i) {
            Path at = path.Index(i);
            const Object& pair = ClassObject(g, pairs.values[i], at, kKeyValuePair);
            const Value* key = g.Member(pair, "key");
            const Value* value = g.Member(pair, "value");
            if (!key || !value) Fail(at, "the pair has no key or value");
            // Fresh for each pair, so nothing of the previous entry can carry over into this one.
            K k{};
            V val{};
            Codec<K>::Decode(g, *key, k, at.Field("key"));
            Codec<V>::Decode(g, *value, val, at.Field("value"));
            // emplace does not overwrite, so a repeated key shows up as a failed insertion and
            // rejects the record instead of silently dropping one of the values.
            if (!out.emplace(k, val).second) Fail(at, "duplicate key " + JsonKey(k));
        }
    }

    static json Json(const std::map<K, V>& map) {
        json o = json::object();
        // Keys come in ascending numeric order, and ordered_json keeps that order instead of
        // sorting the keys as text.
        for (const auto& [k, v] : map) o[JsonKey(k)] = Codec<V>::Json(v);
        return o;
    }
};

// Game records: a class of the game library with its fields as members, in declaration order.
template <class T, class M>
struct Field {
    // Has to be a string constant: Source::Member remembers lookups by this address, not by the
    // text.
    const char* name;
    M T::*member;
};
// Lets the compiler deduce the record and member types, so the field tables need only a name and a
// member pointer.
template <class T, class M>
constexpr Field<T, M> F(const char* name, M T::*member) {
    return {name, member};
}

template <class T>
struct Codec<T, std::void_t<decltype(RecordTraits<T>::kName)>> {
    static std::string Name() { return RecordTraits<T>::kName; }
    static TypeInfo Type() { return TypeInfo::Class(Name(), kGame); }
    static TypeInfo ArrayType() { return TypeInfo::Class(Name() + "[]", kGame); }
    static std::string Qualified() { return Name() + ", " + kGame; }
    // Records are stored by reference, so unused list slots can be null.
    static constexpr bool kNullSpare = true;
    static void Put(Encoder& e, const T& record) { e.Later(&record, &WriteObject); }

    static void WriteObject(Encoder& e, const void* object, int32_t id) {
        const T& record = *static_cast<const T*>(object);
        // Built once per record type from the static field types, so no record instance is needed.
        // Each member takes the type its own codec declares.
        static const ClassInfo info = [] {
            std::vector<MemberInfo> members;
            std::apply(
                [&](const auto&... f) {
                    (members.push_back({f.name, Codec<std::remove_cvref_t<decltype(std::declval<const T&>().*
                                                                                   (f.member))>>::Type()}),
                     ...);
                },
                RecordTraits<T>::Fields());
            return MakeLayout(Name(), kGame, std::move(members));
        }();
        e.out.BeginClass(info, id);
        // Walks the same Fields() tuple as the layout, and a fold over the comma operator runs
        // left to right. Values therefore match the announced members one by one, which matters
        // because the stream does not repeat the names.
        std::apply(
            [&](const auto&... f) {
                (Codec<std::remove_cvref_t<decltype(record.*(f.member))>>::Put(e, record.*(f.member)), ...);
            },
            RecordTraits<T>::Fields());
    }

    static void Decode(const Source& g, const Value& v, T& out, const Path& path) {
        // Starts from a new record, so members the stream lacks keep the defaults of T and nothing
        // of the old content of `out` remains.
        out = T{};
        if (v.IsNull()) return;  // an absent nested record reads as a new one
        const Object& o = ClassObject(g, v, path, Name());
        std::apply(
            [&](const auto&... f) {
                (
                    [&] {
                        // Reading goes by name: an absent member is skipped, so a file written
                        // before a field was added still loads. Members the stream has beyond
                        // these are not asked for and get lost on the next save.
                        if (const Value* m = g.Member(o, f.name)) {
                            Codec<std::remove_cvref_t<decltype(out.*(f.member))>>::Decode(
                                g, *m, out.*(f.member), path.Field(f.name));
                        }
                    }(),
                    ...);
            },
            RecordTraits<T>::Fields());
    }

    // Uses the field table once more, so the JSON names and their order equal those in the stream.
    static json Json(const T& record) {
        json o = json::object();
        std::apply(
            [&](const auto&... f) {
                ((o[f.name] =
                      Codec<std::remove_cvref_t<decltype(record.*(f.member))>>::Json(record.*(f.member))),
                 ...);
            },
            RecordTraits<T>::Fields());
        return o;
    }
};

// ---- the game's records --------------------------------------------------------------------------

template <>
struct EnumTraits<ItemID> {
    // This text becomes part of the stored type names, including those of lists and maps that hold
    // the enumeration. Changing it would make existing files fail the type check.
    static constexpr const char* kName = "ItemID";
};
template <>
struct EnumTraits<ScheduleID> {
    static constexpr const char* kName = "ScheduleID";
};

template <>
struct RecordTraits<int2> {
    static constexpr const char* kName = "int2";
    static auto Fields() { return std::tuple{F("x", &int2::x), F("y", &int2::y)}; }
};
template <>
struct RecordTraits<DoiHinh> {
    static constexpr const char* kName = "DoiHinh";
    static auto Fields() {
        return std::tuple{F("quanIDs", &DoiHinh::quanIDs), F("quanSlots", &DoiHinh::quanSlots)};
    }
};
template <>
struct RecordTraits<UserHero> {
    static constexpr const char* kName = "UserHero";
    static auto Fields() {
        // The order here sets the order in the stream, while reading looks fields up by name.
        // Renaming a string makes the value stored under the old name be ignored, and the field
        // then starts from its default.
        return std::tuple{F("id", &UserHero::id),
                          F("unlocked", &UserHero::unlocked),
                          F("videoUnlock", &UserHero::videoUnlock),
                          F("level", &UserHero::level),
                          F("curMaxLevel", &UserHero::curMaxLevel),
                          F("upStarCount", &UserHero::upStarCount),
                          F("enemyLevelUpCount", &UserHero::enemyLevelUpCount)};
    }
};
template <>
struct RecordTraits<UserSkill> {
    static constexpr const char* kName = "UserSkill";
    static auto Fields() {
        return std::tuple{F("id", &UserSkill::id),
                          F("unlocked", &UserSkill::unlocked),
                          F("oneTimeUnlock", &UserSkill::oneTimeUnlock),
                          F("skillNext", &UserSkill::skillNext),
                          F("adsWatched", &UserSkill::adsWatched),
                          F("currentLevel", &UserSkill::currentLevel),
                          F("goldUpgrade", &UserSkill::goldUpgrade)};
    }
};
template <>
struct RecordTraits<UserData> {
    static constexpr const char* kName = "UserData";
    static auto Fields() {
        // A new field needs both the struct member and a line here; without the line it is neither
        // saved nor loaded, and nothing reports it.
        return std::tuple{F("items", &UserData::items),
                          F("heroes", &UserData::heroes),
                          F("heroIDs", &UserData::heroIDs),
                          F("tutCompleted", &UserData::tutCompleted),
                          F("usingHero", &UserData::usingHero),
                          F("map", &UserData::map),
                          F("winCountMap", &UserData::winCountMap),
                          F("doiHinh", &UserData::doiHinh),
                          F("sessionCount", &UserData::sessionCount),
                          F("completedTutID", &UserData::completedTutID),
                          F("_goldBuyMeele", &UserData::_goldBuyMeele),
                          F("_goldBuyRange", &UserData::_goldBuyRange),
                          F("_mapIndex", &UserData::_mapIndex),
                          F("_spriteBossIndex", &UserData::_spriteBossIndex),
                          F("thuaSlotRangeAds", &UserData::thuaSlotRangeAds),
                          F("thuaSlotMeeleAds", &UserData::thuaSlotMeeleAds),
                          F("isWatchAdsBuyUnit", &UserData::isWatchAdsBuyUnit),
                          F("_usingSkill", &UserData::_usingSkill),
                          F("skills", &UserData::skills),
                          F("nextSkill", &UserData::nextSkill),
                          F("isOpenPopupCard", &UserData::isOpenPopupCard)};
    }
};
template <>
struct RecordTraits<ItemValue> {
    static constexpr const char* kName = "ItemValue";
    static auto Fields() { return std::tuple{F("item", &ItemValue::item), F("value", &ItemValue::value)}; }
};
template <>
struct RecordTraits<ItemValueFloat> {
    static constexpr const char* kName = "ItemValueFloat";
    static auto Fields() {
        return std::tuple{F("item", &ItemValueFloat::item), F("value", &ItemValueFloat::value)};
    }
};
template <>
struct RecordTraits<ScheduleTask> {
    static constexpr const char* kName = "ScheduleTask";
    static auto Fields() {
        return std::tuple{F("id", &ScheduleTask::id), F("startTime", &ScheduleTask::startTime),
                          F("started", &ScheduleTask::started),
                          F("usedPeriodCount", &ScheduleTask::usedPeriodCount),
                          F("onlineSeconds", &ScheduleTask::onlineSeconds)};
    }
};
template <>
struct RecordTraits<UserShopItem> {
    static constexpr const char* kName = "UserShopItem";
    static auto Fields() { return std::tuple{F("id", &UserShopItem::id)}; }
};
template <>
struct RecordTraits<UserShopData> {
    static constexpr const char* kName = "UserShopData";
    static auto Fields() {
        return std::tuple{F("adsWatchToday", &UserShopData::adsWatchToday),
                          F("listUserShopItem", &UserShopData::listUserShopItem)};
    }
};
template <>
struct RecordTraits<UserCollection> {
    static constexpr const char* kName = "UserCollection";
    static auto Fields() {
        return std::tuple{F("id", &UserCollection::id), F("isClaimed", &UserCollection::isClaimed)};
    }
};
template <>
struct RecordTraits<CollectionData> {
    static constexpr const char* kName = "CollectionData";
    // A record with a single list still forms an object of its own: the root holds just a
    // reference to the list, which is written after it.
    static auto Fields() { return std::tuple{F("userCollections", &CollectionData::userCollections)}; }
};
template <>
struct RecordTraits<UserSpinTalent> {
    static constexpr const char* kName = "UserSpinTalent";
    static auto Fields() {
        return std::tuple{F("spinCount", &UserSpinTalent::spinCount),
                          F("spinFree", &UserSpinTalent::spinFree)};
    }
};

}  // namespace

// ---- public entry points -------------------------------------------------------------------------

template <class T>
std::string RecordTypeName() {
    // The shortened form is for messages and tools; FromGraph compares names in their parsed form
    // instead.
    return nrbf::ShortTypeName(Codec<T>::Name());
}

template <class T>
nrbf::Graph ToGraph(const T& record) {
    // The graph a reader makes of the stream, so tests and tools look at exactly what is written.
    constexpr size_t kAny = std::numeric_limits<size_t>::max();
    // All limits are lifted, because the bytes were produced a moment ago by EncodeRecord and did
    // not come from a file.
    nrbf::ReadResult read =
        nrbf::Read(EncodeRecord(record), nrbf::Limits{kAny, kAny, kAny, kAny, kAny, kAny, kAny});
    // Failure here means that writer and reader disagree, which is a programming error and no
    // fault of the data, so it is thrown instead of returned.
    if (!read.ok()) throw std::logic_error("a record was written as an unreadable stream: " + read.error);
    return std::move(*read.graph);
}

template <class T>
Decoded<T> FromGraph(const nrbf::Graph& graph) {
    Decoded<T> result;
    const std::string want = Codec<T>::Name();
    const Object& root = graph.at(graph.root);
    // A string or array root has no class layout, so this must be settled before the type name is
    // read.
    if (root.kind != ObjectKind::Class) {
        result.wrongRoot = true;
        result.error = std::string("the root is ") +
                       (root.kind == ObjectKind::String ? "a string" : "an array") + ", not a " +
                       RecordTypeName<T>();
        return result;
    }
    // Compare type names without assembly qualifiers, so files of another library name still read.
    nrbf::TypeName have = nrbf::ParseTypeName(root.classInfo->name);
    nrbf::TypeName expected = nrbf::ParseTypeName(want);
    // The arguments are compared as well, which is stricter than ClassObject: a root list of
    // another element type is refused even when it is empty.
    if (have.base != expected.base || have.arguments != expected.arguments) {
        result.wrongRoot = true;
        result.error =
            "the root is a " + nrbf::ShortTypeName(root.classInfo->name) + ", not a " + RecordTypeName<T>();
        return result;
    }
    try {
        // Decoded into a local first, so a failure halfway through does not hand the caller a
        // half-filled record.
        T value{};
        // A named string, because Path keeps its address for as long as the decoding runs.
        const std::string root = nrbf::ShortTypeName(want);
        Codec<T>::Decode(Source(graph), Value::Ref(graph.root), value, Path(root));
        result.value = std::move(value);
    } catch (const MappingError& e) {
        // Only mapping failures become an error text; other exceptions, such as running out of
        // memory, pass through to the caller.
        result.error = e.message;
    }
    return result;
}

template <class T>
std::vector<uint8_t> EncodeRecord(const T& record) {
    // A played profile takes about 8 KB; the other records far less.
    Encoder e(16u << 10);
    // The root's id is taken before anything else, as the header has to name it. The root is then
    // written directly and not through Later, since no other object announces it with a reference.
    const int32_t rootId = e.out.NewId();
    e.out.Header(rootId);
    Codec<T>::WriteObject(e, &record, rootId);
    // Until this has run, the stream contains references to objects that are not in it yet, so it
    // must come before Finish.
    e.Drain();
    return e.out.Finish();
}

template <class T>
Decoded<T> DecodeRecord(std::span<const uint8_t> bytes, const nrbf::Limits& limits) {
    nrbf::ReadResult read = nrbf::Read(bytes, limits);
    if (!read.ok()) {
        Decoded<T> result;
        // An unreadable stream is reported through the error text alone; wrongRoot is set only by
        // FromGraph, for a stream that could be read but holds something else.
        result.error = read.error;
        return result;
    }
    return FromGraph<T>(*read.graph);
}

template <class T>
nlohmann::ordered_json ToJson(const T& record) {
    // Works straight from the record without building a stream, so spare capacity and .NET
    // bookkeeping members do not appear in the result.
    return Codec<T>::Json(record);
}

#define GL_RECORD(T)                                                                    \
    template std::string RecordTypeName<T>();                                           \
    template nrbf::Graph ToGraph<T>(const T&);                                          \
    template Decoded<T> FromGraph<T>(const nrbf::Graph&);                               \
    template std::vector<uint8_t> EncodeRecord<T>(const T&);                            \
    template Decoded<T> DecodeRecord<T>(std::span<const uint8_t>, const nrbf::Limits&); \
    template nlohmann::ordered_json ToJson<T>(const T&);

// The templates are defined in this source file, so other files can use them only for the types
// listed here. Parts of a record, such as UserHero or int2, are listed too and can thus be encoded
// or decoded on their own.
GL_RECORD(UserData)
GL_RECORD(UserHero)
GL_RECORD(std::vector<UserHero>)
GL_RECORD(UserSkill)
GL_RECORD(DoiHinh)
GL_RECORD(int2)
GL_RECORD(ScheduleTaskList)
GL_RECORD(ScheduleTask)
GL_RECORD(UserShopData)
GL_RECORD(UserShopItem)
GL_RECORD(CollectionData)
GL_RECORD(UserCollection)
GL_RECORD(UserSpinTalent)
GL_RECORD(ItemValue)
GL_RECORD(ItemValueFloat)
GL_RECORD(std::vector<ItemValue>)

#undef GL_RECORD

}  // namespace game
