/*
 * Tests that deleting a KrGroup deletes its actors in index order and skips a null slot. The group
 * adds one actor past DefaultCapacity to make its array grow. The expected log lists ids 0 to 8
 * without 3, so the test assumes a DefaultCapacity of 8.
 */
#include "framework/KrGroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/tests/KrTestSupport.h"

namespace {

class LoggedActor : public KrActor {
public:
    LoggedActor(std::vector<int>& log, int id) : log(log), id(id) {}
    // Logs its id on destruction, which makes the delete order visible.
    ~LoggedActor() override { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST(KrGroup, DeletesItsActorsInIndexOrder)
{
    std::vector<int> log;
    krtest::TraceCapture capture;
    KrGroup* group = krCreateGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(capture.all(), "KrGroup constructor\n");
    // Past the default capacity the array grows.
    for (int i = 0; i < KrGroup::DefaultCapacity + 1; ++i)
        group->add(i == 3 ? nullptr : new LoggedActor(log, i));
    EXPECT_EQ(group->getCount(), KrGroup::DefaultCapacity + 1);
    group->init();
    delete group;
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 4, 5, 6, 7, 8}));
}

}  // namespace
