/*
 * Keeps a doubly linked list of 2D delegates and, from a presentation-phase task, draws each one
 * into the window stage's back buffer, then turns each one's bounds into a screen rectangle.
 * During a pass, a file-level pointer names the forum that the collector writes into. Up to
 * MaxDirtyRects rectangles are kept, and later ones merge into the last slot. The union of all of
 * them, together with the previous pass's union, goes to the display surface. A WM_SIZE handler
 * registered by activate keeps the forum's size in step with the stage.
 */
#include "framework/forum3d/Kr2dForum.h"

#include <cstring>

#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrEventTable.h"
#include "framework/KrSched.h"
#include "framework/KrTitle.h"
#include "framework/KrTrace.h"
#include "framework/display/KrStage.h"
#include "platform/Win32Types.h"

namespace {

// Source name passed to krAssertFailed when addDelegate or removeDelegate gets a delegate that is
// not a Kr2dDelegate.
constexpr const char* kSource = "...\\parts\\forums\\vxengine\\vx2dfrm";

// Set only while draw runs, so the static collectBounds knows which forum's rectangles to grow;
// draw saves and restores it, and the destructor clears it if it still names the dying forum.
Kr2dForum* g_collectorTarget = nullptr;

// Null when there is no stage or the stage is not a window stage; every step that needs the back
// buffer or surface is then skipped.
KrWindowStage* windowStage() { return dynamic_cast<KrWindowStage*>(theStage); }

vx_pixelmap* stageBackBuffer()
{
    KrWindowStage* stage = windowStage();
    vx_pixelmap* back = nullptr;
    if (stage) stage->surface.getBackBuffer(&back);
    return back;
}

// Rectangles are {left, top, right, bottom}; target widens to cover r, e.g. {5,5,10,10} grown by
// {0,8,4,20} becomes {0,5,10,20}.
void grow(std::int32_t target[4], const std::int32_t r[4])
{
    if (r[0] < target[0]) target[0] = r[0];
    if (r[1] < target[1]) target[1] = r[1];
    if (r[2] > target[2]) target[2] = r[2];
    if (r[3] > target[3]) target[3] = r[3];
}

}  // namespace

Kr2dDelegate::~Kr2dDelegate()
{
    if (forum) forum->removeDelegate(this);
}

void Kr2dDelegate::getBounds(KrVector2& position, KrVector2& farCorner)
{
    position.setValue(0, 0);
    farCorner.setValue(0, 0);
}

void Kr2dDelegate::draw(vx_pixelmap* /*backBuffer*/) {}

Kr2dForum::Kr2dForum()
    : origin(0, 0),
      size(0, 0),
      first(nullptr),
      boundsCallback(nullptr),
      dirtyRects{},
      dirtyCount(0),
      dirtyBounds{},
      previousBounds{},
      renderTask(nullptr),
      sizeHandler(nullptr)
{
    int width = 0, height = 0;
    // Without a stage the forum starts at 0 by 0 until a WM_SIZE arrives.
    if (theStage) theStage->getSize(width, height);
    size.setValue(static_cast<float>(width), static_cast<float>(height));
    // The task is kept by its item so that this forum can take out its own
    // task and nothing else.
    if (windowStage() && theTitle && theTitle->scheduler)
        renderTask =
            theTitle->scheduler->insertFunc(krThePresentationPhase, &Kr2dForum::draw, this, this, 1, 1, nullptr);
}

Kr2dForum::~Kr2dForum()
{
    if (renderTask && theTitle && theTitle->scheduler) theTitle->scheduler->release(renderTask);
    renderTask = nullptr;
    if (sizeHandler && theTitle && theTitle->eventMgr) theTitle->eventMgr->removeHandler(win32::WM_SIZE, sizeHandler);
    sizeHandler = nullptr;
    if (g_collectorTarget == this) g_collectorTarget = nullptr;
    // The draw task and size handler are released above, before the delegates are deleted head by
    // head.
    while (first)
        delete first;  // its destructor leaves the list
}

void Kr2dForum::activate()
{
    if (!theTitle || !theTitle->eventMgr) return;
    sizeHandler = theTitle->eventMgr->addHandler(win32::WM_SIZE, &Kr2dForum::onSize, this);
    if (sizeHandler) theTitle->eventMgr->setHandlerPriority(win32::WM_SIZE, sizeHandler, 9);
}

