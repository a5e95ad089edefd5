/*
 * Runs a store on local files: the settings and catalogue decide what is sold, a dialog asks the
 * player, and each purchase is signed, written to disk and then reported. Results reach the
 * listener through due_, which Poll drains, so the listener is not called from inside Initialize
 * or InitiatePurchase. From Bought until ConfirmPendingPurchase a purchase is held both in
 * pending_ and as a file, and a later start reads the leftover files and reports them again.
 * Initialize comes first, as it sets the listener the answers call.
 */
#include "platform/store/LocalStore.h"
#include "platform/ContentFolder.h"

#include <sodium.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/store/StoreDialog.h"
#include "platform/store/StoreSettings.h"

namespace engine::store {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The error texts spell out 64 KB and 64 products, so they have to change together with these
// limits.
constexpr size_t kMaxFileBytes = 64 * 1024;
constexpr size_t kMaxProducts = 64;
constexpr size_t kMaxPendingFiles = 64;
constexpr double kMaxPrice = 100000;

// Gives nullopt with the reason in error, which must not be null. The size is tested before
// reading, so an oversized file is not loaded; exactly 65536 bytes still passes.
std::optional<json> ReadJson(const fs::path& path, std::string* error) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) > kMaxFileBytes) {
        *error = "larger than 64 KB";
        return std::nullopt;
    }
    std::optional<std::string> text = Files::ReadAll(path, error);
    if (!text) return std::nullopt;
    // The false turns exceptions off: bad text comes back as a discarded value instead of a throw.
    json j = json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        *error = "not JSON";
        return std::nullopt;
    }
    return j;
}

// Accepts 1 to 64 letters, digits, underscores or dots. The cast is needed because isalnum is
// undefined for negative char values, which bytes above 127 can be.
bool IsProductId(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
    return true;
}

// Mirrors NewTransactionId, whose 16 bytes become 32 hex digits; a change of length there has to
// be made here too, or LoadPending sets every new purchase aside.
bool IsTransactionId(const std::string& s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Makes the display text only; Start keeps the number beside it in the metadata. Yen has no
// decimals, and the euro form swaps the point for a comma and puts the sign last, so 4.99 reads
// 4,99 and then the sign. Prices up to kMaxPrice fit the buffer easily.
std::string FormatPrice(double price, const std::string& currency) {
    char buf[64];
    if (currency == "JPY") {
        std::snprintf(buf, sizeof buf, "\xC2\xA5%.0f", price);
    } else if (currency == "EUR") {
        std::snprintf(buf, sizeof buf, "%.2f \xE2\x82\xAC", price);
        for (char* p = buf; *p; ++p)
            if (*p == '.') *p = ',';
    } else if (currency == "GBP") {
        std::snprintf(buf, sizeof buf, "\xC2\xA3%.2f", price);
    } else {
        std::snprintf(buf, sizeof buf, "$%.2f", price);
    }
    return buf;
}

std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r fills the local tm, where gmtime would return a buffer shared by the whole process.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

// The id also names the pending file, so it has to be unique across runs; 16 random bytes do that
// without a stored counter.
std::string NewTransactionId() {
    uint8_t bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return ToHex(bytes, sizeof bytes);
}

// Does not report a failed move to the caller: the log line tells which case it was, and the
// caller goes on without the file's content.
void SetAside(const fs::path& file, const std::string& why) {
    std::optional<fs::path> moved = Files::MoveAside(file);
    Log::Error(file.string(), ": ", why, "; not trusted, kept as ",
               moved ? moved->filename().string() : std::string("it is (could not be moved)"));
}

}  // namespace

const char* ToString(InitializationFailureReason reason) {
    // With no default case, compilers can warn when a new enumerator lacks a text; the return
    // below the switch covers values outside the enum.
    switch (reason) {
        case InitializationFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case InitializationFailureReason::NoProductsAvailable: return "NoProductsAvailable";
    }
    return "Unknown";
}

const char* ToString(PurchaseFailureReason reason) {
    switch (reason) {
        case PurchaseFailureReason::PurchasingUnavailable: return "PurchasingUnavailable";
        case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
        case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
        case PurchaseFailureReason::UserCancelled: return "UserCancelled";
        case PurchaseFailureReason::Unknown: return "Unknown";
    }
    return "Unknown";
}

