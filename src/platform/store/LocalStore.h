#pragma once
// The store this game runs with: it sells the products of its catalogue file at the prices of
// the settings' currency, asks the player with its purchase sheet (StoreDialog) and signs each
// purchase's receipt with its own Ed25519 key. Its files, in the data folder:
//
//     store.json              the store settings (StoreSettings.h): the public key the game checks
//                             receipts with, the currency
//     store/signing.key       the store's secret key (the seed as hex; owner-only, made on first
//                             use; read by nothing but this class, never logged)
//     store/pending/<tx>.json purchases paid but not yet confirmed by the game: offered again at
//                             the next start, removed once confirmed
//
// A damaged catalogue or settings file makes the store unavailable (OnInitializeFailed) with one
// error line; a damaged key or pending file is moved aside with a line and never trusted.

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/Ref.h"
#include "platform/store/Receipt.h"
#include "platform/store/Store.h"

namespace engine::store {

class StoreDialog;

struct LocalStoreConfig {
    std::filesystem::path folder;     // the data folder
    std::filesystem::path catalogue;  // the catalogue file (JSON)
    std::string appId;                // written into every receipt
};

class LocalStore : public Store {
public:
    explicit LocalStore(LocalStoreConfig config);
    ~LocalStore() override;

    // The content folder's catalogue, content/store/catalogue.json.
    static std::filesystem::path DefaultCatalogue();

    void Initialize(std::vector<ProductDefinition> products, StoreListener& listener) override;
    const Product* WithID(std::string_view id) const override;
    void InitiatePurchase(const Product& product) override;
    void ConfirmPendingPurchase(const Product& product) override;
    void Poll() override;

    bool initialized() const { return initialized_; }

    struct Listing {
        std::string id, title;
        double price = 0;
    };
    // Reads a catalogue file: the products sold in `currency` (empty: every price of every
    // product must be valid; the listings' prices are then 0). nullopt with the reason in
    // `problem` ("field \"products[2].id\": not a product id") when the file is not usable.
    static std::optional<std::vector<Listing>> ReadCatalogue(const std::filesystem::path& file,
                                                             const std::string& currency, std::string* problem);

private:
    struct Pending {
        std::string productId, transactionId, receipt;
        std::filesystem::path file;
    };

    bool Start(std::vector<ProductDefinition> products);
    std::optional<SigningKey> LoadOrMakeKey();
    bool PublishKey(const SigningKey& key, bool madeNow);
    std::optional<std::vector<Listing>> LoadCatalogue(const std::string& currency);
    void LoadPending();
    void Bought(const std::string& productId);
    Product* Find(std::string_view id);
    std::filesystem::path storeDir() const { return config_.folder / "store"; }
    std::filesystem::path pendingDir() const { return storeDir() / "pending"; }

    LocalStoreConfig config_;
    StoreListener* listener_ = nullptr;
    std::vector<Product> products_;
    std::optional<SigningKey> key_;
    std::string currency_ = "USD";
    bool initialized_ = false;
    std::vector<Pending> pending_;
    // Answers for the next Poll().
    std::deque<std::function<void()>> due_;
    Ref<StoreDialog> dialog_;
    // Read by the sheet's answer: empty once this store is gone.
    std::shared_ptr<LocalStore*> alive_;
};

}  // namespace engine::store
