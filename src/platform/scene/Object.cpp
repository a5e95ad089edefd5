/*
 * Gives each Object a slot and generation from one global table on construction and returns the
 * slot in the destructor, so an id kept longer stops matching.
 */
#include "platform/scene/Object.h"

namespace engine {

namespace detail {

std::vector<uint32_t>& Liveness::freeSlots() {
    static std::vector<uint32_t>* f = new std::vector<uint32_t>();
    return *f;
}

ObjectId Liveness::Acquire() {
    auto& gens = generations();
    auto& free = freeSlots();
    if (!free.empty()) {
        uint32_t index = free.back();
        free.pop_back();
        return {index, gens[index]};
    }
    gens.push_back(1);
    // push_back may move the array, and IsAlive reads these copies of its address and size.
    data_ = gens.data();
    size_ = gens.size();
    return {static_cast<uint32_t>(gens.size() - 1), 1};
}

size_t Liveness::heldCount() {
    // Slot 0 is never handed out.
    return generations().size() - 1 - freeSlots().size();
}

void Liveness::Invalidate(ObjectId id) {
    if (IsAlive(id)) ++generations()[id.index];
}

void Liveness::Release(ObjectId id) {
    if (id.index == 0 || id.index >= generations().size()) return;
    // If {5, 1} was invalidated earlier, this does not bump again; the next Acquire of the slot
    // returns {5, 2}.
    Invalidate(id);
    // Zero is reserved for "never used", skip it when the counter wraps.
    if (generations()[id.index] == 0) generations()[id.index] = 1;
    freeSlots().push_back(id.index);
}

}  // namespace detail

Object::Object(std::string name) : name_(std::move(name)), id_(detail::Liveness::Acquire()) {}

Object::Object(const Object& other) : name_(other.name_), id_(detail::Liveness::Acquire()) {}

Object::~Object() {
    detail::Liveness::Release(id_);
}

}  // namespace engine
