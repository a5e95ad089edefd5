/*
 * Sells the game's packs through a store and credits them to the player. Install creates the
 * manager and fills the hooks by which other code buys, asks prices and learns of a running sale.
 * A purchase goes from PurchaseProduct through BuyProductID to the store, which answers through
 * ProcessPurchase or OnPurchaseFailed; the outcome is held until the game has focus again, and
 * Finish then credits it and answers the requester. showingIAP and waiting_ tell the stages apart:
 * showingIAP alone means the store is still busy, both together mean an outcome is waiting for
 * focus.
 */
#include "services/InAppManager.h"
#include "platform/ContentFolder.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "platform/AppEvents.h"
#include "platform/Application.h"
#include "platform/DataFolder.h"
#include "platform/Engine.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/store/LocalStore.h"
#include "platform/store/Receipt.h"
#include "platform/store/StoreSettings.h"
#include "profile/Services.h"
#include "profile/User.h"
#include "services/AdsManager.h"
#include "services/FirebaseManager.h"

namespace game {

namespace store = engine::store;
using nlohmann::json;

namespace {

// Checked against the file's size before reading, so an oversized file is never loaded into
// memory.
constexpr size_t kMaxPacksFileBytes = 64 * 1024;
constexpr float kMaxDefaultUsd = 1000;

// Receipts name the game they were bought in.
std::string AppId() { return std::string(engine::Application::productName); }

// The hooks look the manager up here on each call instead of capturing a pointer, so they can
// outlive it.
engine::Ref<InAppManager>& Installed() {
    static engine::Ref<InAppManager> manager;
    return manager;
}

}  // namespace

// ---- packs ----

std::string IAPPack::DefaultPrice() const {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, which also hides the float's
    // rounding: 4.99 gives "4.99$" and 5 gives "5$". Prices up to the 1000 limit stay clear of the
    // exponent form used for large numbers.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(defaul_USD));
    return std::string(buf) + "$";
}

std::filesystem::path InAppManager::DefaultPacksFile() {
    return engine::ContentFolder::Path() / "managers" / "InAppManager.json";
}

// A problem with the file as a whole returns an empty list, while a problem with one entry drops
// that entry and keeps the rest. Messages name the source when one is given, otherwise the file's
// path.
std::vector<IAPPack> InAppManager::LoadPacks(const std::filesystem::path& file, std::vector<std::string>* problems,
                                             const std::string& source) {
    std::vector<IAPPack> packs;
    std::string name = source.empty() ? file.string() : source;
    // Each problem goes to the caller's list when it keeps one (it reports them), else to the log.
    auto problem = [&](const std::string& text) {
        if (problems)
            problems->push_back(text);
        else
            engine::Log::Error(text);
    };
    std::string error;
    std::error_code ec;
    // The error_code overloads keep a failing file query from throwing; a path that cannot be
    // examined is reported as missing.
    if (!std::filesystem::exists(file, ec)) {
        problem(name + ": missing; no store packs");
        return packs;
    }
    if (std::filesystem::is_directory(file, ec)) {
        problem(name + ": is a folder, not a file; no store packs");
        return packs;
    }
    // On failure file_size returns the largest possible value, so a file whose size cannot be read
    // is refused here too.
    if (std::filesystem::file_size(file, ec) > kMaxPacksFileBytes) {
        problem(name + ": larger than 64 KB; no store packs");
        return packs;
    }
    std::optional<std::string> text = engine::Files::ReadAll(file, &error);
    if (!text) {
        // The detailed reason always goes to the log, even when the caller keeps a list; the list
        // gets the general message.
        engine::Log::Error(error);
        problem(name + ": cannot be read; no store packs");
        return packs;
    }
    // The false argument turns parse exceptions off; bad text gives a discarded value instead.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        problem(name + ": invalid JSON; no store packs");
        return packs;
    }
    auto list = j.is_object() ? j.find("packs") : j.end();
    // The order of the tests matters: list may be dereferenced only after it is known not to be
    // the end iterator.
    if (!j.is_object() || list == j.end() || !list->is_array()) {
        problem(name + ": field \"packs\": not a list; no store packs");
        return packs;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        // The quote stays open here because each message adds the field's name and closes it, as
        // in field "packs[2].skuID". Positions count from zero.
        std::string at = name + ": field \"packs[" + std::to_string(i) + "]";
        auto sku = e.is_object() ? e.find("skuID") : e.end();
        auto usd = e.is_object() ? e.find("defaul_USD") : e.end();
        // The type is tested first because get<std::string>() throws on a value that is not a
        // string.
        std::optional<ItemID> id =
            (sku != e.end() && sku->is_string()) ? EnumUtil::Parse<ItemID>(sku->get<std::string>()) : std::nullopt;
        if (!id || !ItemType::IsIapPack(*id)) {
            problem(at + ".skuID\": not a store pack; left out");
            continue;
        }
        // Both ends of the range are accepted, so 0 and 1000 are valid prices. As with the id, the
        // type test has to come before the conversion.
        if (usd == e.end() || !usd->is_number() || !std::isfinite(usd->get<double>()) || usd->get<double>() < 0 ||
            usd->get<double>() > kMaxDefaultUsd) {
            problem(at + ".defaul_USD\": not a price from 0 to 1000; left out");
            continue;
        }
        // The first accepted entry wins. An entry already dropped does not count: if a pack is
        // listed at 2000 and then at 2, the second is taken.
        bool twice = false;
        for (const IAPPack& p : packs) twice = twice || p.skuID == *id;
        if (twice) {
            problem(at + ".skuID\": " + sku->get<std::string>() + " is listed twice; left out");
            continue;
        }
        packs.push_back({*id, usd->get<float>()});
    }
    return packs;
}

