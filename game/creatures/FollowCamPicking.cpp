// Picking, using and dropping: what a click does to the world, the item
// panel's use-or-drop choice, the quit menu, and a carried object dropped.
#include "game/creatures/FollowCam.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/objdb/VxActor.h"
#include "framework/KrForum.h"
#include "framework/KrTitle.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStrUtil.h"
#include "game/base/QvText.h"
#include "game/gem/Gem.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"
#include "game/world/logic/QVGameObjs.h"
#include "game/world/render/QVPortalRenderer.h"

void FollowCam::PickObject()
{
    // Without the 3D forum there is no world to pick in.
    Kr3dForum* forum3d = Kr3dForum::fromForum(forum);
    if (forum3d == nullptr) return;
    if (world == nullptr) world = KrForum::currentForum();
    if (world == nullptr) return;
    // While the item panel or the quit panel is open, clicks do nothing to the world.
    if (RightClickRorivire != nullptr || EscRorivire != nullptr) return;

    vx_actor* camera = forum3d->camera;
    float distance = 0.0f;
    // Without a camera, or when the pick meets nothing, the distance stays 0.
    vx_actor* hit = camera != nullptr ? levelSelector.PickObject(world, camera, &distance) : nullptr;
    int buttons = 0;
    krHostGetMouseDelta(pickMouseDx, pickMouseDy, buttons);

    // Taken before any event runs, because the events below may free what was hit.
    const bool picked = hit != nullptr;
    std::string scriptName;
    if (hit != nullptr && hit->identifier != nullptr) {
        scriptName = hit->identifier;
        // The name given to scripts has spaces turned into underscores, so "old door" becomes
        // "old_door". A hit with no identifier gives an empty name.
        std::replace(scriptName.begin(), scriptName.end(), ' ', '_');
    }

    // Only bit 1 of the mouse buttons triggers the debug line, the pickup and the click event.
    if (hit != nullptr && (buttons & 1) != 0) {
        const char* identifier = hit->identifier != nullptr ? hit->identifier : "";
        if (debugText != nullptr) {
            // A displayObject of 1 shows a long debug line made of the identifier, this camera's
            // position and orientation, and the current cell. Any other value sets just the
            // identifier with Show(false).
            if (displayObject == 1) {
                char line[512];
                int n = std::snprintf(line, sizeof line, "Name: %s   Pos: %g %g %g   Orien: %g %g %g %g   ", identifier,
                                      position.x, position.y, position.z, orientation.x, orientation.y, orientation.z,
                                      orientation.w);
                const char* cell = QVPortalRenderer::GetCurrentCellName();
                // The cell is appended only if the first snprintf succeeded and was not cut short,
                // so the offset n lies inside the buffer.
                if (cell != nullptr && n >= 0 && static_cast<std::size_t>(n) < sizeof line)
                    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), "Cell: %s   ", cell);
                debugText->SetText(line);
                debugText->Show(true);
            } else {
                debugText->SetText(identifier);
                debugText->Show(false);
            }
        }
        const QVGameObject* object = GameObjs.FindGameObjectByActor(hit);
        // The backpack is asked last, so an item is added only when the object is in range and can
        // be picked up. AddItem failing, for example when there is no room for InventorySize,
        // leaves the object in the world.
        if (object != nullptr && QVGameObjs::InPickupRange(object) && QVGameObjs::CanYouPickMeUp(object) &&
            gameBackpack.AddItem(object->Name, object->InventorySize)) {
            // The PICKUP trap runs at once and may take the object out of
            // play or load a level, which frees it: what is needed after it
            // is copied first, and the object is found again by its serial.
            const std::uint64_t serial = object->Serial;
            const std::string name = object->Name != nullptr ? object->Name : "";
            GameEngine.Pickup(object->Name != nullptr ? name.c_str() : nullptr);
            GameObjs.PickUp(GameObjs.FindGameObjectBySerial(serial));
        }
        // The click event fires on every bit-1 click that hits something, whether or not anything
        // was picked up.
        GameEngine.Mouse_Click(scriptName.c_str(), distance);
    }

    // Only copies are read from here on: the events above may have freed
    // what the pick met.
    if (picked && (buttons & 2) != 0 && CurrentLevel() != MenuLevel) {
        // EnvironmentObject is owned text, freed before it is replaced. It holds the right-clicked
        // target until RightClickRorivireMessage finishes.
        FreeText(EnvironmentObject);
        EnvironmentObject = qv_strdup(scriptName.c_str());
        RightClickRorivire = new Rorivire(ItemPanelRect[0], ItemPanelRect[1], ItemPanelRect[2], ItemPanelRect[3],
                                          &NotifyPlayerOfItemChoice);
        gameBackpack.FillPanel(RightClickRorivire);
        // From here the panel's choices run through NotifyPlayerOfItemChoice into
        // RightClickRorivireMessage.
        RightClickingState = GettingItem;
    }
}

