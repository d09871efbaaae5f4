// A named patrol path: its KrPath built from the record's points, width
// and form, and its name kept to 127 characters.
#include "game/creatures/CreaturePath.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/steer/KrPath.h"

namespace {

TEST(CreaturePath, BuildsItsPathFromTheRecordAndKeepsTheName)
{
    const KrVector3 points[] = {{0, 0, 0}, {10, 0, 0}};
    struct Case {
        const char* name;
        int closed;
        float length;  // with the closing segment when closed
    } cases[] = {{"route", 0, 10.0f}, {"loop", 1, 20.0f}, {nullptr, 1, 20.0f}};
    for (const Case& c : cases) {
        CreaturePath path(c.name, 2, points, 2.0f, c.closed);
        EXPECT_STREQ(path.name, c.name ? c.name : "");
        ASSERT_NE(path.path, nullptr);
        EXPECT_EQ(path.path->count, 2);
        EXPECT_EQ(path.path->width, 2.0f);
        EXPECT_EQ(path.path->closed, c.closed);
        EXPECT_FLOAT_EQ(path.path->length(), c.length);
        // The path has its own copy of the points.
        EXPECT_NE(path.path->points, points);
        EXPECT_EQ(path.path->points[1], KrVector3(10.0f, 0.0f, 0.0f));
    }
    const std::string longName(200, 'n');
    CreaturePath path(longName.c_str(), 2, points, 4.0f, 1);
    EXPECT_EQ(std::string(path.name), longName.substr(0, 127));
}

}  // namespace
