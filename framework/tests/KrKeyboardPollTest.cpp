#include "framework/KrKeyboardPoll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "framework/KrTitle.h"
#include "framework/tests/KrTestSupport.h"
#include "platform/Input.h"
#include "platform/backend/HeadlessBackend.h"

using namespace win32;

namespace {

constexpr int VkEscape = 27;

class KrKeyboardPollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::headless::Reset();
        platform::input::Reset();
        krFlushAsyncKeys();
        title_.platformData = &platform_;
        theTitle = &title_;
    }
    void TearDown() override
    {
        theKeyboardPoll = nullptr;
        theTitle = nullptr;
        platform::input::Reset();
    }
    int held(const KrKeyboardPoll& poll, std::uint32_t code)
    {
        return int(std::count(std::begin(poll.keys), std::end(poll.keys), code));
    }
    KrPlatformData platform_{};
    KrTitleEnv title_{};
};

TEST_F(KrKeyboardPollTest, StartMarksThePlatformRecordAndStopClearsIt)
{
    krtest::TraceCapture trace;
    KrKeyboardPoll poll;
    poll.keys[3] = 99;
    krKeyboardPollStart(&poll);
    EXPECT_EQ(theKeyboardPoll, &poll);
    EXPECT_EQ(platform_.keyboardManager, TRUE);
    EXPECT_EQ(held(poll, 99), 0);
    EXPECT_EQ(krtest::stopCount(), 0);

    krKeyboardPollStop();
    EXPECT_EQ(theKeyboardPoll, nullptr);
    EXPECT_EQ(platform_.keyboardManager, FALSE);
}

TEST_F(KrKeyboardPollTest, StartAssertsWithoutTitleOrWithAnotherManager)
{
    krtest::TraceCapture trace;
    KrKeyboardPoll first, second;
    krKeyboardPollStart(&first);
    krKeyboardPollStart(&second);
    EXPECT_EQ(krtest::stopCount(), 1);
    EXPECT_NE(trace.all().find("platformData->keyboardManager == FALSE failed!"), std::string::npos);
    krKeyboardPollStop();

    theTitle = nullptr;
    krKeyboardPollStart(&first);
    EXPECT_EQ(krtest::stopCount(), 2);
    EXPECT_NE(trace.all().find(": platformData failed!"), std::string::npos);
    krKeyboardPollStop();
}

TEST_F(KrKeyboardPollTest, KeyDownSeesHeldKeysAndPressesBetweenPolls)
{
    platform::headless::QueueKey('W', true);
    EXPECT_TRUE(krKeyDown('W'));
    EXPECT_TRUE(krKeyDown('W'));  // still held
    platform::headless::QueueKey('W', false);
    EXPECT_FALSE(krKeyDown('W'));

    // Pressed and released between two polls: seen once.
    platform::headless::QueueKey('Q', true);
    platform::headless::QueueKey('Q', false);
    EXPECT_TRUE(krKeyDown('Q'));
    EXPECT_FALSE(krKeyDown('Q'));
}

// A tap (down and up before any read) as the passes of the game see it:
// every reader of the next pass sees the key down, whichever read took the
// pressed-since bit, and no pass after that one does. A key held over
// passes is down on each of them and no longer once let go.
TEST_F(KrKeyboardPollTest, APassSeesATapForAllItsReadersAndOnlyOnce)
{
    for (bool takenByAnotherReader : {false, true}) {
        SCOPED_TRACE(takenByAnotherReader ? "taken first by another reader" : "read by the pass");
        platform::headless::QueueKey(VkEscape, true);
        platform::headless::QueueKey(VkEscape, false);
        if (takenByAnotherReader) {
            EXPECT_TRUE(krKeyDown(VkEscape));
            EXPECT_FALSE(krKeyDown(VkEscape));
        }
        EXPECT_TRUE(krKeyDownThisPass(VkEscape));
        EXPECT_TRUE(krKeyDownThisPass(VkEscape));  // a second reader of the pass
        krKeysSeen();
        EXPECT_FALSE(krKeyDownThisPass(VkEscape));
        krKeysSeen();
    }

    platform::headless::QueueKey('W', true);
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_TRUE(krKeyDownThisPass('W')) << pass;
        krKeysSeen();
    }
    platform::headless::QueueKey('W', false);
    EXPECT_FALSE(krKeyDownThisPass('W'));

    // A tap one reader took for its own use on a pass (the key that ends a
    // pause) is not heard on the next; nor one the flush dropped.
    platform::headless::QueueKey('Q', true);
    platform::headless::QueueKey('Q', false);
    EXPECT_TRUE(krKeyDown('Q'));
    krKeysSeen();
    EXPECT_FALSE(krKeyDownThisPass('Q'));
    platform::headless::QueueKey('Q', true);
    platform::headless::QueueKey('Q', false);
    EXPECT_TRUE(krKeyDown('Q'));
    krFlushAsyncKeys();
    EXPECT_FALSE(krKeyDownThisPass('Q'));
}

