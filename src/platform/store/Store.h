#pragma once
// The store purchasing service as the game reaches it: products registered by id, an
// initialisation answered through a listener, one purchase at a time, signed receipts.
//
//     store.Initialize({{"pack_gold_1", ProductType::Consumable}}, listener);
//     ... listener.OnInitialized() ...
//     if (const Product* p = store.WithID("pack_gold_1"); p && p->availableToPurchase) store.InitiatePurchase(*p);
//
// - Every answer (OnInitialized, OnInitializeFailed, ProcessPurchase, OnPurchaseFailed) arrives
//   on the main thread from Poll(), in a later frame than the call that asked; the owner calls
//   Poll() once per frame.
// - A bought product stays pending, and is offered again through ProcessPurchase at the next
//   initialisation, until the listener confirms it (ConfirmPendingPurchase), so a purchase is
//   never lost to a crash between paying and crediting.
// - The store only sells; whether a receipt is genuine is the game's check (ReceiptValidator).
// LocalStore (LocalStore.h) is the implementation this game runs with.

#include <string>
#include <string_view>
#include <vector>

namespace engine::store {

enum class ProductType { Consumable };

struct ProductDefinition {
    std::string id;
    ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
    std::string localizedPriceString;  // "$1.99", "1,99 €"
    std::string localizedTitle;
    std::string isoCurrencyCode;  // "USD"
    double localizedPrice = 0;
};

struct Product {
    ProductDefinition definition;
    bool availableToPurchase = false;
    ProductMetadata metadata;
    // The receipt and transaction of the purchase being delivered; empty otherwise.
    std::string receipt;
    std::string transactionID;
};

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable };
enum class PurchaseFailureReason { PurchasingUnavailable, ExistingPurchasePending, ProductUnavailable, UserCancelled, Unknown };

const char* ToString(InitializationFailureReason reason);
const char* ToString(PurchaseFailureReason reason);

class StoreListener {
public:
    virtual ~StoreListener() = default;
    virtual void OnInitialized() = 0;
    virtual void OnInitializeFailed(InitializationFailureReason reason) = 0;
    // A bought (or still pending) product with its receipt; the listener checks the receipt and
    // then confirms the purchase.
    virtual void ProcessPurchase(const Product& product) = 0;
    virtual void OnPurchaseFailed(const Product& product, PurchaseFailureReason reason) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    // Starts initialising; the listener must outlive the store.
    virtual void Initialize(std::vector<ProductDefinition> products, StoreListener& listener) = 0;
    // The registered product with this id, or nullptr (unknown, or not initialised).
    virtual const Product* WithID(std::string_view id) const = 0;
    // Asks to buy; the answer is ProcessPurchase or OnPurchaseFailed.
    virtual void InitiatePurchase(const Product& product) = 0;
    // The purchase was credited (or refused for good): the store forgets it.
    virtual void ConfirmPendingPurchase(const Product& product) = 0;
    // Delivers the answers that are due.
    virtual void Poll() = 0;
};

}  // namespace engine::store
