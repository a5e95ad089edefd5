#pragma once
// Collection helpers shared by the whole game. Every helper takes a collection either by reference
// or by pointer; a null pointer is the "missing collection" case and is handled as each helper says.
// Helpers that answer "none" return a null pointer into the collection (valid while it is unchanged).

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/URandom.h"

namespace game {

namespace detail {

template <class C>
auto* AsPtr(C& c) {
    if constexpr (std::is_pointer_v<std::remove_cvref_t<C>>)
        return c;
    else
        return &c;
}

template <class C>
using CollectionOf = std::remove_cvref_t<std::remove_pointer_t<std::remove_cvref_t<C>>>;

template <class C>
concept Dictionary = requires {
    typename CollectionOf<C>::mapped_type;
};

template <class T>
struct Unconst {
    using type = T;
};
template <class K, class V>
struct Unconst<std::pair<const K, V>> {
    using type = std::pair<K, V>;
};

// The element type of a collection as a copy holds it (a dictionary's pairs with a mutable key).
template <class C>
using ElementOf =
    typename Unconst<std::remove_cvref_t<decltype(*std::begin(std::declval<CollectionOf<C>&>()))>>::type;

// Draws an index in [lo, hi) from the shared source, or from a URandom when one is given.
struct SharedDraw {
    int operator()(int lo, int hi) const;
};
struct URandomDraw {
    URandom& random;
    int operator()(int lo, int hi) const {
        int v = random.Range(lo, hi - 1);
        // Value() can be exactly 1.0, which would give hi; keep the index in bounds.
        return v >= hi ? hi - 1 : (v < lo ? lo : v);
    }
};

}  // namespace detail

class CollectionUtil {
public:
    template <class C>
    static bool IsNullOrEmpty(C&& collection) {
        auto* c = detail::AsPtr(collection);
        return c == nullptr || std::begin(*c) == std::end(*c);
    }

    template <class C, class Pred>
    static bool Contains(C&& source, Pred&& predicate) {
        auto* c = detail::AsPtr(source);
        return c != nullptr && std::any_of(std::begin(*c), std::end(*c), predicate);
    }

    template <class C, class Pred>
    static int Count(C&& collection, Pred&& filter) {
        auto* c = detail::AsPtr(collection);
        return c == nullptr ? 0 : static_cast<int>(std::count_if(std::begin(*c), std::end(*c), filter));
    }

    template <class C, class Fn>
    static void ForEach(C&& collection, Fn&& action) {
        if (auto* c = detail::AsPtr(collection))
            for (auto&& e : *c) action(e);
    }

    // Element at index, none when out of range; throws std::invalid_argument("Collection is null").
    template <class C>
    requires(!detail::Dictionary<C>) static auto* Get(C&& collection, int index) {
        auto* c = detail::AsPtr(collection);
        if (c == nullptr) throw std::invalid_argument("Collection is null");
        using Ptr = decltype(&*std::begin(*c));
        if (index < 0 || index >= static_cast<int>(std::size(*c))) return Ptr{nullptr};
        return &*std::next(std::begin(*c), index);
    }

    // The value under key, none when absent.
    template <class D, class K>
    requires detail::Dictionary<D>
    static auto* Get(D&& dictionary, const K& key) {
        auto* d = detail::AsPtr(dictionary);
        using Ptr = decltype(&d->begin()->second);
        if (d == nullptr) return Ptr{nullptr};
        auto it = d->find(key);
        return it == d->end() ? Ptr{nullptr} : &it->second;
    }

    // The value under key; a default-made value is added first when absent.
    template <class D, class K>
    static auto& GetAndAdd(D& dictionary, const K& key) {
        return dictionary.try_emplace(key).first->second;
    }

    template <class D, class K, class V>
    static void Set(D& dictionary, const K& key, V&& value) {
        dictionary.insert_or_assign(key, std::forward<V>(value));
    }

    template <class D, class S>
    static void AddPairs(D& original, const S& source) {
        for (const auto& [k, v] : source) Set(original, k, v);
    }

    // A new dictionary without the pairs for which condition(key, value) holds.
    template <class D, class Pred>
    static std::remove_cvref_t<D> RemoveAll(const D& dictionary, Pred&& condition) {
        std::remove_cvref_t<D> kept;
        for (const auto& [k, v] : dictionary)
            if (!condition(k, v)) kept.emplace(k, v);
        return kept;
    }

    template <class Pairs>
    static auto ToDictionary(const Pairs& pairs) {
        using P = detail::ElementOf<Pairs>;
        std::map<std::remove_cv_t<typename P::first_type>, typename P::second_type> out;
        for (const auto& [k, v] : pairs) out.insert_or_assign(k, v);
        return out;
    }

    template <class R>
    static auto ToList(const R& range) {
        return std::vector<detail::ElementOf<R>>(std::begin(range), std::end(range));
    }
    template <class R>
    static auto Collect(const R& range) {
        return ToList(range);
    }

    // First index equal to value, or -1; throws std::invalid_argument("Array is null or empty").
    template <class C, class V>
    static int IndexOf(C&& array, const V& value) {
        auto* c = detail::AsPtr(array);
        if (c == nullptr || std::begin(*c) == std::end(*c))
            throw std::invalid_argument("Array is null or empty");
        auto it = std::find(std::begin(*c), std::end(*c), value);
        return it == std::end(*c) ? -1 : static_cast<int>(std::distance(std::begin(*c), it));
    }

