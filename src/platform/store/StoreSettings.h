#pragma once
// The store settings file, "store.json" in the data folder:
//
//     {"publicKey": "<64 hex digits>", "currency": "EUR"}
//
// - publicKey: the key the game checks receipts with (the local store writes its own there when
//   it makes its key, or when the file has none). A key of another store makes every receipt
//   of this one fail the check.
// - currency: the prices the store shows, one of USD, EUR, GBP, JPY (default USD).
// Both may be left out; other fields are ignored. A file that is there but is not this shape
// is refused as a whole: the store is unavailable until it is fixed (never rewritten).

#include <filesystem>
#include <optional>
#include <string>

namespace engine::store {

struct StoreSettings {
    std::optional<std::string> publicKey;  // checked: 64 hex digits
    std::string currency = "USD";

    // The file in the data folder.
    static std::filesystem::path DefaultPath();
    // The settings; defaults when the file is missing. nullopt when it is there but not valid,
    // with the reason (naming the file and the field) in *error.
    static std::optional<StoreSettings> Load(const std::filesystem::path& path, std::string* error);
    static bool IsKnownCurrency(const std::string& code);
};

}  // namespace engine::store
