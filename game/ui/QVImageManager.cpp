/*
 * Implements the image manager: tickets, drawing order and shared pictures. Each create checks
 * that the lists exist, then Issue puts the new image at the head of the image list and its ticket
 * at the head of the ticket list. The ticket remembers both cells, so later calls reach them
 * without a search. Pictures go through TakePicture, which reuses an entry whose spec compares
 * equal and raises its count, and ReleasePicture, which frees the entry when its count falls to
 * zero. DrawAll walks the image list from tail to head, so the head lies on top.
 */
#include "game/ui/QVImageManager.h"

#include <algorithm>

#include "framework/display/KrDisplayHost.h"
#include "game/base/QVScreenSpec.h"
#include "game/ui/QVImageBar.h"
#include "game/ui/QVImageBase.h"
#include "game/ui/QVImageChat.h"
#include "game/ui/QVImageGeometryPixelMap.h"
#include "game/ui/QVImagePixelMap.h"

QVImageManager processImageManager;

QVImageManager::~QVImageManager() { Destroy(); }

void QVImageManager::Init(QVScreenSpec* screenSpec)
{
    screen = screenSpec;
    // Only images is tested because the three lists are made together here and freed together in
    // Destroy.
    if (images != nullptr) return;
    images = new LList<QVImageBase*>;
    pictures = new LList<PictureEntry*>;
    tickets = new LList<Ticket*>;
}

void QVImageManager::Destroy()
{
    if (tickets != nullptr) {
        // Delete removes the head ticket on each turn, so the loop ends when the list is empty.
        // Delete returns at once once the image list is gone, so the tickets must be deleted while
        // it still exists; otherwise this loop would never empty.
        while (LCell<Ticket*>* cell = tickets->GetHead())
            Delete(cell->GetItem());
    }
    delete tickets;
    tickets = nullptr;
    delete images;
    images = nullptr;
    // Every picture went with the last ticket that used it.
    if (pictures != nullptr) {
        // Any entry still listed is freed here without its count being looked at.
        for (LCell<PictureEntry*>* cell = pictures->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            PictureEntry* entry = cell->GetItem();
            delete entry->picture;
            delete entry->spec;
            delete entry;
        }
    }
    delete pictures;
    pictures = nullptr;
    // The back buffer the last pass pointed the spec at goes with the
    // display; nobody may measure the screen by it any more.
    if (screen != nullptr) screen->SetPixelMap(nullptr);
    screen = nullptr;
}

QVPixelMap* QVImageManager::TakePicture(const QVPixelMap::ImageFileSpec& spec)
{
    // Equal specs have the same type and the same file name compared case-sensitively; a spec
    // without a name matches only another without one.
    for (LCell<PictureEntry*>* cell = pictures->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        PictureEntry* entry = cell->GetItem();
        if (*entry->spec == spec) {
            // Example: a second CreatePixelMap for the same file finds this entry at 1, raises it
            // to 2 and returns the same picture, so the file is read once.
            ++entry->references;
            return entry->picture;
        }
    }
    // A picture that fails to load still gets its entry, empty.
    auto* entry = new PictureEntry{new QVPixelMap::ImageFileSpec(spec), nullptr, 1};
    // The picture loads from the entry's own copy of the spec; the count of 1 is the caller's
    // share.
    entry->picture = new QVPixelMap(*entry->spec);
    pictures->AddAtHead(entry);
    return entry->picture;
}

void QVImageManager::ReleasePicture(QVPixelMap* picture)
{
    if (pictures == nullptr || picture == nullptr) return;
    for (LCell<PictureEntry*>* cell = pictures->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
        PictureEntry* entry = cell->GetItem();
        // Matched by pointer, not by spec, since the caller holds only the picture.
        if (entry->picture != picture) continue;
        // Example: two images share a picture at 2. Releasing one leaves 1 and keeps it; releasing
        // the other reaches 0 and frees the picture, its spec copy and the entry.
        if (--entry->references <= 0) {
            pictures->Remove(cell);
            delete entry->picture;
            delete entry->spec;
            delete entry;
        }
        return;
    }
}

