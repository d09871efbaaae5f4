/*
 * Checks the one-to-one link between a KrActor and its KrDelegate. Deleting the actor deletes the
 * delegate once without calling the actor's detachDelegate, while deleting the delegate calls it
 * and clears the actor's link. Misuse raises assertions that TraceCapture records and
 * krtest::stopCount counts, and the links stay as they were.
 */
#include "framework/KrActor.h"

#include <gtest/gtest.h>

#include "framework/KrDelegate.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Lives outside both objects so the tallies can still be read after they are deleted.
struct Counts {
    int detaches = 0;
    int delegatesDeleted = 0;
};

// Counts each detach, then runs the base version so the link is still cleared.
class CountingActor : public KrActor {
public:
    explicit CountingActor(Counts& counts) : counts(counts) {}
    void detachDelegate() override
    {
        ++counts.detaches;
        KrActor::detachDelegate();
    }
    Counts& counts;
};

class CountingDelegate : public KrDelegate {
public:
    CountingDelegate(KrActor* actor, Counts& counts) : KrDelegate(actor), counts(counts) {}
    ~CountingDelegate() override { ++counts.delegatesDeleted; }
    Counts& counts;
};

TEST(KrActor, DeletingTheActorDeletesItsDelegateOnceWithoutCallingBack)
{
    Counts counts;
    auto* actor = new CountingActor(counts);
    auto* delegate = new CountingDelegate(actor, counts);
    EXPECT_EQ(actor->getDelegate(), delegate);
    EXPECT_EQ(delegate->getActor(), actor);
    // Captured so that any assertion raised during the delete would show in stopCount.
    krtest::TraceCapture capture;
    delete actor;
    EXPECT_EQ(counts.delegatesDeleted, 1);
    EXPECT_EQ(counts.detaches, 0);
    EXPECT_EQ(krtest::stopCount(), 0);
}

TEST(KrActor, DeletingTheDelegateDetachesIt)
{
    Counts counts;
    CountingActor actor(counts);
    delete new CountingDelegate(&actor, counts);
    EXPECT_EQ(counts.detaches, 1);
    EXPECT_EQ(actor.getDelegate(), nullptr);
}

TEST(KrActor, MisuseIsAssertedAndLeavesTheLinksSound)
{
    krtest::TraceCapture capture;
    KrActor actor;
    actor.detachDelegate();  // none attached
    EXPECT_EQ(krtest::stopCount(), 1);
    EXPECT_NE(capture.all().find("delegate failed!"), std::string::npos);

    KrDelegate* first = krCreateDelegate(&actor);
    // A second delegate for the same actor is refused; the first stays.
    auto* second = new KrDelegate(&actor);
    EXPECT_EQ(krtest::stopCount(), 2);
    EXPECT_NE(capture.all().find("!delegate failed!"), std::string::npos);
    EXPECT_EQ(actor.getDelegate(), first);
    delete second;  // asserts it is not the actor's, and leaves the actor's link
    EXPECT_EQ(krtest::stopCount(), 3);
    EXPECT_NE(capture.all().find("actor->getDelegate() == this failed!"), std::string::npos);
    EXPECT_EQ(actor.getDelegate(), first);

    // A delegate made without an actor is only reported when it is deleted, by the actor
    // assertion.
    KrDelegate* orphan = krCreateDelegate(nullptr);
    delete orphan;
    EXPECT_EQ(krtest::stopCount(), 4);
    EXPECT_NE(capture.all().find("actor failed!"), std::string::npos);
}

TEST(KrActor, CreatorsMakeBaseObjects)
{
    KrActor* actor = krCreateActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->getDelegate(), nullptr);
    actor->init();
    KrDelegate* delegate = krCreateDelegate(actor);
    EXPECT_EQ(actor->getDelegate(), delegate);
    delete actor;
}

}  // namespace
