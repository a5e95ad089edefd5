#pragma once
// Value and name tables of the game's enumerations. An enumeration joins by specialising
// EnumTraits<E> with `entries`: every {value, name} in ascending numeric order.
//
//   template <> struct EnumTraits<Direction> {
//       static constexpr EnumEntry<Direction> entries[] = {{Direction::Len, "Len"}, ...};
//   };

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace game {

template <class E>
struct EnumEntry {
    E value;
    std::string_view name;
};

template <class E>
struct EnumTraits;

template <class E>
concept TabledEnum = std::is_enum_v<E> && requires {
    EnumTraits<E>::entries;
};

namespace detail {
template <class E>
struct EnumValues {
    static constexpr auto Make() {
        constexpr auto& entries = EnumTraits<E>::entries;
        std::array<E, std::size(entries)> values{};
        for (size_t i = 0; i < values.size(); ++i) values[i] = entries[i].value;
        return values;
    }
    static constexpr auto values = Make();
};
}  // namespace detail

struct EnumUtil {
    // Every value, in ascending numeric order.
    template <class E>
    static constexpr std::span<const E> GetEnumValues() {
        static_assert(std::is_enum_v<E>, "EnumUtil: the type is not an enumeration");
        static_assert(TabledEnum<E>, "EnumUtil: the enumeration has no EnumTraits table");
        return detail::EnumValues<E>::values;
    }

    // The largest value.
    template <class E>
    static constexpr E Max() {
        auto values = GetEnumValues<E>();
        return *std::max_element(values.begin(), values.end(), [](E a, E b) {
            return static_cast<std::underlying_type_t<E>>(a) < static_cast<std::underlying_type_t<E>>(b);
        });
    }

    // The value's name, or its number as text when the value has no name.
    template <TabledEnum E>
    static std::string ToString(E value) {
        for (const auto& e : EnumTraits<E>::entries)
            if (e.value == value) return std::string(e.name);
        return std::to_string(static_cast<std::underlying_type_t<E>>(value));
    }

    // The value of a name (exact spelling) or of a decimal number; none otherwise.
    template <TabledEnum E>
    static std::optional<E> Parse(std::string_view text) {
        for (const auto& e : EnumTraits<E>::entries)
            if (e.name == text) return e.value;
        std::underlying_type_t<E> n{};
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return static_cast<E>(n);
        return std::nullopt;
    }

    // Whether the value is one of the named values.
    template <TabledEnum E>
    static constexpr bool IsDefined(E value) {
        for (const auto& e : EnumTraits<E>::entries)
            if (e.value == value) return true;
        return false;
    }
};

}  // namespace game
