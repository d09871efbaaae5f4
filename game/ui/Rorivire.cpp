/*
 * Shows a text panel that is filled page by page from queued lines, lights and chooses its
 * options, toggles checkboxes, sets sliders and reports choices through a notify callback. AddText
 * splits text into lines in Reservoir; Update first handles options, then, once the " << more >> "
 * marker is cleared by a click, moves lines into ItemList until one would pass the marker. Each
 * image, sound, crosshair and game-engine call goes through RorivireTestServices, which uses a
 * hook when one is set and the real manager otherwise. The open count, last lit index and
 * navigation time are shared by all panels. Opening a panel clips the cursor to its box; closing
 * it restores the earlier clip, or crosshair mode when no panel remains.
 */
#include "game/ui/Rorivire.h"

#include <cstring>
#include <string>

#include "framework/display/KrDisplayHost.h"
#include "game/base/KeyBindings.h"
#include "game/base/QVScreenSpec.h"
#include "game/base/QvText.h"
#include "game/gem/Gem.h"
#include "game/media/QVSoundManager.h"
#include "game/ui/QVImageBase.h"
#include "game/ui/QVImageRectBase.h"
#include "game/ui/QVSelector.h"
#include "game/ui/RorivireItem.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Window.h"

namespace {

// Value-initialised, so every hook starts null and every call goes to the real managers until
// SetTestServices installs hooks.
RorivireTestServices g_links;

// Shared by all panels.
int g_openCount = 0;
// An index into whichever panel lit an option last; -1 means none is lit.
int g_lastLit = -1;
// The virtual-clock time of the last keyboard step; far enough back that
// the first step is never held up.
constexpr std::int64_t NeverNavigated = -1000;
// At virtual time 0 the check is 0 - 300 <= -1000, which is false, so the first step is allowed.
std::int64_t g_lastNavigation = NeverNavigated;
// A new keyboard step needs more than this many clock units after the last one.
constexpr std::int64_t NavigationInterval = 300;

const char* const MoreText = " << more >> ";

// The copy includes the terminating null and must be freed with delete[], as ClearReservoir,
// ClearItems and SetSound do.
char* CopyText(const char* text)
{
    const std::size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

void PlayPanelSound(const char* name)
{
    // A null name plays nothing, so a panel with no sound set stays silent.
    if (name == nullptr) return;
    if (g_links.playSound != nullptr)
        g_links.playSound(name);
    else
        SoundManager.PlaySoundA(name, QV_SND_CMD_RESTART, QV_SND_MODE_2D);
}

char FirstCharacter(const char* identifier) { return identifier != nullptr ? identifier[0] : '\0'; }

}  // namespace

// ---- test services ----

void Rorivire::SetTestServices(const RorivireTestServices* services)
{
    // Passing null resets every hook to null; a non-null pointer is copied, so the caller's struct
    // need not outlive the call.
    g_links = services != nullptr ? *services : RorivireTestServices{};
}

const RorivireTestServices& Rorivire::TestServices() { return g_links; }

RorivireTestServices::Ticket RorivireTestServices::CreateBox(std::int32_t left, std::int32_t top, std::int32_t right,
                                                             std::int32_t bottom) const
{
    return createBox != nullptr ? createBox(left, top, right, bottom)
                                : processImageManager.CreateChat(left, top, right, bottom);
}

RorivireTestServices::Ticket RorivireTestServices::CreateBar(std::int32_t left, std::int32_t top, std::int32_t right,
                                                             std::int32_t bottom, std::uint32_t colour) const
{
    return createBar != nullptr ? createBar(left, top, right, bottom, colour)
                                : processImageManager.CreateBar(left, top, right, bottom, colour);
}

RorivireTestServices::Ticket RorivireTestServices::CreatePixelMap(const char* file, std::int32_t x,
                                                                  std::int32_t y) const
{
    // The hook receives the file name unchanged; only the real path forces the PIX type.
    if (createPixelMap != nullptr) return createPixelMap(file, x, y);
    // Panel pictures are the engine's own pixelmap files, whatever their
    // extension.
    return processImageManager.CreatePixelMap(QVPixelMap::ImageFileSpec(QVPixelMap::PIX, file), x, y);
}

void RorivireTestServices::Delete(Ticket& ticket) const
{
    if (ticket != nullptr) {
        if (deleteImage != nullptr)
            deleteImage(ticket);
        else
            processImageManager.Delete(ticket);
    }
    // The ticket is nulled even when it was already null, so a second Delete does nothing.
    ticket = nullptr;
}

void RorivireTestServices::Show(Ticket ticket, bool flag) const
{
    if (ticket == nullptr) return;
    if (showImage != nullptr)
        showImage(ticket, flag);
    else if (QVImageBase* image = processImageManager.GetImage(ticket); image != nullptr)
        image->Show(flag);
}

bool RorivireTestServices::Visible(Ticket ticket) const
{
    if (ticket == nullptr) return false;
    if (imageVisible != nullptr) return imageVisible(ticket);
    const QVImageBase* image = processImageManager.GetImage(ticket);
    return image != nullptr && image->IsVisible();
}

void RorivireTestServices::Move(Ticket ticket, std::int32_t x, std::int32_t y) const
{
    if (ticket == nullptr) return;
    if (moveImage != nullptr)
        moveImage(ticket, x, y);
    else
        processImageManager.MoveTo(ticket, x, y);
}

void RorivireTestServices::SetRight(Ticket ticket, std::int32_t right) const
{
    if (ticket == nullptr) return;
    if (setImageRight != nullptr)
        setImageRight(ticket, right);
    else if (auto* bar = dynamic_cast<QVImageRectBase*>(processImageManager.GetImage(ticket)); bar != nullptr)
        bar->SetRight(right);
}

float RorivireTestServices::Coordinate(Ticket ticket, std::uint32_t selector) const
{
    // A null ticket answers 0, so a panel without a box measures everything from 0.
    if (ticket == nullptr) return 0.0f;
    return imageCoordinate != nullptr ? imageCoordinate(ticket, selector)
                                      : processImageManager.GetCoordinate(ticket, selector);
}

bool RorivireTestServices::MouseOver(Ticket ticket) const
{
    if (ticket == nullptr) return false;
    return mouseOverImage != nullptr ? mouseOverImage(ticket) : processImageManager.IsMouseOver(ticket);
}

// ---- the panel ----

int Rorivire::OpenCount() { return g_openCount; }

int Rorivire::LastLitIndex() { return g_lastLit; }

void Rorivire::ResetShared()
{
    // Clears the shared state without touching any open panel's clip or crosshair mode.
    g_openCount = 0;
    g_lastLit = -1;
    g_lastNavigation = NeverNavigated;
}

Rorivire::Rorivire(float left, float top, float right, float bottom, NotifyFunctionType notify)
    : Y(top), NotifyFunction(notify)
{
    // The overlay pass names the screen when it first draws; a panel opened
    // before that (the menu that starts with the first level) is measured
    // against the back buffer that pass will name.
    if (processScreenSpec.GetPixelMap() == nullptr) processScreenSpec.FollowHostBackBuffer();
    MoreLine = new QvText;
    MoreLine->SetText(MoreText);
    MoreLine->SetColor(R, G, B);
    MoreLine->Show(false);
    MoreLine->SetMarquee(true);
    // The marker sits with its bottom on the panel's bottom edge, and UpdateText uses its Y as the
    // page limit.
    MoreLine->SetPosition(left, bottom - MoreLine->GetHeight());

    float l = left, t = top, r = right, b = bottom;
    // The fractions are turned into screen pixels before the box is made.
    processScreenSpec.FractionsToPixels(l, t);
    processScreenSpec.FractionsToPixels(r, b);
    const std::int32_t lpx = RorivirePixel(l), tpx = RorivirePixel(t);
    const std::int32_t rpx = RorivirePixel(r), bpx = RorivirePixel(b);
    // The box may be null when the hook or manager makes none; every later services call checks
    // for that.
    Window = g_links.CreateBox(lpx, tpx, rpx, bpx);

    ++g_openCount;

    // The box in screen coordinates: the client area starts a border in
    // from the window's left edge and a caption down from its top.
    win32::RECT w{}, k{};
    if (win32::HWND active = win32::GetActiveWindow(); active != nullptr) {
        win32::GetWindowRect(active, &w);
        win32::GetClientRect(active, &k);
    }
    // This is the same border and caption split as ClientClipRect. With no active window both
    // rectangles stay zero, so the box offsets are used as screen coordinates.
    const int border = ((w.right - w.left) - k.right) / 2;
    const int caption = (w.bottom - w.top) - k.bottom - border;
    rect = {w.left + border + lpx, w.top + caption + tpx, w.left + border + rpx, w.top + caption + bpx};

    // The clip in force before this panel is saved, so that closing it can put that clip back.
    win32::GetClipCursor(&prevRect);
    if (g_links.leaveCrosshairMode != nullptr)
        g_links.leaveCrosshairMode();
    else
        LeaveCrosshairMode();
    win32::ClipCursor(&rect);
    // The cursor is centred in the box after crosshair mode is left, which itself moves the
    // cursor.
    win32::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

Rorivire::~Rorivire()
{
    // Items and queued lines are freed while MoreLine still exists, because both Clear methods
    // hide it.
    ClearItems();
    ClearReservoir();
    delete MoreLine;
    delete[] rolloverSound;
    delete[] clickSound;
    g_links.Delete(Window);
    --g_openCount;
    // prevRect is this panel's own saved clip, so the clip is restored correctly only when panels
    // close in the reverse of the order they opened.
    if (g_openCount > 0) {
        // The panel opened before this one holds the cursor again.
        win32::ClipCursor(&prevRect);
    } else {
        if (g_links.enterCrosshairMode != nullptr)
            g_links.enterCrosshairMode();
        else
            EnterCrosshairMode();
        if (g_links.clipCursorToClient != nullptr)
            g_links.clipCursorToClient();
        else
            ClipCursorToClient();
    }
}

void Rorivire::AddText(const char* text)
{
    // For example, "a\nb" gives "a" and "b"; "a\n" gives only "a"; "a\n\nb" keeps the empty middle
    // line; "" gives nothing.
    if (text == nullptr) return;
    // Every line feed ends a line; what follows the last one is a line of
    // its own when it is not empty.
    const char* start = text;
    for (const char* c = text;; ++c) {
        if (*c == '\n' || *c == '\0') {
            // A line feed always ends a line, even an empty one. The final null adds a line only
            // when characters are pending.
            if (*c == '\n' || c != start) Reservoir.AddAtTail(CopyText(std::string(start, c).c_str()));
            if (*c == '\0') break;
            start = c + 1;
        }
    }
}

void Rorivire::ClearItems()
{
    // Each cell is deleted before Remove, whose return value is used to continue the loop.
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = ItemList.Remove(cell))
        delete cell->GetItem();
    // Resetting Y to the box top makes the next page start at the top again.
    Y = g_links.Coordinate(Window, QV_COORD_TOP);
    MoreLine->Show(false);
    // Resetting steppedIndex means keyboard stepping on a new page starts over.
    steppedIndex = -1;
}

void Rorivire::ClearReservoir()
{
    for (auto* cell = Reservoir.GetHead(); cell != nullptr; cell = Reservoir.Remove(cell))
        delete[] cell->GetItem();
    // Y is reset here too, because a cleared reservoir also means the text starts over.
    Y = g_links.Coordinate(Window, QV_COORD_TOP);
    MoreLine->Show(false);
}

bool Rorivire::Checked(const char* name) const
{
    // Only the first checkbox with that name answers, and a null name matches nothing, which gives
    // false.
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const Item* item = cell->GetItem();
        if (name != nullptr && item->HasCheckBox() && std::strcmp(item->CheckBoxName, name) == 0)
            return item->Checked();
    }
    return false;
}

