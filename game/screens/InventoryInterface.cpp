/*
 * Runs the inventory carousel. Construction pauses the game through the shared services and lays
 * out seven slots and two arrows from the screen size. It fills the slots from the backpack around
 * the selected item, and closes at once when the backpack is empty. Daily handles one frame of
 * mouse input. In the Usual state a left click rolls, selects or acts on the centre item, and a
 * right click closes. In the Applying state the next left click picks the actor to apply the item
 * to, and a right click cancels. PreDelete is the single way out.
 */
#include "game/screens/InventoryInterface.h"

#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/display/KrDisplayHost.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QVStrUtil.h"
#include "game/creatures/FollowCam.h"
#include "game/gem/Gem.h"
#include "game/ui/QVBackpack.h"
#include "game/ui/QVImageBase.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVPixelMap.h"
#include "game/ui/QVSelector.h"
#include "game/world/logic/QVGameObjs.h"

namespace {

// One table shared by every carousel. SetServices copies into it, so the caller's table need not
// outlive the call.
InventoryInterfaceServices services;

// Slot positions are fractions of the screen. Seven steps of 0.1 from 0.15 end at 0.85, so the
// slots fill the gap between the arrows at 0.1–0.15 and 0.85–0.9.
constexpr float SlotTop = 0.75f;
constexpr float FirstSlotX = 0.15f;
constexpr float SlotStep = 0.1f;
// Symmetric about the centre slot 3, which alone is fully opaque.
constexpr std::int32_t Opacities[InventoryInterface::SlotCount] = {1, 2, 4, 255, 4, 2, 1};

// The screen's size in pixels: the screen spec's pixelmap, else the host's
// back buffer (before the first overlay pass has pointed the spec at it).
void ScreenSize(float& width, float& height)
{
    width = static_cast<float>(processScreenSpec.GetWidth());
    height = static_cast<float>(processScreenSpec.GetHeight());
    // The spec's size is used only when both sides are positive. Without a back buffer both come
    // out 0.
    if (width > 0.0f && height > 0.0f) return;
    const vx_pixelmap* back = krHostBackBuffer();
    width = back != nullptr ? static_cast<float>(back->width) : 0.0f;
    height = back != nullptr ? static_cast<float>(back->height) : 0.0f;
}

// The screen-height fraction as tall as 0.1 of the screen width, so that
// the slots are square (0 without a screen).
float SlotHeight()
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    // On 640×480 this gives 0.1×640/480 ≈ 0.133, so a slot is 64 pixels tall and 64 wide.
    return height > 0.0f ? 0.1f * width / height : 0.0f;
}

// Truncates toward zero, so 63.9 becomes 63.
std::int32_t Pixel(float value) { return static_cast<std::int32_t>(value); }

// A picture over the rectangle (fractions of the screen), truncated pixels.
QVImageManager::Ticket* FloatingPicture(const char* file, float left, float top, float right, float bottom)
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    // The extension is the text after the last dot: "LeftArrow.pix" gives "pix". A name with no
    // dot leaves it null.
    const char* dot = nullptr;
    for (const char* p = file; *p != '\0'; ++p)
        if (*p == '.') dot = p + 1;
    const QVPixelMap::ImageFileSpec spec(dot, file);
    return processImageManager.CreateGeometryPixelMap(spec, Pixel(left * width), Pixel(top * height),
                                                      Pixel(right * width), Pixel(bottom * height));
}

}  // namespace

void InventoryInterface::SetServices(const InventoryInterfaceServices* given)
{
    // A null argument resets every member to null.
    services = given != nullptr ? *given : InventoryInterfaceServices{};
}

const InventoryInterfaceServices& InventoryInterface::Services() { return services; }

// ---- slots ----

InventoryInterface::InvSlot::~InvSlot() { processImageManager.Delete(Image); }

void InventoryInterface::InvSlot::RemoveOld()
{
    if (Image != nullptr) processImageManager.Delete(Image);
    Image = nullptr;
    Item = nullptr;
    Name = Word();
    Multiple.Show(false);
}

void InventoryInterface::InvSlot::SetItemTo(const char* name)
{
    // The old image is released before a new one is made. A null name leaves the slot empty.
    RemoveOld();
    if (name == nullptr) return;
    Name = Word(name);
    Item = GameObjs.FindMasterObj(name);
    const std::int32_t left = Pixel(X[0]), top = Pixel(Y[0]), right = Pixel(X[1]), bottom = Pixel(Y[1]);
    // A name that scripts added without a master object has no picture.
    if (Item != nullptr && Item->InventoryFilename != nullptr) {
        // The item's file name is appended to the fixed folder.
        const std::string file = std::string(PictureFolder) + Item->InventoryFilename;
        const QVPixelMap::ImageFileSpec spec(QVPixelMap::PIX, file.c_str());
        Image = processImageManager.CreateGeometryPixelMap(spec, left, top, right, bottom);
        // Opacity is set only when the image made is a geometry pixelmap. For any other kind the
        // cast yields null and the slot's opacity is not applied.
        if (auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(processImageManager.GetImage(Image)); quad != nullptr)
            quad->SetOpacity(OpacityLevel);
    } else {
        // Items without a master object or a picture still get a bar, so the slot has an image to
        // click.
        Image = processImageManager.CreateBar(left, top, right, bottom, NoPictureColour);
    }
    // The count is shown for every filled slot, with or without a picture.
    Multiple.SetText(std::to_string(gameBackpack.GetCount(name)).c_str());
    Multiple.Show(true);
}

