/*
 * Connects the script engine's service members to the widgets and media. Each function in the
 * anonymous namespace adapts one member's call to the backpack, the panels, the selector, the
 * image manager, the sound manager or the CD player. On the way it converts types: ints become
 * sound commands and image types, and the backpack's new[] buffers become std::string. UiMembers
 * pairs every member with its function, and that one pairing drives both OfferUiScriptServices and
 * WithdrawUiScriptServices, so the members withdrawn are exactly those offered.
 */
#include "game/ui/UiScriptServices.h"

#include <cstdint>
#include <string>

#include "framework/display/KrDisplayHost.h"
#include "game/gem/Gem.h"
#include "game/gem/GemServiceOffer.h"
#include "game/media/CDMusic.h"
#include "game/media/QVSoundManager.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageManager.h"
#include "game/ui/QVPixelMap.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"

namespace {

// The backpack.
void RemoveInventory(const char* name) { gameBackpack.RemoveItem(name); }

bool HasInventoryItem(const char* name) { return gameBackpack.HasItem(name); }

// The backpack hands over a buffer from new[]; it is copied into the string and freed here, and a
// null menu becomes the empty string.
std::string InventoryMenu()
{
    char* menu = gameBackpack.BuildInventoryMenu();
    std::string text = menu != nullptr ? menu : "";
    delete[] menu;
    return text;
}

std::string ItemNameForOption(char letter)
{
    char* name = gameBackpack.GetItemNameForOption(letter);
    std::string text = name;
    delete[] name;
    return text;
}

// The chat and object-selection panels.
Rorivire* CreatePanel(float left, float top, float right, float bottom, GEM::GameServices::PanelKind kind)
{
    // The panel's callback is chosen by kind: ChatPanel reports chat messages to the global GEM,
    // any other kind reports picked objects. The caller owns the panel until DeletePanel.
    return new Rorivire(
        left, top, right, bottom,
        kind == GEM::GameServices::ChatPanel ? NotifyGlobalGEMOfChatMessage : NotifyGlobalGEMOfObjectPicked);
}

bool UpdatePanel(Rorivire* panel) { return panel->Update(); }

void DeletePanel(Rorivire* panel) { delete panel; }

void AddPanelText(Rorivire* panel, const char* text) { panel->AddText(text); }

void ClearPanelItems(Rorivire* panel) { panel->ClearItems(); }

// The objects of the scripts' mouse traps glow and can be clicked.
void RegisterSelectable(const char* name) { levelSelector.RegisterSelectable(name); }

// The overlay pictures.
QVImageTicket* CreatePicture(int type, const char* path, int x, int y)
{
    // The script's int image type is cast to the unsigned type the file spec takes; the returned
    // ticket is what DeletePicture releases.
    return processImageManager.CreatePixelMap(QVPixelMap::ImageFileSpec(static_cast<std::uint32_t>(type), path), x, y);
}

void DeletePicture(QVImageTicket* ticket) { processImageManager.Delete(ticket); }

// The level's sounds and the CD music.
void PlaySoundAtPos(const char* name, float x, float y, float z, int command)
{
    // The int command is cast straight to enQVSoundCmd, so scripts must pass the enum's values.
    SoundManager.PlaySoundAtPos(name, x, y, z, static_cast<enQVSoundCmd>(command));
}

void Play2DSound(const char* name, int command)
{
    SoundManager.PlaySoundA(name, static_cast<enQVSoundCmd>(command), QV_SND_MODE_2D);
}

void TextBand(float* top, float* bottom) { processImageManager.EdgeBand(top, bottom); }

void PauseSound(const char* name) { SoundManager.PauseSound(name); }
void ResumeSound(const char* name) { SoundManager.ResumeSound(name); }
void StopSound(const char* name) { SoundManager.StopSound(name); }

// Every CD call goes through the host window; repeat is passed as 1 or 0.
void PlayCDMusic(unsigned char track, bool repeat) { CDMusicPlay(krHostWindow(), track, repeat ? 1 : 0); }
void PauseCDMusic() { CDMusicPause(krHostWindow()); }
void ResumeCDMusic() { CDMusicResume(krHostWindow()); }
void StopCDMusic() { CDMusicStop(krHostWindow()); }

// The widgets' members, each with its function.
const auto UiMembers = [](GEM::GameServices& services, auto op) {
    op(services.removeInventory, &RemoveInventory);
    op(services.hasInventoryItem, &HasInventoryItem);
    op(services.inventoryMenu, &InventoryMenu);
    op(services.itemNameForOption, &ItemNameForOption);
    op(services.panelCreate, &CreatePanel);
    op(services.panelUpdate, &UpdatePanel);
    op(services.panelDelete, &DeletePanel);
    op(services.panelAddText, &AddPanelText);
    op(services.panelClearItems, &ClearPanelItems);
    op(services.registerSelectable, &RegisterSelectable);
    op(services.createPicture, &CreatePicture);
    op(services.deletePicture, &DeletePicture);
    op(services.textBand, &TextBand);
    op(services.playSoundAtPos, &PlaySoundAtPos);
    op(services.play2DSound, &Play2DSound);
    op(services.pauseSound, &PauseSound);
    op(services.resumeSound, &ResumeSound);
    op(services.stopSound, &StopSound);
    op(services.cdMusicPlay, &PlayCDMusic);
    op(services.cdMusicPause, &PauseCDMusic);
    op(services.cdMusicResume, &ResumeCDMusic);
    op(services.cdMusicStop, &StopCDMusic);
};

}  // namespace

void OfferUiScriptServices() { OfferGemServiceMembers(UiMembers); }

void WithdrawUiScriptServices() { WithdrawGemServiceMembers(UiMembers); }