void Rorivire::SetChecked(const char* name, bool flag)
{
    // Unlike Checked, every checkbox sharing the name is set.
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        Item* item = cell->GetItem();
        if (name != nullptr && item->HasCheckBox() && std::strcmp(item->CheckBoxName, name) == 0)
            item->SetCheckBoxState(flag);
    }
}

float Rorivire::Percentage(const char* name) const
{
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        const Item* item = cell->GetItem();
        if (name != nullptr && item->HasSlider() && std::strcmp(item->SliderName, name) == 0)
            return item->PercentFilled();
    }
    // -1 means no slider has that name, which no valid fraction can be.
    return -1.0f;
}

void Rorivire::SetPercentage(const char* name, float fraction)
{
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        Item* item = cell->GetItem();
        if (name != nullptr && item->HasSlider() && std::strcmp(item->SliderName, name) == 0)
            item->SetPercentFilled(fraction);
    }
}

void Rorivire::SetSound(char*& sound, const char* name)
{
    // The old copy is freed first; the new copy is owned by the panel and freed in the destructor.
    delete[] sound;
    sound = CopyText(name);
}

bool Rorivire::Update()
{
    bool notified = false;
    // Options are handled before text, so a click that chooses an option is consumed before
    // MoreKeyHandled can see it.
    const bool finished = UpdateOptions(notified);
    // After the callback the panel may be gone: its answer is all there is.
    if (notified) return finished;
    // Returning false means the panel is not finished; only a notify callback can report true.
    if (MoreKeyHandled()) UpdateText();
    return false;
}

