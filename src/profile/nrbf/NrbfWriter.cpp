#include "profile/nrbf/NrbfWriter.h"

#include <array>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "profile/nrbf/RecordType.h"

namespace game::nrbf {
namespace {

// Same bound the reader applies by default, so whatever we write we can read back.
constexpr size_t kMaxDepth = 64;

class StreamWriter {
public:
    explicit StreamWriter(const Graph& graph)
        : graph_(graph), ids_(graph.objects.size(), 0), written_(graph.objects.size(), false) {
        out_.reserve(64 * graph.objects.size() + 256);
    }

    std::vector<uint8_t> Run() {
        Check(graph_.root);
        int32_t rootId = IdOf(graph_.root);
        Record(RecordType::SerializedStreamHeader);
        I32(rootId);
        I32(-1);  // header id, as .NET writes it
        I32(1);
        I32(0);
        queue_.push_back(graph_.root);
        while (!queue_.empty()) {
            uint32_t index = queue_.front();
            queue_.pop_front();
            if (!written_[index]) WriteObject(index, 0);
        }
        Record(RecordType::MessageEnd);
        return std::move(out_);
    }

private:
    [[noreturn]] static void Bad(const std::string& message) { throw std::invalid_argument(message); }

    void Check(uint32_t index) const {
        if (index >= graph_.objects.size())
            Bad("object index " + std::to_string(index) + " is outside the graph");
    }

    int32_t IdOf(uint32_t index) {
        if (ids_[index] == 0) ids_[index] = nextId_++;
        return ids_[index];
    }

    void U8(uint8_t b) { out_.push_back(b); }
    void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }
    void LittleEndian(uint64_t v, size_t n) {
        uint8_t bytes[8];
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        out_.insert(out_.end(), bytes, bytes + n);
    }
    void I32(int32_t v) { LittleEndian(static_cast<uint32_t>(v), 4); }
    void String(const std::string& s) {
        if (s.size() > INT32_MAX) Bad("string too long");
        uint32_t n = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? (b | 0x80) : b);
        } while (n);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    void WritePrimitive(const Primitive& p) {
        switch (p.type) {
            case PrimitiveType::Boolean:
                U8(p.bits ? 1 : 0);
                break;
            case PrimitiveType::Byte:
            case PrimitiveType::SByte:
                U8(static_cast<uint8_t>(p.bits));
                break;
            case PrimitiveType::Int16:
            case PrimitiveType::UInt16:
                LittleEndian(p.bits, 2);
                break;
            case PrimitiveType::Int32:
            case PrimitiveType::UInt32:
            case PrimitiveType::Single:
                LittleEndian(p.bits, 4);
                break;
            case PrimitiveType::Int64:
            case PrimitiveType::UInt64:
            case PrimitiveType::Double:
            case PrimitiveType::TimeSpan:
            case PrimitiveType::DateTime:
                LittleEndian(p.bits, 8);
                break;
            case PrimitiveType::Char:
                WriteChar(static_cast<uint32_t>(p.bits));
                break;
            case PrimitiveType::Decimal:
                String(p.decimal);
                break;
            default:
                Bad("invalid primitive type " + std::to_string(static_cast<int>(p.type)));
        }
    }

