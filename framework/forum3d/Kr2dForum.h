// The 2D forum (forum id 1): an ordered list of 2D delegates that it draws
// into the stage's back buffer once per pass (phase 5), collecting the
// screen rectangles they cover and handing this pass's and the last pass's
// bounds to the display surface. The game does not create it.
#pragma once

#include <cstdint>

#include "framework/KrDelegate.h"
#include "framework/KrForum.h"
#include "framework/math/KrVector.h"

struct vx_pixelmap;
struct KrSchedItem;
struct KrEventHandler;
struct KrEventRecord;

// A delegate that the 2D forum draws: it answers its bounds (top-left
// position and far corner, in pixels) and draws itself into a buffer.
class Kr2dDelegate : public KrDelegate {
public:
    explicit Kr2dDelegate(KrActor* owner) : KrDelegate(owner) {}
    // Leaves its forum's list.
    ~Kr2dDelegate() override;
    virtual void getBounds(KrVector2& position, KrVector2& farCorner);
    virtual void draw(vx_pixelmap* backBuffer);

    class Kr2dForum* forum = nullptr;
    Kr2dDelegate* previous = nullptr;
    Kr2dDelegate* next = nullptr;
};

class Kr2dForum : public KrForum {
public:
    static constexpr int MaxDirtyRects = 16;

    Kr2dForum();
    // Removes the draw task and the size handler and deletes every delegate
    // still in the list, head first.
    ~Kr2dForum() override;

    // Registers the WM_SIZE handler (priority 9).
    void activate() override;
    // After `after`, or at the tail without it. Answers null.
    vx_actor* addDelegate(KrDelegate* after, KrDelegate* newDelegate) override;
    virtual int removeDelegate(KrDelegate* delegate);

    int getWidth() const { return static_cast<int>(size.x); }
    int getHeight() const { return static_cast<int>(size.y); }

    static void draw(void* forum);
    static void collectBounds(Kr2dDelegate* delegate);
    static int onSize(std::uint32_t message, KrEventRecord* record, void* forum);

    KrVector2 origin;
    KrVector2 size;
    Kr2dDelegate* first;
    void (*boundsCallback)(Kr2dDelegate* delegate);
    std::int32_t dirtyRects[MaxDirtyRects][4];
    std::int32_t dirtyCount;
    std::int32_t dirtyBounds[4];
    std::int32_t previousBounds[4];
    KrSchedItem* renderTask;
    KrEventHandler* sizeHandler;
};

KrForum* kr2dCreateForum();