// alive_ is a shared cell holding this. The sheet's answer keeps a weak_ptr to it, and so can tell
// whether the store still exists.
LocalStore::LocalStore(LocalStoreConfig config) : config_(std::move(config)), alive_(std::make_shared<LocalStore*>(this)) {}

LocalStore::~LocalStore() {
    // A sheet still up answers nobody now.
    *alive_ = nullptr;
}

fs::path LocalStore::DefaultCatalogue() { return ContentFolder::Path() / "store" / "catalogue.json"; }

// ---- initialisation ----

void LocalStore::Initialize(std::vector<ProductDefinition> products, StoreListener& listener) {
    // Kept as a plain pointer, so the listener must outlive every Poll that may call it. Start
    // does its file work right here; only the outcome waits.
    listener_ = &listener;
    bool ok = Start(std::move(products));
    due_.push_back([this, ok] {
        if (!ok) {
            listener_->OnInitializeFailed(InitializationFailureReason::PurchasingUnavailable);
            return;
        }
        // A store that started but has none of the requested products for sale is a separate
        // failure from one that could not start.
        bool any = false;
        for (const Product& p : products_) any = any || p.availableToPurchase;
        if (!any) {
            listener_->OnInitializeFailed(InitializationFailureReason::NoProductsAvailable);
            return;
        }
        // Set before OnInitialized, so the listener can already look up products and start a
        // purchase from inside that call.
        initialized_ = true;
        listener_->OnInitialized();
        // Purchases paid before the game could credit them.
        std::vector<Pending> pending = pending_;
        // Walks a copy because ProcessPurchase may confirm at once, and ConfirmPendingPurchase
        // erases from pending_. A purchase whose product is not in this run's list is passed over,
        // and its file stays for a later start.
        for (const Pending& p : pending) {
            if (Product* product = Find(p.productId)) {
                product->receipt = p.receipt;
                product->transactionID = p.transactionId;
                // Confirming clears the receipt on the stored product; the copy keeps it readable
                // for the listener during the call.
                Product copy = *product;
                listener_->ProcessPurchase(copy);
            }
        }
    });
}

// The steps are ordered by need: the settings give the currency the catalogue is read with, and
// the folders must exist before the key is written. products_ and pending_ are replaced only after
// the steps that can return false.
bool LocalStore::Start(std::vector<ProductDefinition> products) {
    std::string error;
    std::optional<StoreSettings> settings = StoreSettings::Load(config_.folder / "store.json", &error);
    if (!settings) {
        Log::Error(error, "; the store is unavailable until it is fixed");
        return false;
    }
    currency_ = settings->currency;
    std::optional<std::vector<Listing>> catalogue = LoadCatalogue(currency_);
    if (!catalogue) return false;
    std::error_code ec;
    // Making the pending folder also makes its parent, where the key file goes.
    fs::create_directories(pendingDir(), ec);
    if (ec) {
        Log::Error("The store cannot make its folder ", pendingDir().string(), ": ", ec.message());
        return false;
    }
    // A kill during one of the store's own saves leaves its temporary file in these folders, below
    // the data folder's clean-up (which stays out of subfolders it does not know).
    for (const fs::path& dir : {storeDir(), pendingDir()}) Files::RemoveStaleTemporaries(dir);
    bool madeNow = false;
    fs::path keyFile = storeDir() / "signing.key";
    // Has to be asked before LoadOrMakeKey, which creates the file. Asked afterwards, a first
    // start would look like any other, and PublishKey would keep a public key left from an earlier
    // secret.
    madeNow = !fs::exists(keyFile, ec);
    key_ = LoadOrMakeKey();
    if (!key_ || !PublishKey(*key_, madeNow)) return false;
    products_.clear();
    // A requested id without a listing still gets an entry, just not marked available. Should the
    // catalogue list an id twice, the later listing wins.
    for (ProductDefinition& d : products) {
        Product p;
        p.definition = d;
        for (const Listing& l : *catalogue) {
            if (l.id != d.id) continue;
            p.availableToPurchase = true;
            p.metadata = {FormatPrice(l.price, currency_), l.title, currency_, l.price};
        }
        products_.push_back(std::move(p));
    }
    LoadPending();
    return true;
}

