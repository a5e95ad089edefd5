/*
 * Links typed identifiers to the strings the engine expects for tags, layers and sorting layers.
 * Each enumeration has an EnumTraits table, which serves both EnumUtil and the Get functions here
 * through one shared lookup. The string constants beside each Get offer the same names without a
 * lookup. SetSortingLayer goes one step further and writes a name and an order onto a drawable
 * target.
 */
#pragma once
// Engine tag, layer and sorting-layer names used by the game, by identifier.

#include <string>
#include <string_view>

#include "core/EnumUtil.h"

namespace game {

// A value-initialised TagID is Player, not Default or Untagged. A new value also needs a row in
// the EnumTraits table below, or Get returns an empty name for it.
enum class TagID { Player = 0, Enemy = 1, Food = 2, Bullet = 3, Default = 4, Untagged = 5, Pet = 6 };
enum class LayerID { Character = 0, Enemy = 1 };
enum class SortingLayerID { Character = 0, UI = 1, Background = 2, Foreground = 3 };

template <>
struct EnumTraits<TagID> {
    // Rows stay in ascending numeric order because EnumUtil::GetEnumValues returns them in table
    // order without sorting.
    static constexpr EnumEntry<TagID> entries[] = {{TagID::Player, "Player"},   {TagID::Enemy, "Enemy"},
                                                   {TagID::Food, "Food"},       {TagID::Bullet, "Bullet"},
                                                   {TagID::Default, "Default"}, {TagID::Untagged, "Untagged"},
                                                   {TagID::Pet, "Pet"}};
};
template <>
struct EnumTraits<LayerID> {
    static constexpr EnumEntry<LayerID> entries[] = {{LayerID::Character, "Character"},
                                                     {LayerID::Enemy, "Enemy"}};
};
template <>
struct EnumTraits<SortingLayerID> {
    static constexpr EnumEntry<SortingLayerID> entries[] = {{SortingLayerID::Character, "Character"},
                                                            {SortingLayerID::UI, "UI"},
                                                            {SortingLayerID::Background, "Background"},
                                                            {SortingLayerID::Foreground, "Foreground"}};
};

namespace detail {
// Scans the table in order. The returned view points at a string literal, so callers may keep it.
template <class E>
constexpr std::string_view NameOf(E id) {
    for (const auto& e : EnumTraits<E>::entries)
        if (e.value == id) return e.name;
    // Differs from EnumUtil::ToString, which gives the number as text: for a TagID of 9 this
    // yields an empty view, ToString yields "9".
    return {};
}
}  // namespace detail

struct MyTag {
    // These strings repeat the table's. Get reads the table, so a renamed tag must be changed in
    // both places.
    static constexpr std::string_view Player = "Player";
    static constexpr std::string_view Enemy = "Enemy";
    static constexpr std::string_view Food = "Food";
    static constexpr std::string_view Bullet = "Bullet";
    static constexpr std::string_view Default = "Default";
    static constexpr std::string_view Untagged = "Untagged";
    static constexpr std::string_view Pet = "Pet";
    // The engine tag name of id; empty for a value outside the table.
    static constexpr std::string_view Get(TagID id) { return detail::NameOf(id); }
};

struct MyLayer {
    static constexpr std::string_view Character = "Character";
    static constexpr std::string_view Enemy = "Enemy";
    static constexpr std::string_view Get(LayerID id) { return detail::NameOf(id); }
};

struct MySortingLayer {
    static constexpr std::string_view Character = "Character";
    static constexpr std::string_view UI = "UI";
    static constexpr std::string_view Background = "Background";
    static constexpr std::string_view Foreground = "Foreground";

    // Sorting orders inside a layer: back to front.
    static constexpr int CharacterBackOrder = 0;
    // The steps leave room between named orders: 15 sorts in front of this one and behind
    // CharacterAttackOrder.
    static constexpr int CharacterNormalOrder = 10;
    static constexpr int CharacterAttackOrder = 20;
    static constexpr int SkillFrontPlayerOrder = 30;
    static constexpr int ForegroundEffectOrder = 100;

    static constexpr std::string_view Get(SortingLayerID id) { return detail::NameOf(id); }

    // Sets the named sorting layer and the order on anything drawn with them (a canvas, a
    // sprite renderer, a sorting group, a skeleton: their sortingLayerName and sortingOrder).
    template <class Target>
    static void SetSortingLayer(Target& target, std::string_view layer, int order) {
        // The explicit conversion is needed because a string_view does not turn into a std::string
        // implicitly.
        target.sortingLayerName = std::string(layer);
        target.sortingOrder = order;
    }
    template <class Target>
    static void SetSortingLayer(Target& target, SortingLayerID layer, int order) {
        // An identifier outside the table resolves to an empty name, which is still written to the
        // target along with the order.
        SetSortingLayer(target, Get(layer), order);
    }
};

}  // namespace game
