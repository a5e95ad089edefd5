#pragma once
// The byte level of writing an MS-NRBF stream the way .NET does, shared by the graph writer
// (NrbfWriter.h) and the record encoder (profile/RecordCodec.h), which decide what goes where:
// object ids, each library record before its first use, a full class record the first time a
// layout appears and ClassWithId after that, primitives, runs of nulls and references.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "profile/nrbf/Nrbf.h"
#include "profile/nrbf/RecordType.h"

namespace game::nrbf {

// Every call throws std::invalid_argument for something the format cannot hold (a class of the
// game library without a library name, a Char beyond Unicode, a string over 2 GB).
class Emitter {
public:
    explicit Emitter(size_t expectedBytes = 0) { out_.reserve(expectedBytes); }

    // A fresh object id. Ids count up from 1, shared with libraries, as .NET numbers them.
    int32_t NewId() { return nextId_++; }

    void Header(int32_t rootId);
    // Ends the stream with MessageEnd and hands it over; the emitter is spent.
    std::vector<uint8_t> Finish();

    // A class object's record; its values follow in member order. `info` must outlive the
    // emitter: layouts are remembered by address.
    void BeginClass(const ClassInfo& info, int32_t id);
    // An array record; its `length` elements follow (a run of nulls counts each null).
    void BeginArray(const TypeInfo& element, int32_t id, size_t length);
    void StringObject(int32_t id, const std::string& text);

    // A primitive in a slot of its own type (a primitive member or element).
    void Raw(const Primitive& p);
    // A primitive in an Object slot, carrying its type.
    void Typed(const Primitive& p);
    void Null() { Record(RecordType::ObjectNull); }
    // `run` null array elements (at least one) in as few records as .NET uses.
    void Nulls(size_t run);
    void Reference(int32_t id) {
        Record(RecordType::MemberReference);
        I32(id);
    }

    // Raw little-endian values, for encoders that know their slot types.
    void U8(uint8_t b) { out_.push_back(b); }
    void I32(int32_t v) { LittleEndian(static_cast<uint32_t>(v), 4); }
    void LittleEndian(uint64_t v, size_t n) {
        uint8_t bytes[8];
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
        out_.insert(out_.end(), bytes, bytes + n);
    }

private:
    void Record(RecordType t) { U8(static_cast<uint8_t>(t)); }
    void String(const std::string& s);
    void Char(uint32_t codePoint);
    int32_t Library(const std::string& name);
    void AdditionalInfo(const TypeInfo& t);
    const int32_t* WrittenLayout(const ClassInfo* info) const;
    void RememberLayout(const ClassInfo* info, int32_t id);

    std::vector<uint8_t> out_;
    int32_t nextId_ = 1;
    // A stream names one or two libraries and a few dozen classes: flat lists, searched in order.
    std::vector<std::pair<std::string, int32_t>> libraries_;
    // The full records written, by class: a different layout under a known name gets a record of
    // its own and takes the name over.
    std::vector<std::pair<const ClassInfo*, int32_t>> fullRecords_;
    // Layouts written, by address: a stream has a few dozen, kept in a flat list; past that a map.
    static constexpr size_t kFlatLayouts = 48;
    std::array<std::pair<const ClassInfo*, int32_t>, kFlatLayouts> flatLayouts_;
    size_t flatCount_ = 0;
    std::unordered_map<const ClassInfo*, int32_t> byLayout_;
};

}  // namespace game::nrbf
