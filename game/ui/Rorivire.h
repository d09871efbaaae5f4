// The modal text and menu panel. A framed box placed in screen fractions is
// filled page by page from mark-up lines (RorivireItem.h): texts, pictures,
// options with identifiers and hot keys, check boxes and sliders. Options
// light up under the mouse with a roll-over sound, a click or the selection
// keys choose one, and the owner's notify callback gets its identifier.
// While a panel is open the cursor is held inside it; nested panels give the
// cursor back to each other last in, first out, and the last one to close
// returns the pointer to crosshair mode.
//
// The owner calls Update once per pass and deletes the panel when it
// returns true. A notify callback may delete the panel itself; the panel
// touches nothing of itself after the callback returns.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "game/base/LList.h"
#include "game/ui/QVImageManager.h"
#include "platform/Win32Types.h"

class QvText;

// The neighbours the panel works with: the overlay image manager (the box,
// pictures, check boxes and slider bars), the sound manager, the selector's
// crosshair mode and cursor clip, and the script engine that the notify
// callbacks report to. Each hook left null takes the real neighbour: the
// global processImageManager, SoundManager, GameEngine, and the selector's
// crosshair mode and cursor clip (QVSelector.h). Test-only seam: the game
// installs nothing here (the real neighbours sit at or below the panels'
// level); tests and fuzz harnesses set members to watch the panel.
struct RorivireTestServices {
    using Ticket = QVImageManager::Ticket*;

    // Images; positions in pixels of the screen pixelmap.
    Ticket (*createBox)(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = nullptr;
    Ticket (*createBar)(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        std::uint32_t colour) = nullptr;
    // An engine pixelmap file ("pix" picture) shown at (x, y).
    Ticket (*createPixelMap)(const char* file, std::int32_t x, std::int32_t y) = nullptr;
    void (*deleteImage)(Ticket ticket) = nullptr;
    void (*showImage)(Ticket ticket, bool flag) = nullptr;
    bool (*imageVisible)(Ticket ticket) = nullptr;
    void (*moveImage)(Ticket ticket, std::int32_t x, std::int32_t y) = nullptr;
    // Sets a bar's right edge.
    void (*setImageRight)(Ticket ticket, std::int32_t right) = nullptr;
    // Left, top, right, bottom, width or height by selector (QVCoordinate).
    float (*imageCoordinate)(Ticket ticket, std::uint32_t selector) = nullptr;
    // The host's mouse position over the image, edges included.
    bool (*mouseOverImage)(Ticket ticket) = nullptr;

    // The roll-over and click sounds; null plays through the sound manager
    // (restart, 2D).
    void (*playSound)(const char* name) = nullptr;

    // The selector's pointer mode and cursor clip.
    void (*enterCrosshairMode)() = nullptr;
    void (*leaveCrosshairMode)() = nullptr;
    void (*clipCursorToClient)() = nullptr;

    // Where the notify callbacks report.
    void (*slipSchedule)(const char* name, int seconds) = nullptr;  // script engine
    void (*objectSelected)(char option) = nullptr;                  // script engine

    // The calls, each taking the hook or the real neighbour; all accept a
    // null ticket.
    Ticket CreateBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const;
    Ticket CreateBar(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                     std::uint32_t colour) const;
    Ticket CreatePixelMap(const char* file, std::int32_t x, std::int32_t y) const;
    // Deletes the image and nulls the handle.
    void Delete(Ticket& ticket) const;
    void Show(Ticket ticket, bool flag) const;
    bool Visible(Ticket ticket) const;
    void Move(Ticket ticket, std::int32_t x, std::int32_t y) const;
    void SetRight(Ticket ticket, std::int32_t right) const;
    float Coordinate(Ticket ticket, std::uint32_t selector) const;
    bool MouseOver(Ticket ticket) const;
};

class Rorivire {
public:
    using Ticket = RorivireTestServices::Ticket;
    // Receives the chosen option's identifier; true when the panel is done.
    using NotifyFunctionType = bool (*)(const char* optionIdentifier);

    // Points the panels at stand-in neighbours (a copy of the given table;
    // null: every member null, the real neighbours).
    static void SetTestServices(const RorivireTestServices* services);
    static const RorivireTestServices& TestServices();

    // The mark-up keyword kinds (the output operator writes these names).
    enum class InstructionPrefix : int {
        Null,
        ProgrammersDoor,
        ClearScreen,
        SetOption,
        Wait,
        Center,
        RedColor,
        GreenColor,
        BlueColor,
        White,
        Red,
        Orange,
        Yellow,
        Green,
        Blue,
        Purple,
        Brown,
        SetRGB,
        PlacePicture,
        AlternatePicture,
        HotKey,
        RollOverSnd,
        ClickSnd,
        CheckPictures,
        CheckOn,
        CheckOff,
        Slider,
    };

