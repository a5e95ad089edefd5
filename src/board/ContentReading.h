/*
 * Turns JSON text into checked C++ values, stopping at the first bad field. FromFile loads the
 * text and hands it to a parse callback. Within that callback's Guard, ParseDocument builds the
 * JSON, Obj checks the keys of an object, and the As, Opt and list readers convert the values. The
 * field path travels down with the values, so Fail can name the exact place, such as units[2].hp.
 * FieldError does not derive from std::exception, so a reader called outside a Guard would throw
 * past handlers for standard exceptions.
 */
#pragma once
// The field readers shared by the content loaders (levels here, unit definitions in battle/): a
// failure throws FieldError inside a Guard, which turns it into one message naming the file and
// the field. Only the loaders' .cpp files include this.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "board/ContentLoader.h"
#include "board/ItemID.h"
#include "core/EnumUtil.h"
#include "platform/Files.h"

namespace game::content {

using json = nlohmann::json;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- field reading

// A problem at one field; turned into "<file>: <field>: <reason>" at the file boundary.
struct FieldError {
    std::string field;
    std::string reason;
};

// Being noreturn, this lets a reader such as AsEnum end in Fail without a return value after it.
[[noreturn]] inline void Fail(std::string field, std::string reason) {
    throw FieldError{std::move(field), std::move(reason)};
}

// The top-level object has an empty path, so its keys stand alone: "" and hp give hp, while
// units[2] and hp give units[2].hp.
inline std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

inline std::string Index(const std::string& path, size_t i) {
    return path + "[" + std::to_string(i) + "]";
}

// Supplies the "found ..." half of the messages. Signed and unsigned integers read the same,
// because the difference is the parser's and not the author's of the JSON.
inline std::string KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::object:
            return "an object";
        case json::value_t::array:
            return "an array";
        case json::value_t::string:
            return "a text";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_float:
            return "a decimal number";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "a whole number";
        default:
            return "something else";
    }
}

// One JSON object with the path of its field, checking that no unknown field is present.
class Obj {
public:
    // The known list is used only during construction and not kept, so a braced list at the call
    // is enough. A key that is known but absent passes here; Required reports it when it is asked
    // for.
    Obj(const json& j, std::string path, std::initializer_list<std::string_view> known)
        : j_(j), path_(std::move(path)) {
        // This test must come before the loop: items() on an array yields its indexes as keys,
        // which would be reported as unknown fields.
        if (!j.is_object())
            Fail(path_, "expected an object, found " + KindOf(j));
        for (const auto& [key, value] : j.items()) {
            (void)value;
            if (std::find(known.begin(), known.end(), key) == known.end())
                Fail(Join(path_, key), "unknown field (misspelt?)");
        }
    }

    bool Has(std::string_view key) const { return j_.contains(key); }
    const std::string& path() const { return path_; }
    std::string At(std::string_view key) const { return Join(path_, key); }

    const json& Required(std::string_view key) const {
        auto it = j_.find(key);
        if (it == j_.end()) Fail(At(key), "missing required field");
        return *it;
    }
    // A key written with the value null is present, not absent: the pointer then leads to a JSON
    // null, and a typed reader rejects it instead of using its default.
    const json* Optional(std::string_view key) const {
        auto it = j_.find(key);
        return it == j_.end() ? nullptr : &*it;
    }

private:
    // Held by reference, so the JSON document must outlive this object, as well as what Required
    // and Optional hand out.
    const json& j_;
    std::string path_;
};

