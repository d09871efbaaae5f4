// Teleport destinations: the list their inits build, the weighted pick
// under chosen draws of the runtime's generator, and a destroyed
// destination leaving the list.
#include "game/world/logic/teledest.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/CRuntime.h"

namespace {

// Seeds the runtime's generator so that its next draw is value.
void NextDrawIs(int value)
{
    for (unsigned seed = 0;; ++seed) {
        crt::srand(seed);
        if (crt::rand() == value) {
            crt::srand(seed);
            return;
        }
    }
}

std::vector<teledest*> Listed()
{
    std::vector<teledest*> listed;
    for (teledest* d = teledest::Head(); d != nullptr && listed.size() < 16; d = d->next)
        listed.push_back(d);
    return listed;
}

class TeledestTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        while (teledest::Head() != nullptr)
            teledest::Head()->Unlink();
        crt::srand(1);
    }
    static void Place(teledest& d, std::int32_t group, float weight)
    {
        d.group = group;
        d.weight = weight;
        d.init();
    }
};

TEST_F(TeledestTest, EachInitPutsItsDestinationAtTheHead)
{
    teledest a, b, c;
    EXPECT_EQ(teledest::Head(), nullptr);
    EXPECT_EQ(a.weight, 1.0f);
    a.init();
    b.init();
    c.init();
    EXPECT_EQ(Listed(), (std::vector<teledest*>{&c, &b, &a}));
    EXPECT_EQ(c.previous, nullptr);
    EXPECT_EQ(a.previous, &b);
    // A second init moves it to the head rather than listing it twice.
    a.init();
    EXPECT_EQ(Listed(), (std::vector<teledest*>{&a, &c, &b}));
}

// Group 1 holds weights 1 (at the head) and 3, with a group 2 destination
// between them: the sum is 4 and r = draw / 32767 * 4.
TEST_F(TeledestTest, APickFollowsTheWeightsOfTheGroup)
{
    teledest heavy, other, light;
    Place(heavy, 1, 3.0f);
    Place(other, 2, 5.0f);
    Place(light, 1, 1.0f);
    struct Case {
        int draw;
        std::int32_t group;
        teledest* picked;
    };
    const Case cases[] = {
        {0, 1, &light},      {8191, 1, &light},   // r below 1
        {8192, 1, &heavy},   {32766, 1, &heavy},  // r from 1 up to 4
        {32767, 1, nullptr},                      // r never falls below 0
        {16000, 2, &other},  {0, 3, nullptr},     // a group without destinations
    };
    for (const Case& c : cases) {
        NextDrawIs(c.draw);
        EXPECT_EQ(teledest::Pick(c.group), c.picked) << c.draw << " group " << c.group;
    }
}

TEST_F(TeledestTest, ADestroyedDestinationLeavesTheList)
{
    teledest first;
    Place(first, 1, 1.0f);
    auto middle = std::make_unique<teledest>();
    Place(*middle, 1, 1.0f);
    auto head = std::make_unique<teledest>();
    Place(*head, 1, 1.0f);

    const teledest* gone = middle.get();
    middle.reset();
    ASSERT_EQ(teledest::Head(), head.get());
    EXPECT_NE(head->next, gone);
    EXPECT_EQ(head->next, &first);
    EXPECT_EQ(first.previous, head.get());

    head.reset();
    EXPECT_EQ(teledest::Head(), &first);
    EXPECT_EQ(first.previous, nullptr);
    // Half the sum now falls on the one left.
    NextDrawIs(32766);
    EXPECT_EQ(teledest::Pick(1), &first);
}

TEST_F(TeledestTest, UnlinkingClearsTheLinksAndLeavesOthersAlone)
{
    teledest a, b;
    a.init();
    b.init();
    a.Unlink();
    EXPECT_EQ(a.next, nullptr);
    EXPECT_EQ(a.previous, nullptr);
    EXPECT_FALSE(a.IsListed());
    EXPECT_EQ(Listed(), (std::vector<teledest*>{&b}));
    EXPECT_EQ(b.next, nullptr);
    a.Unlink();
    EXPECT_EQ(Listed(), (std::vector<teledest*>{&b}));
}

}  // namespace