// A key file that cannot be read stops the store, as replacing it could lose a good key. One that
// reads but holds no seed is set aside and a new key is made.
std::optional<SigningKey> LocalStore::LoadOrMakeKey() {
    fs::path file = storeDir() / "signing.key";
    std::error_code ec;
    if (fs::exists(file, ec)) {
        std::string error;
        std::optional<std::string> text = Files::ReadAll(file, &error);
        if (!text) {
            Log::Error("The store's key cannot be read: ", error);
            return std::nullopt;
        }
        std::string_view seed(*text);
        while (!seed.empty() && (seed.back() == '\n' || seed.back() == '\r')) seed.remove_suffix(1);
        std::optional<SigningKey> key = SigningKey::FromSeedHex(seed);
        // The seed view points into text, so the wipe waits until FromSeedHex has read it. It
        // comes before the result is tested, so rejected text is wiped too.
        sodium_memzero(text->data(), text->size());
        if (key) return key;
        SetAside(file, "not a store key");
    }
    SigningKey key = SigningKey::Generate();
    std::string seed = key.SeedHex() + "\n";
    FileResult written = Files::WriteAtomic(file, seed, /*ownerOnly=*/true);
    sodium_memzero(seed.data(), seed.size());
    // A key that cannot be saved is not used: the next start would make another, and receipts
    // signed with this one would no longer match.
    if (!written) {
        Log::Error("The store cannot keep its key: ", written.error);
        return std::nullopt;
    }
    Log::Info("The store made a new signing key in ", file.string());
    return key;
}

// Starts from the settings already on disk, so their other fields survive the rewrite; a missing
// file begins with the currency in use.
bool LocalStore::PublishKey(const SigningKey& key, bool madeNow) {
    fs::path path = config_.folder / "store.json";
    std::string pub = ToHex(key.publicKey().data(), key.publicKey().size());
    json j = json::object();
    std::error_code ec;
    if (fs::exists(path, ec)) {
        std::string error;
        std::optional<json> read = ReadJson(path, &error);
        if (!read || !read->is_object()) return false;  // StoreSettings::Load refused it already
        j = *read;
        // A public key already there is replaced only when the secret was just made. Otherwise it
        // stays, a mismatch is logged, and the start still succeeds.
        if (auto it = j.find("publicKey"); it != j.end() && !madeNow) {
            if (*it != pub) Log::Info(path.string(), ": publicKey is not this store's key; its receipts will be refused");
            return true;
        }
    } else {
        j["currency"] = currency_;
    }
    j["publicKey"] = pub;
    FileResult written = Files::WriteAtomic(path, j.dump(2) + "\n");
    if (!written) {
        Log::Error("The store cannot publish its key: ", written.error);
        return false;
    }
    return true;
}

std::optional<std::vector<LocalStore::Listing>> LocalStore::LoadCatalogue(const std::string& currency) {
    std::string why;
    std::optional<std::vector<Listing>> out = ReadCatalogue(config_.catalogue, currency, &why);
    if (!out) Log::Error(config_.catalogue.string(), ": ", why, "; the store is unavailable");
    return out;
}

