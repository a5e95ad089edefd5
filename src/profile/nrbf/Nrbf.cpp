/*
 * Turns the type codes and type names of .NET binary-format (NRBF) data into readable text and
 * answers small questions about them. Describe builds on the ToString overloads to name a member's
 * type. For class names, ParseTypeName splits one level of generic arguments with StripAssembly,
 * and ShortTypeName calls it again on each argument to build a short nested form. No state is
 * shared, so results depend on the arguments alone and calls may come in any order.
 */
#include "profile/nrbf/Nrbf.h"

namespace game::nrbf {

const char* ToString(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Boolean:
            return "Boolean";
        case PrimitiveType::Byte:
            return "Byte";
        case PrimitiveType::Char:
            return "Char";
        case PrimitiveType::Decimal:
            return "Decimal";
        case PrimitiveType::Double:
            return "Double";
        case PrimitiveType::Int16:
            return "Int16";
        case PrimitiveType::Int32:
            return "Int32";
        case PrimitiveType::Int64:
            return "Int64";
        case PrimitiveType::SByte:
            return "SByte";
        case PrimitiveType::Single:
            return "Single";
        case PrimitiveType::TimeSpan:
            return "TimeSpan";
        case PrimitiveType::DateTime:
            return "DateTime";
        case PrimitiveType::UInt16:
            return "UInt16";
        case PrimitiveType::UInt32:
            return "UInt32";
        case PrimitiveType::UInt64:
            return "UInt64";
    }
    // Reached when the value matches no case, as a number cast to the enum can, so the result is
    // never null.
    return "?";
}

// Takes the raw byte, so a code can be tested before it is cast to PrimitiveType. 0, 4 and
// anything above 16 are refused.
bool IsValuePrimitive(uint8_t type) {
    return type >= 1 && type <= 16 && type != 4;
}

// Boolean, Char, Decimal and the two time types count as not integral, like Single and Double.
bool IsIntegral(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Byte:
        case PrimitiveType::Int16:
        case PrimitiveType::Int32:
        case PrimitiveType::Int64:
        case PrimitiveType::SByte:
        case PrimitiveType::UInt16:
        case PrimitiveType::UInt32:
        case PrimitiveType::UInt64:
            return true;
        default:
            return false;
    }
}

const char* ToString(BinaryType type) {
    switch (type) {
        case BinaryType::Primitive:
            return "Primitive";
        case BinaryType::String:
            return "String";
        case BinaryType::Object:
            return "Object";
        case BinaryType::SystemClass:
            return "SystemClass";
        case BinaryType::Class:
            return "Class";
        case BinaryType::ObjectArray:
            return "ObjectArray";
        case BinaryType::StringArray:
            return "StringArray";
        case BinaryType::PrimitiveArray:
            return "PrimitiveArray";
    }
    return "?";
}

// Reinterprets the stored bits and converts no integers, so the result is meaningful only for
// Single and Double. A Single sits in the low 32 bits, hence the narrowing before the copy; memcpy
// avoids the undefined behaviour of a pointer cast.
double Primitive::AsDouble() const {
    if (type == PrimitiveType::Single) {
        uint32_t b = static_cast<uint32_t>(bits);
        float f;
        std::memcpy(&f, &b, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

std::string Describe(const TypeInfo& type) {
    switch (type.binary) {
        case BinaryType::Primitive:
            return ToString(type.primitive);
        case BinaryType::String:
            return "String";
        case BinaryType::Object:
            return "Object";
        case BinaryType::SystemClass:
        case BinaryType::Class:
            return "class " + type.className;
        case BinaryType::ObjectArray:
            return "Object[]";
        case BinaryType::StringArray:
            return "String[]";
        case BinaryType::PrimitiveArray:
            return std::string(ToString(type.primitive)) + "[]";
    }
    return "?";
}

// Linear search: with duplicate names the first index wins, and -1 means no such member.
int ClassInfo::Find(const std::string& member) const {
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == member) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace game::nrbf

namespace game::nrbf {
namespace {

// The type part of an assembly-qualified name: "System.Int32, mscorlib, ..." -> "System.Int32".
// Commas inside brackets belong to generic arguments and do not end the type.
std::string StripAssembly(const std::string& qualified) {
    int depth = 0;
    for (size_t i = 0; i < qualified.size(); ++i) {
        char c = qualified[i];
        if (c == '[') ++depth;
        if (c == ']') --depth;
        // In "A[[X, m]], n" the first comma is at depth 2 and is skipped; the second is at depth
        // 0, so "A[[X, m]]" is returned.
        if (c == ',' && depth == 0) return qualified.substr(0, i);
    }
    return qualified;
}

}  // namespace

TypeName ParseTypeName(const std::string& name) {
    TypeName t;
    size_t open = name.find("[[");
    // An empty name stops at the first test, so back() is never called on an empty string.
    if (open == std::string::npos || name.back() != ']') {
        t.base = name;
        return t;
    }
    t.base = name.substr(0, open);
    // Arguments: "[arg1],[arg2]" between the outer brackets.
    int depth = 0;
    size_t start = 0;
    // Starts at the second bracket of "[[" and leaves out the final one, so depth 0 means between
    // arguments. "A[[X, m],[Y, n]]" gives X and Y; deeper brackets stay inside the argument's text
    // for a later parse.
    for (size_t i = open + 1; i + 1 < name.size(); ++i) {
        char c = name[i];
        if (c == '[') {
            if (depth++ == 0) start = i + 1;
        } else if (c == ']') {
            if (--depth == 0) t.arguments.push_back(StripAssembly(name.substr(start, i - start)));
        }
    }
    return t;
}

bool HasTypeBase(const std::string& name, std::string_view base) {
    if (name.compare(0, base.size(), base) != 0) return false;
    if (name.size() == base.size()) return true;
    // The bracket test keeps a mere prefix from matching: base "List`1" accepts "List`1[[X, m]]"
    // but not "List`10[[X, m]]".
    return name.compare(base.size(), 2, "[[") == 0 && name.back() == ']';
}

namespace {

// Hostile names nest their arguments thousands deep; past this depth the short form says "...",
// so a message costs a few passes over the name instead of one per level.
constexpr int kMaxShortDepth = 8;

// For example, "System.Collections.Generic.List`1[[System.Int32, mscorlib]]" becomes
// "List<Int32>". The namespace is cut from the base only, after parsing, so dots inside the
// arguments cannot mislead rfind.
std::string ShortTypeName(const std::string& name, int depth) {
    if (depth > kMaxShortDepth) return "...";
    TypeName t = ParseTypeName(name);
    std::string base = t.base;
    size_t dot = base.rfind('.');
    if (dot != std::string::npos) base = base.substr(dot + 1);
    size_t tick = base.find('`');
    if (tick != std::string::npos) base = base.substr(0, tick);
    if (t.arguments.empty()) return base;
    std::string s = base + "<";
    for (size_t i = 0; i < t.arguments.size(); ++i) {
        if (i) s += ", ";
        s += ShortTypeName(t.arguments[i], depth + 1);
    }
    return s + ">";
}

}  // namespace

std::string ShortTypeName(const std::string& name) {
    return ShortTypeName(name, 0);
}

}  // namespace game::nrbf
