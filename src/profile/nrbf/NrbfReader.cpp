/*
 * Parses an NRBF byte stream into a Graph in one forward pass, followed by a fix-up pass. Run
 * checks the header, then reads top-level records until MessageEnd; object records recurse through
 * their member and element slots, so nested objects are read in place. References and library ids
 * may point at things defined later, so they are queued with their offsets and resolved in Finish.
 * Counts, nesting and lengths are checked against the limits or the bytes left before memory is
 * reserved for them. A problem is thrown as a Failure, which Read turns into an error text and an
 * offset.
 */
#include "profile/nrbf/NrbfReader.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "profile/nrbf/RecordType.h"

namespace game::nrbf {
namespace {

// Thrown by value from any depth of the recursion and caught only in Read. It is not a
// std::exception, so a handler for those would miss it.
struct Failure {
    size_t offset;
    std::string message;
};

// Placeholder object index of a reference that is resolved once the whole stream is read.
constexpr uint32_t kUnresolved = UINT32_MAX;

// Object ids to values. Writers number objects from 1 upwards, so small ids live in a plain
// vector and any other id in a map.
// Ids kept in the vector: no stream holds more objects than bytes, and the bound keeps a hostile
// id from costing more than a little memory.
size_t DenseIds(size_t streamBytes) { return std::min<size_t>(streamBytes, 1u << 16); }

// Slot 0 of the vector stays empty because only positive ids are dense. An empty optional marks an
// id without a value, so every T, including index 0, can be stored.
template <class T>
class IdTable {
public:
    explicit IdTable(size_t denseLimit) : denseLimit_(denseLimit) {}

    // False when the id already has a value.
    bool Add(int32_t id, T value) {
        // Zero, negative and large ids go to the map, whatever order they arrive in.
        if (id > 0 && static_cast<size_t>(id) <= denseLimit_) {
            size_t i = static_cast<size_t>(id);
            // Doubles the vector so that rising ids cost little, but stops at the limit plus one,
            // since the limit itself is a valid index. With a limit of 100 and a size of 91, id 95
            // asks for max(96, 182) and gets 101 slots.
            if (i >= dense_.size())
                dense_.resize(std::min(denseLimit_ + 1, std::max(i + 1, dense_.size() * 2)));
            if (dense_[i]) return false;
            dense_[i] = std::move(value);
            return true;
        }
        return sparse_.emplace(id, std::move(value)).second;
    }
    // The value of an id, or null.
    const T* Find(int32_t id) const {
        // Tests the current size, not the limit: a dense id beyond the size was never added, and
        // the lookup in the map then correctly finds nothing.
        if (id > 0 && static_cast<size_t>(id) < dense_.size()) {
            const std::optional<T>& slot = dense_[static_cast<size_t>(id)];
            return slot ? &*slot : nullptr;
        }
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : &it->second;
    }

private:
    size_t denseLimit_;
    std::vector<std::optional<T>> dense_;
    std::unordered_map<int32_t, T> sparse_;
};

// First block of a graph's value arena. The game's records hold about one value per 12 bytes of
// stream; a stream that holds more (runs of nulls) makes the arena grow.
size_t ArenaBytes(size_t streamBytes) {
    // A stream of 1200 bytes gets room for 100 values plus 1024 bytes. The cap limits only this
    // first block.
    return std::min<size_t>(streamBytes / 12 * sizeof(Value) + 1024, 64u << 10);
}

class StreamReader {
public:
    // The limits are kept by reference and must outlive the reader. The arena pointer is taken
    // from graph_, which is declared before it and so is already built; it also stays good when
    // the graph is moved, because the graph owns the arena through a unique_ptr.
    StreamReader(std::span<const uint8_t> in, const Limits& limits)
        : in_(in),
          limits_(limits),
          graph_(ArenaBytes(in.size())),
          arena_(graph_.arena.get()),
          ids_(DenseIds(in.size())),
          metadata_(DenseIds(in.size())) {
        // A record takes at least a few bytes; most streams of the game average 40 per object.
        graph_.objects.reserve(std::min<size_t>(in.size() / 32 + 8, 1u << 16));
    }

