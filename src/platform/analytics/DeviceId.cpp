/*
 * Prefers the id stored in the given folder and makes a new one only when that cannot be used.
 * DeviceUniqueIdentifier strips the file's line ending and checks the rest with IsId; otherwise
 * NewId supplies the digits, which are written back for later calls.
 */
#include "platform/analytics/DeviceId.h"

#include <cstdint>
#include <random>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine::analytics {

namespace {

constexpr size_t kDigits = 32;

bool IsId(std::string_view text) {
    if (text.size() != kDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string NewId() {
    std::random_device device;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Each draw gives 32 bits, spent four at a time from the low end as eight digits, so four
    // draws fill the id.
    while (id.size() < kDigits) {
        uint32_t bits = device();
        for (int i = 0; i < 8 && id.size() < kDigits; ++i, bits >>= 4) id += kHex[bits & 15];
    }
    return id;
}

}  // namespace

std::string DeviceUniqueIdentifier(const std::filesystem::path& folder) {
    std::filesystem::path file = folder / "device_id";
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string error;
        // If the size query fails it yields the largest uintmax_t, so the file is not read then
        // either.
        std::optional<std::string> text = std::filesystem::file_size(file, ec) <= 256 ? Files::ReadAll(file, &error)
                                                                                    : std::nullopt;
        if (text) {
            std::string_view id = *text;
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.remove_suffix(1);
            if (IsId(id)) return std::string(id);
        }
        Log::Error("The install id in ", file.string(), " is not 32 hex digits; a new one replaces it");
    }
    std::string id = NewId();
    // A failed write still gives the caller this id, but a later call may make a different one.
    if (FileResult written = Files::WriteAtomic(file, id + "\n"); !written)
        Log::Error("The install id is not kept: ", written.error);
    return id;
}

}  // namespace engine::analytics
