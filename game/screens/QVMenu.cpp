#include "game/screens/QVMenu.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "game/base/SaveNumber.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/ui/QVSelector.h"
#include "game/ui/Rorivire.h"

QVMenu processMenu;

namespace {

QVMenuServices services;

KrSched* Scheduler() { return theTitle != nullptr ? theTitle->scheduler : nullptr; }

// A process can leave with the game's menu open (an engine failure exits
// from inside a pass). The menu is a static made before the program starts,
// so its destructor would close the panel only after the statics made later
// are gone: the platform's window table, the input state and the others
// the panel's making brought up on first use. This hook, registered once a
// panel exists, runs before all of those are destroyed and closes the menu
// while they still stand.
void CloseTheMenuAtExit() { processMenu.Close(); }
bool closeAtExitRegistered = false;

struct PageEntry {
    const char* text;
    std::int32_t id;
};

// The pages in the order main, options, controls, audio, video, quit,
// closed by a null entry. The leading empty lines push the title picture
// down the panel; the main page also names the panel's roll-over and click
// sounds, which stay with the panel for the other pages.
const PageEntry Pages[] = {
    {"&rollsndSND_rollover &clicksndSND_click\n\n&center&pict..\\Media\\Menus\\mainm.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\new1.pix &center&altpict..\\Media\\Menus\\new2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\load1.pix &center&altpict..\\Media\\Menus\\load2.pix\n"
     "&option<c> &center&pict..\\Media\\Menus\\options1.pix &center&altpict..\\Media\\Menus\\options2.pix\n"
     "&option<d> &center&pict..\\Media\\Menus\\quit1.pix &center&altpict..\\Media\\Menus\\quit2.pix",
     QVMenu::MainPage},
    {"\n\n&center&pict..\\Media\\Menus\\optionsm.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\control1.pix &center&altpict..\\Media\\Menus\\control2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\audio1.pix &center&altpict..\\Media\\Menus\\audio2.pix\n"
     "&option<c> &center&pict..\\Media\\Menus\\video1.pix &center&altpict..\\Media\\Menus\\video2.pix\n"
     "&option<d> &center&pict..\\Media\\Menus\\done1.pix &center&altpict..\\Media\\Menus\\done2.pix",
     QVMenu::OptionsPage},
    {"\n\n\n\n&center&pict..\\Media\\Menus\\cntrlsm.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\keybrd1.pix &center&altpict..\\Media\\Menus\\keybrd2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\mouse1.pix &center&altpict..\\Media\\Menus\\mouse2.pix\n"
     "&option<c> &center&pict..\\Media\\Menus\\done1.pix &center&altpict..\\Media\\Menus\\done2.pix",
     QVMenu::ControlsPage},
    {"\n\n&center&pict..\\Media\\Menus\\audiom.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\quality1.pix &center&altpict..\\Media\\Menus\\quality2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\volume1.pix &center&altpict..\\Media\\Menus\\volume2.pix\n"
     "&option<c> &center&pict..\\Media\\Menus\\cdmusic1.pix &center&altpict..\\Media\\Menus\\cdmusic2.pix\n"
     "&option<d> &center&pict..\\Media\\Menus\\done1.pix &center&altpict..\\Media\\Menus\\done2.pix",
     QVMenu::AudioPage},
    {"\n\n\n\n&center&pict..\\Media\\Menus\\videom.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\vidopts1.pix &center&altpict..\\Media\\Menus\\vidopts2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\vidmode1.pix &center&altpict..\\Media\\Menus\\vidmode2.pix\n"
     "&option<c> &center&pict..\\Media\\Menus\\done1.pix &center&altpict..\\Media\\Menus\\done2.pix",
     QVMenu::VideoPage},
    {"\n\n\n\n\n&center&pict..\\Media\\Menus\\quitm.pix \n"
     "&option<a> &center&pict..\\Media\\Menus\\yes1.pix &center&altpict..\\Media\\Menus\\yes2.pix\n"
     "&option<b> &center&pict..\\Media\\Menus\\no1.pix &center&altpict..\\Media\\Menus\\no2.pix\n",
     QVMenu::QuitPage},
    {nullptr, 0},
};

}  // namespace

QVMenu::~QVMenu() { Close(); }

void QVMenu::SetServices(const QVMenuServices* given) { services = given != nullptr ? *given : QVMenuServices{}; }

const QVMenuServices& QVMenu::Services() { return services; }

