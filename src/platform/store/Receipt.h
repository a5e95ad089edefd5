#pragma once
// Store receipts: a purchase's facts signed with the store's Ed25519 key, and their check with
// the store's public key. Only the store holds a SigningKey; the game holds the public key alone,
// so it can tell a genuine receipt from a forged or altered one but cannot make one.
//
//     // the store
//     std::string receipt = SignReceipt({"pack_gold_1", "9f2c...", "2026-01-02T10:00:00Z"}, appId, key);
//     // the game
//     ReceiptValidator validator(*ParsePublicKey(settingText), appId);
//     ReceiptCheck check = validator.Validate(receipt, "pack_gold_1");
//     if (!check.ok()) Log::Info(check.error);
//
// A receipt is JSON: {"Store": "LocalStore", "Payload": base64 of the facts' JSON, "Signature":
// base64 of the detached signature over the payload bytes}. The check verifies the signature
// before reading a single fact, then requires the application and product it was bought for.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::store {

using PublicKey = std::array<uint8_t, 32>;

struct PurchaseReceipt {
    std::string productID;
    std::string transactionID;
    std::string purchaseDate;  // UTC, "2026-01-02T10:00:00Z"
};

// The store's secret key. Wiped from memory when destroyed; never printed.
class SigningKey {
public:
    // A new random key.
    static SigningKey Generate();
    // From its 32-byte seed as 64 hex digits; nullopt when the text is not one.
    static std::optional<SigningKey> FromSeedHex(std::string_view hex);
    SigningKey(const SigningKey& other);
    SigningKey& operator=(const SigningKey& other);
    ~SigningKey();

    // The seed as 64 hex digits, for the store's own key file only.
    std::string SeedHex() const;
    const PublicKey& publicKey() const { return publicKey_; }
    // The detached signature of the bytes.
    std::array<uint8_t, 64> Sign(std::string_view bytes) const;

private:
    SigningKey() = default;
    std::array<uint8_t, 64> secret_{};
    PublicKey publicKey_{};
};

// 64 hex digits -> key; nullopt for anything else.
std::optional<PublicKey> ParsePublicKey(std::string_view hex);
std::string ToHex(const uint8_t* bytes, size_t size);

// The receipt text of a purchase in appId.
std::string SignReceipt(const PurchaseReceipt& facts, std::string_view appId, const SigningKey& key);

struct ReceiptCheck {
    std::vector<PurchaseReceipt> receipts;  // set when genuine
    std::string error;                      // why not, otherwise
    bool ok() const { return error.empty(); }
};

class ReceiptValidator {
public:
    ReceiptValidator(const PublicKey& key, std::string appId);
    // Whether the receipt was signed by the store for this application and the product.
    ReceiptCheck Validate(std::string_view receipt, std::string_view productID) const;

private:
    PublicKey key_;
    std::string appId_;
};

}  // namespace engine::store