// One malformed entry refuses the whole file, so a caller never gets part of a catalogue. An entry
// that merely lacks the currency is left out instead.
std::optional<std::vector<LocalStore::Listing>> LocalStore::ReadCatalogue(const fs::path& file,
                                                                          const std::string& currency,
                                                                          std::string* problem) {
    // Lets each check below record its reason and leave in one statement; problem may be null.
    auto fail = [&](const std::string& why) -> std::optional<std::vector<Listing>> {
        if (problem) *problem = why;
        return std::nullopt;
    };
    std::string error;
    std::optional<json> j = ReadJson(file, &error);
    if (!j) return fail(error);
    auto list = j->is_object() ? j->find("products") : j->end();
    if (!j->is_object() || list == j->end() || !list->is_array()) return fail("field \"products\": not a list");
    if (list->size() > kMaxProducts) return fail("more than 64 products");
    std::vector<Listing> out;
    // Above 0 and at most kMaxPrice, so 0 fails and 100000 passes. The type is tested first
    // because get<double> throws on a text value.
    auto validPrice = [](const json& v) {
        return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0 && v.get<double>() <= kMaxPrice;
    };
    for (size_t i = 0; i < list->size(); ++i) {
        const json& e = (*list)[i];
        // The quote is left open so that each message can add its field and close it: a bad title
        // in the first entry starts with field "products[0].title".
        std::string at = "field \"products[" + std::to_string(i) + "]";
        if (!e.is_object()) return fail(at + "\": not an object");
        auto id = e.find("id");
        auto title = e.find("title");
        auto prices = e.find("prices");
        if (id == e.end() || !id->is_string() || !IsProductId(id->get<std::string>()))
            return fail(at + ".id\": not a product id");
        if (title == e.end() || !title->is_string() || title->get<std::string>().size() > 40)
            return fail(at + ".title\": not a text of up to 40 characters");
        if (prices == e.end() || !prices->is_object()) return fail(at + ".prices\": not an object");
        if (currency.empty()) {
            // Every currency the file sells in.
            for (const auto& [code, value] : prices->items())
                if (!validPrice(value)) return fail(at + ".prices." + code + "\": not a price above 0");
            out.push_back({id->get<std::string>(), title->get<std::string>(), 0});
            continue;
        }
        auto price = prices->find(currency);
        // Only the asked currency's price is looked at on this path; the others are checked when
        // the currency is empty.
        if (price == prices->end()) continue;  // not sold in this currency
        if (!validPrice(*price)) return fail(at + ".prices." + currency + "\": not a price above 0");
        out.push_back({id->get<std::string>(), title->get<std::string>(), price->get<double>()});
    }
    return out;
}

void LocalStore::LoadPending() {
    pending_.clear();
    std::error_code ec;
    size_t seen = 0;
    // Passing ec keeps the constructor from throwing: a folder that cannot be opened gives no
    // entries, and pending_ stays empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(pendingDir(), ec)) {
        const fs::path& file = entry.path();
        if (file.extension() != ".json" || Files::IsTemporaryName(file.filename().string())) continue;
        // Damaged files count as well, so the 65th candidate ends the loop. Which 64 are read
        // depends on the folder's iteration order, which is unspecified.
        if (++seen > kMaxPendingFiles) {
            Log::Error("The store has more than ", kMaxPendingFiles, " pending purchases; the rest wait for later");
            break;
        }
        std::string error;
        std::optional<json> j = ReadJson(file, &error);
        if (!j || !j->is_object()) {
            SetAside(file, error.empty() ? "not a JSON object" : error);
            continue;
        }
        // A missing or non-text field becomes an empty string, which the checks below refuse.
        auto text = [&](const char* name) {
            auto it = j->find(name);
            return it != j->end() && it->is_string() ? it->get<std::string>() : std::string();
        };
        Pending p{text("productId"), text("transactionId"), text("receipt"), file};
        // Bought names the file after the transaction, so the stem has to equal the id inside. A
        // copy under another name is set aside rather than loaded as a second purchase.
        if (!IsProductId(p.productId) || !IsTransactionId(p.transactionId) || p.receipt.empty() ||
            file.stem().string() != p.transactionId) {
            SetAside(file, "not a pending purchase of this store");
            continue;
        }
        pending_.push_back(std::move(p));
    }
}

// ---- products and purchases ----

Product* LocalStore::Find(std::string_view id) {
    // The pointer returned leads into products_ and lasts until Start rebuilds that list.
    for (Product& p : products_)
        if (p.definition.id == id) return &p;
    return nullptr;
}

const Product* LocalStore::WithID(std::string_view id) const {
    // Products stay hidden until the queued success has run, even though Start has already filled
    // the list.
    if (!initialized_) return nullptr;
    for (const Product& p : products_)
        if (p.definition.id == id) return &p;
    return nullptr;
}

