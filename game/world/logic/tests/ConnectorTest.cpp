// The logic network: the kinds' sizes, wiring to the first free input,
// the gates' tables, the flip-flop, the order of a ripple and where it
// stops.
#include "game/world/logic/Connector.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

// (activator, value) in the order the callbacks came.
std::vector<std::pair<int, int>>& Calls()
{
    static std::vector<std::pair<int, int>> calls;
    return calls;
}

template <int Id>
void Record(std::uint8_t value)
{
    Calls().emplace_back(Id, value);
}

using Calls_t = std::vector<std::pair<int, int>>;

class ConnectorTest : public ::testing::Test {
protected:
    void SetUp() override { Calls().clear(); }
};

TEST_F(ConnectorTest, EachKindHasItsInputsAndOutputsAndOtherNumbersNone)
{
    struct Case {
        std::int32_t kind, inputs, outputs;
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 1, 0}, {3, 1, 1}, {4, 2, 1},
                          {5, 2, 1}, {6, 1, 2}, {7, 1, 2}, {8, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Connector::InputCount(c.kind), c.inputs) << c.kind;
        EXPECT_EQ(Connector::OutputCount(c.kind), c.outputs) << c.kind;
    }
}

TEST_F(ConnectorTest, ASensorThroughANotCallsTheActivatorOnlyWhenTheStateChanges)
{
    Connector::Activator activator(&Record<1>);
    Connector::Not gate(&activator);
    // The Not evaluated when it was made: its output 1 reached the activator.
    EXPECT_EQ(Calls(), (Calls_t{{1, 1}}));
    Connector::Sensor sensor(&gate);
    Calls().clear();

    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{1, 0}}));
    EXPECT_EQ(sensor.GetState(), 1);
    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{1, 0}}));
    sensor.SetState(0);
    EXPECT_EQ(Calls(), (Calls_t{{1, 0}, {1, 1}}));
}

TEST_F(ConnectorTest, OnlyASensorTakesAState)
{
    Connector::Activator activator(&Record<1>);
    Connector::Not gate(&activator);
    Calls().clear();
    gate.SetState(1);
    EXPECT_EQ(gate.GetState(), 0);
    EXPECT_EQ(activator.GetState(), 0);
    EXPECT_TRUE(Calls().empty());
}

// Two sensors into a gate into an activator: the activator's input after
// each pair of states.
TEST_F(ConnectorTest, AndAndOrFollowTheirTables)
{
    struct Case {
        std::uint8_t a, b, andOut, orOut;
    };
    const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 1, 1}};
    for (const Case& c : cases) {
        Connector::Activator andSink(&Record<1>), orSink(&Record<2>);
        Connector::And andGate(&andSink);
        Connector::Or orGate(&orSink);
        Connector::Split left(std::array<Connector*, 2>{&andGate, &orGate}.data());
        Connector::Split right(std::array<Connector*, 2>{&andGate, &orGate}.data());
        Connector::Sensor a(&left), b(&right);
        a.SetState(c.a);
        b.SetState(c.b);
        EXPECT_EQ(andSink.GetInput(0), c.andOut) << int(c.a) << int(c.b);
        EXPECT_EQ(orSink.GetInput(0), c.orOut) << int(c.a) << int(c.b);
    }
}

TEST_F(ConnectorTest, AnAndWhoseSecondInputIsNeverWiredStaysOff)
{
    Connector::Activator activator(&Record<1>);
    Connector::And gate(&activator);
    Connector::Sensor sensor(&gate);
    sensor.SetState(1);
    EXPECT_EQ(gate.GetInput(0), 1);
    EXPECT_EQ(gate.GetInput(1), 0);
    EXPECT_EQ(activator.GetInput(0), 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ConnectorTest, AThirdOutputWiredToAnOrGetsNoSlotAndSendsNothing)
{
    Connector::Activator activator(&Record<1>);
    Connector::Or gate(&activator);
    Connector::Sensor first(&gate), second(&gate), third(&gate);
    EXPECT_EQ(first.Link(0).index, 0);
    EXPECT_EQ(second.Link(0).index, 1);
    EXPECT_EQ(third.Link(0).index, -1);
    EXPECT_EQ(third.Link(0).target, &gate);
    EXPECT_FALSE(first.Unconnected());
    EXPECT_FALSE(second.Unconnected());
    EXPECT_TRUE(third.Unconnected());
    third.SetState(1);
    EXPECT_TRUE(Calls().empty());
    second.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{1, 1}}));
}

TEST_F(ConnectorTest, ANullTargetLeavesTheOutputUnwiredButNotUnconnected)
{
    Connector::Sensor sensor(nullptr);
    sensor.SetState(1);
    EXPECT_EQ(sensor.Link(0).target, nullptr);
    EXPECT_EQ(sensor.Link(0).index, -1);
    EXPECT_FALSE(sensor.Unconnected());
}

// Each rise of the input swaps which output is on; the output switched
// off is set after the one switched on is.
TEST_F(ConnectorTest, AFlipperSwapsItsOutputsOnEachRise)
{
    Connector::Activator zero(&Record<0>), one(&Record<1>);
    Connector::Flipper flipper(std::array<Connector*, 2>{&zero, &one}.data());
    EXPECT_EQ(flipper.Flip(), 1);
    EXPECT_TRUE(Calls().empty());
    Connector::Sensor sensor(&flipper);

    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{0, 1}}));
    EXPECT_EQ(flipper.Flip(), 0);
    sensor.SetState(0);
    EXPECT_EQ(Calls(), (Calls_t{{0, 1}}));
    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{0, 1}, {1, 1}, {0, 0}}));
    sensor.SetState(0);
    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{0, 1}, {1, 1}, {0, 0}, {0, 1}, {1, 0}}));
}

// A sensor into a splitter whose first output feeds a second splitter: the
// second splitter's two activators hear of the change before the first
// splitter's second output is set.
TEST_F(ConnectorTest, AChangeRipplesDepthFirstAndStopsWhereNothingChanges)
{
    Connector::Activator a(&Record<1>), b(&Record<2>), c(&Record<3>);
    Connector::Split inner(std::array<Connector*, 2>{&a, &b}.data());
    Connector::Split outer(std::array<Connector*, 2>{&inner, &c}.data());
    Connector::Sensor sensor(&outer);
    sensor.SetState(1);
    EXPECT_EQ(Calls(), (Calls_t{{1, 1}, {2, 1}, {3, 1}}));

    // The same value again through an output evaluates nobody.
    outer.SetOutput(0, 1);
    outer.SetOutput(1, 1);
    EXPECT_EQ(Calls().size(), 3u);
    // A state other than 1 is off.
    sensor.SetState(2);
    EXPECT_EQ(Calls(), (Calls_t{{1, 1}, {2, 1}, {3, 1}, {1, 0}, {2, 0}, {3, 0}}));
}

}  // namespace
