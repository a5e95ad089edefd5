#pragma once
// InAppManager: the game's side of the store. It registers the packs as consumable products,
// buys one pack at a time for the purchase dispatcher, checks each receipt against the store's
// public key (the "publicKey" of store.json), credits a genuine purchase (the pack's amount and
// IAP_Count, which turns ads off), reports it to analytics, and tells the requester the outcome
// once the game has focus again. It also gives the packs' price texts.
//
//     InAppManager::Install();                     // once, at start-up: fills services::PurchaseProduct / GetPrice
//     services::PurchaseProduct(ItemID::pack_gold_1, [](bool ok) { ... });
//
// Invariants:
// - Every PurchaseProduct is answered exactly once, true only after a genuine receipt was credited;
//   a purchase that cannot start (store not ready, unknown pack) or whose receipt is refused
//   answers false, and `showingIAP` is cleared with every answer.
// - A receipt is credited at most once: the store forgets it once it is credited or refused.
// The manager lives on an object kept across scenes; its store goes with it.

#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/ItemID.h"
#include "core/Singleton.h"
#include "platform/Routine.h"
#include "platform/store/Store.h"

namespace game {

struct IAPPack {
    ItemID skuID = ItemID::None;
    float defaul_USD = 0;
    // The fallback price text: 1.99 -> "1.99$".
    std::string DefaultPrice() const;
};

class InAppManager : public engine::ComponentT<InAppManager, Singleton<InAppManager>>,
                     public engine::store::StoreListener {
public:
    InAppManager() = default;
    // A copy has the packs but no store of its own.
    InAppManager(const InAppManager& other);

    // The authored packs, content/managers/InAppManager.json.
    static std::filesystem::path DefaultPacksFile();
    // Reads the packs file; a bad entry is left out with a line naming it, added to `problems`
    // when given, else logged. `source` names the file in those lines (default: its path).
    static std::vector<IAPPack> LoadPacks(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr,
                                          const std::string& source = {});

    // Makes the manager (kept across scenes) over the local store of the data folder and fills the
    // store hooks of game::services. Needs a current Engine; false without one.
    static bool Install();
    // Empties the store hooks (the manager goes with its engine).
    static void Uninstall();
    // Makes the manager over the given store (tests: another folder or a scripted store).
    static InAppManager* Create(std::unique_ptr<engine::store::Store> store, std::vector<IAPPack> packs);

    std::vector<IAPPack> packs;
    std::function<void(bool)> OnComplete;
    float lastTimeShowIAP = 0;
    bool showingIAP = false;
    double price = 0;
    std::string currency;
    std::string transactionID;
    ItemID curSkuID = ItemID::None;

    void InitializePurchasing();
    bool IsInitialized() const { return m_StoreController != nullptr; }
    void PurchaseProduct(ItemID skuID, std::function<void(bool)> onComplete);
    std::string GetPrice(ItemID skuID) const;

    // ---- store listener ----
    void OnInitialized() override;
    void OnInitializeFailed(engine::store::InitializationFailureReason reason) override;
    void ProcessPurchase(const engine::store::Product& product) override;
    void OnPurchaseFailed(const engine::store::Product& product, engine::store::PurchaseFailureReason reason) override;

    void Start() override;
    void Update() override;

private:
    // A purchase's result waiting to be credited and told.
    struct Outcome {
        bool success = false;
        ItemID granted = ItemID::None;  // the pack the receipt was signed for
        engine::store::Product product;
    };
    // Asks the store to buy the product; false (with its log line) when it cannot start.
    bool BuyProductID(const std::string& productId);
    // Waits until the game has focus, then credits (on success) and answers the requester.
    engine::Routine IEWaitGameFocus(Outcome outcome);
    void Finish(Outcome outcome, bool answer = true);
    const IAPPack* FindPack(ItemID skuID) const;

    std::unique_ptr<engine::store::Store> store_;
    // The store once it has initialised; null before (and after a failed start).
    engine::store::Store* m_StoreController = nullptr;
    bool initializing_ = false;
    // The outcome of the purchase waiting for focus, if any.
    std::optional<Outcome> waiting_;
};

}  // namespace game
