#pragma once
// The game's stored records as NRBF graphs and back, with the class layout .NET gives them:
// game classes under the game library, enumerations as value objects with `value__`, lists as
// System.Collections.Generic.List`1 (`_items`, `_size`, `_version`) and maps as
// System.Collections.Generic.Dictionary`2 (`Version`, `Comparer`, `HashSize`, `KeyValuePairs`).
//
// Reading is tolerant where old or foreign files differ harmlessly: members are found by name (a
// missing one keeps its new-record value, an unknown one is ignored), library names are not
// checked, a null list or map reads as empty and a null nested record as a new one. Anything that
// does not fit the record (wrong class, wrong member type, a list count beyond its array, a
// duplicate map key, a null list element) is an error naming the field.
//
// Root types: UserData, ScheduleTaskList, UserShopData, CollectionData, UserSpinTalent; the
// nested records (UserHero, UserSkill, DoiHinh, int2, ScheduleTask, UserShopItem, UserCollection)
// and the amount pairs ItemValue and ItemValueFloat (and a list of ItemValue) work as roots too.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "board/ItemValue.h"
#include "profile/CollectionData.h"
#include "profile/ScheduleTask.h"
#include "profile/UserData.h"
#include "profile/UserShopData.h"
#include "profile/UserSpinTalent.h"
#include "profile/nrbf/Nrbf.h"
#include "profile/nrbf/NrbfReader.h"

namespace game {

using ScheduleTaskList = std::vector<ScheduleTask>;

template <class T>
struct Decoded {
    std::optional<T> value;
    std::string error;
    bool wrongRoot = false;  // the stream is sound but its root is another type

    bool ok() const { return value.has_value(); }
};

// Readable name of a record type: "UserData", "List<ScheduleTask>".
template <class T>
std::string RecordTypeName();

// The graph a reader makes of the record's stream (for tests and tools: encoding itself writes
// straight to bytes).
template <class T>
nrbf::Graph ToGraph(const T& record);
template <class T>
Decoded<T> FromGraph(const nrbf::Graph& graph);

template <class T>
std::vector<uint8_t> EncodeRecord(const T& record);
template <class T>
Decoded<T> DecodeRecord(std::span<const uint8_t> bytes, const nrbf::Limits& limits = {});

// JSON of a record: objects by field name, lists as arrays, maps as objects keyed by the decimal
// key, enumerations as their numbers.
template <class T>
nlohmann::ordered_json ToJson(const T& record);

}  // namespace game