QVImageManager::Ticket* QVImageManager::Issue(QVImageBase* image, std::uint8_t kind)
{
    auto* ticket = new Ticket;
    ticket->kind = kind;
    // The image goes to the head, which DrawAll reaches last, so a new image is drawn on top of
    // the older ones.
    ticket->imageCell = images->AddAtHead(image);
    ticket->ticketCell = tickets->AddAtHead(ticket);
    return ticket;
}

QVImageManager::Ticket* QVImageManager::CreateBar(std::int32_t left, std::int32_t top, std::int32_t right,
                                                  std::int32_t bottom, std::uint32_t colour)
{
    if (!IsInitialised()) return nullptr;
    return Issue(new QVImageBar(left, top, right, bottom, colour), Ticket::Plain);
}

QVImageManager::Ticket* QVImageManager::CreateChat(std::int32_t left, std::int32_t top, std::int32_t right,
                                                   std::int32_t bottom)
{
    if (!IsInitialised()) return nullptr;
    return Issue(new QVImageChat(left, top, right, bottom), Ticket::Plain);
}

QVImageManager::Ticket* QVImageManager::CreatePixelMap(const QVPixelMap::ImageFileSpec& spec, std::int32_t x,
                                                       std::int32_t y)
{
    if (!IsInitialised()) return nullptr;
    // The share is taken before the image exists. A picture that failed to load is still shared;
    // its image then measures 0 and draws nothing.
    QVPixelMap* picture = TakePicture(spec);
    return Issue(new QVImagePixelMap(picture, x, y), Ticket::Picture);
}

QVImageManager::Ticket* QVImageManager::CreateGeometryPixelMap(const QVPixelMap::ImageFileSpec& spec, std::int32_t left,
                                                               std::int32_t top, std::int32_t right,
                                                               std::int32_t bottom)
{
    if (!IsInitialised()) return nullptr;
    QVPixelMap* picture = TakePicture(spec);
    // The quad gets the manager's screen spec, which it reads for the screen's size.
    return Issue(new QVImageGeometryPixelMap(picture, screen, left, top, right, bottom), Ticket::Picture);
}

void QVImageManager::Delete(Ticket* ticket)
{
    if (ticket == nullptr || !IsInitialised()) return;
    QVImageBase* image = ticket->imageCell != nullptr ? ticket->imageCell->GetItem() : nullptr;
    // Only picture tickets carry a share to give back. The casts find which of the two picture
    // image types holds it; if the image is neither, picture stays null and ReleasePicture does
    // nothing.
    if (ticket->kind == Ticket::Picture && image != nullptr) {
        QVPixelMap* picture = nullptr;
        if (auto* flat = dynamic_cast<QVImagePixelMap*>(image))
            picture = flat->GetPicture();
        else if (auto* quad = dynamic_cast<QVImageGeometryPixelMap*>(image))
            picture = quad->GetPicture();
        // The image goes first: the quad's material still points at the
        // picture's pixelmap until it is freed.
        images->Remove(ticket->imageCell);
        delete image;
        ReleasePicture(picture);
    } else {
        images->Remove(ticket->imageCell);
        delete image;
    }
    // The ticket leaves its list last and is freed, so its cells are no longer reachable through
    // it.
    tickets->Remove(ticket->ticketCell);
    delete ticket;
}

void QVImageManager::MoveTo(Ticket* ticket, std::int32_t x, std::int32_t y)
{
    if (QVImageBase* image = GetImage(ticket)) image->MoveTo(x, y);
}

void QVImageManager::BringToFront(Ticket* ticket)
{
    if (ticket == nullptr || !IsInitialised()) return;
    // Moving the cell to the head makes DrawAll draw this image last, on top; the stored cell
    // avoids a search.
    images->SendToHead(ticket->imageCell);
}

void QVImageManager::SendToBack(Ticket* ticket)
{
    if (ticket == nullptr || !IsInitialised()) return;
    images->SendToTail(ticket->imageCell);
}

QVImageBase* QVImageManager::GetImage(Ticket* ticket) const
{
    if (ticket == nullptr || ticket->imageCell == nullptr) return nullptr;
    return ticket->imageCell->GetItem();
}