    // Each turn of the loop consumes a whole object with everything nested in it. Nulls,
    // references and typed primitives belong to slots, so meeting one here is an error. Reading
    // stops at MessageEnd, whatever follows it.
    Graph Run() {
        if (in_.empty()) Fail(0, "the stream is empty");
        if (in_.size() > limits_.maxBytes) {
            Fail(0, "the stream has " + std::to_string(in_.size()) + " bytes, more than the limit of " +
                        std::to_string(limits_.maxBytes));
        }
        ReadHeader();
        for (;;) {
            size_t at = pos_;
            auto type = NextRecord();
            if (type == RecordType::MessageEnd) break;
            switch (type) {
                case RecordType::BinaryLibrary:
                    ReadLibrary();
                    break;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    // Depth 0 marks a top-level object; it keeps inlineValue false, unlike one
                    // read in a slot.
                    ReadObjectRecord(type, at, 0);
                    break;
                default:
                    Fail(at, std::string("unexpected ") + Name(type) + " record at the top level");
            }
        }
        // Must run before the move: until then references hold placeholders and the root is unset.
        Finish();
        // graph_ is a member, so without std::move it would be copied, which drops the arena and
        // duplicates every list.
        return std::move(graph_);
    }

private:
    // ---- primitive reads -------------------------------------------------------------------------

    [[noreturn]] static void Fail(size_t offset, std::string message) {
        throw Failure{offset, std::move(message)};
    }

    // pos_ never passes the end, so the subtraction cannot wrap, whereas pos_ + n could for a huge
    // n.
    void Need(size_t n) {
        if (in_.size() - pos_ < n) {
            Fail(pos_, "unexpected end of the stream (" + std::to_string(n) + " more bytes needed, " +
                           std::to_string(in_.size() - pos_) + " left)");
        }
    }
    size_t Left() const { return in_.size() - pos_; }

    uint8_t U8() {
        Need(1);
        return in_[pos_++];
    }
    // Lowest byte first: 2C 01 gives 0x012C, which is 300. n must not exceed 8, the width of the
    // result.
    uint64_t LittleEndian(size_t n) {
        Need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= uint64_t{in_[pos_ + i]} << (8 * i);
        pos_ += n;
        return v;
    }
    // Going through uint32_t keeps the bit pattern, so FF FF FF FF reads as -1.
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(LittleEndian(4))); }

    // A count that must be at least 0 and at most `limit`.
    size_t Count(const char* what, size_t limit) {
        // Remembered before reading, so that an error points at the count itself and not behind
        // it.
        size_t at = pos_;
        int32_t n = I32();
        // Has to come before the cast to size_t, which would turn -1 into an enormous count.
        if (n < 0) Fail(at, std::string("negative ") + what + " " + std::to_string(n));
        if (static_cast<size_t>(n) > limit) {
            Fail(at, std::string(what) + " " + std::to_string(n) + " exceeds the limit of " +
                         std::to_string(limit));
        }
        return static_cast<size_t>(n);
    }

