/*
 * Turns descriptions of classes, arrays, strings and primitives into NRBF records, appended in
 * call order to one byte buffer. A caller writes the header, then object records and their values,
 * and ends with Finish, which moves the buffer out. BeginClass and BeginArray write only the head
 * of a record, so the caller must follow with exactly the announced values. Objects and libraries
 * draw ids from one counter, and the tables of written libraries and layouts decide whether a
 * definition is written in full or referred to by id.
 */
#include "profile/nrbf/NrbfEmitter.h"

#include <algorithm>
#include <stdexcept>

namespace game::nrbf {
namespace {

// Ends the call by exception; bytes appended before it stay in the buffer.
[[noreturn]] void Bad(const std::string& message) {
    throw std::invalid_argument(message);
}

}  // namespace

void Emitter::Header(int32_t rootId) {
    Record(RecordType::SerializedStreamHeader);
    I32(rootId);
    I32(-1);  // header id, as .NET writes it
    // Major version 1, then minor version 0, the one pair that the reader accepts.
    I32(1);
    I32(0);
}

std::vector<uint8_t> Emitter::Finish() {
    Record(RecordType::MessageEnd);
    return std::move(out_);
}

// The byte length goes first, seven bits at a time from the low end, with the high bit set while
// more follow. A length of 300 gives 0xAC 0x02. The loop tests at its end so that an empty string
// still writes its single zero byte.
void Emitter::String(const std::string& s) {
    if (s.size() > INT32_MAX) Bad("string too long");
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
        uint8_t b = n & 0x7F;
        n >>= 7;
        U8(n ? (b | 0x80) : b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
}

// Writes no type byte, so the reader must know the type from the slot. Cutting the sign-extended
// pattern to its width gives the right two's complement: an Int16 of -2 becomes FE FF.
void Emitter::Raw(const Primitive& p) {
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
            Char(static_cast<uint32_t>(p.bits));
            break;
        case PrimitiveType::Decimal:
            String(p.decimal);
            break;
        default:
            Bad("invalid primitive type " + std::to_string(static_cast<int>(p.type)));
    }
}

void Emitter::Typed(const Primitive& p) {
    Record(RecordType::MemberPrimitiveTyped);
    U8(static_cast<uint8_t>(p.type));
    Raw(p);
}

// UTF-8 encoding, with the lead byte telling how many bytes follow: U+00E9 becomes C3 A9, and
// U+20AC becomes E2 82 AC.
void Emitter::Char(uint32_t cp) {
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

// One null takes one byte, 2 to 255 take two and longer runs take five. A run of 0 would write a
// count that the reader rejects, so callers must not pass it.
void Emitter::Nulls(size_t run) {
    if (run == 1) {
        Record(RecordType::ObjectNull);
    } else if (run < 256) {
        Record(RecordType::ObjectNullMultiple256);
        U8(static_cast<uint8_t>(run));
    } else {
        if (run > INT32_MAX) Bad("a run of nulls too long for the format");
        Record(RecordType::ObjectNullMultiple);
        I32(static_cast<int32_t>(run));
    }
}

// Returns the id of a library, writing its record on first use. That record goes straight into the
// buffer, so a first use must not fall in the middle of another record.
int32_t Emitter::Library(const std::string& name) {
    if (name.empty()) Bad("a class record without a library");
    for (const auto& [known, id] : libraries_)
        if (known == name) return id;
    int32_t id = nextId_++;
    libraries_.emplace_back(name, id);
    Record(RecordType::BinaryLibrary);
    I32(id);
    String(name);
    return id;
}

void Emitter::AdditionalInfo(const TypeInfo& t) {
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
            I32(Library(t.library));  // already written: BeginClass and BeginArray name it first
            break;
        default:
            break;
    }
}

// Tries the address of the layout first, then its content, and only then writes the full record.
void Emitter::BeginClass(const ClassInfo& info, int32_t id) {
    // A layout already written (the common case: callers share one ClassInfo per class).
    if (const int32_t* seen = WrittenLayout(&info)) {
        Record(RecordType::ClassWithId);
        I32(id);
        I32(*seen);
        return;
    }
    // Library records needed by the members or the class have to be out before the class record
    // starts, or they would land inside it.
    for (const auto& m : info.members)
        if (m.type.binary == BinaryType::Class) Library(m.type.library);
    int32_t libraryId = info.system ? 0 : Library(info.library);
    // Compares identity only; the members are compared afterwards, because one class name can turn
    // up with different layouts.
    auto sameClass = [&](const std::pair<const ClassInfo*, int32_t>& e) {
        const ClassInfo& o = *e.first;
        return o.system == info.system && o.name == info.name && (info.system || o.library == info.library);
    };
    auto full = std::find_if(fullRecords_.begin(), fullRecords_.end(), sameClass);
    if (full != fullRecords_.end() && *full->first == info) {
        Record(RecordType::ClassWithId);
        I32(id);
        I32(full->second);
        // An equal layout at a new address: remembering the address lets the next object skip the
        // comparison by content.
        RememberLayout(&info, full->second);
        return;
    }
    if (full != fullRecords_.end())
        *full = {&info, id};
    else
        fullRecords_.emplace_back(&info, id);
    // The id of this first object doubles as the metadata id that later ClassWithId records name.
    RememberLayout(&info, id);
    Record(info.system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes);
    I32(id);
    String(info.name);
    I32(static_cast<int32_t>(info.members.size()));
    // The format wants three separate runs: all names, then all binary types, then the additional
    // information.
    for (const auto& m : info.members) String(m.name);
    for (const auto& m : info.members) U8(static_cast<uint8_t>(m.type.binary));
    for (const auto& m : info.members) AdditionalInfo(m.type);
    if (!info.system) I32(libraryId);
}

void Emitter::BeginArray(const TypeInfo& e, int32_t id, size_t length) {
    if (length > INT32_MAX) Bad("an array too long for the format");
    switch (e.binary) {
        case BinaryType::Primitive:
            Record(RecordType::ArraySinglePrimitive);
            I32(id);
            I32(static_cast<int32_t>(length));
            U8(static_cast<uint8_t>(e.primitive));
            break;
        case BinaryType::Object:
        case BinaryType::String:
            Record(e.binary == BinaryType::Object ? RecordType::ArraySingleObject
                                                  : RecordType::ArraySingleString);
            I32(id);
            I32(static_cast<int32_t>(length));
            break;
        default:
            // As in BeginClass, the library record must precede the record that uses it.
            if (e.binary == BinaryType::Class) Library(e.library);
            Record(RecordType::BinaryArray);
            I32(id);
            U8(static_cast<uint8_t>(BinaryArrayType::Single));
            // The rank: a single dimension, so one length follows.
            I32(1);
            I32(static_cast<int32_t>(length));
            U8(static_cast<uint8_t>(e.binary));
            AdditionalInfo(e);
            break;
    }
}

void Emitter::StringObject(int32_t id, const std::string& text) {
    Record(RecordType::BinaryObjectString);
    I32(id);
    String(text);
}

// The pointer leads into the emitter's own tables, so it is read before anything else is
// remembered.
const int32_t* Emitter::WrittenLayout(const ClassInfo* info) const {
    for (size_t i = 0; i < flatCount_; ++i)
        if (flatLayouts_[i].first == info) return &flatLayouts_[i].second;
    if (auto it = byLayout_.find(info); it != byLayout_.end()) return &it->second;
    return nullptr;
}

// Called only after WrittenLayout found nothing, so no address is stored twice. The 49th layout is
// the first to go to the map.
void Emitter::RememberLayout(const ClassInfo* info, int32_t id) {
    if (flatCount_ < kFlatLayouts)
        flatLayouts_[flatCount_++] = {info, id};
    else
        byLayout_.emplace(info, id);
}

}  // namespace game::nrbf
