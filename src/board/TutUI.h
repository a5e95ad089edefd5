/*
 * Gives a small set of tutorial targets fixed numbers and matching text names.
 */
#pragma once
// Interface elements the tutorial can mark.

#include <cstdint>

#include "core/EnumUtil.h"

namespace game {

enum class TutUI : int32_t {
    BtnBuyRange = 0,
    BtnBuyMeele = 1,
    ChangeMeelePositon = 2,
    MergeMeele = 3,
    BtnStart = 4,
    MergeLineUI = 5,
};

template <>
struct EnumTraits<TutUI> {
    // One row per enumerator, spelled letter for letter as in the enum; the compiler does not
    // compare the two lists, so a rename or addition has to be made in both.
    static constexpr EnumEntry<TutUI> entries[] = {{TutUI::BtnBuyRange, "BtnBuyRange"},
                                                   {TutUI::BtnBuyMeele, "BtnBuyMeele"},
                                                   {TutUI::ChangeMeelePositon, "ChangeMeelePositon"},
                                                   {TutUI::MergeMeele, "MergeMeele"},
                                                   {TutUI::BtnStart, "BtnStart"},
                                                   {TutUI::MergeLineUI, "MergeLineUI"}};
};

}  // namespace game