bool Rorivire::MoreKeyHandled()
{
    // With the marker hidden, text is free to flow.
    if (!MoreLine->IsVisible()) return true;
    if (!g_links.MouseOver(Window) || krHostLeftButton() == 0) return false;
    // The click is consumed so nothing else reads it this pass; the next page then starts from an
    // empty item list.
    krHostSetLeftButton(0);
    MoreLine->Show(false);
    ClearItems();
    return true;
}

void Rorivire::UpdateText()
{
    // Lines move across until the reservoir is empty or the marker is shown.
    while (!Reservoir.IsEmpty() && !MoreLine->IsVisible()) {
        auto* cell = Reservoir.GetHead();
        Item* item = ParseFromLine(cell->GetItem());
        // The item is parsed at the current Y, so its bottom tells whether it fits on this page.
        const float bottom = item->GetBottomY();
        // A line that ends below the marker waits for the next page, unless
        // the page is still empty: a line taller than a whole page would
        // otherwise hold the panel on " << more >> " for ever.
        if (bottom > MoreLine->GetY() && !ItemList.IsEmpty()) {
            // The parsed item is dropped, and its line stays at the head of Reservoir to be parsed
            // again on the next page.
            delete item;
            MoreLine->Show(true);
            break;
        }
        delete[] cell->GetItem();
        Reservoir.Remove(cell);
        // A negative bottom leaves Y unchanged; otherwise the next line starts 0.005 below this
        // one.
        if (bottom >= 0.0f) Y = bottom + 0.005f;
        ItemList.AddAtTail(item);
    }
}

