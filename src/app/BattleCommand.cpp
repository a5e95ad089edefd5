/*
 * Checks the options, builds a headless engine, then steps one battle frame by frame until it is
 * decided, runs out of game time or the engine is asked to quit. Physics and tweens are always
 * added, while drawing and the interface join only when pictures are wanted. The main loop prints
 * new deaths as they appear in the battle's list and remembers the first moment a unit was out of
 * bounds. Both this and a missing winner turn the exit code to 1 after the report is printed, so
 * the text output is complete either way.
 */
#include "app/BattleCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>

#include "app/HeadlessBattle.h"
#include "battle/attacks/AttackUtil.h"
#include "game/SkillLauncher.h"
#include "battle/attacks/SkillTemplates.h"
#include "battle/characters/BattleContext.h"
#include "battle/characters/MainCharacter.h"
#include "game/BoardLayout.h"
#include "game/BoardTemplates.h"
#include "game/GameManager.h"
#include "board/ContentPoolable.h"
#include "core/EnumUtil.h"
#include "platform/Engine.h"
#include "platform/Time.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/RenderSystem.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/UISystem.h"
#include "profile/SkillInfo.h"

namespace game {

namespace {

const char* SideName(CharacterSide s) {
    return s == CharacterSide::Player ? "player" : "enemy";
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f s", s);
    return buf;
}

// The board's background behind the battle, as the game scene shows it (the battle has the game
// scene's camera).
void ShowBackground(int32_t level) {
    // Without these templates the background item could not be emitted by its identifier, so
    // registration comes first. A null item is tolerated: the battle then runs with no background.
    if (auto* registry = dynamic_cast<ContentPoolable*>(Content::main())) RegisterBoardTemplates(*registry);
    // Levels are played map after map, one background each.
    int32_t map = std::max(0, level) / GameManager::kDefaultLevelsInMap % GameManager::kMapCount;
    if (Item* bg = AttackUtil::EmitItem(GameManager::kMapBackgrounds[map][0], GameManager::kBackgroundPosition))
        bg->transform().SetLocalScale({1, 1, 1});
}

// Every battle skill at its level-1 damage, launched the way the game screen does it.
void LaunchSkills() {
    // The launcher asks this callback for the damage of each skill. An identifier with no skill
    // record gives nullopt instead of a damage of zero.
    auto* launcher = engine::SceneObject::Create("Skills")->AddComponent<SkillLauncher>();
    launcher->skillDamage = [](ItemID id) -> std::optional<int32_t> {
        const SkillInfo* info = FindSkillInfo(id);
        if (!info) return std::nullopt;
        return info->GetSkillDmg(1);
    };
    // These are static fields shared by the whole battle code, so they are set before the launch,
    // which also takes its wait from here.
    BattleContext::waitDuration = 1;
    BattleContext::skillsShown = true;
    BattleContext::hasNonIceSkill = true;
    launcher->LaunchSkills(BattleContext::waitDuration);
}

}  // namespace

int BattleCommand(const BattleCommandOptions& o, std::ostream& out, std::ostream& err) {
    if (o.level < 1) {
        err << "--level: levels are counted from 1, as the game shows them\n";
        return 2;
    }
    // The level records count from 0.
    const int32_t index = o.level - 1;
    std::string error;
    std::optional<DoiHinh> player = !o.formation ? HeadlessBattle::DefaultFormation(index)
                                                 : HeadlessBattle::ParseFormation(*o.formation, &error);
    if (!player) {
        err << error << "\n";
        return 2;
    }
    if (player->quanIDs.empty()) {
        err << "--formation: \"" << *o.formation << "\" names no unit; give UNIT@COLUMN,ROW;..., for example "
            << "Danh_Gan_3@2,0\n";
        return 2;
    }
    // The folder is made before the engine exists, so a bad path ends the command before any
    // battle work. A folder that is already there is no error.
    if (o.screenshotEvery > 0) {
        std::error_code ec;
        std::filesystem::create_directories(o.screenshotDir, ec);
        if (ec) {
            err << "--screenshot-every: cannot make the folder " << o.screenshotDir << ": " << ec.message()
                << "\n";
            return 2;
        }
    }

    engine::Engine eng(engine::EngineConfig{.headless = true, .seed = o.seed});
    eng.AddSystem(std::make_unique<engine::PhysicsSystem>());
    eng.AddSystem(std::make_unique<engine::TweenSystem>());
    // Borrowed pointer: the engine owns the system. Null means no pictures, and the code below
    // tests this pointer rather than the option.
    engine::RenderSystem* render = nullptr;
    if (o.screenshotEvery > 0) {
        engine::RenderConfig rc;
        rc.display.headless = true;
        // Frames are drawn only on request, by DrawNow in the picture step, so the frames between
        // pictures cost no drawing.
        rc.drawEveryFrame = false;
        auto system = engine::RenderSystem::Create(rc, &error);
        if (!system) {
            err << "--screenshot-every: no drawing surface: " << error << "\n";
            return 1;
        }
        render = &eng.AddSystem(std::move(system));
        // The overlay canvas with the damage numbers is laid out and drawn by the interface.
        eng.AddSystem(std::make_unique<engine::ui::UISystem>());
    }

    int code = 0;
    {
        // The inner block ends the battle and its skill templates while the engine still exists.
        HeadlessBattle battle;
        if (!battle.Build(index, *player, &error)) {
            err << error << "\n";
            return 2;
        }
        if (render) ShowBackground(index);
        // Keeps the registered templates alive until the battle is finished; dropping this vector
        // earlier would destroy them while skills may still need them.
        std::vector<std::unique_ptr<engine::SceneObject>> skillTemplates;
        if (o.skills)
            if (auto* registry = dynamic_cast<ContentPoolable*>(Content::main()))
                skillTemplates = SkillTemplates::RegisterAll(*registry);
        out << "Level " << o.level << ": " << battle.Living(CharacterSide::Enemy).size()
            << " enemy units against " << battle.Living(CharacterSide::Player).size()
            << " player units (seed " << o.seed << ")\n";
        int64_t shots = 0;
        bool shotFailed = false;
        // Writes a picture when the frame count is a multiple of the interval: with 30, frames 30,
        // 60, 90 and so on. The test of render comes first and also guards the modulo, because
        // render is set only for an interval above zero.
        auto picture = [&]() {
            if (!render || shotFailed || engine::Time::frameCount() % o.screenshotEvery != 0) return;
            render->DrawNow();
            char name[64];
            std::snprintf(name, sizeof name, "frame_%06lld.png",
                          static_cast<long long>(engine::Time::frameCount()));
            std::string why;
            if (!render->SaveScreenshot(std::filesystem::path(o.screenshotDir) / name, &why)) {
                // One reason is enough; the battle is still reported to its end.
                err << "Frame not written: " << why << "; no more pictures\n";
                shotFailed = true;
                code = 1;
                return;
            }
            ++shots;
        };
        // One frame passes before the skills are launched and the battle starts. It is not
        // pictured.
        eng.RunFrame();
        if (o.skills) LaunchSkills();
        battle.Start();
        // Cursor into the battle's death list, which grows during the run; each death is printed
        // once, even when several fall in one frame.
        size_t printed = 0;
        // With pictures the victory is filmed for a while after the decision.
        const double celebrate = render ? 3.5 : 0;
        // Negative means it has not happened yet. overAt is engine time and leftAt is battle time,
        // so the two must not be compared with each other.
        double overAt = -1, leftAt = -1;
        while (battle.elapsed() < o.maxGameSeconds && !eng.quitRequested()) {
            eng.RunFrame();
            picture();
            if (leftAt < 0 && battle.AnyOutOfBounds()) leftAt = battle.elapsed();
            for (; printed < battle.deaths().size(); ++printed) {
                const auto& d = battle.deaths()[printed];
                out << "  " << Seconds(d.time) << "  " << SideName(d.side) << " " << EnumUtil::ToString(d.id)
                    << " (" << d.cell.x << "," << d.cell.y << ") died\n";
            }
            if (!battle.over()) continue;
            if (overAt < 0) overAt = engine::Time::timeAsDouble();
            // Without pictures the wait is 0 and the loop ends on the deciding frame. With
            // pictures, a battle decided at 12.0 s runs on until engine time reaches 15.5 s.
            if (engine::Time::timeAsDouble() - overAt >= celebrate) break;
        }
        if (battle.over()) {
            out << "Winner: " << SideName(*battle.winner()) << " after " << Seconds(battle.elapsed())
                << " of game time\n";
        } else {
            out << "No winner after " << Seconds(battle.elapsed()) << " of game time\n";
            code = 1;
        }
        // Leaving the field fails the run even if a winner was printed.
        if (leftAt >= 0) {
            const engine::Rect f = HeadlessBattle::battlefield();
            err << "A unit left the battlefield (x " << f.x << " to " << f.x + f.w << ", y " << f.y << " to "
                << f.y + f.h << ") at " << Seconds(leftAt) << "\n";
            code = 1;
        }
        if (render) out << shots << " frames written to " << o.screenshotDir << "\n";
    }
    return code;
}

}  // namespace game
