/*
 * Turns the bytes of a stored record into one variant that can hold any of the five record types,
 * and back into bytes or JSON. A stream is read either by trying the record types against its root
 * class or by taking the type its file name demands. Failures come back as an error text with no
 * value. Encoding and JSON output dispatch on the type the variant currently holds.
 */
#include "profile/RecordFiles.h"

#include <nlohmann/json.hpp>

namespace game {
namespace {

template <class T>
DecodedAny FromGraphAs(const nrbf::Graph& graph, bool* wrongRoot) {
    Decoded<T> d = FromGraph<T>(graph);
    DecodedAny r;
    if (d.ok()) r.value = std::move(*d.value);
    r.error = d.error;
    if (wrongRoot) *wrongRoot = d.wrongRoot;
    return r;
}

// Tries each record type in turn; the first whose root class matches decides.
template <size_t I = 0>
DecodedAny FromGraphAny(const nrbf::Graph& graph) {
    // Recursion ends here, once all alternatives have reported a wrong root.
    if constexpr (I == std::variant_size_v<AnyRecord>) {
        const nrbf::Object& root = graph.at(graph.root);
        std::string what = root.kind == nrbf::ObjectKind::Class
                               ? "a " + nrbf::ShortTypeName(root.classInfo->name)
                               : std::string("not a class object");
        return {std::nullopt, "the root is " + what + ", which is none of the game's records"};
    } else {
        bool wrongRoot = false;
        DecodedAny r = FromGraphAs<std::variant_alternative_t<I, AnyRecord>>(graph, &wrongRoot);
        // Only a wrong root moves on to the next type. A stream with the right root class but a
        // bad field stops here, so its error names that field instead of claiming the record is
        // unknown.
        if (wrongRoot) return FromGraphAny<I + 1>(graph);
        return r;
    }
}

}  // namespace

DecodedAny DecodeAnyRecord(std::span<const uint8_t> bytes) {
    nrbf::ReadResult read = nrbf::Read(bytes);
    if (!read.ok()) return {std::nullopt, read.error};
    return FromGraphAny(*read.graph);
}

DecodedAny DecodeRecordFile(std::string_view fileName, std::span<const uint8_t> bytes) {
    // The tag carries only a type, so picking the record to decode constructs no record.
    auto as = [&](auto tag) -> DecodedAny {
        using T = typename decltype(tag)::type;
        Decoded<T> d = DecodeRecord<T>(bytes);
        if (!d.ok()) return {std::nullopt, d.error};
        return {AnyRecord(std::move(*d.value)), {}};
    };
    if (fileName == RecordFiles::UserDataPath) return as(std::type_identity<UserData>{});
    if (fileName == RecordFiles::TimeSchedulePath) return as(std::type_identity<ScheduleTaskList>{});
    if (fileName == RecordFiles::ShopManagerPath) return as(std::type_identity<UserShopData>{});
    if (fileName == RecordFiles::CollectionManagerPath) return as(std::type_identity<CollectionData>{});
    if (fileName == RecordFiles::SpinTalentManagerPath) return as(std::type_identity<UserSpinTalent>{});
    return {std::nullopt, "\"" + std::string(fileName) + "\" is not one of the game's record files"};
}

std::vector<uint8_t> EncodeAnyRecord(const AnyRecord& record) {
    return std::visit([](const auto& r) { return EncodeRecord(r); }, record);
}

nlohmann::ordered_json AnyRecordJson(const AnyRecord& record) {
    return std::visit(
        [](const auto& r) {
            using T = std::remove_cvref_t<decltype(r)>;
            return nlohmann::ordered_json{{"type", RecordTypeName<T>()}, {"value", ToJson(r)}};
        },
        record);
}

}  // namespace game