    // Decodes the length prefix of seven-bit groups, then copies that many bytes. The prefix AC 02
    // gives 0x2C + (2 << 7) = 300. The text is not checked for valid UTF-8.
    std::string String() {
        size_t at = pos_;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t b = U8();
            // The fifth byte supplies bits 28 and up. Only its low three bits may be set, which
            // caps the length at 0x7FFFFFFF and keeps the shift from losing bits.
            if (i == 4 && (b & 0xF8) != 0) Fail(at, "malformed string length");
            length |= uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) break;
            if (i == 4) Fail(at, "malformed string length");
        }
        if (length > limits_.maxStringBytes) {
            Fail(at, "string of " + std::to_string(length) + " bytes exceeds the limit of " +
                         std::to_string(limits_.maxStringBytes));
        }
        // Checked before the string is built, so a false length cannot cause an allocation larger
        // than the rest of the stream.
        Need(length);
        std::string s(reinterpret_cast<const char*>(in_.data() + pos_), length);
        pos_ += length;
        return s;
    }

    PrimitiveType PrimitiveTypeByte() {
        size_t at = pos_;
        uint8_t b = U8();
        // Rejected before the cast, so the switches over PrimitiveType see only types that have a
        // value to read.
        if (!IsValuePrimitive(b)) Fail(at, "invalid primitive type " + std::to_string(b));
        return static_cast<PrimitiveType>(b);
    }

    // Fixed size of a primitive in the stream, 0 for the variable-sized ones (Char, Decimal).
    static size_t FixedSize(PrimitiveType type) {
        // Callers that bound a count by the bytes left replace 0 with 1, the least that a Char or
        // a Decimal's length prefix takes.
        switch (type) {
            case PrimitiveType::Boolean:
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
                return 1;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                return 2;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                return 4;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                return 8;
            case PrimitiveType::Char:
            case PrimitiveType::Decimal:
                return 0;
        }
        return 0;
    }

    // Reads the bare value, with the type already known from the slot, the array or a preceding
    // type byte.
    Primitive ReadPrimitive(PrimitiveType type) {
        Primitive p;
        p.type = type;
        size_t at = pos_;
        switch (type) {
            case PrimitiveType::Boolean: {
                uint8_t b = U8();
                if (b > 1) Fail(at, "invalid Boolean byte " + std::to_string(b));
                p.bits = b;
                break;
            }
            // Signed types pass through their own width first so that the sign spreads over all 64
            // bits: the byte FE becomes -2, while the same byte read as Byte stays 254.
            case PrimitiveType::SByte:
                p.bits = static_cast<uint64_t>(int64_t{static_cast<int8_t>(U8())});
                break;
            case PrimitiveType::Int16:
                p.bits = static_cast<uint64_t>(int64_t{static_cast<int16_t>(LittleEndian(2))});
                break;
            case PrimitiveType::Int32:
                p.bits = static_cast<uint64_t>(int64_t{I32()});
                break;
            case PrimitiveType::Char:
                p.bits = ReadChar();
                break;
            case PrimitiveType::Decimal:
                p.decimal = String();
                break;
            // Unsigned types and floats keep zeros above their width, and eight-byte types fill
            // the pattern, so no sign extension is needed.
            default:
                p.bits = LittleEndian(FixedSize(type));
                break;
        }
        return p;
    }

    // A Char is one UTF-8 encoded character.
    uint32_t ReadChar() {
        size_t at = pos_;
        uint8_t b = U8();
        if (b < 0x80) return b;
        // The lead byte gives the number of continuation bytes. A stray continuation byte
        // (10xxxxxx) matches no pattern and yields -1.
        int extra = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0) Fail(at, "invalid UTF-8 in a Char");
        // Keeps the payload bits of the lead byte: five, four or three for one, two or three
        // further bytes. E2 82 AC starts with 2, becomes 0x82 and ends as 0x20AC.
        uint32_t cp = b & (0x3Fu >> extra);
        for (int i = 0; i < extra; ++i) {
            uint8_t c = U8();
            if ((c & 0xC0) != 0x80) Fail(at, "invalid UTF-8 in a Char");
            cp = (cp << 6) | (c & 0x3Fu);
        }
        return cp;
    }

    // ---- records ---------------------------------------------------------------------------------

    static const char* Name(RecordType type) {
        switch (type) {
            case RecordType::SerializedStreamHeader:
                return "SerializationHeader";
            case RecordType::ClassWithId:
                return "ClassWithId";
            case RecordType::SystemClassWithMembers:
                return "SystemClassWithMembers";
            case RecordType::ClassWithMembers:
                return "ClassWithMembers";
            case RecordType::SystemClassWithMembersAndTypes:
                return "SystemClassWithMembersAndTypes";
            case RecordType::ClassWithMembersAndTypes:
                return "ClassWithMembersAndTypes";
            case RecordType::BinaryObjectString:
                return "BinaryObjectString";
            case RecordType::BinaryArray:
                return "BinaryArray";
            case RecordType::MemberPrimitiveTyped:
                return "MemberPrimitiveTyped";
            case RecordType::MemberReference:
                return "MemberReference";
            case RecordType::ObjectNull:
                return "ObjectNull";
            case RecordType::MessageEnd:
                return "MessageEnd";
            case RecordType::BinaryLibrary:
                return "BinaryLibrary";
            case RecordType::ObjectNullMultiple256:
                return "ObjectNullMultiple256";
            case RecordType::ObjectNullMultiple:
                return "ObjectNullMultiple";
            case RecordType::ArraySinglePrimitive:
                return "ArraySinglePrimitive";
            case RecordType::ArraySingleObject:
                return "ArraySingleObject";
            case RecordType::ArraySingleString:
                return "ArraySingleString";
            case RecordType::MethodCall:
                return "MethodCall";
            case RecordType::MethodReturn:
                return "MethodReturn";
        }
        return "unknown";
    }

    // Reads the type byte of the next record and counts it, at the top level and in slots alike,
    // so maxRecords bounds the whole stream.
    RecordType NextRecord() {
        size_t at = pos_;
        uint8_t b = U8();
        // The format leaves a gap between 17 and 21. Checking before the cast means every
        // RecordType passed on is a real enumerator.
        bool known = b <= 17 || b == 21 || b == 22;
        if (!known) Fail(at, "unknown record type " + std::to_string(b));
        if (++records_ > limits_.maxRecords) {
            Fail(at, "more than " + std::to_string(limits_.maxRecords) + " records");
        }
        auto type = static_cast<RecordType>(b);
        if (type == RecordType::MethodCall || type == RecordType::MethodReturn) {
            Fail(at, std::string(Name(type)) + " records (remoting messages) are not supported");
        }
        return type;
    }

    // The total runs over the whole stream, not per object. Callers add their count before
    // reserving the list, so many arrays that are each within the limit still cannot add up past
    // maxValues.
    void CountValues(size_t n, size_t at) {
        values_ += n;
        if (values_ > limits_.maxValues) {
            Fail(at, "more than " + std::to_string(limits_.maxValues) + " values in the stream");
        }
    }

    void ReadHeader() {
        // Looks at the byte directly to give a clearer message than NextRecord would. Run has
        // already ruled out an empty stream.
        if (in_[0] != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
            Fail(0, "not an NRBF stream: it starts with record type " + std::to_string(in_[0]) +
                        " instead of a serialization header");
        }
        pos_ = 1;
        // The header bypasses NextRecord, so it is counted here.
        ++records_;
        // Only the id can be kept now; its object has not been read yet and is looked up in
        // Finish.
        rootId_ = I32();
        I32();  // header id
        size_t at = pos_;
        int32_t major = I32();
        int32_t minor = I32();
        if (major != 1 || minor != 0) {
            Fail(at, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        }
    }

    // Library ids have a table of their own, so a library and an object with the same number do
    // not collide here. The name is attached to classes and array types in Finish.
    void ReadLibrary() {
        size_t at = pos_;
        int32_t id = I32();
        std::string name = String();
        if (!libraries_.emplace(id, std::move(name)).second) {
            Fail(at, "library id " + std::to_string(id) + " is defined twice");
        }
    }

    // A new object of that kind under the id; the caller fills it in place.
    uint32_t Register(int32_t id, size_t at, ObjectKind kind) {
        // Growing the vector can move every object, so callers keep the index and never a
        // reference across a nested read. A container is registered before its contents and
        // therefore has a lower index than the objects nested in it.
        graph_.objects.emplace_back(kind, arena_);
        uint32_t index = static_cast<uint32_t>(graph_.objects.size() - 1);
        if (!ids_.Add(id, index)) Fail(at, "object id " + std::to_string(id) + " is defined twice");
        return index;
    }

    // Reads the record that starts a value of the given slot type (the record byte is already read).
    // Returns the value and, for a run of nulls, how many elements it covers.
    Value ReadValueRecord(RecordType type, size_t at, const TypeInfo& slot, size_t depth, size_t* nullRun,
                          uint32_t owner, uint32_t slotIndex) {
        // Library records may stand directly before a value, and they are not values themselves.
        // The offset moves along so that later errors point at the record that was finally read.
        while (type == RecordType::BinaryLibrary) {
            ReadLibrary();
            at = pos_;
            type = NextRecord();
        }
        switch (type) {
            case RecordType::ObjectNull:
                return Value::Null();
            case RecordType::ObjectNullMultiple256:
            case RecordType::ObjectNullMultiple: {
                // Only array reading passes nullRun. A class member is one slot, which a run could
                // not fill sensibly.
                if (!nullRun) Fail(at, std::string(Name(type)) + " outside an array");
                size_t n = type == RecordType::ObjectNullMultiple256
                               ? U8()
                               : Count("null count", limits_.maxArrayLength);
                // A zero run would also leave the caller unable to tell it from a single value,
                // since 0 means "no run" there.
                if (n == 0) Fail(at, "a run of zero nulls");
                *nullRun = n;
                return Value::Null();
            }
            case RecordType::MemberReference: {
                int32_t id = I32();
                // Queued even when the target is already known, so backward and forward references
                // take the same path. owner and slotIndex tell Finish which value to patch.
                refs_.push_back({owner, slotIndex, id, at});
                return Value::Ref(kUnresolved);
            }
            case RecordType::MemberPrimitiveTyped: {
                // Slots with any other type do not expect the type byte that this record carries.
                if (slot.binary != BinaryType::Object) {
                    Fail(at, "a typed primitive where " + Describe(slot) + " was expected");
                }
                return Value::Of(ReadPrimitive(PrimitiveTypeByte()));
            }
            case RecordType::ClassWithId:
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
            case RecordType::BinaryObjectString:
            case RecordType::BinaryArray:
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                // The nested object is read completely before the outer one continues, and this is
                // where the depth grows.
                uint32_t index = ReadObjectRecord(type, at, depth + 1);
                graph_.objects[index].inlineValue = true;
                return Value::Ref(index);
            }
            default:
                Fail(at, std::string("unexpected ") + Name(type) + " record where a value was expected");
        }
    }

    // Reads one value of a member or element slot.
    Value ReadSlot(const TypeInfo& slot, size_t depth, uint32_t owner, uint32_t slotIndex) {
        // Primitive slots hold bare bytes without a record type, so asking for a record here would
        // misread the value.
        if (slot.binary == BinaryType::Primitive) return Value::Of(ReadPrimitive(slot.primitive));
        size_t at = pos_;
        // Passing no nullRun makes a multi-null record an error in a class member.
        return ReadValueRecord(NextRecord(), at, slot, depth, nullptr, owner, slotIndex);
    }

    // Reads what follows a binary type. The last three parameters only say where a library name
    // belongs: owner and member for a class member, or arrayObject for the element type of an
    // array.
    TypeInfo ReadAdditionalInfo(BinaryType binary, uint32_t owner, int member, uint32_t arrayObject) {
        TypeInfo t = TypeInfo::Of(binary);
        switch (binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                t.primitive = PrimitiveTypeByte();
                break;
            case BinaryType::SystemClass:
                t.className = String();
                break;
            case BinaryType::Class: {
                t.className = String();
                size_t at = pos_;
                // Stores only the id; the library string of the returned type stays empty until
                // Finish fills in the final copy.
                libFixes_.push_back({owner, member, arrayObject, I32(), at});
                break;
            }
            default:
                break;
        }
        return t;
    }

    BinaryType BinaryTypeByte() {
        size_t at = pos_;
        uint8_t b = U8();
        // 7 is PrimitiveArray, the last enumerator of BinaryType.
        if (b > 7) Fail(at, "invalid binary type " + std::to_string(b));
        return static_cast<BinaryType>(b);
    }

    // Reads one object with all its contents and returns its index. It calls itself indirectly
    // through class members and array elements, so the depth check also bounds the use of the call
    // stack.
    uint32_t ReadObjectRecord(RecordType type, size_t at, size_t depth) {
        if (depth > limits_.maxDepth) {
            Fail(at, "records nested more than " + std::to_string(limits_.maxDepth) + " deep");
        }
        switch (type) {
            case RecordType::BinaryObjectString: {
                int32_t id = I32();
                std::string text = String();
                uint32_t index = Register(id, at, ObjectKind::String);
                graph_.objects[index].text = std::move(text);
                return index;
            }
            case RecordType::ClassWithId: {
                int32_t id = I32();
                size_t metaAt = pos_;
                int32_t metadataId = I32();
                const uint32_t* known = metadata_.Find(metadataId);
                if (!known) {
                    Fail(metaAt, "ClassWithId refers to metadata of object " + std::to_string(metadataId) +
                                     ", which is not defined before it");
                }
                // Copied out of the table because the Add below can resize it and leave the
                // pointer dangling.
                const uint32_t layout = *known;
                // The result can be ignored: an id with metadata also belongs to a registered
                // object, so Register reports the duplicate.
                metadata_.Add(id, layout);  // some writers point later ClassWithId records here
                return ReadClassValues(id, at, layout, depth);
            }
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes:
                return ReadClassRecord(type, at, depth);
            case RecordType::ArraySinglePrimitive: {
                int32_t id = I32();
                size_t count = Count("array length", limits_.maxArrayLength);
                PrimitiveType element = PrimitiveTypeByte();
                size_t size = FixedSize(element);
                // Dividing the bytes left avoids an overflow from multiplying the count. With 10
                // bytes left, 10 / 4 allows two Int32 values and a count of 3 fails.
                if (count > Left() / (size ? size : 1)) {
                    Fail(at, "array of " + std::to_string(count) + " " + ToString(element) +
                                 " values is longer than the rest of the stream");
                }
                uint32_t index = Register(id, at, ObjectKind::Array);
                graph_.objects[index].elementType = TypeInfo::Of(element);
                CountValues(count, at);
                std::pmr::vector<Value> values(arena_);
                // The arena does not reuse freed blocks, so growing the list step by step would
                // leave every outgrown block behind.
                values.reserve(count);
                for (size_t i = 0; i < count; ++i) values.push_back(Value::Of(ReadPrimitive(element)));
                graph_.objects[index].values = std::move(values);
                return index;
            }
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                int32_t id = I32();
                size_t count = Count("array length", limits_.maxArrayLength);
                TypeInfo element = TypeInfo::Of(type == RecordType::ArraySingleObject ? BinaryType::Object
                                                                                      : BinaryType::String);
                return ReadArrayElements(id, at, std::move(element), count, depth);
            }
            case RecordType::BinaryArray: {
                int32_t id = I32();
                size_t typeAt = pos_;
                uint8_t arrayType = U8();
                if (arrayType > 5) Fail(typeAt, "invalid BinaryArray type " + std::to_string(arrayType));
                size_t rankAt = pos_;
                int32_t rank = I32();
                // Only the rank decides: jagged and rectangular kinds are accepted as long as they
                // have one dimension.
                if (rank != 1)
                    Fail(rankAt, "BinaryArray of rank " + std::to_string(rank) + " is not supported");
                size_t count = Count("array length", limits_.maxArrayLength);
                // The kinds from SingleOffset on carry a lower bound per dimension after the
                // lengths. It has to be consumed even when it is 0, or the binary type would be
                // read from the wrong place.
                if (arrayType >= static_cast<uint8_t>(BinaryArrayType::SingleOffset)) {
                    size_t boundAt = pos_;
                    if (I32() != 0) Fail(boundAt, "arrays with a lower bound other than 0 are not supported");
                }
                BinaryType binary = BinaryTypeByte();
                // The array's index is only known after registering; element class libraries are
                // fixed up through it, so register first with a placeholder element type.
                uint32_t index = Register(id, at, ObjectKind::Array);
                // The owner and member given here are fillers; Finish looks at arrayObject first
                // and ignores them when it is set.
                TypeInfo element = ReadAdditionalInfo(binary, kUnresolved, -1, index);
                graph_.objects[index].elementType = element;
                FillArray(index, at, element, count, depth);
                return index;
            }
            default:
                Fail(at, std::string("unexpected ") + Name(type) + " record");
        }
    }

    uint32_t ReadArrayElements(int32_t id, size_t at, TypeInfo element, size_t count, size_t depth) {
        // Registered first so that the references among the elements can name this array as their
        // owner.
        uint32_t index = Register(id, at, ObjectKind::Array);
        graph_.objects[index].elementType = std::move(element);
        // FillArray takes the type by value, which matters here: a reference into the object would
        // dangle once a nested element makes the object vector grow.
        FillArray(index, at, graph_.objects[index].elementType, count, depth);
        return index;
    }

    void FillArray(uint32_t index, size_t at, TypeInfo element, size_t count, size_t depth) {
        // This bound holds only for primitives, which take at least a byte each. Other elements
        // can be nulls packed into a run, so their count may exceed the bytes left.
        if (element.binary == BinaryType::Primitive) {
            size_t size = FixedSize(element.primitive);
            if (count > Left() / (size ? size : 1)) {
                Fail(at,
                     "array of " + std::to_string(count) + " values is longer than the rest of the stream");
            }
        }
        CountValues(count, at);
        // The list is filled locally and moved in at the end, because nested reads can relocate
        // the object. Both use the same arena, so the move hands over the block without copying.
        std::pmr::vector<Value> values(arena_);
        // Runs of nulls make a short stream describe a long array; the limits above bound it.
        values.reserve(count);
        while (values.size() < count) {
            if (element.binary == BinaryType::Primitive) {
                values.push_back(Value::Of(ReadPrimitive(element.primitive)));
                continue;
            }
            size_t recordAt = pos_;
            // Stays 0 for everything but a multi-null record, including a single ObjectNull, which
            // is added below like any other value.
            size_t run = 0;
            // The current size is the position that this value will take, so a queued reference
            // finds the right element later.
            Value v = ReadValueRecord(NextRecord(), recordAt, element, depth, &run, index,
                                      static_cast<uint32_t>(values.size()));
            if (run > 0) {
                // With 8 of 10 elements read, a run of 2 fits and a run of 3 is an error.
                if (run > count - values.size()) {
                    Fail(recordAt, "a run of " + std::to_string(run) + " nulls overruns the array of " +
                                       std::to_string(count));
                }
                // New elements are default-constructed Values, which are null.
                values.resize(values.size() + run);
            } else {
                values.push_back(std::move(v));
            }
        }
        graph_.objects[index].values = std::move(values);
    }

    // Reads a class definition and then the first object that uses it; later objects repeat only
    // the id of the definition.
    uint32_t ReadClassRecord(RecordType type, size_t at, size_t depth) {
        bool system =
            type == RecordType::SystemClassWithMembers || type == RecordType::SystemClassWithMembersAndTypes;
        bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                     type == RecordType::ClassWithMembersAndTypes;
        int32_t id = I32();
        const uint32_t layout = static_cast<uint32_t>(layouts_.size());
        // Each ClassInfo has its own heap allocation, so this pointer stays valid when layouts_
        // grows.
        ClassInfo* info = layouts_.emplace_back(std::make_shared<ClassInfo>()).get();
        info->system = system;
        info->name = String();
        size_t count = Count("member count", limits_.maxMembers);
        // Every member name takes at least its length byte, so a larger count cannot be genuine
        // and is refused before the resize.
        if (count > Left()) Fail(at, "class " + info->name + " has more members than the stream has bytes");
        info->members.resize(count);
        for (auto& m : info->members) m.name = String();
        // Without type information the members keep the default type Object, so each value is read
        // as a record.
        if (typed) {
            // All binary types come before the first piece of additional information, hence two
            // passes.
            std::vector<BinaryType> binaries(count);
            for (auto& b : binaries) b = BinaryTypeByte();
            for (size_t i = 0; i < count; ++i) {
                info->members[i].type =
                    ReadAdditionalInfo(binaries[i], layout, static_cast<int>(i), kUnresolved);
            }
        }
        if (!system) {
            size_t libAt = pos_;
            // Member -1 with no array marks the library of the class itself. Its id is the last
            // field before the values.
            libFixes_.push_back({layout, -1, kUnresolved, I32(), libAt});
        }
        // Must happen before the values are read, since a member can hold another object of the
        // same class, such as the next node of a list, that refers back to this metadata.
        if (!metadata_.Add(id, layout)) Fail(at, "object id " + std::to_string(id) + " is defined twice");
        return ReadClassValues(id, at, layout, depth);
    }

    uint32_t ReadClassValues(int32_t id, size_t at, uint32_t layout, size_t depth) {
        uint32_t index = Register(id, at, ObjectKind::Class);
        // Nested class records can grow layouts_ while the loop runs, but they do not move the
        // ClassInfo behind this pointer.
        const ClassInfo* info = layouts_[layout].get();
        // All objects of a layout share one ClassInfo, so the library that Finish fills in later
        // reaches every one of them.
        graph_.objects[index].classInfo = layouts_[layout];
        CountValues(info->members.size(), at);
        // Kept local during the loop for the same reason as in FillArray: a nested object can move
        // graph_.objects.
        std::pmr::vector<Value> values(arena_);
        values.reserve(info->members.size());
        for (size_t i = 0; i < info->members.size(); ++i) {
            values.push_back(ReadSlot(info->members[i].type, depth, index, static_cast<uint32_t>(i)));
        }
        graph_.objects[index].values = std::move(values);
        return index;
    }

    // Runs once the whole stream is known, so the order in which libraries and objects were
    // defined no longer matters.
    void Finish() {
        for (auto& fix : libFixes_) {
            auto it = libraries_.find(fix.library);
            if (it == libraries_.end()) Fail(fix.offset, "unknown library id " + std::to_string(fix.library));
            // Tested first because an array fix carries filler values in owner and member.
            if (fix.arrayObject != kUnresolved) {
                graph_.objects[fix.arrayObject].elementType.library = it->second;
            } else if (fix.member < 0) {
                layouts_[fix.owner]->library = it->second;
            } else {
                layouts_[fix.owner]->members[fix.member].type.library = it->second;
            }
        }
        for (auto& ref : refs_) {
            const uint32_t* target = ids_.Find(ref.id);
            if (!target)
                Fail(ref.offset,
                     "reference to object " + std::to_string(ref.id) + ", which is not in the stream");
            // The value is already of kind Object, so only the placeholder index is replaced. The
            // slot exists because every list was completed before MessageEnd was reached.
            graph_.objects[ref.owner].values[ref.slot].object = *target;
        }
        const uint32_t* root = ids_.Find(rootId_);
        // Offset 1 is where the root id stands, right after the type byte of the header.
        if (!root) Fail(1, "the root object " + std::to_string(rootId_) + " is not in the stream");
        graph_.root = *root;
    }

    // One library id waiting for its name. Which of the three places receives it follows from
    // arrayObject and then member.
    struct LibraryFix {
        uint32_t owner;                    // layout whose library or member type names it
        int member;                        // -1: the class itself
        uint32_t arrayObject;              // or an array's element type
        int32_t library;
        size_t offset;
    };
    // One value slot waiting for its target: owner indexes graph_.objects, slot indexes that
    // object's values, and id is the object id from the stream.
    struct ReferenceFix {
        uint32_t owner;
        uint32_t slot;
        int32_t id;
        size_t offset;
    };

    std::span<const uint8_t> in_;
    const Limits& limits_;
    size_t pos_ = 0;
    size_t records_ = 0;
    size_t values_ = 0;
    int32_t rootId_ = 0;
    // Must stay declared before arena_, whose initializer reads the arena pointer out of it.
    Graph graph_;
    std::pmr::memory_resource* arena_;
    IdTable<uint32_t> ids_;
    std::unordered_map<int32_t, std::string> libraries_;
    // Class layouts in the order they are defined; metadata_ maps object ids to them.
    std::vector<std::shared_ptr<ClassInfo>> layouts_;
    // Separate from ids_ because the numbers mean different things: ids_ gives positions in
    // graph_.objects, this gives positions in layouts_.
    IdTable<uint32_t> metadata_;
    std::vector<LibraryFix> libFixes_;
    std::vector<ReferenceFix> refs_;
};

}  // namespace

ReadResult Read(std::span<const uint8_t> bytes, const Limits& limits) {
    ReadResult result;
    try {
        // The graph is assigned only if Run returns, so a failed read leaves no half-built graph
        // in the result.
        result.graph = StreamReader(bytes, limits).Run();
    } catch (const Failure& f) {
        result.errorOffset = f.offset;
        result.error = "at byte " + std::to_string(f.offset) + ": " + f.message;
    } catch (const std::bad_alloc&) {
        // A failed allocation has no position in the stream, so errorOffset is left as it was.
        result.error = "out of memory while reading the stream";
    }
    return result;
}

}  // namespace game::nrbf