// A two-step exchange: first an item from the backpack, then 'A' to use it or 'B' to drop it. The
// method returns true once the exchange is over and false while it waits for the second choice.
bool FollowCam::RightClickRorivireMessage(char choice)
{
    QVCallJournal::Write("FollowCam::RightClickRorivireMessage %c", choice);
    bool done = false;
    switch (RightClickingState) {
    case GettingItem:
        // Choosing no item ends the exchange at once, without asking use or drop.
        if (choice == NoItemOption) {
            done = true;
            break;
        }
        FreeText(chosenItem);
        chosenItem = gameBackpack.GetItemNameForOption(choice);
        RightClickingState = GettingUseOrDrop;
        if (RightClickRorivire != nullptr) {
            // The same panel is reused; its item list is cleared and replaced by the use-or-drop
            // markup.
            RightClickRorivire->ClearItems();
            RightClickRorivire->ClearReservoir();
            RightClickRorivire->AddText(UseOrDropMarkup);
        }
        break;
    case GettingUseOrDrop:
        if (choice == 'A') lastUseOrDrop = UseOrDrop::Use;
        if (choice == 'B') lastUseOrDrop = UseOrDrop::Drop;
        if (choice == CancelOption) lastUseOrDrop = UseOrDrop::None;
        if (lastUseOrDrop == UseOrDrop::Use) {
            // A USE trap that loads a level cancels this panel as the level
            // starts, which frees both names: MOUSEAPPLY takes copies.
            const std::string item = chosenItem != nullptr ? chosenItem : "";
            const std::string target = EnvironmentObject != nullptr ? EnvironmentObject : "";
            const bool hasItem = chosenItem != nullptr, hasTarget = EnvironmentObject != nullptr;
            // The USE event goes first, then MOUSEAPPLY with the item and the target.
            GameEngine.Use(chosenItem);
            GameEngine.Mouse_Apply(hasItem ? item.c_str() : nullptr, hasTarget ? target.c_str() : nullptr);
        } else if (lastUseOrDrop == UseOrDrop::Drop) {
            DropObject(chosenItem);
        }
        done = true;
        break;
    default: break;
    }
    // Every ending, cancel included, frees both names and returns to the idle state.
    if (done) {
        FreeText(EnvironmentObject);
        FreeText(chosenItem);
        RightClickingState = NoEnvironmentObject;
    }
    return done;
}

// 'A' loads the menu level, 'B' sets the title's quit flag, and 'C' does nothing. The method
// always returns true.
bool FollowCam::EscRorivireMessage(char choice)
{
    QVCallJournal::Write("FollowCam::EscRorivireMessage %c", choice);
    if (choice == 'A') lastQuitChoice = QuitChoice::MainMenu;
    if (choice == 'B') lastQuitChoice = QuitChoice::Exit;
    if (choice == 'C') lastQuitChoice = QuitChoice::Cancel;
    switch (lastQuitChoice) {
    case QuitChoice::MainMenu: GameEngine.Load_Level_By_Number(MenuLevel, GEM::LoadNew); break;
    case QuitChoice::Exit:
        if (theTitle != nullptr) theTitle->quit = 1;
        krHostClipCursorToWindow();
        break;
    case QuitChoice::Cancel: break;
    }
    return true;
}

void FollowCam::QuitToMenuDialog()
{
    // Only one quit panel exists at a time; a second request while it is open is ignored.
    if (EscRorivire != nullptr) return;
    EscRorivire =
        new Rorivire(QuitPanelRect[0], QuitPanelRect[1], QuitPanelRect[2], QuitPanelRect[3], &NotifyPlayerOfEscChoice);
    EscRorivire->AddText(QuitMenuMarkup);
}

// A null name does nothing. Otherwise the object is created at this camera's position, removed
// from the backpack, and then the DROP event fires.
void FollowCam::DropObject(const char* name)
{
    QVCallJournal::Write("FollowCam::DropObject %s", name ? name : "(null)");
    if (name == nullptr) return;
    GameObjs.CreateObject(position.x, position.y, position.z, name);
    gameBackpack.RemoveItem(name);
    GameEngine.Drop(name);
}

bool NotifyPlayerOfItemChoice(const char* optionIdentifier)
{
    // The panel passes an option identifier, and only its first character is forwarded; a null
    // identifier forwards '\0'. With no hero the choice counts as finished.
    return theHero == nullptr ||
           theHero->RightClickRorivireMessage(optionIdentifier != nullptr ? optionIdentifier[0] : '\0');
}

bool NotifyPlayerOfEscChoice(const char* optionIdentifier)
{
    return theHero == nullptr || theHero->EscRorivireMessage(optionIdentifier != nullptr ? optionIdentifier[0] : '\0');
}
