#include "game/base/GameLevel.h"

namespace {

// Lifetime: the game (see GameLevel.h).
int g_level = GameLevel::First;

}  // namespace

int GameLevel::Current() { return g_level; }

void GameLevel::Set(int level) { g_level = level; }
