#pragma once
// The five record files of the data folder and the record each one holds.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "profile/RecordCodec.h"

namespace game {

struct RecordFiles {
    static constexpr std::string_view UserDataPath = "UserDataPath";
    static constexpr std::string_view TimeSchedulePath = "TimeSchedulePath";
    static constexpr std::string_view ShopManagerPath = "ShopManagerPath";
    static constexpr std::string_view CollectionManagerPath = "CollectionManagerPath";
    static constexpr std::string_view SpinTalentManagerPath = "SpinTalentManagerPath";

    static constexpr std::string_view all[] = {UserDataPath, TimeSchedulePath, ShopManagerPath,
                                               CollectionManagerPath, SpinTalentManagerPath};
};

// Any one of the records a file can hold.
using AnyRecord = std::variant<UserData, ScheduleTaskList, UserShopData, CollectionData, UserSpinTalent>;

struct DecodedAny {
    std::optional<AnyRecord> value;
    std::string error;
    bool ok() const { return value.has_value(); }
};

// Reads whichever of the five records the stream holds, found by its root class.
DecodedAny DecodeAnyRecord(std::span<const uint8_t> bytes);
// Reads the record the named file must hold ("UserDataPath" -> UserData); an unknown name is an error.
DecodedAny DecodeRecordFile(std::string_view fileName, std::span<const uint8_t> bytes);
std::vector<uint8_t> EncodeAnyRecord(const AnyRecord& record);
// {"type": "UserData", "value": {...}}, fields in declaration order.
nlohmann::ordered_json AnyRecordJson(const AnyRecord& record);

}  // namespace game
