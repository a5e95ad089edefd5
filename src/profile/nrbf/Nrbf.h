#pragma once
// Value model of an MS-NRBF stream (the binary format of .NET's BinaryFormatter): a graph of class
// records, strings and arrays, whose members hold primitives, nulls or links to other objects.
// The reader (NrbfReader.h) builds a Graph from bytes and the writer (NrbfWriter.h) writes one back;
// the record mapping (profile/RecordCodec.h) turns the game's records into graphs and back.

#include <cstdint>
#include <cstring>
#include <memory>
#include <memory_resource>
#include <string>
#include <string_view>
#include <vector>

namespace game::nrbf {

// Library names as .NET writes them.
inline constexpr const char* kGameLibrary =
    "GridLegion, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr const char* kCoreLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
};

// Name of a primitive type ("Int32"), or "?" for a value outside the enumeration.
const char* ToString(PrimitiveType type);
// Whether the byte names a primitive type that can carry a value (Null and String cannot).
bool IsValuePrimitive(uint8_t type);
bool IsIntegral(PrimitiveType type);

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

const char* ToString(BinaryType type);

// The text of a Decimal value, empty for every other type. It is kept out of line: values are
// the bulk of a graph and almost never decimals, so they stay small and cheap to move.
class DecimalText {
public:
    DecimalText() = default;
    DecimalText(std::string text)
        : text_(text.empty() ? nullptr : std::make_shared<const std::string>(std::move(text))) {}
    DecimalText(const char* text) : DecimalText(std::string(text)) {}

    const std::string& str() const { return text_ ? *text_ : Empty(); }
    operator const std::string&() const { return str(); }
    bool operator==(const DecimalText& other) const { return str() == other.str(); }

private:
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }
    std::shared_ptr<const std::string> text_;
};

// One primitive value. Integers are kept as 64-bit patterns (signed types sign-extended), floats as
// their bits, Char as its code point, DateTime and TimeSpan as their raw 64 bits, Decimal as text.
struct Primitive {
    PrimitiveType type = PrimitiveType::Int32;
    uint64_t bits = 0;
    DecimalText decimal;

    static Primitive Boolean(bool v) { return {PrimitiveType::Boolean, v ? 1u : 0u, {}}; }
    static Primitive Int32(int32_t v) {
        return {PrimitiveType::Int32, static_cast<uint64_t>(int64_t{v}), {}};
    }
    static Primitive Int64(int64_t v) { return {PrimitiveType::Int64, static_cast<uint64_t>(v), {}}; }
    static Primitive Double(double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return {PrimitiveType::Double, b, {}};
    }
    static Primitive Single(float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return {PrimitiveType::Single, b, {}};
    }

    bool AsBool() const { return bits != 0; }
    // The integer value; meaningful for integral types (UInt64 above INT64_MAX wraps).
    int64_t AsInt64() const { return static_cast<int64_t>(bits); }
    // The value of a Double or Single.
    double AsDouble() const;

    bool operator==(const Primitive&) const = default;
};

// The type of a member or of array elements: its binary type and the additional information
// that binary type carries (a primitive type, or a class name and its library).
struct TypeInfo {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Int32;  // Primitive and PrimitiveArray
    std::string className;                           // SystemClass and Class
    std::string library;                             // Class only

    static TypeInfo Of(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
    static TypeInfo ArrayOf(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }
    static TypeInfo Of(BinaryType b) { return {b, PrimitiveType::Int32, {}, {}}; }
    static TypeInfo SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Int32, std::move(name), {}};
    }
    static TypeInfo Class(std::string name, std::string lib) {
        return {BinaryType::Class, PrimitiveType::Int32, std::move(name), std::move(lib)};
    }

    bool operator==(const TypeInfo&) const = default;
};

// Readable form of a type for messages: "Int32", "String", "class UserHero", "Int32[]".
std::string Describe(const TypeInfo& type);

struct MemberInfo {
    std::string name;
    TypeInfo type;
    bool operator==(const MemberInfo&) const = default;
};

// Metadata of a class record. System classes belong to the standard library and name no library.
struct ClassInfo {
    std::string name;
    std::string library;
    bool system = false;
    std::vector<MemberInfo> members;

    // Index of the member with that name, or -1.
    int Find(const std::string& member) const;
    bool operator==(const ClassInfo&) const = default;
};

// A .NET type name split into its parts: "System.Collections.Generic.List`1[[UserHero, GridLegion,
// Version=...]]" has the base "System.Collections.Generic.List`1" and one argument "UserHero"
// (assembly qualifiers dropped; nested arguments are kept whole, e.g. "System.Collections...`2[[...]]").
struct TypeName {
    std::string base;
    std::vector<std::string> arguments;
};
TypeName ParseTypeName(const std::string& name);
// Whether ParseTypeName(name).base is `base`, in time bounded by the base, however long the name.
// The base must hold no '['.
bool HasTypeBase(const std::string& name, std::string_view base);
// Short readable form: "List<UserHero>", "Dictionary<ItemID, Int32>", "UserData".
std::string ShortTypeName(const std::string& name);

// A member value or array element.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    Kind kind = Kind::Null;
    Primitive primitive;  // Kind::Primitive
    uint32_t object = 0;  // Kind::Object: index into Graph::objects

    static Value Null() { return {}; }
    static Value Of(Primitive p) { return {Kind::Primitive, std::move(p), 0}; }
    static Value Ref(uint32_t index) { return {Kind::Object, {}, index}; }

    bool IsNull() const { return kind == Kind::Null; }
    bool operator==(const Value&) const = default;
};

enum class ObjectKind : uint8_t { Class, String, Array };

struct Object {
    Object() = default;
    explicit Object(ObjectKind k) : kind(k) {}
    // An object whose value list lives in a graph's arena (see Graph).
    Object(ObjectKind k, std::pmr::memory_resource* arena) : kind(k), values(arena) {}

    ObjectKind kind = ObjectKind::Class;
    std::shared_ptr<const ClassInfo> classInfo;  // Class
    std::string text;                            // String
    TypeInfo elementType;                        // Array
    std::pmr::vector<Value> values;              // Class: one per member, in member order; Array: elements
    // Written in place where it is first used (how .NET writes value types) instead of by reference.
    bool inlineValue = false;
};

// A whole stream: every object, and which one is the root.
//
// The reader puts the value lists of all its objects into one arena owned by the graph: a record
// holds a few hundred small lists, and allocating and freeing each on its own was most of the
// cost of reading one. Lists of objects added by hand, and copies of objects or graphs, use
// ordinary memory; an object moved out of a read graph must not outlive the graph.
struct Graph {
    Graph() = default;
    explicit Graph(size_t arenaBytes)
        : arena(std::make_unique<std::pmr::monotonic_buffer_resource>(arenaBytes)) {}
    Graph(Graph&&) noexcept = default;
    Graph& operator=(Graph&& other) noexcept {
        objects = std::move(other.objects);  // the old lists go before the arena that holds them
        arena = std::move(other.arena);
        root = other.root;
        return *this;
    }
    Graph(const Graph& other) : objects(other.objects), root(other.root) {}
    Graph& operator=(const Graph& other) {
        objects = other.objects;
        root = other.root;
        return *this;
    }

    // Declared before the objects, so it is destroyed after them.
    std::unique_ptr<std::pmr::monotonic_buffer_resource> arena;
    std::vector<Object> objects;
    uint32_t root = 0;

    uint32_t Add(Object object) {
        objects.push_back(std::move(object));
        return static_cast<uint32_t>(objects.size() - 1);
    }
    const Object& at(uint32_t index) const { return objects.at(index); }
};

}  // namespace game::nrbf