void LocalStore::InitiatePurchase(const Product& asked) {
    // Copied because the queued failure runs in a later Poll, when the caller's object may be
    // gone.
    Product product = asked;
    auto failLater = [this, product](PurchaseFailureReason reason) {
        due_.push_back([this, product, reason] { listener_->OnPurchaseFailed(product, reason); });
    };
    if (!initialized_ || !listener_) return failLater(PurchaseFailureReason::PurchasingUnavailable);
    // Looked up by id, so title, price and availability come from the store's own entry and not
    // from the object passed in.
    Product* known = Find(product.definition.id);
    if (!known || !known->availableToPurchase) return failLater(PurchaseFailureReason::ProductUnavailable);
    // A second request is refused, not queued. Nothing in this class resets dialog_, so the test
    // depends on Ref to tell when the sheet is gone.
    if (dialog_) return failLater(PurchaseFailureReason::ExistingPurchasePending);
    std::weak_ptr<LocalStore*> alive = alive_;
    std::string id = known->definition.id;
    // The answer carries the id and a weak handle instead of this or a Product pointer, since the
    // sheet may outlast the store and products_ may be rebuilt while it is up.
    StoreDialog* dialog = StoreDialog::Show(known->metadata.localizedTitle, known->metadata.localizedPriceString,
                                            [alive, id](bool buy) {
                                                auto self = alive.lock();
                                                if (!self || !*self) return;
                                                LocalStore* store = *self;
                                                if (buy) {
                                                    store->Bought(id);
                                                } else if (Product* p = store->Find(id)) {
                                                    Product copy = *p;
                                                    store->due_.push_back([store, copy] {
                                                        store->listener_->OnPurchaseFailed(
                                                            copy, PurchaseFailureReason::UserCancelled);
                                                    });
                                                }
                                            });
    if (!dialog) return failLater(PurchaseFailureReason::PurchasingUnavailable);
    dialog_ = Ref<StoreDialog>(dialog);
}

void LocalStore::Bought(const std::string& productId) {
    Product* product = Find(productId);
    if (!product || !key_) return;
    PurchaseReceipt facts{productId, NewTransactionId(), UtcNow()};
    std::string receipt = SignReceipt(facts, config_.appId, *key_);
    // Kept before it is handed over, so a crash before the game credits it loses nothing.
    fs::path file = pendingDir() / (facts.transactionID + ".json");
    // LoadPending reads these same field names; renaming one here alone would get the file set
    // aside at the next start.
    json record = {{"productId", productId}, {"transactionId", facts.transactionID}, {"receipt", receipt}};
    FileResult written = Files::WriteAtomic(file, record.dump() + "\n");
    Product copy = *product;
    // Without a record on disk the signed receipt is dropped and the listener hears of a failure,
    // so it is not handed a purchase that a crash could lose.
    if (!written) {
        Log::Error("The store cannot record the purchase: ", written.error, "; nothing was charged");
        due_.push_back([this, copy] { listener_->OnPurchaseFailed(copy, PurchaseFailureReason::Unknown); });
        return;
    }
    pending_.push_back({productId, facts.transactionID, receipt, file});
    copy.receipt = receipt;
    copy.transactionID = facts.transactionID;
    due_.push_back([this, copy] { listener_->ProcessPurchase(copy); });
}

// Matches by transaction, not by product, so one of several pending purchases of a product can be
// settled alone. Confirming the same one twice finds nothing the second time.
void LocalStore::ConfirmPendingPurchase(const Product& product) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->transactionId != product.transactionID) continue;
        std::error_code ec;
        fs::remove(it->file, ec);
        if (ec) Log::Error("The store cannot remove ", it->file.string(), ": ", ec.message());
        // Erasing invalidates the iterator, so the loop has to end right after it.
        pending_.erase(it);
        break;
    }
    // With several purchases pending, Initialize leaves the last one's receipt on the product;
    // confirming an earlier one must not clear it.
    if (Product* p = Find(product.definition.id); p && p->transactionID == product.transactionID) {
        p->receipt.clear();
        p->transactionID.clear();
    }
}

void LocalStore::Poll() {
    // Answers may ask again; those wait for the next poll.
    std::deque<std::function<void()>> now;
    now.swap(due_);
    // Runs in the order queued. The answers hold plain pointers to the store, so a listener must
    // not destroy it from inside a callback.
    for (auto& answer : now) answer();
}

}  // namespace engine::store