// The pointer refers into packs, so it must not be kept across a change to that list. An id that
// is not listed gives null.
const IAPPack* InAppManager::FindPack(ItemID skuID) const {
    for (const IAPPack& p : packs)
        if (p.skuID == skuID) return &p;
    return nullptr;
}

// ---- set-up ----

InAppManager::InAppManager(const InAppManager& other)
    : ComponentT(other), StoreListener(other), packs(other.packs) {}

// Returns null when there is no current engine, and the store passed in is then destroyed with the
// argument. Otherwise the scene object owns the manager and the manager owns the store.
InAppManager* InAppManager::Create(std::unique_ptr<store::Store> store, std::vector<IAPPack> packs) {
    if (!engine::Engine::TryCurrent()) {
        engine::Log::Error("InAppManager::Create needs a current Engine");
        return nullptr;
    }
    engine::SceneObject* object = engine::SceneObject::Create("InAppManager");
    // Kept across scene loads, so a purchase in progress does not lose its manager when the scene
    // changes.
    engine::SceneManager::DontDestroyOnLoad(*object);
    auto* manager = object->AddComponent<InAppManager>();
    // The store and packs have to be in place before Start runs: InitializePurchasing returns at
    // once without a store, and it registers the packs it finds at that moment.
    manager->store_ = std::move(store);
    manager->packs = std::move(packs);
    return manager;
}

bool InAppManager::Install() {
    store::LocalStoreConfig config{engine::DataFolder::Path(), store::LocalStore::DefaultCatalogue(), AppId()};
    InAppManager* manager = Create(std::make_unique<store::LocalStore>(config), LoadPacks(DefaultPacksFile()));
    // The hooks are left as they were when no manager could be made.
    if (!manager) return false;
    Installed() = engine::Ref<InAppManager>(manager);
    // The hooks outlive engines: without a manager a purchase fails and prices are the fallback.
    services::PurchaseProduct = [](ItemID skuID, std::function<void(bool)> onComplete) {
        if (InAppManager* m = Installed().Get()) {
            m->PurchaseProduct(skuID, std::move(onComplete));
            return;
        }
        engine::Log::Info("The store is not running: ", EnumUtil::ToString(skuID), " was not bought");
        if (onComplete) onComplete(false);
    };
    // The ads show no app-open ad on the way back from the store's own sheet.
    AdsManager::showingIAP = [] {
        InAppManager* m = Installed().Get();
        return m && m->showingIAP;
    };
    AdsManager::lastTimeShowIAP = [] {
        InAppManager* m = Installed().Get();
        // Without a manager the answer is a time far in the past, so no purchase looks recent.
        return m ? m->lastTimeShowIAP : -1e9f;
    };
    services::GetPrice = [](ItemID skuID) -> std::string {
        if (InAppManager* m = Installed().Get()) return m->GetPrice(skuID);
        // With no manager to hold the packs, the file is read again on each call. An id that is
        // not in it gives an empty string.
        for (const IAPPack& p : LoadPacks(DefaultPacksFile()))
            if (p.skuID == skuID) return p.DefaultPrice();
        return {};
    };
    return true;
}

