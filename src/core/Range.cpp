/*
 * Interpolates integer and float ranges and converts them to and from text. Both Parse methods
 * search the input with a regular expression, then pass the two captured strings to ReadNumber,
 * which returns a number or throws. Both ToString methods build their text through Pair, with
 * FormatFloat writing the float bounds.
 */
#include "core/Range.h"

#include <charconv>
#include <cmath>
#include <regex>
#include <stdexcept>
#include <system_error>

namespace game {

namespace {

float Clamp01(float t) {
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

std::string FormatMessage(std::string_view raw, std::string_view type, std::string_view shape) {
    std::string msg = "Can't to parse \"";
    msg += raw;
    msg += "\" to ";
    msg += type;
    msg += " format. It must have next format: ";
    msg += shape;
    return msg;
}

template <class T>
T ReadNumber(const std::string& digits, std::string_view raw, std::string_view type) {
    T value{};
    // from_chars ignores the locale, so the decimal separator is a point on every machine.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("Value " + digits + " in \"" + std::string(raw) + "\" is too large for " +
                                std::string(type));
    // A partial read counts as a failure too: end has to reach the last character.
    if (ec != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("Can't read the number " + digits + " in \"" + std::string(raw) + "\"");
    return value;
}

}  // namespace

int32_t IntRange::Lerp(float t) const {
    t = Clamp01(t);
    // Each bound becomes a float before the subtraction, so max - min cannot overflow int32. The
    // walk starts at min as stored, not at Min(): (10,0) runs down from 10. For (0,5) and t = 0.5,
    // v is 2.5 and the result 2.
    float v = static_cast<float>(min) + t * (static_cast<float>(max) - static_cast<float>(min));
    // nearbyint uses the current rounding mode, which is round-half-to-even by default.
    return static_cast<int32_t>(std::nearbyint(v));
}

namespace {
// Appending (rather than chaining operator+) also avoids a false -Wrestrict of g++ 12 at -O3.
std::string Pair(const std::string& a, const std::string& b) {
    std::string s;
    s.reserve(a.size() + b.size() + 3);
    s.append("(").append(a).append(",").append(b).append(")");
    return s;
}
}  // namespace

std::string IntRange::ToString() const {
    return Pair(std::to_string(min), std::to_string(max));
}

IntRange IntRange::Parse(std::string_view raw) {
    // Compiled once, on the first call. A digit must follow the bracket and the comma directly, so
    // signs and spaces do not match, while text around the brackets is ignored.
    static const std::regex pattern(R"(\((\d+)\,(\d+)\))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(raw.begin(), raw.end(), m, pattern))
        throw std::invalid_argument(FormatMessage(raw, "IntRange", "(int,int)"));
    return {ReadNumber<int32_t>(m[1].str(), raw, "IntRange"),
            ReadNumber<int32_t>(m[2].str(), raw, "IntRange")};
}

float FloatRange::Lerp(float t) const {
    t = Clamp01(t);
    return min + t * (max - min);
}

std::string FloatRange::ToString() const {
    return Pair(FormatFloat(min), FormatFloat(max));
}

FloatRange FloatRange::Parse(std::string_view raw) {
    // Accepts "2", "1.5" and ".5", but not "2.", because a digit has to come last.
    static const std::regex pattern(R"(\((\d*\.?\d+)\,(\d*\.?\d+)\))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_search(raw.begin(), raw.end(), m, pattern))
        throw std::invalid_argument(FormatMessage(raw, "FloatRange", "(float,float)"));
    return {ReadNumber<float>(m[1].str(), raw, "FloatRange"),
            ReadNumber<float>(m[2].str(), raw, "FloatRange")};
}

std::string FormatFloat(float value) {
    char buf[64];
    float mag = std::fabs(value);
    // Plain digits for everyday magnitudes, exponent form only for the extremes.
    auto fmt = (mag == 0 || (mag >= 1e-5f && mag < 1e15f)) ? std::chars_format::fixed
                                                           : std::chars_format::scientific;
    // Without a precision argument, to_chars writes the shortest digits that read back as the same
    // float.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, fmt);
    if (ec != std::errc()) return "NaN";
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace game
