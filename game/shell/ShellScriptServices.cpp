#include "game/shell/ShellScriptServices.h"

#include "game/base/GameLevel.h"
#include "game/gem/Gem.h"
#include "game/gem/GemServiceOffer.h"
#include "game/shell/GlobalProps.h"
#include "game/shell/SceneManager.h"

namespace {

// The scene manager's levels. The script engine has made the level the
// game's current one (GameLevel.h) before it asks: the one write of it in
// a level load.
void StartGameLevel(int level)
{
    if (SceneManager::current == nullptr || GameLevel::Current() != level) return;
    SceneManager::startGameLevel();
}

// The shell's members, each with its function.
const auto ShellMembers = [](GEM::GameServices& services, auto op) {
    op(services.startGameLevel, &StartGameLevel);
    op(services.initShellVariables, &GlobalProps::initGEMVars);
    op(services.releaseDisplay, &SceneManager::dominateTheSubversiveParadigm);
    op(services.takeBackDisplay, &SceneManager::restoreTheEvilHegemony);
};

}  // namespace

void OfferShellScriptServices() { OfferGemServiceMembers(ShellMembers); }

void WithdrawShellScriptServices() { WithdrawGemServiceMembers(ShellMembers); }