bool Rorivire::Choose(Item* item, bool& notified)
{
    PlayPanelSound(clickSound);
    // The callback is copied to a local before the call because the panel may be destroyed inside
    // it.
    const NotifyFunctionType notify = NotifyFunction;
    const char* identifier = item->GetOptionIdentifier();
    // An item chosen by its hot key need not be an option; with no
    // identifier there is nothing to report.
    if (notify == nullptr || identifier == nullptr) return false;
    // notified is set before the call, so Update returns without touching members that may already
    // be freed.
    notified = true;
    return notify(identifier);
}

bool Rorivire::UpdateOptions(bool& notified)
{
    Item* selected = nullptr;
    int mouseIndex = -1;
    int index = 0;
    // One pass lights options under the mouse, unlights the rest and counts the items.
    for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise(), ++index) {
        Item* item = cell->GetItem();
        const bool over = item->MouseOver();
        // If several items are under the mouse, the last one wins.
        if (over) mouseIndex = index;
        if (item->GetOptionIdentifier() != nullptr) {
            if (!over) {
                item->SetLighting(false);
                // The shared index is cleared only if this panel's item at that index was the lit
                // one.
                if (g_lastLit == index) g_lastLit = -1;
            } else {
                if (g_lastLit != index) {
                    PlayPanelSound(rolloverSound);
                    g_lastLit = index;
                }
                item->SetLighting(true);
                selected = item;
            }
        }
        // Checkboxes and sliders are selected when hovered even without an identifier, but they
        // are not lit.
        if (over && (item->HasCheckBox() || item->HasSlider())) selected = item;
    }
    const int count = index;

    if (const int key = GetNewlyPressedKey(); key >= 0) {
        // A hot key overrides the mouse. When several items share a key, the last one in the list
        // wins, and 0 never matches.
        for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
            if (cell->GetItem()->HotKey != 0 && cell->GetItem()->HotKey == key) selected = cell->GetItem();
    }

    if (selected != nullptr && krHostLeftButton() != 0) {
        // The click is consumed so it acts once.
        krHostSetLeftButton(0);
        if (selected->HasCheckBox()) {
            selected->SetCheckBoxState(!selected->Checked());
        } else if (selected->HasSlider()) {
            int mx = 0, my = 0;
            krHostGetMousePos(mx, my);
            const std::int32_t left =
                RorivirePixel(g_links.Coordinate(selected->SliderBoxImage, QV_COORD_LEFT | QV_COORD_PIXELS));
            // The fraction is the mouse offset from the slider box's left over the bar's full
            // width. For example, left 100, width 200 and mouse 150 give 0.25; the result is then
            // clamped to 0–1.
            float fraction = selected->SliderBarMaxWidth > 0 ? static_cast<float>(std::int64_t{mx} - left) /
                                                                   static_cast<float>(selected->SliderBarMaxWidth)
                                                             : 0.0f;
            if (fraction < 0.0f) fraction = 0.0f;
            if (fraction > 1.0f) fraction = 1.0f;
            selected->SetPercentFilled(fraction);
        } else {
            return Choose(selected, notified);
        }
    }

    const std::int64_t now = win32::timeGetTime();
    // Navigation and the use key are both rate-limited; a click above is not.
    if (now - NavigationInterval <= g_lastNavigation) return false;
    int current = g_lastLit != -1 ? g_lastLit : mouseIndex;
    // A stepped index is used only while it still lies within this page's count.
    if (current == -1 && steppedIndex < count) current = steppedIndex;
    if (GetActionKeyState(ACTION_SELECT_NEXT) == 1 && count > 1) {
        // Stepping from -1 lands on item 0.
        StepSelection(current, 1, count);
        g_lastNavigation = now;
    }
    if (GetActionKeyState(ACTION_SELECT_LAST) == 1 && count > 1) {
        // Starting from 0 and stepping back wraps to count-1.
        if (current == -1) current = 0;
        StepSelection(current, -1, count);
        g_lastNavigation = now;
    }
    if (GetActionKeyState(ACTION_USE_ITEM) == 1 && selected != nullptr) {
        g_lastNavigation = now;
        // Anything that is not a checkbox, sliders included, is passed to Choose.
        if (selected->HasCheckBox())
            selected->SetCheckBoxState(!selected->Checked());
        else
            return Choose(selected, notified);
    }
    return false;
}

