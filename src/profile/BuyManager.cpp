/*
 * Carries a purchase from price check to outcome. Buy chooses one payment route, and each route
 * ends in OnCheckDone, which claims or reports the failure, empties the purchase and calls OnDone
 * last. The service callbacks share ownership of the Purchase, so it survives until they answer
 * even if current_ already points to a newer one.
 */
#include "profile/BuyManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "board/ItemType.h"
#include "core/EnumUtil.h"
#include "platform/Log.h"
#include "profile/Services.h"
#include "profile/User.h"

namespace game {

namespace {

bool Has(const std::vector<ItemValueFloat>& list, bool (*pred)(ItemID)) {
    return std::any_of(list.begin(), list.end(), [pred](const ItemValueFloat& r) { return pred(r.item); });
}

}  // namespace

BuyManager& BuyManager::Instance() {
    static BuyManager manager;
    return manager;
}

User& BuyManager::user() const { return user_ ? *user_ : User::Instance(); }

void BuyManager::Buy(std::vector<ItemValueFloat> requires_, std::vector<ItemValue>* rewards,
                     std::function<void(bool)> OnDone, AdLocation location, std::function<void()> OnClaimDone,
                     bool isFree, bool iapPack, std::string txtBtnAds, std::string txtDescription, ItemID chestID) {
    auto purchase = std::make_shared<Purchase>(Purchase{std::move(requires_), rewards, std::move(OnDone),
                                                        std::move(OnClaimDone), location, isFree, iapPack,
                                                        std::move(txtBtnAds), std::move(txtDescription), chestID});
    current_ = purchase;
    // This refers to the purchase's own list, which OnCheckDone clears, so every answer given
    // below must be followed by a return.
    const std::vector<ItemValueFloat>& price = purchase->requires_;

    // A negative or non-finite amount would pay the player for buying: refuse the price.
    for (const ItemValueFloat& r : price) {
        // The finite test is needed beside the sign test: NaN < 0 is false, and so is NaN > held,
        // so a NaN price would pass the balance check too.
        if (!std::isfinite(r.value) || r.value < 0) {
            engine::Log::Error("Purchase refused: the price of ", EnumUtil::ToString(r.item), " is ", r.value,
                               ", not an amount of 0 or more");
            OnCheckDone(purchase, false, ItemID::None);  // a fault of the caller: no notice
            return;
        }
    }
    // An empty price succeeds at once and still goes through Claim, so the rewards are handled as
    // in a paid purchase.
    if (price.empty()) {
        OnCheckDone(purchase, true, ItemID::None);
        return;
    }

    // The service may answer twice (success, then a late failure): only the first answer counts.
    auto answered = std::make_shared<bool>(false);
    // The flag is shared because this lambda is copied into separate success and failure
    // callbacks; a plain bool would give each copy its own.
    auto once = [this, purchase, answered](bool ok, ItemID item) {
        if (*answered) return;
        *answered = true;
        OnCheckDone(purchase, ok, item);
    };

    if (Has(price, [](ItemID id) { return id == ItemID::Ads; })) {
        if (!services::ShowVideoReward) {
            engine::Log::Info("Video Ads not available: no ads service in this run");
            once(false, ItemID::Ads);
            return;
        }
        services::ShowVideoReward(
            location, [once] { once(true, ItemID::Ads); }, [once] { once(false, ItemID::Ads); });
        return;
    }
    if (Has(price, &ItemType::IsIapPack)) {
        ItemID pack = price.front().item;
        if (!services::PurchaseProduct) {
            engine::Log::Info("The store is not available in this run: ", EnumUtil::ToString(pack), " was not bought");
            once(false, pack);
            return;
        }
        services::PurchaseProduct(pack, [once, pack](bool isSuccess) { once(isSuccess, pack); });
        return;
    }
    // All amounts are checked before Claim deducts anything, so a shortage of the second item
    // leaves the first untouched.
    for (const ItemValueFloat& r : price) {
        if (r.value > static_cast<float>(user().Item(r.item))) {
            engine::Log::Info("Not enough ", EnumUtil::ToString(r.item));
            once(false, r.item);
            return;
        }
    }
    once(true, ItemID::None);
}

void BuyManager::OnCheckDone(const PurchasePtr& purchase, bool isSuccess, ItemID failItem) {
    if (isSuccess)
        Claim(*purchase);
    else
        OnFail(failItem);
    purchase->OnClaimDone = nullptr;
    purchase->requires_.clear();
    purchase->rewards = nullptr;
    // A newer Buy may have replaced current_, and then it must stay. The reset comes before OnDone
    // so that a Buy started inside that callback keeps its own entry.
    if (current_ == purchase) current_.reset();
    if (auto done = std::move(purchase->OnDone)) done(isSuccess);
}

void BuyManager::Claim(Purchase& purchase) {
    User& u = user();
    for (const ItemValueFloat& r : purchase.requires_) {
        // Truncated as the price was shown: 10.7 gold costs 10. Amounts hold at their limits.
        auto amount = static_cast<int64_t>(std::min(r.value, 4.0e9f));
        u.AddItem(r.item, -amount, purchase.location);
    }
    if (purchase.rewards) {
        std::vector<ItemValue>& rewards = *purchase.rewards;
        // Granted items leave the caller's list before either callback runs, so the caller does
        // not give them again: RemoveAds and Gold becomes just Gold.
        for (auto it = rewards.begin(); it != rewards.end();) {
            bool own = std::find(NoShowClaimItems.begin(), NoShowClaimItems.end(), it->item) != NoShowClaimItems.end();
            if (!own) {
                ++it;
                continue;
            }
            u.AddItem(it->item, it->value, purchase.location);
            it = rewards.erase(it);
        }
    }
    if (auto claimed = std::move(purchase.OnClaimDone)) claimed();
}

void BuyManager::OnFail(ItemID failItem) {
    // A video the ads controller could not show: it tells the player itself.
    if (failItem == ItemID::Ads || failItem == ItemID::None) return;
    // A failed store purchase also arrives here, with the pack's id as the item.
    if (ShowInsufficient)
        ShowInsufficient(failItem);
    else
        engine::Log::Info("Notice: insufficient ", EnumUtil::ToString(failItem), " (no popup manager to show it)");
}

}  // namespace game