// Empties the hooks and forgets the manager, but does not destroy its scene object.
void InAppManager::Uninstall() {
    services::PurchaseProduct = {};
    services::GetPrice = {};
    AdsManager::showingIAP = {};
    AdsManager::lastTimeShowIAP = {};
    Installed() = {};
}

void InAppManager::Start() {
    showingIAP = false;
    InitializePurchasing();
}

void InAppManager::Update() {
    // A copied manager has no store, since the copy constructor takes over just the packs.
    if (store_) store_->Poll();
}

void InAppManager::InitializePurchasing() {
    // Repeated calls do nothing while a set-up is running or once it has succeeded. After a
    // failure initializing_ is false again, so a later call can retry.
    if (IsInitialized() || initializing_ || !store_) return;
    std::vector<store::ProductDefinition> products;
    for (const IAPPack& p : packs) {
        std::string name = EnumUtil::ToString(p.skuID);
        engine::Log::Info("init sku ", name);
        // The product id is the enum's name, which ProcessPurchase parses back into an ItemID; the
        // two conversions must keep matching. Consumable lets the same pack be bought repeatedly.
        products.push_back({name, store::ProductType::Consumable});
    }
    // Set before the call, because a store that answers from inside Initialize would otherwise
    // have its reset of the flag overwritten.
    initializing_ = true;
    store_->Initialize(std::move(products), *this);
}

void InAppManager::OnInitialized() {
    initializing_ = false;
    engine::Log::Info("OnInitialized: PASS");
    // A plain pointer to the store that store_ owns; it must not outlive it.
    m_StoreController = store_.get();
}

void InAppManager::OnInitializeFailed(store::InitializationFailureReason reason) {
    initializing_ = false;
    engine::Log::Info("OnInitializeFailed InitializationFailureReason:", store::ToString(reason));
}

// ---- purchases ----

void InAppManager::PurchaseProduct(ItemID skuID, std::function<void(bool)> onComplete) {
    if (showingIAP && !waiting_) {
        // The store is still asking about the last one; it alone may answer its requester.
        engine::Log::Info("PurchaseProduct: ", EnumUtil::ToString(skuID), " refused, a purchase is in progress");
        if (onComplete) onComplete(false);
        return;
    }
    // A purchase still waiting for focus ends now, with its own outcome and requester.
    StopAllRoutines();
    // The routines are stopped first so that the waiting one cannot finish the same outcome a
    // second time. Finish takes the outcome by value, because it clears waiting_ itself.
    if (waiting_) Finish(*waiting_);
    // Set before the store is asked, so that an answer arriving from inside the call is recognised
    // as belonging to this requester.
    showingIAP = true;
    OnComplete = std::move(onComplete);
    curSkuID = skuID;
    // A purchase that could not start takes the same path as one that failed, so its requester
    // also hears back through the focus wait.
    if (!BuyProductID(EnumUtil::ToString(skuID))) StartRoutine(IEWaitGameFocus({false, ItemID::None, {}}));
}

// True means the request was handed to the store, not that anything was bought; the result comes
// later through the listener methods.
bool InAppManager::BuyProductID(const std::string& productId) {
    if (!IsInitialized()) {
        engine::Log::Info("BuyProductID FAIL. Not initialized.");
        return false;
    }
    const store::Product* product = m_StoreController->WithID(productId);
    if (!product || !product->availableToPurchase) {
        engine::Log::Info(
            "BuyProductID: FAIL. Not purchasing product, either is not found or is not available for purchase");
        return false;
    }
    engine::Log::Info("Purchasing product asychronously: '", product->definition.id, "'");
    m_StoreController->InitiatePurchase(*product);
    return true;
}