bool InventoryInterface::InvSlot::MouseOver() const
{
    // An empty slot never takes a click.
    return Image != nullptr && processImageManager.IsMouseOver(Image);
}

// ---- the carousel ----

InventoryInterface::InventoryInterface() { Construct(); }

InventoryInterface::InventoryInterface(const char* name)
{
    // The slots are filled once by Construct. AttemptToSelect refills them only when the name
    // differs from the default selection.
    Construct();
    AttemptToSelect(name);
}

InventoryInterface::~InventoryInterface()
{
    // Each slot's destructor frees its own image, so only the arrows are released here.
    processImageManager.Delete(LeftArrow);
    processImageManager.Delete(RightArrow);
    LeftArrow = RightArrow = nullptr;
    // The slots free their images and count texts as members; then the
    // phase goes with the base.
}

void InventoryInterface::Construct()
{
    // The slots are laid out before the arrows and before UpdateSlots, which place images from
    // them. An empty backpack makes the carousel finish during construction, resuming the game
    // straight away. The owner then sees IsFinished.
    if (services.suspendGame != nullptr) services.suspendGame();
    LeaveCrosshairMode();
    SetupInvSlots();
    const float s = SlotHeight();
    LeftArrow = FloatingPicture("LeftArrow.pix", 0.1f, SlotTop, 0.15f, SlotTop + s);
    RightArrow = FloatingPicture("RightArrow.pix", 0.85f, SlotTop, 0.9f, SlotTop + s);
    State = Usual;
    UpdateSlots();
    if (gameBackpack.GetItemCount() == 0) PreDelete();
}

void InventoryInterface::SetupInvSlots()
{
    float width = 0.0f, height = 0.0f;
    ScreenSize(width, height);
    const float s = SlotHeight();
    float x = FirstSlotX;
    for (int i = 0; i < SlotCount; ++i) {
        InvSlot& slot = Slots[i];
        // Slot i spans x = 0.15 + 0.1i. On 640×480, slot 0 covers pixels 96–160 across and 360–424
        // down. The count text is placed in screen fractions, not pixels.
        slot.X[0] = x * width;
        slot.X[1] = (x + SlotStep) * width;
        slot.Y[0] = SlotTop * height;
        slot.Y[1] = (SlotTop + s) * height;
        slot.Multiple.SetPosition(x + 0.05f, SlotTop + s + 0.02f);
        slot.Multiple.Show(false);
        slot.OpacityLevel = Opacities[i];
        x += SlotStep;
    }
}

void InventoryInterface::PreDelete()
{
    // Resuming twice would unbalance the suspend, so the flag lets only the first call act.
    if (finished) return;
    finished = true;
    if (services.resumeGame != nullptr) services.resumeGame();
    EnterCrosshairMode();
}

const char* InventoryInterface::CurrentlySelected()
{
    // The selection falls back to the oldest item when it is unset or no longer carried.
    if (LastSelected.IsNull() || !gameBackpack.HasItem(LastSelected)) LastSelected = Word(gameBackpack.GetOldestName());
    return LastSelected;
}

void InventoryInterface::AttemptToSelect(const char* name)
{
    // Ignoring an already selected name avoids rebuilding every slot image.
    if (name == nullptr || !gameBackpack.HasItem(name)) return;
    if (!LastSelected.IsNull() && LastSelected == Word(name)) return;
    LastSelected = Word(name);
    UpdateSlots();
}

// Slot 2 sits just left of centre and slot 4 just right. The name found becomes the selection, and
// refilling then puts it in the centre slot.
void InventoryInterface::RollLeft() { AttemptToSelect(FetchNameToLeft(2)); }

void InventoryInterface::RollRight() { AttemptToSelect(FetchNameToRight(4)); }

const char* InventoryInterface::FetchNameToLeft(int n) const
{
    // Each slot once at most: seven empty slots give no name.
    for (int step = 0; step < SlotCount; ++step) {
        // Brings n into 0..6, even when it is negative: −1 becomes ((−1 % 7) + 7) % 7 = 6.
        n = ((n % SlotCount) + SlotCount) % SlotCount;
        if (const char* name = Slots[n].GetName(); name != nullptr) return name;
        --n;
    }
    return nullptr;
}