vx_actor* Kr2dForum::addDelegate(KrDelegate* after, KrDelegate* newDelegate)
{
    auto* d = dynamic_cast<Kr2dDelegate*>(newDelegate);
    if (!d) krAssertFailed(kSource, __LINE__, "newDel");
    if (!d) return nullptr;
    // A delegate already in a list, this forum's included, is unlinked first, so re-adding moves
    // it rather than linking it twice.
    if (d->forum) d->forum->removeDelegate(d);
    d->forum = this;
    auto* a = dynamic_cast<Kr2dDelegate*>(after);
    // An `after` that is null, not 2D, or in another forum falls through to the tail append.
    if (a && a->forum == this) {
        d->previous = a;
        d->next = a->next;
        if (a->next) a->next->previous = d;
        a->next = d;
        return nullptr;
    }
    d->next = nullptr;
    if (!first) {
        d->previous = nullptr;
        first = d;
        return nullptr;
    }
    Kr2dDelegate* tail = first;
    while (tail->next)
        tail = tail->next;
    tail->next = d;
    d->previous = tail;
    return nullptr;
}

int Kr2dForum::removeDelegate(KrDelegate* delegate)
{
    auto* d = dynamic_cast<Kr2dDelegate*>(delegate);
    if (!d) krAssertFailed(kSource, __LINE__, "curDel");
    // A delegate not in this forum answers 0 and leaves both lists untouched; 1 means it was
    // unlinked.
    if (!d || d->forum != this) return 0;
    if (d->previous) d->previous->next = d->next;
    if (d->next) d->next->previous = d->previous;
    if (first == d) first = d->next;
    d->previous = d->next = nullptr;
    d->forum = nullptr;
    return 1;
}

void Kr2dForum::collectBounds(Kr2dDelegate* delegate)
{
    Kr2dForum* f = g_collectorTarget;
    vx_pixelmap* back = stageBackBuffer();
    if (!f || !delegate || !back) return;
    KrVector2 position, farCorner;
    delegate->getBounds(position, farCorner);
    // Far corner is inclusive: position (10,20) and far corner (19,29) give width and height 10;
    // with back-buffer origin (5,0) the rectangle becomes {5,20,14,29}.
    const float width = farCorner.x - position.x + 1;
    const float height = farCorner.y - position.y + 1;
    const float x = position.x - static_cast<float>(back->origin_x);
    const float y = position.y - static_cast<float>(back->origin_y);
    const std::int32_t r[4] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                               static_cast<std::int32_t>(x + width - 1), static_cast<std::int32_t>(y + height - 1)};
    grow(f->dirtyBounds, r);
    // Past MaxDirtyRects rectangles, later ones are merged into the last slot, so the count never
    // exceeds the array.
    if (f->dirtyCount < MaxDirtyRects) {
        std::memcpy(f->dirtyRects[f->dirtyCount], r, sizeof r);
        ++f->dirtyCount;
    } else {
        grow(f->dirtyRects[MaxDirtyRects - 1], r);
    }
}

void Kr2dForum::draw(void* data)
{
    auto* f = static_cast<Kr2dForum*>(data);
    if (!f) return;
    // Keeping the previous union lets the surface also redraw the area a delegate covered last
    // pass and has since left.
    std::memcpy(f->previousBounds, f->dirtyBounds, sizeof f->dirtyBounds);
    Kr2dForum* previousTarget = g_collectorTarget;
    g_collectorTarget = f;
    // The old callback and target are restored after the loop, so a nested draw of another forum
    // does not leave them pointing here.
    void (*previous)(Kr2dDelegate*) = f->boundsCallback;
    f->boundsCallback = &Kr2dForum::collectBounds;
    vx_pixelmap* back = stageBackBuffer();
    for (Kr2dDelegate* d = f->first; d; d = d->next) {
        d->draw(back);
        // Called after each delegate draws; collectBounds reads that delegate's bounds through its
        // virtual getBounds.
        if (f->boundsCallback) f->boundsCallback(d);
    }
    f->boundsCallback = previous;
    g_collectorTarget = previousTarget;
    if (KrWindowStage* stage = windowStage()) {
        stage->surface.addDirtyRect(f->dirtyBounds);
        stage->surface.addDirtyRect(f->previousBounds);
    }
}

int Kr2dForum::onSize(std::uint32_t, KrEventRecord*, void* data)
{
    auto* f = static_cast<Kr2dForum*>(data);
    int width = 0, height = 0;
    if (f && theStage) {
        theStage->getSize(width, height);
        f->size.setValue(static_cast<float>(width), static_cast<float>(height));
    }
    // Always answers 1, whether or not a forum and stage were there to resize.
    return 1;
}

KrForum* kr2dCreateForum() { return new Kr2dForum; }
