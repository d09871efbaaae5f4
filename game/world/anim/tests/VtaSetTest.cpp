// Clip sets: how the list file lays the slots out (empty slots, short
// lists, an empty slot 0, long words, missing files), the queue and the
// interruptible slots, the forward and backward steps with and without
// queued clips, and the per-slot play codes and jumps.
#include "game/world/anim/VtaSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/world/anim/tests/VtaTestSupport.h"

namespace {

using vtatest::FlipBookWorld;
using vtatest::StatusLines;
using vtatest::Warnings;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Where a set stands after a step.
struct Pos {
    // frame indexes the set's whole run of frames, not the slot: in the three-clip set, slot 1
    // plays frames 3 and 4.
    int slot, frame;
    bool paused;
    // The defaulted comparison checks all three fields, so a step that lands on the right frame
    // but with the wrong paused state still fails.
    bool operator==(const Pos&) const = default;
};
// Lets gtest print a mismatching Pos, or a vector of them, as readable text.
std::ostream& operator<<(std::ostream& out, const Pos& p)
{
    return out << "{slot " << p.slot << ", frame " << p.frame << (p.paused ? ", paused}" : "}");
}

// Every test builds its sets after SetUp has made an actor named guard. Every clip's frames are
// named guard_s..., so a set built here is expected to bind to that actor.
class VtaSetTest : public FlipBookWorld {
protected:
    void SetUp() override
    {
        FlipBookWorld::SetUp();
        // Made before any set is built, since a set binds its actor while it is constructed.
        guard_ = Actor("guard");
    }
    // "guard_s<slot>f<n>": a frame of the guard's clip in that slot.
    static Strings SlotNames(int slot, int count)
    {
        // The slot goes into the frame names, so each slot's frames differ: slot 6 with one frame
        // gives guard_s6f0000.
        return FrameNames("guard", count, ("_s" + std::to_string(slot) + "f").c_str());
    }
    // A clip file of `count` frames for the slot; its file name.
    std::string Clip(int slot, int count)
    {
        // The file is named after the slot, so two clips for one slot in the same test overwrite
        // each other. The full path is what goes into the list.
        const std::string file = "clip" + std::to_string(slot) + ".mod";
        WriteFrames(file, SlotNames(slot, count));
        return Path(file);
    }
    static std::string Join(const Strings& words)
    {
        // Puts each word on a line of its own, and the last one ends with a newline too.
        std::string text;
        for (const std::string& w : words)
            text += w + "\n";
        return text;
    }
    // The set the stepping tests play: slot 0 three frames (0-2), slot 1
    // two (3-4), slot 2 four (5-8), the rest empty.
    std::string ThreeClips()
    {
        // Ten words, one per slot. The three files give slot starts 0, 3 and 5, and the last file
        // loaded holds four frames.
        return WriteText("guard.vtl", Join({Clip(0, 3), Clip(1, 2), Clip(2, 4), "null", "null", "null", "null", "null",
                                            "null", "null"}));
    }
    // Copies the set's fixed arrays into vectors, so that EXPECT_EQ compares and prints every
    // entry at once.
    static Ints Firsts(const VtaSet& set) { return Ints(set.slotFirstFrame, set.slotFirstFrame + VtaSet::SlotCount); }
    static Ints Counts(const VtaSet& set) { return Ints(set.slotFrameCount, set.slotFrameCount + VtaSet::SlotCount); }
    static Ints QueueSlots(const VtaSet& set) { return Ints(set.queueSlot, set.queueSlot + VtaSet::QueueLength); }
    static Ints QueueTypes(const VtaSet& set)
    {
        return Ints(set.queueLoopType, set.queueLoopType + VtaSet::QueueLength);
    }
    static Strings Names(const VtaSet& set)
    {
        Strings names;
        // modelSlots counts loaded frames, not slots: slots of 3, 2, 4 and 1 frames make 10.
        for (int i = 0; i < set.modelSlots; ++i)
            names.emplace_back(ModelName(set, i));
        return names;
    }
    static Pos At(const VtaSet& set) { return Pos{set.currentSlot, set.currentFrame, set.paused}; }
    // Plays every slot for a few steps each way: the actor always shows a
    // model of the set.
    static void ExpectOnlyModelsOfTheSet(VtaSet& set)
    {
        for (int slot = 0; slot < VtaSet::SlotCount; ++slot) {
            // Each slot is started from slot 0, one of the slots PlayNextQueued may interrupt, so
            // the switch is never refused.
            set.currentSlot = 0;
            ASSERT_TRUE(set.PlayNextQueued(slot, LOOP));
            for (int direction = 0; direction < 2; ++direction) {
                // Six steps forward (direction 0) and then six backward (direction 1), so both
                // ends of each slot are passed.
                set.SetDirection(direction);
                for (int i = 0; i < 6; ++i) {
                    set.Step();
                    ASSERT_NE(set.actor->model, nullptr) << "slot " << slot;
                    // Shown gives -1 while the actor shows no model of the set, as the flip-book
                    // tests use it. Any step that leaves a foreign model on the actor fails here.
                    EXPECT_GE(Shown(set), 0) << "slot " << slot << " frame " << set.currentFrame;
                }
            }
        }
    }

