/*
 * Reads the store's settings from a JSON file and checks the fields it knows, so that a caller
 * gets either usable settings or a reason. Load stops at the first problem, going from opening and
 * size to syntax and then the fields.
 */
#include "platform/store/StoreSettings.h"

#include <nlohmann/json.hpp>

#include "platform/DataFolder.h"
#include "platform/Files.h"
#include "platform/store/Receipt.h"

namespace engine::store {

namespace {
constexpr size_t kMaxSettingsBytes = 64 * 1024;
}

std::filesystem::path StoreSettings::DefaultPath() { return DataFolder::Path() / "store.json"; }

bool StoreSettings::IsKnownCurrency(const std::string& code) {
    return code == "USD" || code == "EUR" || code == "GBP" || code == "JPY";
}

std::optional<StoreSettings> StoreSettings::Load(const std::filesystem::path& path, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<StoreSettings> {
        if (error) *error = path.string() + ": " + why;
        return std::nullopt;
    };
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return StoreSettings{};
    if (std::string cannot = Files::CannotOpen(path); !cannot.empty()) return fail(cannot);
    // Tested before reading, so an oversized file is not loaded into memory. file_size gives the
    // largest value when it fails, which is refused here too.
    if (std::filesystem::file_size(path, ec) > kMaxSettingsBytes) return fail("larger than 64 KB");
    std::string readError;
    std::optional<std::string> text = Files::ReadAll(path, &readError);
    if (!text) return fail(readError);
    // With exceptions switched off, a syntax error yields a discarded value, which the is_object
    // test rejects.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return fail("not a JSON object");
    StoreSettings s;
    if (auto it = j.find("publicKey"); it != j.end()) {
        // The type test comes first because get<std::string> throws on other types.
        if (!it->is_string() || !ParsePublicKey(it->get<std::string>()))
            return fail("field \"publicKey\": not 64 hex digits");
        s.publicKey = it->get<std::string>();
    }
    if (auto it = j.find("currency"); it != j.end()) {
        if (!it->is_string() || !IsKnownCurrency(it->get<std::string>()))
            return fail("field \"currency\": not one of USD, EUR, GBP, JPY");
        s.currency = it->get<std::string>();
    }
    return s;
}

}  // namespace engine::store