// Credits nothing by itself: it checks the product and its receipt, then either refuses the
// purchase or passes a successful outcome to Finish, directly or after the focus wait.
void InAppManager::ProcessPurchase(const store::Product& product) {
    std::optional<ItemID> sku = EnumUtil::Parse<ItemID>(product.definition.id);
    std::string why;
    std::string error;
    std::optional<store::StoreSettings> settings = store::StoreSettings::Load(store::StoreSettings::DefaultPath(), &error);
    std::optional<store::PublicKey> key;
    if (!settings) why = error;
    else if (!settings->publicKey) why = "no store key in the store settings";
    else key = store::ParsePublicKey(*settings->publicKey);
    // Replaces an earlier reason, so an unknown product is logged as such even when the settings
    // could not be loaded either.
    if (!sku || !ItemType::IsIapPack(*sku)) why = "not one of the game's packs";
    store::ReceiptCheck check;
    if (key) {
        // The receipt has to match this game's id and the product being delivered.
        check = store::ReceiptValidator(*key, AppId()).Validate(product.receipt, product.definition.id);
        if (!check.ok() && why.empty()) why = check.error;
    }
    if (!why.empty() || !check.ok()) {
        engine::Log::Info("Invalid receipt, not unlocking content (", why, ")");
        // Refused for good: the store forgets it, and the requester hears it failed.
        if (m_StoreController) m_StoreController->ConfirmPendingPurchase(product);
        if (showingIAP && !waiting_) StartRoutine(IEWaitGameFocus({false, ItemID::None, {}}));
        return;
    }
    price = product.metadata.localizedPrice;
    currency = product.metadata.isoCurrencyCode;
    engine::Log::Info("Receipt is valid. Contents:");
    for (const store::PurchaseReceipt& r : check.receipts) {
        engine::Log::Info(r.productID, " ", r.purchaseDate, " ", r.transactionID);
        // With several receipts, the last one's id is kept.
        transactionID = r.transactionID;
    }
    // A purchase redelivered at start-up (paid before the game could credit it) has no requester
    // of its own: it is credited without answering anyone.
    Outcome outcome{true, *sku, product};
    if (!showingIAP || waiting_) {
        Finish(outcome, /*answer=*/false);
        return;
    }
    StartRoutine(IEWaitGameFocus(outcome));
}

void InAppManager::OnPurchaseFailed(const store::Product& product, store::PurchaseFailureReason reason) {
    // A failure that arrives with no requester waiting on the store is just logged.
    if (showingIAP && !waiting_) StartRoutine(IEWaitGameFocus({false, ItemID::None, {}}));
    engine::Log::Info("OnPurchaseFailed: FAIL. Product: '", product.definition.id,
                      "', PurchaseFailureReason: ", store::ToString(reason));
}

// The outcome is passed by value because the routine outlives its caller's locals. Storing it in
// waiting_ lets PurchaseProduct end the wait early with the right result.
engine::Routine InAppManager::IEWaitGameFocus(Outcome outcome) {
    waiting_ = outcome;
    while (!engine::AppEvents::HasFocus()) co_await engine::NextFrame();
    Finish(outcome);
}

// With answer false the credit is made, but OnComplete, showingIAP and lastTimeShowIAP are left
// alone, as they belong to another purchase or to none.
void InAppManager::Finish(Outcome outcome, bool answer) {
    waiting_.reset();
    if (outcome.success) {
        price = 0;
        engine::Log::Info("Purchase Success");
        User& user = User::Instance();
        user.AddItem(outcome.granted, 1);
        // Counts purchases, one for each credited outcome, whichever pack it was.
        user.AddItem(ItemID::IAP_Count, 1);
        // Credited: only now may the store forget the purchase.
        if (m_StoreController) m_StoreController->ConfirmPendingPurchase(outcome.product);
        // The hook may be empty, and calling an empty std::function throws.
        if (services::HideBanner) services::HideBanner();
        if (FirebaseManager* fm = FirebaseManager::main()) fm->iapPurchased(outcome.granted);
    }
    if (!answer) return;
    // The callback is moved out and the state cleared before it is called, so it can start another
    // purchase without being refused or having its own callback erased here.
    auto done = std::move(OnComplete);
    OnComplete = {};
    showingIAP = false;
    lastTimeShowIAP = engine::Time::time();
    if (done) done(outcome.success);
}

// ---- prices ----

std::string InAppManager::GetPrice(ItemID skuID) const {
    // The store's localized text comes first. A missing or unavailable product, or one with an
    // empty price text, falls through to the pack's own price.
    if (IsInitialized()) {
        const store::Product* p = m_StoreController->WithID(EnumUtil::ToString(skuID));
        if (p && p->availableToPurchase && !p->metadata.localizedPriceString.empty())
            return p->metadata.localizedPriceString;
    }
    // A pack listed at 4.99 gives "4.99$"; an id that is not a listed pack gives an empty string.
    const IAPPack* pack = FindPack(skuID);
    return pack ? pack->DefaultPrice() : std::string();
}

}  // namespace game
