#pragma once
// The game's static event bus. Any part may raise or listen to these events; a subscriber first
// removes and then adds its listener, so setting up twice does not subscribe twice. Leaving a
// scene clears every listener (ClearDelegates), so each scene subscribes again when it starts.
// Handlers run synchronously on the main thread; references passed to them are valid for the
// call only. The events are static: they need no GameEvent instance (the component exists so the
// scene has its singleton like the other managers).

#include "board/CharacterSide.h"
#include "board/GameState.h"
#include "board/ItemID.h"
#include "core/Event.h"
#include "core/Singleton.h"
#include "platform/Math.h"
#include "board/TutUI.h"

namespace game {

class MainCharacter;

// Every event of the bus, in declaration order: X(name, argument types...).
#define GL_GAME_EVENTS(X)                                 \
    X(OnMouseDown)                                        \
    X(OnMouseMove, engine::Vec3) /* world point */        \
    X(OnMouseUp)                                          \
    X(OnGameStateChanged, GameState)                      \
    X(OnItemChanged, ItemID, int) /* id, new amount */    \
    X(OnCharacterDie, CharacterSide)                      \
    X(OnDoiHinhChanged)                                   \
    X(OnStartGame)                                        \
    X(OnEndGame, bool) /* true for a win */               \
    X(OnCharacterPlayerDie)                               \
    X(OnCharacterEnemyDie)                                \
    X(OnMerge, MainCharacter&) /* the consumed unit */    \
    X(OnGameSpriteChanged)                                \
    X(OnPopupChanged, int) /* number of open popups */    \
    X(OnSoloWin)                                          \
    X(OnUpLevelHero, ItemID)                              \
    X(OnUnlockHero, ItemID)                               \
    X(OnChangeUsingHero, ItemID)                          \
    X(OnUpStarHero, ItemID)                               \
    X(OnChangeShowingHero, ItemID)                        \
    X(OnEvolveChanged, int, int)                          \
    X(OnInitController, ItemID)                           \
    X(OnShowTutUI, TutUI, bool) /* mark, shown */         \
    X(OnClickTutUI, TutUI)                                \
    X(OnMoveUnitTut)                                      \
    X(OnchangeUsingSkill, ItemID)                         \
    X(OnUnlockSkillByAds)                                 \
    X(OnKillICE, MainCharacter&) /* the unit that died */ \
    X(OnUserBonusLevelChangedDoiHinh)                     \
    X(OnClickMergeline)                                   \
    X(OnCardNotice)                                       \
    X(OnCollectionNotice)                                 \
    X(OnShopNotice)

class GameEvent : public engine::ComponentT<GameEvent, Singleton<GameEvent>> {
public:
#define GL_DECLARE_EVENT(name, ...) static inline Event<__VA_ARGS__> name;
    GL_GAME_EVENTS(GL_DECLARE_EVENT)
#undef GL_DECLARE_EVENT

    // Removes every listener from every event above.
    static void ClearDelegates();
};

}  // namespace game
