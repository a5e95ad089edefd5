#pragma once
// The pooled objects the game flow emits around the board: the can-merge mark, the two merge
// bursts and the board backgrounds. Each is registered only when the registry has no template of
// its identifier yet, so authored templates win.

namespace game {

class Content;

void RegisterBoardTemplates(Content& registry);

}  // namespace game
