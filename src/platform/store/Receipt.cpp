/*
 * Makes and checks signed receipts with libsodium's Ed25519 functions. SignReceipt turns the facts
 * into JSON, signs exactly those bytes and wraps both as base64 in an outer JSON object.
 * ReceiptValidator goes the other way and parses the payload only once the signature matches. Both
 * sides rely on the same field names, so a change to one has to be made in the other. Signing
 * takes a SigningKey with its secret, while checking needs just the public key and the expected
 * application id.
 */
#include "platform/store/Receipt.h"

#include <sodium.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/Log.h"

namespace engine::store {

namespace {

using nlohmann::json;

// Receipts are small; anything far larger is not one of ours and is refused unread.
constexpr size_t kMaxReceiptBytes = 16 * 1024;

// The static makes sodium_init run once, even with several threads. It returns 1 when the library
// was already started, hence >= 0; a failure is remembered and logged at each call.
bool SodiumReady() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) Log::Error("The signature library did not start; receipts cannot be signed or checked");
    return ready;
}

std::string ToBase64(const uint8_t* bytes, size_t size) {
    // The macro counts the terminating zero: 3 bytes need 4 characters plus 1, and the last is cut
    // off below.
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

std::optional<std::string> FromBase64(std::string_view text) {
    // Each 4 characters hold at most 3 bytes, and 3 more cover a partial group. A 64-byte
    // signature is 88 characters long, which gives room for 69 bytes.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    size_t len = 0;
    // With no ignore list and no end pointer, libsodium refuses spaces, line breaks and trailing
    // text instead of skipping them.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    out.resize(len);
    return out;
}

bool FromHex(std::string_view hex, uint8_t* out, size_t size) {
    // Demands the exact length, so a 32-byte key takes 64 digits and a shorter text is refused
    // before anything is written to out.
    if (hex.size() != size * 2) return false;
    size_t len = 0;
    return sodium_hex2bin(out, size, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 && len == size;
}

const std::string* StringField(const json& j, const char* name) {
    // The pointer leads into j, so j must outlive it. A missing field and one that is not a string
    // both give null.
    auto it = j.find(name);
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

// ---- keys ----

SigningKey SigningKey::Generate() {
    SigningKey key;
    if (SodiumReady()) crypto_sign_keypair(key.publicKey_.data(), key.secret_.data());
    return key;
}

// The pair is derived from the seed alone, so 64 stored hex digits bring back the same key at each
// start. Line ends are not accepted; the caller trims them.
std::optional<SigningKey> SigningKey::FromSeedHex(std::string_view hex) {
    std::array<uint8_t, 32> seed{};
    if (!SodiumReady() || !FromHex(hex, seed.data(), seed.size())) return std::nullopt;
    SigningKey key;
    crypto_sign_seed_keypair(key.publicKey_.data(), key.secret_.data(), seed.data());
    sodium_memzero(seed.data(), seed.size());
    return key;
}

SigningKey::SigningKey(const SigningKey& other) = default;
SigningKey& SigningKey::operator=(const SigningKey& other) = default;

// A plain memset on a dying object may be optimised away; sodium_memzero is not. Each copy wipes
// its own array.
SigningKey::~SigningKey() { sodium_memzero(secret_.data(), secret_.size()); }

// The returned text is the secret itself, and wiping it is up to the caller, as LoadOrMakeKey does
// after writing the file.
std::string SigningKey::SeedHex() const {
    std::array<uint8_t, 32> seed{};
    crypto_sign_ed25519_sk_to_seed(seed.data(), secret_.data());
    std::string hex = ToHex(seed.data(), seed.size());
    sodium_memzero(seed.data(), seed.size());
    return hex;
}

std::array<uint8_t, 64> SigningKey::Sign(std::string_view bytes) const {
    std::array<uint8_t, 64> sig{};
    crypto_sign_detached(sig.data(), nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         secret_.data());
    return sig;
}

std::optional<PublicKey> ParsePublicKey(std::string_view hex) {
    PublicKey key{};
    if (!FromHex(hex, key.data(), key.size())) return std::nullopt;
    return key;
}

std::string ToHex(const uint8_t* bytes, size_t size) {
    // sodium_bin2hex also writes a terminating zero: 16 bytes need 33 characters, and 32 remain
    // after the pop.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, size);
    out.pop_back();
    return out;
}

// ---- receipts ----

std::string SignReceipt(const PurchaseReceipt& facts, std::string_view appId, const SigningKey& key) {
    json payload = {{"appId", appId},
                    {"productId", facts.productID},
                    {"transactionId", facts.transactionID},
                    {"purchaseDate", facts.purchaseDate}};
    // These exact bytes are signed and also sent along, so the validator never has to rebuild the
    // same field order or spacing.
    std::string bytes = payload.dump();
    std::array<uint8_t, 64> sig = key.Sign(bytes);
    json receipt = {{"Store", "LocalStore"},
                    {"Payload", ToBase64(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())},
                    {"Signature", ToBase64(sig.data(), sig.size())}};
    return receipt.dump();
}

ReceiptValidator::ReceiptValidator(const PublicKey& key, std::string appId) : key_(key), appId_(std::move(appId)) {}

ReceiptCheck ReceiptValidator::Validate(std::string_view receipt, std::string_view productID) const {
    ReceiptCheck check;
    // Each call comes before receipts is filled, so a failed check carries a reason and no facts.
    auto fail = [&check](std::string why) {
        check.error = std::move(why);
        return check;
    };
    if (!SodiumReady()) return fail("the signature library did not start");
    if (receipt.empty()) return fail("no receipt");
    if (receipt.size() > kMaxReceiptBytes) return fail("the receipt is too large");
    json outer = json::parse(receipt, nullptr, false);
    // Also catches text that did not parse, as a discarded value is not an object.
    if (!outer.is_object()) return fail("the receipt is not a JSON object");
    const std::string* payloadText = StringField(outer, "Payload");
    const std::string* sigText = StringField(outer, "Signature");
    if (!payloadText || !sigText) return fail("the receipt has no payload or signature");
    std::optional<std::string> payload = FromBase64(*payloadText);
    std::optional<std::string> sig = FromBase64(*sigText);
    if (!payload || !sig) return fail("the receipt's payload or signature is not base64");
    // The verify call takes no signature length and reads 64 bytes, so a shorter one has to be
    // stopped here.
    if (sig->size() != crypto_sign_BYTES) return fail("the signature has the wrong length");
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(sig->data()),
                                    reinterpret_cast<const unsigned char*>(payload->data()), payload->size(),
                                    key_.data()) != 0)
        return fail("the signature does not match the store's key");
    // Signed by the store from here on; its facts still have to be for this game and product.
    json facts = json::parse(*payload, nullptr, false);
    if (!facts.is_object()) return fail("the signed payload is not a JSON object");
    const std::string* app = StringField(facts, "appId");
    const std::string* product = StringField(facts, "productId");
    const std::string* transaction = StringField(facts, "transactionId");
    const std::string* date = StringField(facts, "purchaseDate");
    if (!app || !product || !transaction || !date) return fail("the signed payload lacks a field");
    if (*app != appId_) return fail("the receipt is for another application");
    if (*product != productID) return fail("the receipt is for another product (" + *product + ")");
    if (transaction->empty()) return fail("the receipt has no transaction id");
    check.receipts.push_back({*product, *transaction, *date});
    return check;
}

}  // namespace engine::store
