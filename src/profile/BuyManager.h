#pragma once
// BuyManager: the one way a screen pays for something. The caller gives the price as a list of
// requirements; the manager pays it with a rewarded video (any `Ads` requirement), a store
// purchase (a store pack, the first requirement's id) or the amounts the player holds, deducts
// the whole list when the payment went through, shows the insufficient-amount notice when the
// player cannot pay, and tells the caller the outcome:
//
//     BuyManager::Instance().Buy({{ItemID::Gold, 288}}, nullptr,
//                                [](bool ok) { if (ok) /* give the unit */; }, AdLocation::BuyHero);
//
// Invariants:
// - OnDone runs exactly once per Buy (at once for held amounts, later for a video or the store),
//   with that Buy's own price and callbacks, even when another Buy started meanwhile.
// - Nothing is deducted unless the payment succeeded; OnClaimDone runs only after a deduction.
// - A missing service (empty hook in game::services) is a failure, never a purchase left open.
// Main thread only; the video and store completions arrive on the main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/ItemID.h"
#include "board/ItemValue.h"
#include "core/AdLocation.h"

namespace game {

class User;

class BuyManager {
public:
    // Rewards the manager grants itself (the others are the caller's to give).
    static inline const std::vector<ItemID> NoShowClaimItems{ItemID::RemoveAds};

    // The purchase in progress: the last Buy's arguments (kept for the screens that look).
    struct Purchase {
        std::vector<ItemValueFloat> requires_;  // the price (`requires` is a keyword)
        std::vector<ItemValue>* rewards = nullptr;
        std::function<void(bool)> OnDone;
        std::function<void()> OnClaimDone;
        AdLocation location = AdLocation::None;
        bool isFree = false;
        bool iapPack = false;
        std::string txtBtnAds;
        std::string txtDescription;
        ItemID chestID = ItemID::None;
    };

    // The manager of the process.
    static BuyManager& Instance();

    // Opens the notice "Insufficient  <item> !" for the item the player could not pay (the popup
    // manager fills it; empty: the notice is only logged).
    std::function<void(ItemID failItem)> ShowInsufficient;

    // Starts a purchase and returns at once; the outcome arrives through OnDone. `rewards` (may be
    // null) must outlive the purchase: the manager removes from it what it grants itself.
    void Buy(std::vector<ItemValueFloat> requires_, std::vector<ItemValue>* rewards, std::function<void(bool)> OnDone,
             AdLocation location, std::function<void()> OnClaimDone = {}, bool isFree = false, bool iapPack = false,
             std::string txtBtnAds = "EXTRA CARD",
             std::string txtDescription = "You will randomly receive 1 reward in opened cards",
             ItemID chestID = ItemID::None);

    // The last purchase started and not finished yet; null when idle.
    const Purchase* Current() const { return current_.get(); }

    // The profile the amounts come from (User::Instance() by default; a test passes its own).
    void SetUser(User* user) { user_ = user; }

private:
    using PurchasePtr = std::shared_ptr<Purchase>;
    User& user() const;
    void OnCheckDone(const PurchasePtr& purchase, bool isSuccess, ItemID failItem);
    void Claim(Purchase& purchase);
    void OnFail(ItemID failItem);

    PurchasePtr current_;
    User* user_ = nullptr;
};

}  // namespace game