// Accepts integers only, so 3.0 is refused as a decimal number. The bounds are inclusive and must
// themselves lie within the int32_t range, since the final cast relies on them.
inline int32_t AsInt(const json& v, const std::string& field, int64_t lo = std::numeric_limits<int32_t>::min(),
              int64_t hi = std::numeric_limits<int32_t>::max()) {
    if (!v.is_number_integer()) Fail(field, "expected a whole number, found " + KindOf(v));
    // An unsigned value above INT64_MAX is capped there before the cast. Otherwise
    // 18446744073709551615 would turn into -1 and could pass the range check.
    int64_t n = v.is_number_unsigned()
                    ? static_cast<int64_t>(std::min<uint64_t>(v.get<uint64_t>(), INT64_MAX))
                    : v.get<int64_t>();
    if (n < lo || n > hi)
        Fail(field, std::to_string(n) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int32_t>(n);
}

inline float AsFloat(const json& v, const std::string& field, double lo = -1e30, double hi = 1e30) {
    if (!v.is_number()) Fail(field, "expected a number, found " + KindOf(v));
    double d = v.get<double>();
    // The finite test is needed besides the bounds: NaN compares false with both lo and hi and
    // would slip through. The default bounds also keep the value within what a float can hold.
    if (!std::isfinite(d) || d < lo || d > hi)
        Fail(field, std::to_string(d) + " is outside the allowed range");
    return static_cast<float>(d);
}

inline bool AsBool(const json& v, const std::string& field) {
    if (!v.is_boolean()) Fail(field, "expected true or false, found " + KindOf(v));
    return v.get<bool>();
}

inline std::string AsText(const json& v, const std::string& field) {
    if (!v.is_string()) Fail(field, "expected a text, found " + KindOf(v));
    return v.get<std::string>();
}

template <TabledEnum E>
inline E AsEnum(const json& v, const std::string& field, std::string_view enumName) {
    if (!v.is_string()) Fail(field, "expected a " + std::string(enumName) + " name, found " + KindOf(v));
    auto text = v.get<std::string>();
    // Names match exactly, including case, and the first matching entry of the table wins.
    for (const auto& e : EnumTraits<E>::entries)
        if (e.name == text) return e.value;
    Fail(field, "unknown " + std::string(enumName) + " \"" + text + "\"");
}

inline const json& AsArray(const json& v, const std::string& field) {
    if (!v.is_array()) Fail(field, "expected an array, found " + KindOf(v));
    return v;
}

// Optional readers: the default when the field is absent.
inline int32_t OptInt(const Obj& o, std::string_view key, int32_t def,
               int64_t lo = std::numeric_limits<int32_t>::min(),
               int64_t hi = std::numeric_limits<int32_t>::max()) {
    // The default is returned as it stands, without the range check, so it may lie outside lo..hi,
    // for example to mark an absent field.
    const json* v = o.Optional(key);
    return v ? AsInt(*v, o.At(key), lo, hi) : def;
}
inline float OptFloat(const Obj& o, std::string_view key, float def, double lo = -1e30, double hi = 1e30) {
    const json* v = o.Optional(key);
    return v ? AsFloat(*v, o.At(key), lo, hi) : def;
}
inline bool OptBool(const Obj& o, std::string_view key, bool def) {
    const json* v = o.Optional(key);
    return v ? AsBool(*v, o.At(key)) : def;
}
inline std::string OptText(const Obj& o, std::string_view key, std::string def = {}) {
    const json* v = o.Optional(key);
    return v ? AsText(*v, o.At(key)) : def;
}
template <TabledEnum E>
inline E OptEnum(const Obj& o, std::string_view key, E def, std::string_view enumName) {
    const json* v = o.Optional(key);
    return v ? AsEnum<E>(*v, o.At(key), enumName) : def;
}

inline ItemID AsItem(const json& v, const std::string& field) {
    return AsEnum<ItemID>(v, field, "ItemID");
}

// Reads an array by calling each(element, field) in order, where field is for instance units[1].
// The element type is whatever each returns, so it must return by value. An absent field and an
// empty array both give an empty vector.
template <class F>
inline auto OptList(const Obj& o, std::string_view key, F&& each) {
    using T = decltype(each(std::declval<const json&>(), std::string{}));
    std::vector<T> out;
    if (const json* v = o.Optional(key)) {
        const auto& arr = AsArray(*v, o.At(key));
        out.reserve(arr.size());
        for (size_t i = 0; i < arr.size(); ++i) out.push_back(each(arr[i], Index(o.At(key), i)));
    }
    return out;
}
// Required is called only for its error on a missing field; the reading is left to OptList. An
// empty array still passes.
template <class F>
inline auto ReqList(const Obj& o, std::string_view key, F&& each) {
    o.Required(key);
    return OptList(o, key, std::forward<F>(each));
}

// Ready-made callbacks for OptList and ReqList, for lists of texts and of ItemID names.
inline auto TextItem = [](const json& v, const std::string& f) { return AsText(v, f); };
inline auto ItemItem = [](const json& v, const std::string& f) { return AsItem(v, f); };

// ---------------------------------------------------------------- documents

inline json ParseDocument(std::string_view text) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::parse_error& e) {
        // Report a line and column rather than a byte offset.
        size_t byte = std::min<size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        // Lines count from one: the newlines before the error position, plus one.
        size_t line =
            1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(byte), '\n'));
        size_t lineStart = text.rfind('\n', byte == 0 ? 0 : byte - 1);
        size_t column = byte - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        std::string what = e.what();
        // Keeps just the text after the last ": " of the library's message, as line and column are
        // already given here.
        auto colon = what.rfind(": ");
        Fail("", "invalid JSON at line " + std::to_string(line) + ", column " +
                               std::to_string(column) +
                               (colon == std::string::npos ? "" : ": " + what.substr(colon + 2)));
    }
}