    vx_actor* guard_ = nullptr;
};

TEST_F(VtaSetTest, TheListLaysTheSlotsEndToEndAndEmptySlotsTakeSlotZerosFrames)
{
    // Slot 2 "null", slot 4 a word holding "null", slot 5 a file that does
    // not open, slots 7 to 9 "null".
    const std::string list = WriteText("guard.vtl", Join({Clip(0, 3), Clip(1, 2), "null", Clip(3, 4), "my_null_clip",
                                                          Path("missing.mod"), Clip(6, 1), "null", "null", "null"}));
    VtaSet set(list.c_str(), "guard set");
    // Slot 0 takes frames 0-2 and slot 1 takes 3-4. The empty slot 2 adds nothing, so slot 3
    // starts at 5 and runs to 8. Slots 4 and 5 (the word containing null, and the file that does
    // not open) are empty too, so slot 6 lands at 9.
    EXPECT_EQ(Firsts(set), (Ints{0, 3, 0, 5, 0, 0, 9, 0, 0, 0}));
    // Every empty slot repeats slot 0's start and its count of 3; only the slots that loaded keep
    // their own.
    EXPECT_EQ(Counts(set), (Ints{3, 2, 3, 4, 3, 3, 1, 3, 3, 3}));
    EXPECT_EQ(set.modelSlots, 10);
    Strings expected;
    for (auto [slot, count] : {std::pair{0, 3}, {1, 2}, {3, 4}, {6, 1}})
        for (const std::string& n : SlotNames(slot, count))
            expected.push_back(n);
    EXPECT_EQ(Names(set), expected);
    // The frame count is the last file's.
    EXPECT_EQ(set.frameCount, 1);
    EXPECT_STREQ(set.name, "guard set");
    EXPECT_EQ(set.currentSlot, 0);
    // A new set starts with nothing queued: every queued slot and loop type is -1.
    EXPECT_EQ(QueueSlots(set), (Ints{-1, -1, -1, -1, -1}));
    EXPECT_EQ(QueueTypes(set), (Ints{-1, -1, -1, -1, -1}));
    ASSERT_EQ(set.actor, guard_);
    EXPECT_EQ(guard_->parent, forum_->anims);
    // Slot 6's one frame is registered under its name and sits at index 9, after the 3 + 2 + 4
    // frames of the earlier slots.
    EXPECT_EQ(VxModelFind("guard_s6f0000"), set.models[9]);
    // Null words, a word containing null and a file that does not open raise no status line or
    // warning.
    EXPECT_TRUE(StatusLines().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(VtaSetTest, ARequestedEmptySlotPlaysSlotZerosFrames)
{
    const std::string list =
        WriteText("guard.vtl",
                  Join({Clip(0, 3), Clip(1, 2), Clip(2, 4), "null", "null", "null", "null", "null", "null", "null"}));
    VtaSet set(list.c_str(), "guard");
    // Slot 3 is a null slot, so it plays slot 0's frames 0-2, starting from frame 0.
    ASSERT_TRUE(set.PlayNextQueued(3, LOOP));
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        set.Step();
        shown.emplace_back(set.actor->model->identifier);
    }
    // From frame 0, four LOOP steps give 1, 2, a wrap to 0, then 1, while currentSlot still reads
    // 3.
    EXPECT_EQ(shown, (Strings{"guard_s0f0001", "guard_s0f0002", "guard_s0f0000", "guard_s0f0001"}));
    EXPECT_EQ(set.currentSlot, 3);
}

// A list of fewer than 10 words: the missing ones are empty slots.
TEST_F(VtaSetTest, WordsMissingFromAShortListAreEmptySlots)
{
    // No tail, a newline, or spaces and blank lines after the two words must all parse the same.
    for (const char* tail : {"", "\n", "   \n\n"}) {
        // The two file names are separated by a space, not a newline, so any whitespace ends a
        // word.
        const std::string list = WriteText("short.vtl", Clip(0, 3) + " " + Clip(1, 2) + tail);
        VtaSet set(list.c_str(), "guard");
        EXPECT_EQ(Firsts(set), (Ints{0, 3, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Counts(set), (Ints{3, 2, 3, 3, 3, 3, 3, 3, 3, 3}));
        // 3 + 2 loaded frames; the eight missing words load nothing.
        ASSERT_EQ(set.modelSlots, 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(set.models[i], nullptr) << i;
        EXPECT_TRUE(StatusLines().empty());
        EXPECT_TRUE(Warnings().empty());
        ASSERT_EQ(set.actor, guard_);
        // Playing the missing slots, which fall back on slot 0's frames, must never put a model
        // outside these five on the actor.
        ExpectOnlyModelsOfTheSet(set);
    }
}

// With slot 0 empty, the next slots start at frame 0: each still loads its
// own frames, and the actor is named by the first of them.
TEST_F(VtaSetTest, AnEmptySlotZeroStillLoadsEveryOtherSlot)
{
    const std::string list =
        WriteText("guard.vtl", Join({"null", Clip(1, 2), Clip(2, 4), "null", "null", "null", "null", "null"}));
    VtaSet set(list.c_str(), "guard");
    // With slot 0 empty, its start and count are 0, and each empty slot copies those. Slot 1
    // starts at frame 0, and slot 2 starts after slot 1's two frames, at 2. The list has only
    // eight words, so slots 8 and 9 are empty as well.
    EXPECT_EQ(Firsts(set), (Ints{0, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Counts(set), (Ints{0, 2, 4, 0, 0, 0, 0, 0, 0, 0}));
    Strings expected = SlotNames(1, 2);
    for (const std::string& n : SlotNames(2, 4))
        expected.push_back(n);
    EXPECT_EQ(Names(set), expected);
    ASSERT_EQ(set.actor, guard_);
    EXPECT_TRUE(Warnings().empty());
    // The empty slots here have a count of 0, so this checks that stepping them still leaves a
    // model of the set on the actor.
    ExpectOnlyModelsOfTheSet(set);
}

// A word longer than a file name may be keeps its start and does not spill
// into the next slot.
TEST_F(VtaSetTest, AnOverlongWordStaysOneSlot)
{
    // The 600-character word opens no file, so slot 0 is empty with count 0, and slot 1 still
    // reads the clip on the next line.
    const std::string list = WriteText("guard.vtl", Join({std::string(600, 'x'), Clip(1, 2), "null"}));
    VtaSet set(list.c_str(), "guard");
    EXPECT_EQ(Firsts(set), (Ints{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Counts(set), (Ints{0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Names(set), SlotNames(1, 2));
}

TEST_F(VtaSetTest, AMissingListIsAWarningBoxAndTheSetStaysEmpty)
{
    const std::string list = Path("nowhere.vtl");
    VtaSet set(list.c_str(), "guard");
    EXPECT_EQ(Warnings(), (Strings{"Warning: Error opening file: " + list}));
    EXPECT_TRUE(StatusLines().empty());
    // Nothing is set up when the list cannot be opened: no models, no name, no actor, and all
    // counts zero.
    EXPECT_EQ(set.models, nullptr);
    EXPECT_EQ(set.modelSlots, 0);
    EXPECT_EQ(set.name, nullptr);
    EXPECT_EQ(set.actor, nullptr);
    EXPECT_EQ(Counts(set), (Ints{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Stepping, jumping and the play codes on this empty set must run without an actor and leave
    // it unbound.
    for (int i = 0; i < 4; ++i)
        set.Step();
    set.JumpToFrame(2);
    set.SetAction(PONG);
    set.GoToLastFrame();
    set.Step();
    EXPECT_EQ(set.actor, nullptr);
}

TEST_F(VtaSetTest, AListWithoutModelsIsReported)
{
    // Two nulls on one line and then a missing file: three slots, none with frames.
    const std::string list = WriteText("guard.vtl", "null null\n" + Path("missing.mod") + "\n");
    VtaSet set(list.c_str(), "guard");
    // The missing clip inside the list raises no error line of its own, unlike a missing list.
    // Only the lack of any model is reported, once as a status line and once as a warning.
    EXPECT_EQ(StatusLines(), (Strings{"WARNING: There are no models to animate in file: " + list}));
    EXPECT_EQ(Warnings(), (Strings{"Warning: There are no models to animate in file: " + list}));
    EXPECT_EQ(set.actor, nullptr);
    // With no models, the guard actor is not moved from the root.
    EXPECT_EQ(guard_->parent, forum_->root);
}

// Creatures that loaded the same model each give their own actors: each
// set animates the actor of that name in its own creature's trees, never
// the world's first of the name (another creature's, freed with it); own
// trees without it give no actor and the warning.
TEST_F(VtaSetTest, ASetGivenOwnActorsBindsTheActorAmongThemOnly)
{
    const std::string list = ThreeClips();
    vx_actor* first = Actor("first_scene", nullptr, ActorMaker::Creature);
    vx_actor* firstGuard = Actor("guard", first, ActorMaker::Creature);
    vx_actor* second = Actor("second_scene", nullptr, ActorMaker::Creature);
    vx_actor* secondGuard = Actor("guard", second, ActorMaker::Creature);
    vx_actor* bare = Actor("bare_scene", nullptr, ActorMaker::Creature);
    {
        // The last two arguments are the own actors to search and how many there are.
        VtaSet one(list.c_str(), "creature", &first, 1);
        vx_actor* const secondOwn[] = {bare, second};
        // The first own actor, bare, holds no guard, so the search goes on to second.
        VtaSet two(list.c_str(), "creature", secondOwn, 2);
        EXPECT_EQ(one.actor, firstGuard);
        EXPECT_EQ(two.actor, secondGuard);
        EXPECT_EQ(secondGuard->parent, forum_->anims);
        // Neither set touches the fixture's guard, which stays under the root.
        EXPECT_EQ(guard_->parent, forum_->root);
        // Both sets are destroyed at the end of this block, before the set given only bare is
        // built and its warning is checked.
        EXPECT_TRUE(Warnings().empty());
    }
    VtaSet none(list.c_str(), "creature", &bare, 1);
    EXPECT_EQ(none.actor, nullptr);
    EXPECT_EQ(Warnings(),
              (Strings{"Warning: Flip-book " + list + " names guard, not an actor it may animate; it is left out"}));
}

TEST_F(VtaSetTest, QueueAnimFillsTheFirstEmptyEntryUntilTheQueueIsFull)
{
    const std::string list = ThreeClips();
    VtaSet set(list.c_str(), "guard");
    struct Case {
        int slot, type;
        bool queued;
    };
    const Case cases[] = {
        {10, LOOP, false},    {-1, LOOP, false},    {-2, LOOP, false}, {1, -1, true},    {2, PING, true},
        {9, PLAY_ONCE, true}, {0, PING_PONG, true}, {3, 0, true},      {4, LOOP, false},
    };
    // Slots 10, -1 and -2 fall outside 0-9 and are refused. The next five fill the queue in order,
    // and slot 4 is refused because all five entries are taken.
    for (const Case& c : cases)
        EXPECT_EQ(set.QueueAnim(c.slot, c.type), c.queued) << "slot " << c.slot;
    EXPECT_EQ(QueueSlots(set), (Ints{1, 2, 9, 0, 3}));
    // -1 became LOOP.
    EXPECT_EQ(QueueTypes(set), (Ints{LOOP, PING, PLAY_ONCE, PING_PONG, 0}));
}

TEST_F(VtaSetTest, OnlySlotsZeroFourFiveAndNineMayBeInterrupted)
{
    const std::string list = ThreeClips();
    VtaSet set(list.c_str(), "guard");
    for (int current = -1; current < VtaSet::SlotCount; ++current) {
        // -1, no slot playing, counts as interruptible, along with 0, 4, 5 and 9.
        const bool interruptible = current == -1 || current == 0 || current == 4 || current == 5 || current == 9;
        set.currentSlot = current;
        set.currentFrame = 1;
        set.loopType = PONG;
        EXPECT_EQ(set.PlayNextQueued(2, PING), interruptible) << "from slot " << current;
        EXPECT_EQ(set.currentSlot, interruptible ? 2 : current) << "from slot " << current;
        // A switch moves to the new slot's first frame (5 for slot 2) and takes the new loop type.
        // A refusal leaves slot, frame and loop type as they were.
        EXPECT_EQ(set.currentFrame, interruptible ? 5 : 1) << "from slot " << current;
        EXPECT_EQ(set.loopType, interruptible ? PING : PONG) << "from slot " << current;
    }
    // A slot outside the set is refused from anywhere.
    set.currentSlot = 0;
    EXPECT_FALSE(set.PlayNextQueued(10, LOOP));
    EXPECT_FALSE(set.PlayNextQueued(-1, LOOP));
    EXPECT_EQ(set.currentSlot, 0);
}

// Switching at once drops the queued requests of loop types 0, 4 and 5
// and above 8; the others move up in order. From no slot (-1) the queue
// stays as it was.
TEST_F(VtaSetTest, SwitchingAtOnceDropsQueuedOnceAndPingRequests)
{
    const std::string list = ThreeClips();
    struct Case {
        int from;
        Ints slots, types;
    };
    const Case cases[] = {
        {4, {2, 6, 8, -1, -1}, {LOOP, PING_PONG, PAUSE, -1, -1}},
        {-1, {1, 2, 3, 6, 8}, {PLAY_ONCE, LOOP, PING, PING_PONG, PAUSE}},
    };
    for (const Case& c : cases) {
        VtaSet set(list.c_str(), "guard");
        for (auto [slot, type] : {std::pair{1, PLAY_ONCE}, {2, LOOP}, {3, PING}, {6, PING_PONG}, {8, PAUSE}})
            ASSERT_TRUE(set.QueueAnim(slot, type));
        set.currentSlot = c.from;
        // From slot 4, the PLAY_ONCE and PING requests are dropped, and LOOP, PING_PONG and PAUSE
        // move up to the front. The call does not queue slot 1 itself: from -1, the queue still
        // holds just the five originals.
        ASSERT_TRUE(set.PlayNextQueued(1, PLAY_ONCE));
        EXPECT_EQ(QueueSlots(set), c.slots) << "from slot " << c.from;
        EXPECT_EQ(QueueTypes(set), c.types) << "from slot " << c.from;
    }
    // Types 0 and above 8 go too.
    VtaSet set(list.c_str(), "guard");
    for (auto [slot, type] : {std::pair{1, 0}, {2, RESUME}, {3, 12}, {6, WAIT}, {7, STOP}})
        ASSERT_TRUE(set.QueueAnim(slot, type));
    // From slot 0, only the WAIT and STOP requests survive, moved to the front.
    ASSERT_TRUE(set.PlayNextQueued(0, LOOP));
    EXPECT_EQ(QueueSlots(set), (Ints{6, 7, -1, -1, -1}));
    EXPECT_EQ(QueueTypes(set), (Ints{WAIT, STOP, -1, -1, -1}));
}

// Step by step on the three-clip set (slot 0 frames 0-2, slot 1 3-4, slot
// 2 5-8): each row's start, then where each step leaves the set.
TEST_F(VtaSetTest, StepsFollowTheLoopTypeAndTheQueue)
{
    const std::string list = ThreeClips();
    struct Case {
        const char* what;
        std::function<void(VtaSet&)> start;
        std::vector<Pos> steps;
    };
    // The first case starts in slot 0 at frame 0 and steps to 1 and 2. Past slot 0's end, it goes
    // to the queued slot 1 at frame 3 and loops 3-4. Ping-pong on slot 2 shows 8 twice at the
    // turn, runs back to 5, then drops to slot 0 at frame 0.
    const Case cases[] = {
        {"slot 0 loops until a queued clip takes over at its end",
         [](VtaSet& s) { s.QueueAnim(1, -1); },
         {{0, 1, false}, {0, 2, false}, {1, 3, false}, {1, 4, false}, {1, 3, false}, {1, 4, false}}},
        {"ping-pong turns at each end, then the clip ends in slot 0 looping",
         [](VtaSet& s) { s.PlayNextQueued(2, PING_PONG); },
         {{2, 6, false},
          {2, 7, false},
          {2, 8, false},
          {2, 8, false},
          {2, 7, false},
          {2, 6, false},
          {2, 5, false},
          {0, 0, false},
          {0, 1, false}}},
        {"ping pauses on its last frame with an empty queue",
         [](VtaSet& s) { s.PlayNextQueued(1, PING); },
         {{1, 4, false}, {1, 4, true}, {1, 4, true}}},
        {"ping hands over to the queued clip at its end",
         [](VtaSet& s) {
             // Slot 1 is frames 3-4. The first step reaches 4, and the next passes the end and
             // hands over to the queued slot 2 at its first frame, 5.
             s.PlayNextQueued(1, PING);
             s.QueueAnim(2, -1);
         },
         {{1, 4, false}, {2, 5, false}, {2, 6, false}}},
        {"once turns at the end and ends the clip back at the start",
         [](VtaSet& s) { s.PlayNextQueued(1, PLAY_ONCE); },
         {{1, 4, false}, {1, 4, false}, {1, 3, false}, {0, 0, false}, {0, 1, false}}},
        {"once ends into the queued clip",
         [](VtaSet& s) {
             // Once shows 4 twice at the turn, steps back to 3, and at the start goes to the
             // queued slot 2 at frame 5.
             s.PlayNextQueued(1, PLAY_ONCE);
             s.QueueAnim(2, PING);
         },
         {{1, 4, false}, {1, 4, false}, {1, 3, false}, {2, 5, false}, {2, 6, false}}},
        {"backwards, loop wraps to the slot's last frame, the queued clip's when there is one",
         [](VtaSet& s) {
             // Going backwards from frame 5, the first step wraps to 4, the last frame of the
             // queued slot 1, then loops 3-4 there.
             s.PlayNextQueued(2, LOOP);
             s.SetDirection(1);
             s.QueueAnim(1, LOOP);
         },
         {{1, 4, false}, {1, 3, false}, {1, 4, false}}},
        {"backwards, pong pauses on the slot's first frame",
         [](VtaSet& s) {
             s.PlayNextQueued(2, LOOP);
             // PONG moves to slot 2's last frame, 8, and turns the direction backward. The steps
             // run 7, 6, 5, then pause on 5.
             s.SetAction(PONG);
         },
         {{2, 7, false}, {2, 6, false}, {2, 5, false}, {2, 5, true}, {2, 5, true}}},
        {"backwards, ping-pong with an empty queue turns and goes on forward",
         [](VtaSet& s) {
             s.PlayNextQueued(2, PING_PONG);
             // Backwards at frame 5, the first step turns and shows 5 again, then the clip runs
             // forward to 8 and pauses there.
             s.SetDirection(1);
         },
         {{2, 5, false}, {2, 6, false}, {2, 7, false}, {2, 8, false}, {2, 8, true}}},
        {"backwards, ping-pong with a queued clip ends into it",
         [](VtaSet& s) {
             s.PlayNextQueued(2, PING_PONG);
             s.SetDirection(1);
             // Backwards, ping-pong ends into the queued slot's first frame, 3, whereas LOOP
             // backwards went to its last frame, 4.
             s.QueueAnim(1, LOOP);
         },
         {{1, 3, false}, {1, 4, false}, {1, 3, false}}},
        {"backwards, ping turns at the start and pauses at the end",
         [](VtaSet& s) {
             s.PlayNextQueued(1, PING);
             // From frame 3 going backwards, the first step turns at the start and shows 3 again,
             // then 4, then pauses on 4.
             s.SetDirection(1);
         },
         {{1, 3, false}, {1, 4, false}, {1, 4, true}}},
        {"forward, another loop type goes to frame 0 of the whole set",
         [](VtaSet& s) { s.PlayNextQueued(1, WAIT); },
         {{1, 4, false}, {1, 0, false}, {1, 1, false}}},
        {"backwards, another loop type goes to the last file's last frame",
         [](VtaSet& s) {
             s.PlayNextQueued(2, WAIT);
             // The last file loaded is slot 2's four-frame clip, so going backwards past 5 lands
             // on frame 3. That is still before slot 2's start, so the next step lands on 3 again.
             // Forward WAIT above likewise leaves slot 1 past 4 for frame 0.
             s.SetDirection(1);
         },
         {{2, 3, false}, {2, 3, false}}},
    };
    for (const Case& c : cases) {
        // A new set per case, so one case's queue and position never reach the next.
        VtaSet set(list.c_str(), "guard");
        ASSERT_EQ(set.actor, guard_);
        c.start(set);
        std::vector<Pos> seen;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            set.Step();
            seen.push_back(At(set));
            // After each step, the actor must show the model of currentFrame.
            EXPECT_EQ(Shown(set), set.currentFrame) << c.what << ", step " << i + 1;
        }
        EXPECT_EQ(seen, c.steps) << c.what;
    }
}

TEST_F(VtaSetTest, ThePlayCodesAndJumpsWorkWithinTheCurrentSlot)
{
    const std::string list = ThreeClips();
    VtaSet set(list.c_str(), "guard");
    ASSERT_TRUE(set.PlayNextQueued(2, LOOP));
    struct Case {
        const char* what;
        std::function<void(VtaSet&)> act;
        int frame, direction;
        enACTION type;
        int shown;  // -1: not shown yet
    };
    // Play once becomes PING_PONG from the slot's first frame, forward. PONG goes to the slot's
    // last frame, backward. Jumps are slot-relative and clamped: 99 gives 8, -3 gives 5, and 2
    // gives 5 + 2 = 7. Another type changes only the loop type.
    const Case cases[] = {
        {"play once", [](VtaSet& s) { s.SetAction(PLAY_ONCE); }, 5, 0, PING_PONG, -1},
        {"ping", [](VtaSet& s) { s.SetAction(PING); }, 5, 0, PING, -1},
        {"pong", [](VtaSet& s) { s.SetAction(PONG); }, 8, 1, PONG, -1},
        {"jump past the end", [](VtaSet& s) { s.JumpToFrame(99); }, 8, 1, PONG, 8},
        {"jump before the start", [](VtaSet& s) { s.JumpToFrame(-3); }, 5, 1, PONG, 5},
        {"jump inside", [](VtaSet& s) { s.JumpToFrame(2); }, 7, 1, PONG, 7},
        {"first frame", [](VtaSet& s) { s.GoToFirstFrame(); }, 5, 1, PONG, 5},
        {"last frame", [](VtaSet& s) { s.GoToLastFrame(); }, 8, 1, PONG, 8},
        {"another type", [](VtaSet& s) { s.SetAction(LOOP); }, 8, 1, LOOP, -1},
    };
    for (const Case& c : cases) {
        // Before each case: paused, one turn taken and no model on the actor, so the checks below
        // can tell which actions show a frame at once.
        set.paused = true;
        set.turns = 1;
        guard_->model = nullptr;
        c.act(set);
        EXPECT_EQ(set.currentFrame, c.frame) << c.what;
        EXPECT_EQ(set.direction, c.direction) << c.what;
        EXPECT_EQ(set.loopType, c.type) << c.what;
        // The play codes run the set; jumps leave it paused.
        EXPECT_EQ(set.paused, c.shown != -1) << c.what;
        if (c.shown >= 0)
            EXPECT_EQ(Shown(set), c.shown) << c.what;
        else
            EXPECT_EQ(guard_->model, nullptr) << c.what;
    }
    set.turns = 2;
    set.SetAction(PLAY_ONCE);
    // PLAY_ONCE clears the turn count whatever it held.
    EXPECT_EQ(set.turns, 0);
}

TEST_F(VtaSetTest, FreeModelsKeepsOnlyTheFrameShown)
{
    const std::string list = ThreeClips();
    {
        VtaSet set(list.c_str(), "guard");
        ASSERT_TRUE(set.PlayNextQueued(2, LOOP));
        // Relative to slot 2, frame 1 is the set's frame 6, the second frame of slot 2's clip.
        set.JumpToFrame(1);
    }
    EXPECT_STREQ(guard_->model->identifier, "guard_s2f0001");
    // Once the set is destroyed, only that frame is still registered; the other eight are freed.
    EXPECT_EQ(VxModelCount("guard_*"), 1);
}

}  // namespace