    class Item;  // RorivireItem.h

    // Opens a panel over (left, top) to (right, bottom) in screen fractions:
    // the box is made, the cursor is clipped to it and set to its centre,
    // and crosshair mode is left.
    Rorivire(float left, float top, float right, float bottom, NotifyFunctionType notify);
    // Frees everything; restores the outer panel's cursor clip, or, for the
    // last panel, enters crosshair mode and clips to the client area.
    virtual ~Rorivire();
    Rorivire(const Rorivire&) = delete;
    Rorivire& operator=(const Rorivire&) = delete;

    // Appends the text's lines (split at line feeds) to the reservoir.
    virtual void AddText(const char* text);
    // One pass of the panel; true when a choice finished it.
    virtual bool Update();
    // Deletes the page's items; the layout starts again at the box's top.
    virtual void ClearItems();
    // Forgets the lines not laid out yet.
    virtual void ClearReservoir();

    // The first item of the page with that check-box name: its state (false
    // when none). SetChecked sets every such item.
    bool Checked(const char* name) const;
    void SetChecked(const char* name, bool flag);
    // The first item with that slider name: its fill (-1.0 when none).
    float Percentage(const char* name) const;
    void SetPercentage(const char* name, float fraction);

    // Parses one mark-up line into a new item at the layout cursor, acting
    // on the panel's colour, sounds, page and marker as the keywords say.
    Item* ParseFromLine(const char* line);
    // Centres the item's text or pictures in the box.
    void CenterItem(Item* item);

    // Open panels, the option lit last and the time of the last keyboard
    // step: shared by all panels.
    static int OpenCount();
    static int LastLitIndex();
    // Forgets the shared state (tests; panels closed).
    static void ResetShared();

    // Read access for owners and tests.
    Ticket GetWindow() const { return Window; }
    float GetY() const { return Y; }
    std::uint32_t GetR() const { return R; }
    std::uint32_t GetG() const { return G; }
    std::uint32_t GetB() const { return B; }
    const win32::RECT& GetRect() const { return rect; }
    const win32::RECT& GetPrevRect() const { return prevRect; }
    const QvText* GetMoreLine() const { return MoreLine; }
    const char* GetRolloverSound() const { return rolloverSound; }
    const char* GetClickSound() const { return clickSound; }
    const LList<char*>& GetReservoir() const { return Reservoir; }
    const LList<Item*>& GetItemList() const { return ItemList; }

private:
    // The option handling of one pass; `notified` tells that the notify
    // callback ran, after which the panel may be gone.
    bool UpdateOptions(bool& notified);
    bool MoreKeyHandled();
    void UpdateText();
    // Plays the click sound and asks the callback about the item; false
    // without a callback or an identifier. Touches nothing afterwards.
    bool Choose(Item* item, bool& notified);
    // Steps the keyboard selection by direction, placing the host's mouse
    // at the centre of each item until one lies inside the box (at most
    // count steps).
    void StepSelection(int& index, int direction, int count);
    void SetSound(char*& sound, const char* name);

    Ticket Window = nullptr;
    float Y = 0.0f;
    std::uint32_t R = 255;
    std::uint32_t G = 255;
    std::uint32_t B = 255;
    win32::RECT rect{};
    win32::RECT prevRect{};
    QvText* MoreLine = nullptr;
    char* rolloverSound = nullptr;
    char* clickSound = nullptr;
    LList<char*> Reservoir;
    LList<Item*> ItemList;
    NotifyFunctionType NotifyFunction = nullptr;
    // Where the last keyboard step of this page landed (-1: none). Items
    // with an empty text are never under the mouse, so without it the
    // keyboard could not step past one.
    int steppedIndex = -1;
};

// Writes the kind's name ("SetOption").
std::ostream& operator<<(std::ostream& out, Rorivire::InstructionPrefix kind);
// Reads the keyword at the stream's position: the keywords are tried in
// their table's order, white space skipped before each character compared;
// a match leaves the stream behind it, no match (or a failed stream) gives
// Null with the stream where it was.
std::istream& operator>>(std::istream& in, Rorivire::InstructionPrefix& kind);

// Notify callbacks for panel owners (the menu and the player have their
// own beside them). Each but the first passes the identifier's first
// character on.
// Schedules the global script entry "RORIVIRESELECTED" + identifier at once.
bool NotifyGlobalGEMOfChatMessage(const char* optionIdentifier);
bool NotifyGlobalGEMOfObjectPicked(const char* optionIdentifier);
bool NotifyQVErrors(const char* optionIdentifier);
