// The names a creature's model is loaded by.
#include "game/creatures/kinds/CreatureModel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace creaturemodel;

TEST(CreatureModel, TheBaseNameAndTheMediaList)
{
    EXPECT_EQ(BaseName("creatures\\dog", "creatures\\rat"), "..\\media\\creatures\\dog");
    EXPECT_EQ(BaseName("", "creatures\\rat"), "..\\media\\creatures\\rat");
    EXPECT_EQ(BaseName(nullptr, "objects\\pellets"), "..\\media\\objects\\pellets");
    EXPECT_EQ(MediaList("..\\media\\creatures\\dog"),
              "sceneGraph,..\\media\\creatures\\dog.act,geometry,..\\media\\creatures\\dog.dat,"
              "materials,..\\media\\creatures\\dog.mat,textures,..\\media\\creatures\\dog.pix");
}

TEST(CreatureModel, TheAnimationPath)
{
    // Each case names the expected path, whether it means no animation, and whether it is a clip
    // list.
    struct Case {
        const char* animation;
        const char* model;
        const char* defaultAnimation;
        const char* path;
        bool none;
        bool clips;
    } const cases[] = {
        {"null", "creatures\\dog", "d.3da", "null", true, false},
        {"NULL", "", "d.3da", "null", true, false},
        {"creatures\\bat.3da", "creatures\\x", "d", "..\\media\\creatures\\bat.3da", false, false},
        {"", "creatures\\rat", "d", "..\\media\\creatures\\rat.3da", false, false},
        {"", "", "..\\media\\creatures\\gyrobot.3da", "..\\media\\creatures\\gyrobot.3da", false, false},
        {"", "", "Null", "Null", true, false},
        {"guards\\walk.VtL", "", "d", "..\\media\\guards\\walk.VtL", false, true},
        {"nullity", "", "d", "..\\media\\nullity", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // An animation name wins; an empty one takes the model name plus ".3da"; with both empty
        // the default is used as given. The second case shows an animation "NULL" comes back as
        // "null".
        const std::string path = AnimationPath(c.animation, c.model, c.defaultAnimation);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(IsNoAnimation(path), c.none);
        // ".VtL" counts as a clip list whatever its letter case, and "nullity" is not the
        // no-animation marker.
        EXPECT_EQ(IsClipList(path), c.clips);
    }
}

TEST(CreatureModel, TheNameKeepsWhatItHolds)
{
    char name[24];
    // The 'x' fill makes a missing terminator show up as a failed string comparison.
    std::memset(name, 'x', sizeof name);
    // Thirty characters in a 24-byte buffer keep the first 23 plus the terminator.
    CopyName(name, sizeof name, "a_name_of_thirty_characters_xx");
    EXPECT_STREQ(name, "a_name_of_thirty_charac");
    // A null source leaves an empty name.
    CopyName(name, sizeof name, nullptr);
    EXPECT_STREQ(name, "");
}

}  // namespace
