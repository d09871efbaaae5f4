// The inventory carousel: seven item slots in a row across the lower part
// of the screen between a left and a right arrow, the selected item in the
// centre slot and the others fading towards the sides. Opening it pauses
// the game and leaves crosshair mode; clicking a side slot or an arrow
// rolls the carousel; clicking the centre slot uses, applies or drops the
// item according to its kind. It runs in a scheduler phase of its own just
// before presentation. The player opens it (through its services) and holds
// it as its PlayerCarousel, deleting it once it has finished (PreDelete).
#pragma once

#include <cstdint>

#include "framework/display/CrosshairQueue.h"
#include "game/base/QVDaily.h"
#include "game/base/QvText.h"
#include "game/base/Word.h"
#include "game/creatures/PlayerCarousel.h"
#include "game/ui/QVImageManager.h"

struct QVGameObject;

// How the carousel pauses and resumes the game (the scene manager's
// suspendGame and resumeGame), installed by the shell
// (game/shell/Wiring.cpp). A null member: the game is not paused.
struct InventoryInterfaceServices {
    void (*suspendGame)() = nullptr;
    void (*resumeGame)() = nullptr;
};

class InventoryInterface : public QVDaily, public PlayerCarousel {
public:
    using Ticket = QVImageManager::Ticket;

    enum StateKind : std::int32_t { Usual = 0, Applying = 1 };

    static constexpr int SlotCount = 7;
    static constexpr int CentreSlot = 3;
    // The bar that stands for an item without a picture.
    static constexpr std::uint32_t NoPictureColour = 534;
    // The crosshair glyph while an item is being applied.
    static constexpr CrosshairGlyph ApplyGlyph = {"......   .. . ..   ......", 5, 5, -2, -2};
    static constexpr const char* PictureFolder = "..\\Media\\Objects\\Inventory2\\";

    class InvSlot {
    public:
        InvSlot() = default;
        ~InvSlot();
        InvSlot(const InvSlot&) = delete;
        InvSlot& operator=(const InvSlot&) = delete;

        // Shows the named backpack item: its picture over the slot with
        // the slot's opacity, or a bar in colour 534 when it has none (or
        // no master object), and its count below.
        void SetItemTo(const char* name);
        // Empties the slot: no image, no item, the count hidden.
        void RemoveOld();
        // The mouse on the slot's image.
        bool MouseOver() const;
        // The name shown, null when empty.
        const char* GetName() const { return Name; }

        float X[2] = {0.0f, 0.0f};  // left, right (pixels)
        float Y[2] = {0.0f, 0.0f};  // top, bottom (pixels)
        std::int32_t OpacityLevel = 0;
        Ticket* Image = nullptr;       // null when empty
        QVGameObject* Item = nullptr;  // the master object; null when empty or unknown
        QvText Multiple;               // the count
        Word Name;                     // the backpack's name of the item shown
    };

    // Both open the carousel; the second then selects the named item.
    InventoryInterface();
    explicit InventoryInterface(const char* name);
    // Frees the arrows and the slots, then the phase.
    ~InventoryInterface() override;

    void Daily() override;

    // Resumes the game and enters crosshair mode; the owner then deletes
    // the carousel. Only the first call acts.
    void PreDelete();
    // The selected item, the backpack's oldest when the selection is no
    // longer carried.
    const char* CurrentlySelected() override;
    // Selects the name when the backpack holds it and it is not selected
    // already, and fills the slots again.
    void AttemptToSelect(const char* name);
    void RollLeft();
    void RollRight();
    // The name of slot n's item, empty slots passed on leftwards (slot 6
    // after slot 0) or rightwards (slot 0 after slot 6); null when all
    // seven are empty.
    const char* FetchNameToLeft(int n) const;
    const char* FetchNameToRight(int n) const;
    bool MouseOverLeft() const;
    bool MouseOverRight() const;
    void SetupInvSlots();
    void UpdateSlots();

    StateKind GetState() const { return State; }
    bool IsFinished() const override { return finished; }
    const InvSlot& GetSlot(int i) const { return Slots[i]; }
    Ticket* GetLeftArrow() const { return LeftArrow; }
    Ticket* GetRightArrow() const { return RightArrow; }

    // The services (a copy of the given table; null: every member null).
    static void SetServices(const InventoryInterfaceServices* services);
    static const InventoryInterfaceServices& Services();

private:
    void Construct();
    void CentreClicked();

    StateKind State = Usual;
    InvSlot Slots[SlotCount];
    Ticket* LeftArrow = nullptr;
    Ticket* RightArrow = nullptr;
    Word LastSelected;
    bool finished = false;
};
