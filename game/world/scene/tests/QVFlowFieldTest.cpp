// Flow fields: the push of one source inside its capsule (on the axis,
// across it, beyond the end, behind the start, a sphere), the sum over
// sources, the direction rule, the changes and the source list between
// levels.
#include "game/world/scene/QVFlowField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/QVCallJournal.h"

namespace {

// Each test starts with a fresh, empty source list; the fields and list live in QVFlowField's
// shared static state, so the fixture clears it on both ends.
class QVFlowFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clear before Init because Init keeps a list it already holds, so sources from an earlier
        // test would stay.
        QVFlowField::Clear();
        QVFlowField::Init();
        // Emptied after Init so a test's journal shows only its own calls, as the last test's
        // exact two lines need.
        QVCallJournal::Clear();
    }
    void TearDown() override { QVFlowField::Clear(); }

    static KrVector3 FlowAt(float x, float y, float z)
    {
        // Seeded with 99s so that any component GetFlowAt leaves unwritten shows up; every case
        // here expects it overwritten, zero where nothing reaches.
        KrVector3 flow(99.0f, 99.0f, 99.0f);
        QVFlowField::GetFlowAt(KrVector3(x, y, z), flow);
        return flow;
    }
};

void ExpectVector(const KrVector3& v, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
}

struct PushCase {
    const char* what;
    KrVector3 point;
    float push;  // along +x
};

// A current along +x from the origin, 8 long, 4 wide, 10 strong: the
// ratio is 2.5 a unit.
TEST_F(QVFlowFieldTest, ACapsulePushesByTheDistanceFromItsSegment)
{
    // The arguments are name, position, direction, strength, size and length. The push is strength
    // minus ratio times the distance from the segment; at (4,2,0) that is 10 - 2.5 * 2 = 5, and
    // past the end it is measured from (8,0,0), so (10,0,0) also gets 5.
    QVFlowField::AddSource("wind", 0, 0, 0, 1, 0, 0, 10.0f, 4.0f, 8.0f);
    const PushCase cases[] = {
        {"on the axis", {4, 0, 0}, 10.0f},
        {"at the start on the axis", {0.5f, 0, 0}, 10.0f},
        {"halfway out", {4, 2, 0}, 5.0f},
        {"a quarter out, sideways", {6, 0, -1}, 7.5f},
        {"at the radius", {4, 4, 0}, 0.0f},
        {"past the radius", {4, 0, 6}, 0.0f},
        {"beyond the end, from the end point", {10, 0, 0}, 5.0f},
        {"beyond the end and off the axis", {11, 0, 0}, 2.5f},
        {"beyond the end out of reach", {12, 0, 0}, 0.0f},
        {"behind the start, from the start point", {-2, 0, 0}, 5.0f},
        {"behind the start off the axis", {-1, 0, 0}, 7.5f},
        {"behind the start out of reach", {-4, 0, 0}, 0.0f},
    };
    for (const PushCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectVector(FlowAt(c.point.x, c.point.y, c.point.z), c.push, 0.0f, 0.0f);
    }
}

TEST_F(QVFlowFieldTest, ASourceWithoutLengthIsASphereRoundItsPosition)
{
    // Zero and negative lengths both fall back to the distance from the position itself.
    for (float length : {0.0f, -3.0f}) {
        QVFlowField::Clear();
        QVFlowField::Init();
        QVFlowField::AddSource("spring", 1, 2, 3, 0, 2, 0, 4.0f, 2.0f, length);
        SCOPED_TRACE(length);
        // The direction (0,2,0) comes out unit, so the centre gets the full 4 along y; one unit
        // off, the ratio 4 / 2 = 2 leaves 2, and at the radius (2 from the centre) nothing.
        ExpectVector(FlowAt(1, 2, 3), 0.0f, 4.0f, 0.0f);
        ExpectVector(FlowAt(1, 3, 3), 0.0f, 2.0f, 0.0f);
        ExpectVector(FlowAt(0, 2, 3), 0.0f, 2.0f, 0.0f);
        ExpectVector(FlowAt(1, 2, 5), 0.0f, 0.0f, 0.0f);
    }
}