// T cannot be deduced, so the caller names it. read takes no arguments and returns the finished
// value; when it throws, value is left empty and error holds the message.
template <class T, class F>
inline Loaded<T> Guard(std::string_view source, F&& read) {
    Loaded<T> out;
    try {
        out.value.emplace(read());
    } catch (const FieldError& e) {
        out.value.reset();
        out.error = ContentLoader::Message(source, e.field, e.reason);
    } catch (const std::exception& e) {
        // Library exceptions carry no field path, so the message gets an empty field.
        out.value.reset();
        out.error = ContentLoader::Message(source, "", e.what());
    }
    return out;
}

// The file's text, or the message saying why it cannot be had (missing, a folder, unreadable).
inline std::optional<std::string> ReadFile(const fs::path& file, std::string_view source, std::string* error) {
    // With an error code, status reports trouble through its result instead of throwing. That
    // matters because FromFile calls this outside any Guard. error must not be null; it is written
    // only on failure.
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (!fs::exists(status)) {
        *error = ContentLoader::Message(source, "", "missing");
        return std::nullopt;
    }
    if (fs::is_directory(status)) {
        *error = ContentLoader::Message(source, "", "is a folder, not a file");
        return std::nullopt;
    }
    std::string why;
    auto text = engine::Files::ReadAll(file, &why);
    if (!text) {
        // The reason may already start with the file name.
        std::string prefix = file.string() + ": ";
        // Avoids naming the file twice: "a.json: denied" becomes "denied". rfind from position 0
        // can match only at the start.
        if (why.rfind(prefix, 0) == 0) why = why.substr(prefix.size());
        *error = ContentLoader::Message(source, "", "cannot be read" + (why.empty() ? "" : " (" + why + ")"));
    }
    return text;
}

// parse receives the text and the name for messages, and returns a Loaded<T>. Nothing is caught
// here, so parse has to do its reading under Guard. An empty source makes the messages use the
// file's path.
template <class T, class Parse>
inline Loaded<T> FromFile(const fs::path& file, std::string_view source, Parse&& parse) {
    std::string name = source.empty() ? file.string() : std::string(source);
    Loaded<T> out;
    auto text = ReadFile(file, name, &out.error);
    if (!text) return out;
    return parse(*text, name);
}

// A file name listed in a manager; plain names only, so a list never reaches outside its folder.
inline std::string ListedName(const json& v, const std::string& field) {
    std::string name = AsText(v, field);
    // The empty test is needed because all_of is true for an empty name. The lambda takes unsigned
    // char since isalnum is undefined for negative values. A dot is refused too, so level_1 passes
    // but level_1.json does not.
    bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
    if (!plain) Fail(field, "\"" + name + "\" is not a plain file name (letters, digits, _ and - only)");
    return name;
}

}  // namespace game::content
