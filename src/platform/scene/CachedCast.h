#pragma once
// CachedCast<T>(p): dynamic_cast<T*>(p) with the answer remembered per dynamic type. Look-ups by
// type (GetComponent, the live content searches) run every frame; a failed dynamic_cast walks
// the whole class hierarchy comparing type names, while here a repeated question about the same
// type costs a small table probe. Types that T is a plain (non-virtual) base of are answered by
// static_cast; anything else (cross casts to interfaces) still goes through dynamic_cast.
// From must occur once in every dynamic type asked about, as Component does in every component
// (they are owned through Component*).

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace engine {

namespace detail {

// Answers for one (From, T) pair, by the dynamic type's type_info address. Two type_info objects
// of one type (from different libraries) simply take two slots, each answered correctly.
struct CastAnswers {
    static constexpr size_t kSlots = 64;  // power of two; far more types than one pair meets
    struct Slot {
        const std::type_info* type;
        bool isT;
    };
    Slot slots[kSlots];

    // The slot of type: the one holding it, else the empty one to fill; nullptr when full.
    Slot* Find(const std::type_info* type) {
        size_t i = (reinterpret_cast<uintptr_t>(type) >> 4) & (kSlots - 1);
        for (size_t n = 0; n < kSlots; ++n, i = (i + 1) & (kSlots - 1))
            if (slots[i].type == type || !slots[i].type) return &slots[i];
        return nullptr;
    }
};

template <class T, class From>
concept StaticDowncast = std::is_base_of_v<From, T> && requires(From* p) { static_cast<T*>(p); };

}  // namespace detail

template <class T, class From>
T* CachedCast(From* p) {
    static_assert(std::is_polymorphic_v<From>, "CachedCast needs a polymorphic source type");
    if constexpr (!detail::StaticDowncast<T, From>) {
        return dynamic_cast<T*>(p);
    } else {
        if (!p) return nullptr;
        // Zero-initialised and trivial, so no guard; per thread, like every other engine cache.
        static thread_local detail::CastAnswers answers;
        const std::type_info* type = &typeid(*p);
        detail::CastAnswers::Slot* slot = answers.Find(type);
        if (slot && slot->type) return slot->isT ? static_cast<T*>(p) : nullptr;
        T* t = dynamic_cast<T*>(p);
        if (slot) *slot = {type, t != nullptr};
        return t;
    }
}

}  // namespace engine