const char* InventoryInterface::FetchNameToRight(int n) const
{
    for (int step = 0; step < SlotCount; ++step) {
        n = ((n % SlotCount) + SlotCount) % SlotCount;
        if (const char* name = Slots[n].GetName(); name != nullptr) return name;
        ++n;
    }
    return nullptr;
}

bool InventoryInterface::MouseOverLeft() const { return processImageManager.IsMouseOver(LeftArrow); }

bool InventoryInterface::MouseOverRight() const { return processImageManager.IsMouseOver(RightArrow); }

void InventoryInterface::UpdateSlots()
{
    const std::int32_t n = gameBackpack.GetItemCount();
    // With no items the slots keep whatever they showed.
    if (n <= 0) return;
    std::vector<const char*> names(static_cast<std::size_t>(n));
    gameBackpack.GetNames(names.data(), n);
    const char* selected = CurrentlySelected();
    // The selected item's index minus 3, wrapped until it is non-negative. With 5 names and the
    // selection at index 1, k goes from −2 to 3, and the slots get indices 3,4,0,1,2,3,4, which
    // puts index 1 in slot 3. With fewer than seven items, names repeat.
    std::int32_t k = gameBackpack.GetPosition(selected) - CentreSlot;
    while (k < 0)
        k += n;
    // The slots copy the names they show: filling them frees nothing of
    // the backpack's, but the selected name must outlive the first slot.
    const std::vector<std::string> copies(names.begin(), names.end());
    for (int i = 0; i < SlotCount; ++i) {
        Slots[i].SetItemTo(copies[static_cast<std::size_t>(k)].c_str());
        k = (k + 1) % n;
    }
}

void InventoryInterface::CentreClicked()
{
    const InvSlot& centre = Slots[CentreSlot];
    // An item without a master object does nothing.
    const enOBJECT_Procedure kind = centre.Item != nullptr ? centre.Item->procedure : enOBJ_PROCEDURE_NONE;
    switch (kind) {
    case enOBJ_PROCEDURE_USE: {
        const Word name(CurrentlySelected());
        GameEngine.Use(name);
        PreDelete();
        break;
    }
    case enOBJ_PROCEDURE_APPLY:
        // The carousel stays open. The glyph is popped in Daily when the apply finishes or is
        // cancelled.
        State = Applying;
        CrosshairQueue::Push(&ApplyGlyph);
        break;
    case enOBJ_PROCEDURE_DROP: {
        const Word name(CurrentlySelected());
        if (theHero != nullptr) theHero->DropObject(name);
        PreDelete();
        break;
    }
    // Any other kind just closes.
    default: PreDelete(); break;
    }
}

void InventoryInterface::Daily()
{
    // A finished carousel ignores input until its owner deletes it.
    if (finished) return;
    if (State == Usual) {
        if (krHostLeftButton() != 0) {
            // The button is reset so that one click is handled once.
            krHostSetLeftButton(0);
            if (MouseOverLeft()) {
                RollLeft();
            } else if (MouseOverRight()) {
                RollRight();
            } else {
                // Neighbouring slots share an edge: the first one under the
                // mouse takes the click.
                for (int i = 0; i < SlotCount; ++i) {
                    // Clicking a side slot selects its item, and refilling then moves that item
                    // into the centre.
                    if (!Slots[i].MouseOver()) continue;
                    if (i == CentreSlot)
                        CentreClicked();
                    else
                        AttemptToSelect(Slots[i].GetName());
                    break;
                }
            }
        }
        // Checked even after a left click in the same frame, so both can act at once.
        if (krHostRightButton() != 0) {
            krHostSetRightButton(0);
            PreDelete();
        }
        return;
    }

    // Applying: the next left click picks what the item is applied to.
    if (krHostLeftButton() != 0) {
        vx_actor* root = krHostRoot();
        // The pick needs both the scene root and the camera under it. Without either, nothing is
        // hit and the click only ends applying.
        vx_actor* camera = root != nullptr ? VxActorSearch(root, "/camera") : nullptr;
        float distance = 0.0f;
        vx_actor* hit =
            root != nullptr && camera != nullptr ? levelSelector.PickObject(root, camera, &distance) : nullptr;
        krHostSetLeftButton(0);
        if (hit != nullptr && hit->identifier != nullptr) {
            std::string target(hit->identifier);
            // Spaces in the actor's identifier become underscores before it is passed on: "old
            // door" becomes "old_door".
            strmap(target.data(), ' ', '_');
            const Word item(CurrentlySelected());
            GameEngine.Mouse_Apply(item, target.c_str());
        }
        // After any left click, hit or miss, applying ends and the carousel closes.
        State = Usual;
        CrosshairQueue::Pop();
        PreDelete();
        return;
    }
    // A right click cancels only the apply: the carousel stays open in the Usual state.
    if (krHostRightButton() != 0) {
        krHostSetRightButton(0);
        CrosshairQueue::Pop();
        State = Usual;
    }
}
