// Receipts: a genuine one passes; anything forged, altered or not a receipt is refused.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/store/Receipt.h"

namespace {

using namespace engine::store;
using nlohmann::json;

// Goes into what is signed and into the validator, so a receipt signed under another name is
// refused.
constexpr const char* kApp = "Grid Legion";

// Changes a receipt's JSON without signing it again, so an edited payload no longer fits its
// signature. The input must be valid JSON, as parse throws otherwise.
std::string Edit(const std::string& receipt, const std::function<void(json&)>& edit) {
    json j = json::parse(receipt);
    edit(j);
    return j.dump();
}

TEST(Receipt, OnlyAGenuineReceiptForThisGameAndProductPasses) {
    SigningKey store = SigningKey::Generate();
    SigningKey other = SigningKey::Generate();
    PurchaseReceipt facts{"pack_gold_1", "0123456789abcdef0123456789abcdef", "2026-01-02T10:00:00Z"};
    std::string genuine = SignReceipt(facts, kApp, store);
    // Properly signed by the same key and different only in its product; its payload is later put
    // beside the signature of the genuine receipt.
    std::string forPack3 = SignReceipt({"pack_gold_3", facts.transactionID, facts.purchaseDate}, kApp, store);
    struct Case {
        const char* name;
        std::string receipt;
        const char* product;
        bool ok;
    };
    const Case cases[] = {
        {"genuine", genuine, "pack_gold_1", true},
        {"signed by another key", SignReceipt(facts, kApp, other), "pack_gold_1", false},
        {"for another game", SignReceipt(facts, "Other Game", store), "pack_gold_1", false},
        {"for another product", genuine, "pack_gold_3", false},
        {"payload of another receipt",
         Edit(genuine, [&](json& j) { j["Payload"] = json::parse(forPack3)["Payload"]; }), "pack_gold_3", false},
        {"payload byte changed",
         Edit(genuine,
              [](json& j) {
                  std::string p = j["Payload"];
                  // Picks a replacement that differs from the character already there, so the
                  // payload is sure to change.
                  p[10] = p[10] == 'x' ? 'y' : 'x';
                  j["Payload"] = p;
              }),
         "pack_gold_1", false},
        {"signature changed",
         Edit(genuine,
              [](json& j) {
                  std::string s = j["Signature"];
                  // Both letters belong to the base64 alphabet, so the text still decodes, but to
                  // other bytes: the signature check itself has to refuse it.
                  s[0] = s[0] == 'A' ? 'B' : 'A';
                  j["Signature"] = s;
              }),
         "pack_gold_1", false},
        {"no signature", Edit(genuine, [](json& j) { j.erase("Signature"); }), "pack_gold_1", false},
        {"signature not base64", Edit(genuine, [](json& j) { j["Signature"] = "!!"; }), "pack_gold_1", false},
        {"signature a number", Edit(genuine, [](json& j) { j["Signature"] = 7; }), "pack_gold_1", false},
        {"not JSON", "receipt", "pack_gold_1", false},
        {"empty", "", "pack_gold_1", false},
        {"huge", std::string(1 << 20, '{'), "pack_gold_1", false},
    };
    // Holds the public key only; the product is given with each call, so one validator serves all
    // the cases.
    ReceiptValidator validator(store.publicKey(), kApp);
    for (const Case& c : cases) {
        ReceiptCheck check = validator.Validate(c.receipt, c.product);
        EXPECT_EQ(check.ok(), c.ok) << c.name << ": " << check.error;
        // Receipts are read only after a pass, and the size check guards the index below.
        if (c.ok) {
            ASSERT_EQ(check.receipts.size(), 1u);
            EXPECT_EQ(check.receipts[0].transactionID, facts.transactionID);
        }
    }
}

TEST(Receipt, AKeyComesBackFromItsSeedAndPublicKeysParseStrictly) {
    SigningKey key = SigningKey::Generate();
    // The seed alone is enough to rebuild the pair, which the equal public keys show.
    std::optional<SigningKey> again = SigningKey::FromSeedHex(key.SeedHex());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->publicKey(), key.publicKey());
    std::string pub = ToHex(key.publicKey().data(), key.publicKey().size());
    EXPECT_EQ(ParsePublicKey(pub), key.publicKey());
    // In turn: empty, one digit short, one digit too many, 64 letters that are not hex digits, and
    // a leading space in place of the first digit, which keeps the length right.
    for (std::string bad : {std::string(), pub.substr(1), pub + "0", std::string(64, 'g'), " " + pub.substr(1)})
        EXPECT_FALSE(ParsePublicKey(bad)) << bad;
    EXPECT_FALSE(SigningKey::FromSeedHex("zz"));
}

}  // namespace
