#pragma once
// The autoplay bot: plays the game scene as a person would, only through injected touches. It
// agrees to the consent popup of a first launch, reads the board, the gold and the screen's
// buttons, then taps a buy button, drags a unit onto its twin or taps PLAY, waits while the battle
// runs, and asks for the reward spin's video (else takes its plain reward); with the gold spent it
// takes a few videos for units. Between levels it asks the shop for its free gold and claims the
// collection rewards of units it owns, when their dots say they are there. While the tutorial
// shows it does what the hand points at. It never calls the game to act.
//
//     engine.AddSystem(std::make_unique<game::Autoplay>(engine, 20, std::cout));
//
// After each level it writes one line:
//     level 3: win reward 2300 gold 4100 strongest Danh_Gan_3
// and asks the engine to quit once `levels` levels are over. A level that makes no progress for
// kStuckFrames frames ends the run with failed() set.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>

#include "board/ItemID.h"
#include "platform/Math.h"
#include "platform/System.h"

namespace engine {
class Engine;
}

namespace game {

class GameManager;
class PopupCollection;

class Autoplay : public engine::System {
public:
    static constexpr int64_t kStuckFrames = 60 * 60 * 10;  // ten minutes of play at 60 frames/s
    // Frames to let the game settle after each action (a tap takes two, a drag its steps + 1).
    static constexpr int kSettleFrames = 3;
    // Videos for units a try may take once the gold is spent (each pays two units).
    static constexpr int kVideoBuysPerTry = 2;

    Autoplay(engine::Engine& engine, int levels, std::ostream& out);

    void Update() override;

    // A player's answer to the consent popup of a first launch: while it is open and no touch is
    // under way, taps its agree button (at most every kSettleFrames + 2 frames). True when it tapped.
    static bool TapConsent();

    int levelsPlayed() const { return played_; }
    int wins() const { return wins_; }
    bool failed() const { return failed_; }
    // Touches the bot has injected (taps and drags).
    int actions() const { return actions_; }

private:
    void Prepare(GameManager& gm);
    // While the tutorial shows, taps or drags where its hand points; true while it shows.
    bool FollowTutorial();
    bool TryMerge(GameManager& gm);
    // An ad on the screen: waits for its end, then taps its close button.
    bool WatchAd();
    bool TryBuy();
    bool TryArrange(GameManager& gm);
    bool TapPlay();
    // The card screen: opens it once a level when a skill can be unlocked or its upgrade paid
    // (true when it tapped the card button).
    bool TryCards();
    // While the card screen, its unlock popup or a notice over it is open: unlocks and upgrades
    // skills, chooses the strongest, then closes it (closeOnly: only closes). True while one of
    // them is open.
    bool TapThroughCards(bool closeOnly);
    // The reward spin: asks once for its video (the arrow's multiplier); when no video can be
    // shown, closes the notice and takes the plain reward. True while the spin is open.
    bool TapThroughSpin();
    // Answers the popups that lie over the board: plays an offered bonus level (a free one, or
    // a paid one while videos can be watched; else declines once the close button shows), takes
    // the gift's video, closes messages and reveals. True while one of them is on top.
    bool TapPopups();
    // Taps the gift crow or its box once a level.
    bool TapGift();
    // Opens the shop once a level while its dot shows and a free-gold video may be watched.
    bool TryShop();
    // Opens the collection once a level while its dot shows (a reward can be claimed).
    bool TryCollection();
    // Claims every owned, unclaimed collection (scrolling to it), then closes the screen.
    bool TapThroughCollection(PopupCollection& popup);
    void Tap(engine::Vec2 screen);
    void Drag(engine::Vec2 from, engine::Vec2 to);
    std::string Strongest(GameManager& gm) const;

    engine::Engine& engine_;
    int levels_;
    std::ostream& out_;
    int played_ = 0;
    int wins_ = 0;
    int actions_ = 0;
    bool failed_ = false;
    int settle_ = 0;
    int64_t framesInLevel_ = 0;
    // The level in progress: set when PLAY is tapped, the result once the battle is decided.
    bool started_ = false;
    std::optional<bool> won_;
    int32_t level_ = 0;
    int32_t goldAtEnd_ = 0;
    std::string strongest_;
    // The card screen was visited this level; videos failed there this level (the notice said so).
    bool cardsVisited_ = false;
    bool cardVideoFailed_ = false;
    int cardVideoUpgrades_ = 0;
    // Twins whose drag did not merge them this level (their line is at its end).
    std::set<ItemID> noMerge_;
    std::optional<ItemID> lastMerge_;
    size_t lastMergeCount_ = 0;
    bool nextMelee_ = true;
    // Swaps tried this level that put a ranged unit behind a melee one (bounded, in case a drop
    // does not swap).
    int arranged_ = 0;
    static constexpr int kMaxArrange = 12;
    // The level being played is a bonus board: its result gets no report line of its own.
    bool bonusRun_ = false;
    // The bonus offer's play was tapped (a second look at the offer declines it).
    bool bonusPlayTapped_ = false;
    // The gift was opened, and its video asked for, this level.
    bool giftTapped_ = false;
    bool giftClaimTapped_ = false;
    // The shop and the collection were opened this level; the free video was asked for.
    bool shopVisited_ = false, shopClaimTapped_ = false, collectionVisited_ = false;
    // The spin's video was asked for, or could not be shown, this level.
    bool spinVideoTapped_ = false;
    bool spinVideoFailed_ = false;
    int64_t spinClaimFrame_ = 0;
    int spinClaimTries_ = 0;
    static constexpr int64_t kClaimRetryFrames = 60 * 3;
    // Videos watched for units this try (each pays two), and whether one could not be shown.
    int videoBuys_ = 0;
    bool videoBuyFailed_ = false;

};

}  // namespace game
