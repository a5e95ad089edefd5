#pragma once
// HeadlessBattle: one level's battle without the game screen. Builds the registry with the slot
// and unit templates, the level's board with its enemy formation and a player formation where the
// game scene has it (same cells, same battlefield, same camera), the overlay canvas of the damage
// numbers; starts the battle and decides it when a side is wiped out. Used by `gridlegion battle`,
// the battle benchmark and the battle tests. Needs a running Engine; main thread only.
//
//     engine::Engine eng({.headless = true, .seed = 7});
//     game::HeadlessBattle battle;
//     if (!battle.Build(level, formation, &error)) ...
//     battle.Start();
//     while (!battle.over() && eng.RunFrame(), ...) ...

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/CharacterSide.h"
#include "board/DoiHinh.h"
#include "board/ItemID.h"
#include "board/LevelData.h"
#include "platform/Math.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace game {

class BoardLayout;
class ContentPoolable;
class MainCharacter;

class HeadlessBattle {
public:
    struct Death {
        double time = 0;  // game seconds since the start
        ItemID id = ItemID::None;
        CharacterSide side = CharacterSide::Enemy;
        int2 cell{0, 0};
    };

    HeadlessBattle();
    ~HeadlessBattle();
    HeadlessBattle(const HeadlessBattle&) = delete;
    HeadlessBattle& operator=(const HeadlessBattle&) = delete;

    // "Danh_Gan_3@2,0;Danh_Xa_2@4,1": units on player cells (columns 0-4, rows 0-2). Empty text
    // gives an empty formation. Null and a message naming the bad part on error.
    static std::optional<DoiHinh> ParseFormation(std::string_view text, std::string* error);
    // A formation for a level when the player gives none: a front of melee units and a back row
    // of ranged units that grow with the level.
    static DoiHinh DefaultFormation(int32_t level);

    // Builds the board of that level (its record number, from 0 as in the level files) with both
    // formations. False with a message when the level or a unit is unknown; the message counts
    // levels from 1, as the game shows them.
    bool Build(int32_t level, const DoiHinh& player, std::string* error);
    // The same for a level record made by the caller (for example a full enemy board).
    bool Build(const LevelData& level, const DoiHinh& player, std::string* error);
    // Raises the game's start: every unit begins its tasks.
    void Start();

    bool over() const { return winner_.has_value(); }
    std::optional<CharacterSide> winner() const { return winner_; }
    // Game seconds from Start to the decision (or to now while it runs).
    double elapsed() const;
    const std::vector<Death>& deaths() const { return deaths_; }
    // Living units of a side.
    std::vector<MainCharacter*> Living(CharacterSide side) const;
    // Whether any living unit stands outside the battlefield.
    bool AnyOutOfBounds() const;
    // The battlefield the units move in: fitted to the board by Build, the earlier one again once
    // the battle is gone.
    static engine::Rect battlefield();
    BoardLayout* board() const;

private:
    bool Prepare(const DoiHinh& enemy, const DoiHinh& player, std::string* error);
    bool Finish(BoardLayout* board, std::string* error);
    void OnUnitDied(MainCharacter& unit);
    static void SetBattlefield(const engine::Rect& field);

    std::vector<std::unique_ptr<engine::SceneObject>> templates_;
    engine::Ref<engine::SceneObject> registryObject_;
    engine::Ref<engine::SceneObject> boardObject_;
    engine::Ref<engine::SceneObject> overlayObject_;
    engine::Ref<engine::SceneObject> cameraObject_;
    double startTime_ = -1;
    double endTime_ = -1;
    std::optional<CharacterSide> winner_;
    std::optional<engine::Rect> savedField_;
    std::vector<Death> deaths_;
};

}  // namespace game