void Rorivire::StepSelection(int& index, int direction, int count)
{
    const float boxLeft = g_links.Coordinate(Window, QV_COORD_LEFT | QV_COORD_PIXELS);
    const float boxTop = g_links.Coordinate(Window, QV_COORD_TOP | QV_COORD_PIXELS);
    const float boxRight = g_links.Coordinate(Window, QV_COORD_RIGHT | QV_COORD_PIXELS);
    const float boxBottom = g_links.Coordinate(Window, QV_COORD_BOTTOM | QV_COORD_PIXELS);
    for (int step = 0; step < count; ++step) {
        // This formula keeps the index in range for negative values. For example, with count 3:
        // ((0 - 1) % 3 + 3) % 3 = 2.
        index = ((index + direction) % count + count) % count;
        int i = 0;
        const Item* item = nullptr;
        // The list is walked to the index on every step; count equals the list length, so an item
        // is always found.
        for (auto* cell = ItemList.GetHead(); cell != nullptr; cell = cell->GetCellTailwise(), ++i)
            if (i == index) item = cell->GetItem();
        const float left = item->GetCoordinate(QV_COORD_LEFT | QV_COORD_PIXELS);
        const float right = item->GetCoordinate(QV_COORD_RIGHT | QV_COORD_PIXELS);
        const float top = item->GetCoordinate(QV_COORD_TOP | QV_COORD_PIXELS);
        const float bottom = item->GetCoordinate(QV_COORD_BOTTOM | QV_COORD_PIXELS);
        const std::int32_t cx = RorivirePixel((left + right) / 2.0f);
        const std::int32_t cy = RorivirePixel((top + bottom) / 2.0f);
        // The mouse is moved to the item's centre, which the next UpdateOptions reads as hovering
        // over it.
        krHostSetMousePos(cx, cy);
        steppedIndex = index;
        const auto fx = static_cast<float>(cx), fy = static_cast<float>(cy);
        // Items whose centre lies outside the box are skipped. After count steps without a hit,
        // the loop ends back where it started.
        if (boxLeft <= fx && fx <= boxRight && boxTop <= fy && fy <= boxBottom) break;
    }
}

// ---- notify callbacks ----

bool NotifyGlobalGEMOfChatMessage(const char* optionIdentifier)
{
    // A null identifier schedules the bare prefix.
    const std::string entry = std::string("RORIVIRESELECTED") + (optionIdentifier != nullptr ? optionIdentifier : "");
    if (g_links.slipSchedule != nullptr)
        g_links.slipSchedule(entry.c_str(), 0);
    else
        GameEngine.SlipSchedule(entry.c_str(), 0);
    // Returning false tells Update the panel is not finished.
    return false;
}

bool NotifyGlobalGEMOfObjectPicked(const char* optionIdentifier)
{
    if (g_links.objectSelected != nullptr)
        g_links.objectSelected(FirstCharacter(optionIdentifier));
    else
        GameEngine.ObjectSelected(FirstCharacter(optionIdentifier));
    // Only the first character of the identifier is passed, '\0' when there is none, and the panel
    // reports itself finished.
    return true;
}

// The identifier is ignored, and any choice finishes the panel.
bool NotifyQVErrors(const char*) { return true; }
