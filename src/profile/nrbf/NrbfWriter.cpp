/*
 * Turns a Graph into a byte stream by walking it from the root with a work queue and handing each
 * record to an Emitter. Objects are named by index in the graph and by id in the stream; an id is
 * handed out at first mention, so a reference can precede the record it points to. Strings and
 * inline values are written inside the record that first mentions them, by recursion, while other
 * objects wait in the queue. A StreamWriter serves one Run, because its ids, written flags and
 * queue are never reset.
 */
#include "profile/nrbf/NrbfWriter.h"

#include <stdexcept>
#include <string>

#include "profile/nrbf/NrbfEmitter.h"

namespace game::nrbf {
namespace {

// Same bound the reader applies by default, so whatever we write we can read back.
constexpr size_t kMaxDepth = 64;

class StreamWriter {
public:
    explicit StreamWriter(const Graph& graph)
        : graph_(graph),
          out_(64 * graph.objects.size() + 256),
          ids_(graph.objects.size(), 0),
          written_(graph.objects.size(), false) {}

    // An object no value path leads to from the root is left out of the stream.
    std::vector<uint8_t> Run() {
        Check(graph_.root);
        out_.Header(IdOf(graph_.root));
        queue_.push_back(graph_.root);
        // Objects referred to are written after their parent, in the order they were referred to.
        for (size_t next = 0; next < queue_.size(); ++next) {
            // Copied by index because WriteObject can grow queue_ and move its storage. An object
            // referred to several times before its turn is queued several times, and the written_
            // test drops the repeats.
            uint32_t index = queue_[next];
            if (!written_[index]) WriteObject(index, 0);
        }
        return out_.Finish();
    }

private:
    [[noreturn]] static void Bad(const std::string& message) { throw std::invalid_argument(message); }

    void Check(uint32_t index) const {
        if (index >= graph_.objects.size())
            Bad("object index " + std::to_string(index) + " is outside the graph");
    }

    int32_t IdOf(uint32_t index) {
        if (ids_[index] == 0) ids_[index] = out_.NewId();
        return ids_[index];
    }

    void WriteObject(uint32_t index, size_t depth) {
        if (depth > kMaxDepth)
            Bad("objects nested in place more than " + std::to_string(kMaxDepth) + " deep");
        // Set before the contents are written, so an inline object that leads back to itself
        // becomes a reference instead of recursing without end.
        written_[index] = true;
        const Object& o = graph_.objects[index];
        int32_t id = IdOf(index);
        switch (o.kind) {
            case ObjectKind::String:
                out_.StringObject(id, o.text);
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
        out_.BeginClass(info, id);
        for (size_t i = 0; i < info.members.size(); ++i)
            WriteSlot(info.members[i].type, o.values[i], depth, Where{&info, i, 0});
    }

    void WriteArray(const Object& o, int32_t id, size_t depth) {
        const TypeInfo& e = o.elementType;
        out_.BeginArray(e, id, o.values.size());
        for (size_t i = 0; i < o.values.size();) {
            // Neighbouring nulls become one record: null, null, null, x gives Nulls(3), and the
            // loop goes on at index 3. Primitive elements skip this, so a null among them reaches
            // WriteSlot and throws.
            if (o.values[i].IsNull() && e.binary != BinaryType::Primitive) {
                size_t run = 1;
                while (i + run < o.values.size() && o.values[i + run].IsNull()) ++run;
                out_.Nulls(run);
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
        // The slot's declared type already tells a reader how to decode the bytes, so the value
        // goes out raw and its type must match exactly.
        if (slot.binary == BinaryType::Primitive) {
            if (v.kind != Value::Kind::Primitive || v.primitive.type != slot.primitive) {
                Bad(where.Text() + ": a " + ToString(slot.primitive) + " value is required");
            }
            out_.Raw(v.primitive);
            return;
        }
        switch (v.kind) {
            case Value::Kind::Null:
                out_.Null();
                return;
            case Value::Kind::Primitive:
                if (slot.binary != BinaryType::Object)
                    Bad(where.Text() + ": a primitive in a " + Describe(slot) + " slot");
                out_.Typed(v.primitive);
                return;
            case Value::Kind::Object:
                break;
        }
        Check(v.object);
        const Object& target = graph_.objects[v.object];
        // Only the first mention is nested, one level deeper; once written_ is set, later mentions
        // fall through to a reference with the same id.
        if (!written_[v.object] && (target.inlineValue || target.kind == ObjectKind::String)) {
            WriteObject(v.object, depth + 1);
            return;
        }
        out_.Reference(IdOf(v.object));
        if (!written_[v.object]) queue_.push_back(v.object);
    }

    const Graph& graph_;
    Emitter out_;
    // By object index; 0 means no id has been given out yet.
    std::vector<int32_t> ids_;
    std::vector<bool> written_;
    std::vector<uint32_t> queue_;
};

}  // namespace

std::vector<uint8_t> Write(const Graph& graph) {
    return StreamWriter(graph).Run();
}

}  // namespace game::nrbf