    // First element with the greatest measure (int or float). The running best starts at
    // int32 min for both kinds, so an element only counts when strictly above it.
    template <class C, class Measure>
    static auto* GetMax(C&& collection, Measure&& measure) {
        auto* c = detail::AsPtr(collection);
        using M = std::remove_cvref_t<decltype(measure(*std::begin(*c)))>;
        M best = static_cast<M>(std::numeric_limits<int32_t>::min());
        return Best(c, measure, best, [](const M& a, const M& b) { return a > b; });
    }
    template <class C, class Measure>
    static auto* GetMin(C&& collection, Measure&& measure) {
        auto* c = detail::AsPtr(collection);
        using M = std::remove_cvref_t<decltype(measure(*std::begin(*c)))>;
        M best = std::is_floating_point_v<M> ? std::numeric_limits<M>::max()
                                             : static_cast<M>(std::numeric_limits<int32_t>::max());
        return Best(c, measure, best, [](const M& a, const M& b) { return a < b; });
    }

    // A uniformly chosen element, none for a missing or empty collection.
    template <class C>
    static auto* GetRandom(C&& collection) {
        return RandomElement(detail::AsPtr(collection), detail::SharedDraw{});
    }
    template <class C>
    static auto* GetRandom(C&& collection, URandom& random) {
        return RandomElement(detail::AsPtr(collection), detail::URandomDraw{random});
    }

    // count distinct elements chosen at random, in collection order. Throws std::invalid_argument
    // when count is negative or above the size.
    template <class C>
    static auto GetRandom(const C& collection, int count) {
        return RandomSubset(collection, count, detail::SharedDraw{});
    }
    template <class C>
    static auto GetRandom(const C& collection, int count, URandom& random) {
        return RandomSubset(collection, count, detail::URandomDraw{random});
    }

    // One of the values, none for no values.
    template <class T>
    static std::optional<T> ValueRange(std::initializer_list<T> values) {
        if (values.size() == 0) return std::nullopt;
        return values.begin()[detail::SharedDraw{}(0, static_cast<int>(values.size()))];
    }
    template <class T>
    static std::optional<T> ValueRange(URandom& random, std::initializer_list<T> values) {
        if (values.size() == 0) return std::nullopt;
        return values.begin()[detail::URandomDraw{random}(0, static_cast<int>(values.size()))];
    }

    // In-place Fisher-Yates: element i swaps with a uniform pick from i..n-1.
    template <class L>
    static void Shuffle(L& list) {
        int n = static_cast<int>(std::size(list));
        for (int i = 0; i + 1 < n; ++i) std::swap(list[i], list[detail::SharedDraw{}(i, n)]);
    }

    // A new list in a random cyclic order (no element keeps its place when n > 1).
    // A dictionary comes back as its pairs in that order.
    template <class C>
    static auto Unsort(const C& collection) {
        return CyclicOrder(collection, detail::SharedDraw{});
    }
    template <class C>
    static auto Unsort(const C& collection, URandom& random) {
        return CyclicOrder(collection, detail::URandomDraw{random});
    }

    // A new list with the two positions exchanged. Throws std::invalid_argument("Collection is null")
    // or std::out_of_range for a bad index.
    template <class C>
    static auto Swap(C&& collection, int from, int to) {
        auto* c = detail::AsPtr(collection);
        if (c == nullptr) throw std::invalid_argument("Collection is null");
        auto out = ToList(*c);
        int n = static_cast<int>(out.size());
        if (from < 0 || from >= n || to < 0 || to >= n)
            throw std::out_of_range("Swap index out of range: " + std::to_string(from) + ", " +
                                    std::to_string(to) + " of " + std::to_string(n));
        std::swap(out[from], out[to]);
        return out;
    }

    template <class R>
    static std::string Join(const R& strings, std::string_view separator) {
        std::string out;
        bool first = true;
        for (const auto& s : strings) {
            if (!first) out += separator;
            out += s;
            first = false;
        }
        return out;
    }

    // Uniform integer from min to max - 1 (min when they are equal) from one shared source,
    // taken under a lock; throws std::invalid_argument when min > max.
    static int RandomInt(int min, int max);
    // Makes RandomInt reproducible (headless runs seed it from the command line).
    static void SeedRandom(uint32_t seed);

private:
    template <class P, class Measure, class M, class Better>
    static auto* Best(P c, Measure& measure, M best, Better better) {
        using Ptr = decltype(&*std::begin(*c));
        Ptr found = nullptr;
        if (c == nullptr) return found;
        for (auto& e : *c) {
            M v = measure(e);
            if (better(v, best)) best = v, found = &e;
        }
        return found;
    }

    template <class P, class Draw>
    static auto* RandomElement(P c, Draw draw) {
        using Ptr = decltype(&*std::begin(*c));
        if (c == nullptr) return Ptr{nullptr};
        int n = static_cast<int>(std::size(*c));
        if (n == 0) return Ptr{nullptr};
        return &*std::next(std::begin(*c), draw(0, n));
    }

    template <class C, class Draw>
    static auto RandomSubset(const C& collection, int count, Draw draw) {
        std::vector<detail::ElementOf<C>> out;
        int n = static_cast<int>(std::size(collection));
        if (count < 0 || count > n)
            throw std::invalid_argument("count " + std::to_string(count) + " must be from 0 to the size " +
                                        std::to_string(n));
        out.reserve(count);
        // Selection sampling: each element is taken with chance needed / remaining, which keeps order.
        int needed = count, remaining = n;
        for (const auto& e : collection) {
            if (needed == 0) break;
            if (draw(0, remaining) < needed) out.push_back(e), --needed;
            --remaining;
        }
        return out;
    }

    template <class C, class Draw>
    static auto CyclicOrder(const C& collection, Draw draw) {
        auto out = ToList(collection);
        // Sattolo's variant: swapping only with earlier indices yields a single cycle.
        for (int i = static_cast<int>(out.size()) - 1; i >= 1; --i) std::swap(out[i], out[draw(0, i)]);
        return out;
    }
};

}  // namespace game
