#include "game/shell/Wiring.h"

#include "framework/forum3d/Kr3dWorldServices.h"
#include "game/creatures/FollowCam.h"
#include "game/shell/GlobalProps.h"
#include "game/ui/QVMenu.h"
#include "game/ui/QVSelector.h"
#include "game/world/QVLensFlare.h"
#include "game/world/QVPortalRenderer.h"

namespace {

// The game's in-game menu, opened at the page.
void OpenGameMenu(int page)
{
    Menu.Open();
    Menu.SelectPage(page);
}

void CloseGameMenu() { Menu.Close(); }

void RenderLensFlares() { QVLensFlare::Render(nullptr); }

}  // namespace

void WireGameServices()
{
    static bool wired = false;
    if (wired) return;
    wired = true;

    FollowCamServices player;
    player.openMenu = &OpenGameMenu;
    player.closeMenu = &CloseGameMenu;
    player.enterCrosshairMode = &EnterCrosshairMode;
    player.clipCursorToGameWindow = &GlobalProps::ClipCursorToGameWindow;
    FollowCam::SetServices(&player);

    Kr3dWorldServices world{};
    world.getCurrentCell = &QVPortalRenderer::GetCurrentCell;
    world.renderPortal = &QVPortalRenderer::Render;
    world.renderLensFlares = &RenderLensFlares;
    kr3dSetWorldServices(&world);
}