TEST_F(QVFlowFieldTest, TheDirectionIsMadeUnitAndNoDirectionPushesAlongX)
{
    struct Case {
        KrVector3 given;
        KrVector3 kept;
    } const cases[] = {
        {{0, 0, 0}, {1, 0, 0}},   {{2.3841858e-7f, 0, 0}, {1, 0, 0}}, {{0, -2.3841858e-7f, 0}, {1, 0, 0}},
        {{0, 0, -3}, {0, 0, -1}}, {{3, 4, 0}, {0.6f, 0.8f, 0}},
    };
    for (const Case& c : cases) {
        QVFlowField::Clear();
        QVFlowField::Init();
        // The length 0 makes this a sphere, so the origin sits on the source and the push there is
        // the strength along the kept direction.
        QVFlowField::AddSource("a", 0, 0, 0, c.given.x, c.given.y, c.given.z, 2.0f, 1.0f, 0.0f);
        SCOPED_TRACE(c.given.x + c.given.y + c.given.z);
        const QVFlowSource* source = QVFlowField::FindSource("a");
        ASSERT_NE(source, nullptr);
        ExpectVector(source->direction, c.kept.x, c.kept.y, c.kept.z);
        // Tiny directions, on either axis and either sign, count as none and become +x rather than
        // being scaled up.
        ExpectVector(FlowAt(0, 0, 0), 2.0f * c.kept.x, 2.0f * c.kept.y, 2.0f * c.kept.z);
    }
}

TEST_F(QVFlowFieldTest, PushesAddUpAndANegativeStrengthPushesBack)
{
    QVFlowField::AddSource("east", 0, 0, 0, 1, 0, 0, 6.0f, 3.0f, 0.0f);
    QVFlowField::AddSource("up", 0, 0, 0, 0, 1, 0, 4.0f, 2.0f, 0.0f);
    QVFlowField::AddSource("back", 0, 0, 0, 1, 0, 0, -2.0f, 4.0f, 0.0f);
    EXPECT_EQ(QVFlowField::SourceCount(), 3);
    // Pushes add component by component: x is 6 from east plus -2 from back, y is 4 from up. The
    // negative strength gives a negative ratio (-2 / 4 = -0.5), so back's pull weakens toward zero
    // with distance, as the -0.25 at 3.5 shows.
    ExpectVector(FlowAt(0, 0, 0), 4.0f, 4.0f, 0.0f);
    // 1 from each centre: east 4, up 2, back -1.5.
    ExpectVector(FlowAt(0, 0, 1), 2.5f, 2.0f, 0.0f);
    // Out of all but the widest.
    ExpectVector(FlowAt(0, 0, 3.5f), -0.25f, 0.0f, 0.0f);
}

TEST_F(QVFlowFieldTest, NamesFindAndRemoveTheNewestSourceFirst)
{
    QVFlowField::AddSource("gust", 0, 0, 0, 1, 0, 0, 1.0f, 1.0f, 0.0f);
    QVFlowField::AddSource("gust", 0, 0, 0, 1, 0, 0, 2.0f, 1.0f, 0.0f);
    QVFlowField::AddSource("other", 0, 0, 0, 1, 0, 0, 4.0f, 1.0f, 0.0f);
    ASSERT_NE(QVFlowField::FindSource("gust"), nullptr);
    // Of two sources with one name, the newest is found; the match is exact and case-sensitive.
    EXPECT_FLOAT_EQ(QVFlowField::FindSource("gust")->strength, 2.0f);
    EXPECT_EQ(QVFlowField::FindSource("Gust"), nullptr);
    EXPECT_EQ(QVFlowField::FindSource("gus"), nullptr);

    // One call removes only the newest match, leaving the first gust (1) and other (4), hence 5 at
    // the origin.
    QVFlowField::RemoveSource("gust");
    EXPECT_EQ(QVFlowField::SourceCount(), 2);
    ASSERT_NE(QVFlowField::FindSource("gust"), nullptr);
    EXPECT_FLOAT_EQ(QVFlowField::FindSource("gust")->strength, 1.0f);
    ExpectVector(FlowAt(0, 0, 0), 5.0f, 0.0f, 0.0f);

    // An unknown name removes nothing, and a second remove after the last gust is gone is
    // harmless.
    QVFlowField::RemoveSource("nothing");
    EXPECT_EQ(QVFlowField::SourceCount(), 2);
    QVFlowField::RemoveSource("gust");
    QVFlowField::RemoveSource("gust");
    EXPECT_EQ(QVFlowField::SourceCount(), 1);
    EXPECT_EQ(QVFlowField::FindSource("gust"), nullptr);
}

