#include "framework/forum3d/Kr2dForum.h"

#include <gtest/gtest.h>

#include "framework/KrActor.h"
#include "framework/display/tests/KrDisplayTestSupport.h"

namespace {

class Box2d : public Kr2dDelegate {
public:
    Box2d(KrActor* owner, float x, float y, float x2, float y2, int* drawn)
        : Kr2dDelegate(owner), x(x), y(y), x2(x2), y2(y2), drawn(drawn)
    {}
    void getBounds(KrVector2& position, KrVector2& farCorner) override
    {
        position.setValue(x, y);
        farCorner.setValue(x2, y2);
    }
    void draw(vx_pixelmap* back) override
    {
        if (back) ++*drawn;
    }
    float x, y, x2, y2;
    int* drawn;
};

using Forum2d = krtest::DisplayTest;

TEST_F(Forum2d, DelegatesKeepTheirListOrder)
{
    ASSERT_EQ(openStage(), 0);
    Kr2dForum forum;
    EXPECT_EQ(forum.getWidth(), 64);
    EXPECT_EQ(forum.getHeight(), 48);
    int drawn = 0;
    KrActor a1, a2, a3;
    auto* d1 = new Box2d(&a1, 0, 0, 1, 1, &drawn);
    auto* d2 = new Box2d(&a2, 0, 0, 1, 1, &drawn);
    auto* d3 = new Box2d(&a3, 0, 0, 1, 1, &drawn);
    forum.addDelegate(nullptr, d1);
    forum.addDelegate(d1, d2);  // after the tail: the new tail
    EXPECT_EQ(d1->next, d2);
    EXPECT_EQ(d2->previous, d1);
    EXPECT_EQ(d2->next, nullptr);
    forum.addDelegate(d1, d3);  // between the two
    EXPECT_EQ(d1->next, d3);
    EXPECT_EQ(d3->next, d2);
    forum.removeDelegate(d1);  // the head goes: the next one heads the list
    EXPECT_EQ(forum.first, d3);
    EXPECT_EQ(d3->previous, nullptr);
    // The actors own the delegates; the forum's list empties as they go.
}

TEST_F(Forum2d, TheDrawTaskDrawsAndItsBoundsOnlyGrow)
{
    ASSERT_EQ(openStage(), 0);
    auto* forum = new Kr2dForum;
    forum->activate();
    int drawn = 0;
    KrActor a1;
    auto* d1 = new Box2d(&a1, 10, 5, 19, 9, &drawn);
    forum->addDelegate(nullptr, d1);
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(drawn, 1);
    const vx_pixelmap* back = krHostBackBuffer();
    ASSERT_NE(back, nullptr);
    const int ox = back->origin_x, oy = back->origin_y;
    EXPECT_EQ(forum->dirtyRects[0][0], 10 - ox);
    EXPECT_EQ(forum->dirtyRects[0][3], 9 - oy);
    const std::int32_t before[4] = {forum->dirtyBounds[0], forum->dirtyBounds[1], forum->dirtyBounds[2],
                                    forum->dirtyBounds[3]};
    d1->x2 = 12;  // smaller: the bounds keep their size
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(drawn, 2);
    EXPECT_EQ(forum->dirtyBounds[2], before[2]);
    EXPECT_EQ(forum->previousBounds[2], before[2]);
    // The forum's destructor deletes the delegates still listed (which
    // leave their actors) and takes out its draw task.
    delete forum;
    EXPECT_EQ(a1.getDelegate(), nullptr);
    title.scheduler->runPhase(krThePresentationPhase);
    EXPECT_EQ(drawn, 2);
}

}  // namespace
