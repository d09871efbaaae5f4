/*
 * Tests how the forum table builds forums lazily through krRTGetForum. SetUp puts counting
 * creators in entries 0 and 1, a creator that returns null in entry 2, and a recording viewport
 * hook. TearDown deletes the forums and clears every creator and the hook, so no test sees
 * another's forums. The shared g_counts records creator calls, activations, viewport calls and the
 * current forum at activation, and SetUp resets it before each test.
 */
#include "framework/KrForum.h"

#include <gtest/gtest.h>

#include "framework/tests/KrTestSupport.h"

namespace {

struct Counts {
    int created = 0;
    int activated = 0;
    int viewports = 0;
    // Origin and size start at -1, so a test can tell whether the viewport hook wrote them.
    KrVector2 origin{-1.0f, -1.0f};
    KrVector2 size{-1.0f, -1.0f};
    // Records KrForum::currentForum as seen inside activate(); the first test expects the new
    // forum here, so it is made current before activate runs.
    KrForum* currentWhenActivated = nullptr;
};
// Held globally because the creators and the hook take no context of their own.
Counts g_counts;

class CountingForum : public KrForum {
public:
    void activate() override
    {
        ++g_counts.activated;
        g_counts.currentWhenActivated = currentForum;
    }
};

KrForum* createCounting()
{
    ++g_counts.created;
    return new CountingForum;
}

// Counts the call but yields no forum, giving an entry whose creation fails.
KrForum* createNothing()
{
    ++g_counts.created;
    return nullptr;
}

// Installed as krRT3dForumViewport; keeps only the last origin and size it was given.
void setViewport(KrForum*, const KrVector2& origin, const KrVector2& size)
{
    ++g_counts.viewports;
    g_counts.origin = origin;
    g_counts.size = size;
}

class Forums : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_counts = Counts{};
        krRTForumTable[0].creator = createCounting;
        krRTForumTable[1].creator = createCounting;
        krRTForumTable[2].creator = createNothing;
        krRT3dForumViewport = setViewport;
    }
    void TearDown() override
    {
        // Forums are deleted before the creators are cleared, and every table entry is cleared,
        // not only entries 0 to 2.
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
    }
};

TEST_F(Forums, ForumIsCreatedAndActivatedOnceAndBecomesCurrent)
{
    // Cleared first so the later check proves krRTGetForum set it.
    KrForum::currentForum = nullptr;
    KrForum* forum = krRTGetForum(0);
    ASSERT_NE(forum, nullptr);
    // The second call returns the cached instance, so created stays at 1.
    EXPECT_EQ(krRTGetForum(0), forum);
    EXPECT_EQ(g_counts.created, 1);
    EXPECT_EQ(g_counts.activated, 1);
    EXPECT_EQ(KrForum::currentForum, forum);
    EXPECT_EQ(g_counts.currentWhenActivated, forum);
    EXPECT_EQ(krRTForumTable[0].instance, forum);
}

TEST_F(Forums, OnlyThe3dForumGetsItsViewport)
{
    // Entry 1 gets no viewport call; entry 0 gets one with origin (0, 0) and size (320, 240).
    krRTGetForum(1);
    EXPECT_EQ(g_counts.viewports, 0);
    krRTGetForum(0);
    EXPECT_EQ(g_counts.viewports, 1);
    EXPECT_EQ(g_counts.origin.x, 0.0f);
    EXPECT_EQ(g_counts.origin.y, 0.0f);
    EXPECT_EQ(g_counts.size.x, 320.0f);
    EXPECT_EQ(g_counts.size.y, 240.0f);
}

TEST_F(Forums, EmptyEntriesGiveNullAndAreTriedAgain)
{
    // A null result is not stored, so the next call runs the creator again: created goes from 1 to
    // 2 while activated stays 0.
    EXPECT_EQ(krRTGetForum(2), nullptr);
    EXPECT_EQ(krRTGetForum(2), nullptr);
    EXPECT_EQ(g_counts.created, 2);
    EXPECT_EQ(g_counts.activated, 0);
    // Entry 4 has no creator at all.
    EXPECT_EQ(krRTGetForum(4), nullptr);
    // An entry with no creator returns null without counting a creation.
    EXPECT_EQ(g_counts.created, 2);
}

TEST_F(Forums, IdsOutOfRangeAreAsserted)
{
    // Each out-of-range id returns null and fails one assertion, 2 in all, and no creator is
    // called.
    krtest::TraceCapture capture;
    EXPECT_EQ(krRTGetForum(-1), nullptr);
    EXPECT_EQ(krRTGetForum(krRTForumLength), nullptr);
    EXPECT_EQ(krtest::stopCount(), 2);
    EXPECT_NE(capture.all().find("id >= 0 failed!"), std::string::npos);
    EXPECT_NE(capture.all().find("id < krRTForumLength failed!"), std::string::npos);
    EXPECT_EQ(g_counts.created, 0);
}

TEST_F(Forums, BaseForumDoesNothing)
{
    // The base forum's activate has no effect the test can see, and addDelegate returns null.
    KrForum* forum = krCreateForum();
    ASSERT_NE(forum, nullptr);
    forum->activate();
    EXPECT_EQ(forum->addDelegate(nullptr, nullptr), nullptr);
    delete forum;
}

}  // namespace