    void WriteChar(uint32_t cp) {
        if (cp < 0x80) {
            U8(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            U8(static_cast<uint8_t>(0xC0 | (cp >> 6)));
            U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            U8(static_cast<uint8_t>(0xE0 | (cp >> 12)));
            U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x110000) {
            U8(static_cast<uint8_t>(0xF0 | (cp >> 18)));
            U8(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
            U8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            U8(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            Bad("Char code point out of range");
        }
    }

    // Writes the library record the first time a library is used; returns its id.
    int32_t Library(const std::string& name) {
        if (name.empty()) Bad("a class record without a library");
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        int32_t id = nextId_++;
        libraries_.emplace(name, id);
        Record(RecordType::BinaryLibrary);
        I32(id);
        String(name);
        return id;
    }

    void EnsureLibrary(const TypeInfo& t) {
        if (t.binary == BinaryType::Class) Library(t.library);
    }

    void WriteAdditionalInfo(const TypeInfo& t) {
        switch (t.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                U8(static_cast<uint8_t>(t.primitive));
                break;
            case BinaryType::SystemClass:
                String(t.className);
                break;
            case BinaryType::Class:
                String(t.className);
                I32(libraries_.at(t.library));
                break;
            default:
                break;
        }
    }

    void WriteObject(uint32_t index, size_t depth) {
        if (depth > kMaxDepth)
            Bad("objects nested in place more than " + std::to_string(kMaxDepth) + " deep");
        written_[index] = true;
        const Object& o = graph_.objects[index];
        int32_t id = IdOf(index);
        switch (o.kind) {
            case ObjectKind::String:
                Record(RecordType::BinaryObjectString);
                I32(id);
                String(o.text);
                break;
            case ObjectKind::Class:
                WriteClass(o, id, depth);
                break;
            case ObjectKind::Array:
                WriteArray(o, id, depth);
                break;
        }
    }

    void WriteClass(const Object& o, int32_t id, size_t depth) {
        if (!o.classInfo) Bad("a class object without class information");
        const ClassInfo& info = *o.classInfo;
        if (o.values.size() != info.members.size()) {
            Bad("class " + info.name + " has " + std::to_string(info.members.size()) + " members but " +
                std::to_string(o.values.size()) + " values");
        }
        // A layout already written (the common case: graphs share one ClassInfo per class).
        if (const int32_t* seen = WrittenLayout(&info)) {
            Record(RecordType::ClassWithId);
            I32(id);
            I32(*seen);
            WriteValues(o, info, depth);
            return;
        }
        for (const auto& m : info.members) EnsureLibrary(m.type);
        int32_t libraryId = info.system ? 0 : Library(info.library);
        std::string key = (info.system ? std::string() : info.library) + '\n' + info.name;
        auto meta = metadata_.find(key);
        if (meta != metadata_.end() && *meta->second.info == info) {
            Record(RecordType::ClassWithId);
            I32(id);
            I32(meta->second.id);
            RememberLayout(&info, meta->second.id);
        } else {
            metadata_[key] = {&info, id};
            RememberLayout(&info, id);
            Record(info.system ? RecordType::SystemClassWithMembersAndTypes
                               : RecordType::ClassWithMembersAndTypes);
            I32(id);
            String(info.name);
            I32(static_cast<int32_t>(info.members.size()));
            for (const auto& m : info.members) String(m.name);
            for (const auto& m : info.members) U8(static_cast<uint8_t>(m.type.binary));
            for (const auto& m : info.members) WriteAdditionalInfo(m.type);
            if (!info.system) I32(libraryId);
        }
        WriteValues(o, info, depth);
    }

    void WriteValues(const Object& o, const ClassInfo& info, size_t depth) {
        for (size_t i = 0; i < info.members.size(); ++i)
            WriteSlot(info.members[i].type, o.values[i], depth, Where{&info, i, 0});
    }

    void WriteArray(const Object& o, int32_t id, size_t depth) {
        const TypeInfo& e = o.elementType;
        int32_t length = static_cast<int32_t>(o.values.size());
        switch (e.binary) {
            case BinaryType::Primitive:
                Record(RecordType::ArraySinglePrimitive);
                I32(id);
                I32(length);
                U8(static_cast<uint8_t>(e.primitive));
                break;
            case BinaryType::Object:
            case BinaryType::String:
                Record(e.binary == BinaryType::Object ? RecordType::ArraySingleObject
                                                      : RecordType::ArraySingleString);
                I32(id);
                I32(length);
                break;
            default:
                EnsureLibrary(e);
                Record(RecordType::BinaryArray);
                I32(id);
                U8(static_cast<uint8_t>(BinaryArrayType::Single));
                I32(1);
                I32(length);
                U8(static_cast<uint8_t>(e.binary));
                WriteAdditionalInfo(e);
                break;
        }
        for (size_t i = 0; i < o.values.size();) {
            if (o.values[i].IsNull() && e.binary != BinaryType::Primitive) {
                size_t run = 1;
                while (i + run < o.values.size() && o.values[i + run].IsNull()) ++run;
                if (run == 1) {
                    Record(RecordType::ObjectNull);
                } else if (run < 256) {
                    Record(RecordType::ObjectNullMultiple256);
                    U8(static_cast<uint8_t>(run));
                } else {
                    Record(RecordType::ObjectNullMultiple);
                    I32(static_cast<int32_t>(run));
                }
                i += run;
                continue;
            }
            WriteSlot(e, o.values[i], depth, Where{nullptr, 0, i});
            ++i;
        }
    }

    // Where a value sits, for messages: a member of a class, or an array element.
    struct Where {
        const ClassInfo* info;
        size_t member;
        size_t element;
        std::string Text() const {
            return info ? info->name + "." + info->members[member].name
                        : "element " + std::to_string(element);
        }
    };

    void WriteSlot(const TypeInfo& slot, const Value& v, size_t depth, const Where& where) {
        if (slot.binary == BinaryType::Primitive) {
            if (v.kind != Value::Kind::Primitive || v.primitive.type != slot.primitive) {
                Bad(where.Text() + ": a " + ToString(slot.primitive) + " value is required");
            }
            WritePrimitive(v.primitive);
            return;
        }
        switch (v.kind) {
            case Value::Kind::Null:
                Record(RecordType::ObjectNull);
                return;
            case Value::Kind::Primitive:
                if (slot.binary != BinaryType::Object)
                    Bad(where.Text() + ": a primitive in a " + Describe(slot) + " slot");
                Record(RecordType::MemberPrimitiveTyped);
                U8(static_cast<uint8_t>(v.primitive.type));
                WritePrimitive(v.primitive);
                return;
            case Value::Kind::Object:
                break;
        }
        Check(v.object);
        const Object& target = graph_.objects[v.object];
        if (!written_[v.object] && (target.inlineValue || target.kind == ObjectKind::String)) {
            WriteObject(v.object, depth + 1);
            return;
        }
        Record(RecordType::MemberReference);
        I32(IdOf(v.object));
        if (!written_[v.object]) queue_.push_back(v.object);
    }

    struct Meta {
        const ClassInfo* info;
        int32_t id;
    };

    const Graph& graph_;
    std::vector<uint8_t> out_;
    std::vector<int32_t> ids_;
    std::vector<bool> written_;
    int32_t nextId_ = 1;
    std::map<std::string, int32_t> libraries_;
    std::map<std::string, Meta> metadata_;
    // Layouts written, by address: a save has a few dozen, kept in a flat list; past that a map.
    static constexpr size_t kFlatLayouts = 48;
    std::array<std::pair<const ClassInfo*, int32_t>, kFlatLayouts> flatLayouts_;
    size_t flatCount_ = 0;
    std::unordered_map<const ClassInfo*, int32_t> byLayout_;

    const int32_t* WrittenLayout(const ClassInfo* info) const {
        for (size_t i = 0; i < flatCount_; ++i)
            if (flatLayouts_[i].first == info) return &flatLayouts_[i].second;
        if (auto it = byLayout_.find(info); it != byLayout_.end()) return &it->second;
        return nullptr;
    }
    void RememberLayout(const ClassInfo* info, int32_t id) {
        if (flatCount_ < kFlatLayouts)
            flatLayouts_[flatCount_++] = {info, id};
        else
            byLayout_.emplace(info, id);
    }
    std::deque<uint32_t> queue_;
};

}  // namespace

std::vector<uint8_t> Write(const Graph& graph) {
    return StreamWriter(graph).Run();
}

}  // namespace game::nrbf
