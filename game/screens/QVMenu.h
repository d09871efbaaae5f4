// The in-game menu: a text panel in the middle of the screen showing one of
// six pages of picture options (main, options, controls, audio, video,
// quit). Its choices move between pages, start a new game, load the saved
// game or quit. The player's tick opens it, selects its first page and
// closes it when the player leaves; while it is open the player's status
// images are hidden.
#pragma once

#include <cstdint>

class Rorivire;

// What the menu reaches above its level, installed by the shell
// (game/shell/Wiring.cpp). A null member is the default.
struct QVMenuServices {
    // How the "load" choice reads the save game: true when loaded (the save
    // game's LoadGameFromFile). Null: a load fails and the menu stays on
    // its main page.
    bool (*loadGame)(const char* fileName) = nullptr;
};

class QVMenu {
public:
    enum PageId : std::int32_t {
        MainPage = 0,
        OptionsPage = 1,
        NoPage = 2,  // no text
        QuitPage = 3,
        ControlsPage = 4,
        AudioPage = 5,
        VideoPage = 6,
        ClosedPage = 7,  // as built: no page chosen yet
    };

    QVMenu() = default;
    // Closes an open panel.
    virtual ~QVMenu();
    QVMenu(const QVMenu&) = delete;
    QVMenu& operator=(const QVMenu&) = delete;

    // When no panel is open: opens one over (0.25, 0.2) to (0.75, 0.8)
    // reporting to NotifyMenuOfObjectPicked, schedules the update task in
    // the game-logic phase and hides the player's status images. Every
    // call is counted, an open menu's too.
    void Open();
    // When a panel is open: deletes it, removes the menu's tasks and shows
    // the status images again.
    void Close();
    // When a panel is open: clears its items and gives it the page's text
    // (none for page 2, the main page's for an id above 6).
    void SelectPage(std::int32_t id);
    // The option letter chosen on the current page; true when the menu is
    // finished (see the table in QVMenu.cpp).
    bool Choice(char option);

    // The update task (data: the menu): closes the menu when its panel
    // reports a finishing choice, unless the menu was opened during the
    // choice: a level it loaded (a new game, a loaded one) starts with the
    // menu open when it is the menu level, and its start has the last
    // word.
    static void Update(void* menu);

    // The text of a page, or null for page 2 and unknown ids.
    static const char* PageText(std::int32_t id);

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const QVMenuServices* services);
    static const QVMenuServices& Services();

    bool IsOpen() const { return panel != nullptr; }
    std::int32_t GetPage() const { return page; }
    Rorivire* GetPanel() const { return panel; }

private:
    Rorivire* panel = nullptr;  // owned; null while closed
    std::int32_t page = ClosedPage;
    std::uint64_t opens = 0;  // calls of Open
};

// The game's menu. Lifetime: the process.
extern QVMenu processMenu;

// The menu panel's notify callback: passes the identifier's first
// character to Menu.Choice.
bool NotifyMenuOfObjectPicked(const char* optionIdentifier);
