#pragma once
// The pooled objects the game flow emits around the board: the can-merge mark, the two merge
// bursts and the board backgrounds. They are made once and every registry gets the same ones (a
// scene load must not add templates). Each is registered only when the registry has no template
// of its identifier yet, so authored templates win.

namespace game {

class Content;

void RegisterBoardTemplates(Content& registry);

}  // namespace game