TEST_F(QVFlowFieldTest, ChangesSetOneValueAndKeepTheRatio)
{
    QVFlowField::AddSource("tide", 0, 0, 0, 1, 0, 0, 10.0f, 4.0f, 8.0f);
    QVFlowSource* source = QVFlowField::FindSource("tide");
    ASSERT_NE(source, nullptr);
    // ratio = strength / size = 10 / 4.
    EXPECT_FLOAT_EQ(source->ratio, 2.5f);

    // Changing the strength recomputes the ratio to 20 / 4 = 5, so (4,2,0) gets 20 - 5 * 2 = 10.
    QVFlowField::ChangeSource(source, QVFlowField::ChangeStrength, 20.0f);
    EXPECT_FLOAT_EQ(source->strength, 20.0f);
    EXPECT_FLOAT_EQ(source->ratio, 5.0f);
    ExpectVector(FlowAt(4, 2, 0), 10.0f, 0.0f, 0.0f);

    QVFlowField::ChangeSource(source, QVFlowField::ChangeLength, 2.0f);
    EXPECT_FLOAT_EQ(source->length, 2.0f);
    // Now beyond the end: 2 from the end point.
    ExpectVector(FlowAt(4, 0, 0), 10.0f, 0.0f, 0.0f);

    // Changing the size also recomputes the ratio: 20 / 8.
    QVFlowField::ChangeSource(source, QVFlowField::ChangeSize, 8.0f);
    EXPECT_FLOAT_EQ(source->size, 8.0f);
    EXPECT_FLOAT_EQ(source->ratio, 2.5f);

    // An unknown change kind sets no value, yet the ratio is still recomputed from the kept
    // strength and size.
    source->ratio = 0.0f;
    QVFlowField::ChangeSource(source, 3, 99.0f);
    EXPECT_FLOAT_EQ(source->strength, 20.0f);
    EXPECT_FLOAT_EQ(source->length, 2.0f);
    EXPECT_FLOAT_EQ(source->size, 8.0f);
    EXPECT_FLOAT_EQ(source->ratio, 2.5f);

    // A null source is ignored.
    QVFlowField::ChangeSource(nullptr, QVFlowField::ChangeStrength, 1.0f);
    EXPECT_FLOAT_EQ(source->strength, 20.0f);
}

TEST_F(QVFlowFieldTest, ASourceOfSizeZeroReachesNoPoint)
{
    QVFlowField::AddSource("still", 0, 0, 0, 1, 0, 0, 10.0f, 4.0f, 8.0f);
    QVFlowField::ChangeSource(QVFlowField::FindSource("still"), QVFlowField::ChangeSize, 0.0f);
    // The size is held at 1e-12 for the division, so the ratio stays finite.
    EXPECT_FLOAT_EQ(QVFlowField::FindSource("still")->ratio, 10.0f / 1e-12f);
    // A point is reached only while its distance is below the size, so size 0 reaches nothing,
    // even on the axis.
    for (const KrVector3& p : {KrVector3(0, 0, 0), KrVector3(4, 0, 0), KrVector3(8, 0, 0), KrVector3(4, 1e-6f, 0)})
        ExpectVector(FlowAt(p.x, p.y, p.z), 0.0f, 0.0f, 0.0f);
}

TEST_F(QVFlowFieldTest, WithoutAListSourcesAreDroppedAndNothingPushes)
{
    // A new game raises the global script's LOADING before the level, and
    // so the list, is loaded.
    QVFlowField::Clear();
    EXPECT_FALSE(QVFlowField::HasList());
    // With no list every call is a no-op: adds are dropped, finds give null and the flow is zero.
    QVFlowField::AddSource("early", 0, 0, 0, 1, 0, 0, 10.0f, 4.0f, 0.0f);
    EXPECT_EQ(QVFlowField::SourceCount(), 0);
    EXPECT_EQ(QVFlowField::FindSource("early"), nullptr);
    QVFlowField::RemoveSource("early");
    ExpectVector(FlowAt(0, 0, 0), 0.0f, 0.0f, 0.0f);

    // Init makes an empty list.
    QVFlowField::Init();
    EXPECT_TRUE(QVFlowField::HasList());
    EXPECT_EQ(QVFlowField::SourceCount(), 0);
    ExpectVector(FlowAt(0, 0, 0), 0.0f, 0.0f, 0.0f);
}

TEST_F(QVFlowFieldTest, InitKeepsAListItHoldsAndClearFreesIt)
{
    QVFlowField::AddSource("kept", 0, 0, 0, 1, 0, 0, 3.0f, 4.0f, 0.0f);
    // Init with a list in hand keeps its sources.
    QVFlowField::Init();
    EXPECT_EQ(QVFlowField::SourceCount(), 1);
    ExpectVector(FlowAt(0, 0, 0), 3.0f, 0.0f, 0.0f);
    QVFlowField::Clear();
    EXPECT_FALSE(QVFlowField::HasList());
    EXPECT_EQ(QVFlowField::SourceCount(), 0);
    ExpectVector(FlowAt(0, 0, 0), 0.0f, 0.0f, 0.0f);
    // Only these two, since SetUp's calls were cleared from the journal.
    EXPECT_EQ(QVCallJournal::Lines(), (std::vector<std::string>{"QVFlowField::Init", "QVFlowField::Clear"}));
}

}  // namespace