const char* QVMenu::PageText(std::int32_t id)
{
    for (const PageEntry* entry = Pages; entry->text != nullptr; ++entry)
        if (entry->id == id) return entry->text;
    return nullptr;
}

void QVMenu::Open()
{
    ++opens;
    if (panel != nullptr) return;
    // The menu acts on the presses made while it is up: a click or a key
    // still waiting from the screen before it (the last screen of a won
    // game, whose key opened the menu in the same pass) is dropped.
    krTitleForgetInput();
    panel = new Rorivire(0.25f, 0.2f, 0.75f, 0.8f, &NotifyMenuOfObjectPicked);
    if (!closeAtExitRegistered) {
        closeAtExitRegistered = true;
        std::atexit(&CloseTheMenuAtExit);
    }
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr && krTheActorPhase != nullptr)
        scheduler->insertFunc(krTheActorPhase, &QVMenu::Update, this, this, 1, 1, "QVMenu::Update");
    if (theHero != nullptr) theHero->HideStatusImages();
}

void QVMenu::Close()
{
    if (panel == nullptr) return;
    delete panel;
    panel = nullptr;
    if (KrSched* scheduler = Scheduler(); scheduler != nullptr) scheduler->remove(this);
    if (theHero != nullptr) theHero->ShowStatusImages();
}

void QVMenu::SelectPage(std::int32_t id)
{
    if (panel == nullptr) return;
    panel->ClearItems();
    page = id;
    if (id == NoPage) return;
    const char* text = PageText(id > VideoPage ? MainPage : id);
    if (text == nullptr) return;
    // The panel gets its own copy of the page.
    const std::string copy(text);
    panel->AddText(copy.c_str());
}

void QVMenu::Update(void* menu)
{
    auto* self = static_cast<QVMenu*>(menu);
    if (self->panel == nullptr) return;
    // A choice may load levels, whose starts open or close the menu: what
    // the last asked for stands.
    const std::uint64_t opened = self->opens;
    if (self->panel->Update() && self->opens == opened) self->Close();
}

//  Page        a                 b                  c        d
//  0 main      new game; true    load; true if ok   page 1   page 3
//  1 options   page 4            page 5             page 6   page 0
//  3 quit      quit; true        page 0             -        -
//  4 controls  nothing           nothing            page 1   -
//  5 audio     nothing           nothing            nothing  page 1
//  6 video     nothing           nothing            page 1   -
// On page 1 any other letter acts as a, on page 3 anything but b; page 2
// and pages above 6 choose nothing. The keyboard, mouse, quality, volume,
// CD music, video options and video mode choices set nothing.
bool QVMenu::Choice(char option)
{
    switch (page) {
    case MainPage:
        switch (option) {
        case 'a':
            // A new game starts at level 2, with the lives and rounds of a
            // new game, whatever the game left for the menu had used; one
            // that cannot load (its message said why) leaves the menu up.
            if (theHero != nullptr) {
                theHero->lives = FollowCam::StartingLives;
                theHero->FlushWeapons();
            }
            return GameEngine.Load_Level_By_Number(2, GEM::LoadNew);
        case 'b':
            if (services.loadGame != nullptr && services.loadGame(SaveGameFileName)) return true;
            krTrace("QVMenu: the saved game could not be loaded\n");
            return false;
        case 'c': SelectPage(OptionsPage); return false;
        case 'd': SelectPage(QuitPage); return false;
        default: return false;
        }
    case OptionsPage:
        switch (option) {
        case 'b': SelectPage(AudioPage); return false;
        case 'c': SelectPage(VideoPage); return false;
        case 'd': SelectPage(MainPage); return false;
        default: SelectPage(ControlsPage); return false;
        }
    case QuitPage:
        if (option == 'b') {
            SelectPage(MainPage);
            return false;
        }
        if (theTitle != nullptr) theTitle->quit = 1;
        ClipCursorToClient();
        return true;
    case ControlsPage:
        if (option == 'c') SelectPage(OptionsPage);
        return false;
    case AudioPage:
        if (option == 'd') SelectPage(OptionsPage);
        return false;
    case VideoPage:
        if (option == 'c') SelectPage(OptionsPage);
        return false;
    default: return false;
    }
}

bool NotifyMenuOfObjectPicked(const char* optionIdentifier)
{
    return processMenu.Choice(optionIdentifier != nullptr ? optionIdentifier[0] : '\0');
}
