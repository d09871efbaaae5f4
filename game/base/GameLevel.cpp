#include "game/base/GameLevel.h"

namespace {

int g_level = GameLevel::First;

}  // namespace

int GameLevel::Current() { return g_level; }

void GameLevel::Set(int level) { g_level = level; }
