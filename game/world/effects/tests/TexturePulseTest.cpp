// The texture pulse: what it sets on the texture it finds, its advances
// until the one from the texture's last frame, and the pulse on a name
// that no animated texture has.
#include "game/world/effects/TexturePulse.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/world/effects/tests/SchedulablesTestSupport.h"

namespace {

// A flip-book as the animated texture set keeps one: frames from the loop
// start to the end, each advance showing the current frame and moving on.
struct FakeTexture {
    FakeTexture(const char* material, int count) : material(material), count(count), end(count) {}

    const char* material;
    int count;
    int current = 0;
    int loopStart = 0;
    int end;
    bool held = false;
    std::vector<int> shown;
    bool gated = false;  // the texture's delay has not passed
};

FakeTexture* theTexture = nullptr;
std::vector<std::string> calls;

FakeTexture* Of(AnimMultiTexture* texture) { return reinterpret_cast<FakeTexture*>(texture); }
const FakeTexture* Of(const AnimMultiTexture* texture) { return reinterpret_cast<const FakeTexture*>(texture); }

const TexturePulseTestServices kSet{
    [](const char* name) -> AnimMultiTexture* {
        calls.push_back(std::string("find ") + name);
        if (theTexture == nullptr || std::strcmp(name, theTexture->material) != 0) return nullptr;
        return reinterpret_cast<AnimMultiTexture*>(theTexture);
    },
    [](AnimMultiTexture* texture, int start) {
        calls.push_back("loop start " + std::to_string(start));
        Of(texture)->loopStart = Of(texture)->current = start < 0 ? 0 : start;
    },
    [](AnimMultiTexture* texture, int end) {
        calls.push_back("end " + std::to_string(end));
        if (end <= Of(texture)->count) Of(texture)->end = end;
    },
    [](AnimMultiTexture* texture) {
        calls.push_back("hold");
        Of(texture)->held = true;
    },
    [](const AnimMultiTexture* texture) { return Of(texture)->current; },
    [](const AnimMultiTexture* texture) { return Of(texture)->end; },
    [](AnimMultiTexture* texture) {
        FakeTexture* t = Of(texture);
        if (t->gated) return;
        t->shown.push_back(t->current);
        if (++t->current >= t->end) t->current = t->loopStart;
    },
};

class TexturePulseTest : public schedtest::SchedulerFixture {
protected:
    void SetUp() override
    {
        SchedulerFixture::SetUp();
        calls.clear();
        TexturePulse::SetTestServices(&kSet);
    }
    void TearDown() override
    {
        TexturePulse::SetTestServices(nullptr);
        theTexture = nullptr;
        SchedulerFixture::TearDown();
    }
};

// The pulse starts the texture over at the start frame, ends it at the end
// frame and holds it; it shows the frames from the start to the end once
// and is finished by the advance from the last one.
TEST_F(TexturePulseTest, RunsTheTextureOnceThroughItsFrames)
{
    FakeTexture water{"water", 8};
    water.current = 6;
    theTexture = &water;
    TexturePulse pulse("water", 2, 5, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"find water", "loop start 2", "end 5", "hold"}));
    EXPECT_TRUE(water.held);
    EXPECT_EQ(pulse.texture, reinterpret_cast<AnimMultiTexture*>(&water));
    EXPECT_EQ(pulse.endFrame, 5);
    EXPECT_TRUE(pulse.Execute());
    EXPECT_TRUE(pulse.Execute());
    EXPECT_FALSE(pulse.Execute());
    EXPECT_EQ(water.shown, (std::vector<int>{2, 3, 4}));
}

// The texture's delay gates the advances; the pulse runs on until the
// texture has been on its last frame at an execution.
TEST_F(TexturePulseTest, WaitsForTheTexturesAdvances)
{
    FakeTexture sign{"sign", 3};
    theTexture = &sign;
    TexturePulse pulse("sign", 1, 3, 1);
    sign.gated = true;
    EXPECT_TRUE(pulse.Execute());
    EXPECT_TRUE(pulse.Execute());
    sign.gated = false;
    EXPECT_TRUE(pulse.Execute());
    EXPECT_FALSE(pulse.Execute());
    EXPECT_EQ(sign.shown, (std::vector<int>{1, 2}));
}

// A name that no animated texture has, or no texture set at all: finished
// at the first execution, and nothing else is asked.
TEST_F(TexturePulseTest, ANameWithoutATextureIsFinishedAtOnce)
{
    FakeTexture water{"water", 4};
    theTexture = &water;
    TexturePulse pulse("lava", 0, 4, 1);
    EXPECT_EQ(pulse.texture, nullptr);
    EXPECT_FALSE(pulse.Execute());
    EXPECT_EQ(calls, (std::vector<std::string>{"find lava"}));
    EXPECT_TRUE(water.shown.empty());

    TexturePulse::SetTestServices(nullptr);
    TexturePulse alone("water", 0, 4, 1);
    EXPECT_EQ(alone.texture, nullptr);
    EXPECT_FALSE(alone.Execute());
    EXPECT_FALSE(water.held);
}

// Make lists the pulse with its period: an advance every second pass.
TEST_F(TexturePulseTest, MakeListsAPulseThatRunsEveryPeriodthPass)
{
    FakeTexture water{"water", 4};
    theTexture = &water;
    QVScheduler::Init();
    TexturePulse::Make("water", 2, 4, 2);
    EXPECT_EQ(QVScheduler::Count(), 1u);
    for (int pass = 1; pass <= 3; ++pass)
        Pass();
    EXPECT_EQ(water.shown, (std::vector<int>{2}));
    EXPECT_EQ(QVScheduler::Count(), 1u);
    Pass();
    EXPECT_EQ(water.shown, (std::vector<int>{2, 3}));
    EXPECT_EQ(QVScheduler::Count(), 0u);
}

}  // namespace