TEST_F(KrKeyboardPollTest, StartConsumesEarlierPresses)
{
    krtest::TraceCapture trace;
    platform::headless::QueueKey('E', true);
    platform::headless::QueueKey('E', false);
    KrKeyboardPoll poll;
    krKeyboardPollStart(&poll);
    EXPECT_FALSE(krKeyDown('E'));
    krKeyboardPollStop();
}

TEST_F(KrKeyboardPollTest, HeldKeyList)
{
    KrKeyboardPoll poll;
    poll.keyPressed(5);
    poll.keyPressed(5);
    EXPECT_EQ(held(poll, 5), 1);
    poll.keyReleased(77);  // not held: nothing changes
    EXPECT_EQ(held(poll, 5), 1);
    EXPECT_EQ(held(poll, 0), KrKeyboardPoll::MaxKeys - 1);

    for (std::uint32_t code = 100; code < 119; ++code)
        poll.keyPressed(code);
    EXPECT_EQ(held(poll, 0), 0);
    poll.keyPressed(200);  // the 21st key clears the other 20
    EXPECT_EQ(poll.keys[0], 200u);
    EXPECT_EQ(held(poll, 0), KrKeyboardPoll::MaxKeys - 1);
    poll.keyReleased(200);
    EXPECT_EQ(held(poll, 0), KrKeyboardPoll::MaxKeys);
}

TEST_F(KrKeyboardPollTest, MessageHandlers)
{
    KrKeyboardPoll poll;
    KrEventRecord record{};
    struct Case {
        std::uint32_t key;
        bool held;
    } downs[] = {{'A', false}, {'0', false},  {'Z', false}, {8, false},      {13, false},    {27, false},
                 {9, false},   {VK_F5, true}, {37, true},   {'0' - 1, true}, {'Z' + 1, true}};
    for (const Case& c : downs) {
        record.wParam = c.key;
        krKeyboardPollKeyDown(WM_KEYDOWN, &record, &poll);
        EXPECT_EQ(held(poll, c.key), c.held ? 1 : 0) << c.key;
    }

    // A letter comes as its character and goes up as its key.
    record.wParam = 'a';
    krKeyboardPollChar(WM_CHAR, &record, &poll);
    EXPECT_EQ(held(poll, 'a'), 1);
    record.wParam = 'A';
    krKeyboardPollKeyUp(WM_KEYUP, &record, &poll);
    EXPECT_EQ(held(poll, 'a'), 0);

    // With Shift down the capital itself is released.
    record.wParam = 'B';
    krKeyboardPollChar(WM_CHAR, &record, &poll);
    platform::input::KeyMessageRetrieved(VK_SHIFT, true);
    krKeyboardPollKeyUp(WM_KEYUP, &record, &poll);
    EXPECT_EQ(held(poll, 'B'), 0);
    platform::input::KeyMessageRetrieved(VK_SHIFT, false);

    record.wParam = VK_F5;
    krKeyboardPollKeyUp(WM_KEYUP, &record, &poll);
    EXPECT_EQ(held(poll, VK_F5), 0);

    krtest::TraceCapture trace;
    krKeyboardPollUnexpected(WM_KEYDOWN, &record, &poll);
    EXPECT_EQ(krtest::stopCount(), 1);
    EXPECT_NE(trace.all().find(": 0 failed!"), std::string::npos);
}

}  // namespace