float QVImageManager::GetCoordinate(Ticket* ticket, std::uint32_t selector) const
{
    const QVImageBase* image = GetImage(ticket);
    if (image == nullptr) return 0.0f;
    // Without a screen spec the coordinate is taken against a default-constructed spec, built once
    // on first use.
    static const QVScreenSpec noScreen;
    return ::GetCoordinate(image, selector, screen != nullptr ? *screen : noScreen);
}

void QVImageManager::EdgeBand(float* top, float* bottom) const
{
    // The band starts as the whole screen, from 0 to 1, and each edge image narrows it.
    float bandTop = 0.0f;
    float bandBottom = 1.0f;
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // A height above 0 also proves that screen is set, which the loop dereferences.
    if (images != nullptr && height > 0.0f) {
        for (const LCell<QVImageBase*>* cell = images->GetHead(); cell != nullptr; cell = cell->GetCellTailwise()) {
            const QVImageBase* image = cell->GetItem();
            // Hidden images and those at least half the screen tall are skipped. Example: on a
            // 480-pixel screen an image 240 high is skipped and one 239 high counts.
            if (!image->IsVisible() || 2 * image->Height() >= static_cast<std::int32_t>(height)) continue;
            const float imageTop = ::GetCoordinate(image, QV_COORD_TOP, *screen);
            const float imageBottom = ::GetCoordinate(image, QV_COORD_BOTTOM, *screen);
            // An image reaching the top edge pushes the band's top down to its own bottom; one
            // reaching the bottom edge pulls the band's bottom up to its own top. Example: a bar
            // from 0 to 0.1 gives a top of 0.1, and the largest such value wins.
            if (imageTop <= 0.0f) bandTop = std::max(bandTop, imageBottom);
            if (imageBottom >= 1.0f) bandBottom = std::min(bandBottom, imageTop);
        }
    }
    if (top != nullptr) *top = bandTop;
    if (bottom != nullptr) *bottom = bandBottom;
}

bool QVImageManager::IsMouseOver(Ticket* ticket) const
{
    const QVImageBase* image = GetImage(ticket);
    if (image == nullptr) return false;
    int mouseX = 0;
    int mouseY = 0;
    // The mouse position is read from the host on each call and compared in pixels.
    krHostGetMousePos(mouseX, mouseY);
    // In 64 bits: a picture may sit at the very end of the 32-bit range.
    const std::int64_t left = image->GetX();
    const std::int64_t top = image->GetY();
    const std::int64_t right = left + image->Width();
    const std::int64_t bottom = top + image->Height();
    // Example: an image at (10, 20) that is 30 wide and 40 high takes the mouse from x 10 to 40
    // and y 20 to 60, both ends included.
    return left <= mouseX && mouseX <= right && top <= mouseY && mouseY <= bottom;
}

void QVImageManager::DrawAll()
{
    if (screen == nullptr || images == nullptr) return;
    // Done before the loop so that every image of this pass draws into the current back buffer.
    screen->FollowHostBackBuffer();
    // Tail to head: the head, where new images and those brought to the front go, is drawn last
    // and lies on top.
    for (LCell<QVImageBase*>* cell = images->GetTail(); cell != nullptr; cell = cell->GetCellHeadwise())
        cell->GetItem()->DrawTo(screen);
}

std::size_t QVImageManager::ImageCount() const { return images != nullptr ? images->GetSize() : 0; }

std::size_t QVImageManager::PictureCount() const { return pictures != nullptr ? pictures->GetSize() : 0; }

std::int32_t QVImageManager::PictureReferences(const QVPixelMap::ImageFileSpec& spec) const
{
    if (pictures == nullptr) return 0;
    // Only the first match is returned; TakePicture never makes two entries for equal specs.
    for (LCell<PictureEntry*>* cell = pictures->GetHead(); cell != nullptr; cell = cell->GetCellTailwise())
        if (*cell->GetItem()->spec == spec) return cell->GetItem()->references;
    return 0;
}

void QVImageManagerOpen(vx_pixelmap**) { processImageManager.Init(&processScreenSpec); }

void QVImageManagerDraw() { processImageManager.DrawAll(); }

void QVImageManagerClose() { processImageManager.Destroy(); }
