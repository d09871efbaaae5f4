// Render props: how a list of names becomes actors (separators, names
// found nowhere, the transform group, lists longer than thirty, a list set
// again, the names looked up again at each update), the root taken when
// the prop is made, and what Update, TurnOnOff and the recursive style
// setter change and leave alone.
#include "game/world/scene/QVRendProp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/forum3d/Kr3dForum.h"

namespace {

// The engine begun and the 3D forum made, its root holding "camera",
// "Globals" and "LensFlares"; the tests hang their actors under that root.
class QVRendPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(VxFwBegin(), VX_OK);
        ASSERT_EQ(VxObjDbBegin(), VX_OK);
        kr3dInstallForums();
        OpenForum();
    }
    void TearDown() override
    {
        krRTDeleteForums();
        for (KrRTForumEntry& entry : krRTForumTable)
            entry.creator = nullptr;
        krRT3dForumViewport = nullptr;
        krMediaTypeCreators[0] = krMediaTypeCreators[1] = nullptr;
        // The forum leaves its root to the host, which must not keep it past
        // the engine's end.
        krHostSetRoot(nullptr);
        VxObjDbEnd();
        VxFwEnd();
    }

    void OpenForum()
    {
        forum_ = Kr3dForum::fromForum(krRTGetForum(krRT3dForumId));
        ASSERT_NE(forum_, nullptr);
        ASSERT_NE(forum_->root, nullptr);
    }

    // An actor of the given type named `name` under `parent` (the forum's
    // root when null), drawn with `style`. Added later, an actor comes
    // first among its siblings.
    vx_actor* Actor(const char* name, vx_actor* parent = nullptr, vx_uint8 type = VX_ACTOR_NONE,
                    vx_uint8 style = VX_RSTYLE_EDGES)
    {
        vx_actor* actor = VxActorAllocate(type, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        actor->render_style = style;
        VxActorAdd(parent != nullptr ? parent : forum_->root, actor);
        return actor;
    }

    static std::vector<vx_actor*> Entries(const std::vector<QVActorHold>& list, std::int32_t count)
    {
        EXPECT_EQ(list.size(), static_cast<std::size_t>(count));
        return std::vector<vx_actor*>(list.begin(), list.end());
    }
    static std::vector<vx_actor*> OnEntries(const QVRendProp& prop)
    {
        return Entries(prop.pListOnActors, prop.numOnActors);
    }
    static std::vector<vx_actor*> OffEntries(const QVRendProp& prop)
    {
        return Entries(prop.pListOffActors, prop.numOffActors);
    }

    Kr3dForum* forum_ = nullptr;
};

using Setter = void (QVRendProp::*)(const char*);
struct ListSide {
    const char* what;
    Setter set;
    std::vector<vx_actor*> (*entries)(const QVRendProp&);
    std::int32_t QVRendProp::*count;
    std::vector<QVActorHold> QVRendProp::*list;
};

TEST_F(QVRendPropTest, ANewPropHoldsNoListsAndTheForumsRoot)
{
    QVRendProp prop;
    EXPECT_TRUE(prop.pListOnActors.empty());
    EXPECT_TRUE(prop.pListOffActors.empty());
    EXPECT_EQ(prop.numOnActors, 0);
    EXPECT_EQ(prop.numOffActors, 0);
    EXPECT_EQ(prop.root, forum_->root);
}

TEST_F(QVRendPropTest, CommasAndBlanksSeparateNamesAndEmptyNamesAreSkipped)
{
    vx_actor* arch = Actor("Arch");
    vx_actor* beam = Actor("Beam");
    const ListSide sides[] = {
        {"on", &QVRendProp::SetOnActors, &OnEntries, &QVRendProp::numOnActors, &QVRendProp::pListOnActors},
        {"off", &QVRendProp::SetOffActors, &OffEntries, &QVRendProp::numOffActors, &QVRendProp::pListOffActors},
    };
    const char* forms[] = {"Arch, Beam", "Arch,Beam", "Arch Beam", " Arch,,Beam ", ", Arch ,  Beam,"};
    for (const ListSide& side : sides) {
        for (const char* names : forms) {
            QVRendProp prop;
            (prop.*side.set)(names);
            EXPECT_EQ(prop.*side.count, 2) << side.what << " \"" << names << '"';
            EXPECT_EQ(side.entries(prop), (std::vector<vx_actor*>{arch, beam})) << side.what << " \"" << names << '"';
        }
    }
    // Nothing but separators, nothing at all, or no string: an empty list.
    for (const ListSide& side : sides) {
        for (const char* names : {"", " ", ", ,,", static_cast<const char*>(nullptr)}) {
            QVRendProp prop;
            (prop.*side.set)("Arch");
            (prop.*side.set)(names);
            EXPECT_EQ(prop.*side.count, 0) << side.what << " \"" << (names ? names : "(null)") << '"';
            EXPECT_TRUE((prop.*side.list).empty()) << side.what << " \"" << (names ? names : "(null)") << '"';
        }
    }
}

TEST_F(QVRendPropTest, ANameFoundNowhereKeepsANullEntryThatUpdateSkips)
{
    vx_actor* arch = Actor("Arch");
    vx_actor* beam = Actor("Beam");
    QVRendProp prop;
    prop.SetOnActors("Arch, Nowhere, Beam");
    prop.SetOffActors("Nowhere");
    EXPECT_EQ(prop.numOnActors, 3);
    EXPECT_EQ(OnEntries(prop), (std::vector<vx_actor*>{arch, nullptr, beam}));
    EXPECT_EQ(prop.numOffActors, 1);
    EXPECT_EQ(OffEntries(prop), (std::vector<vx_actor*>{nullptr}));
    prop.Update();
    EXPECT_EQ(arch->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(beam->render_style, VX_RSTYLE_FACES);
}

TEST_F(QVRendPropTest, ANameMissingAtTheTopIsLookedForInTheFirstTransformGroupOnly)
{
    // Under the root, first to last: TransformMain, Stair, TransformSpare
    // (the last added comes first).
    vx_actor* spare = Actor("TransformSpare");
    Actor("Ledge", spare);
    vx_actor* stair = Actor("Stair");
    vx_actor* group = Actor("TransformMain");
    vx_actor* ramp = Actor("Ramp", group);
    Actor("Stair", group);
    Actor("Nested", ramp);

    struct Case {
        const char* name;
        vx_actor* expected;
    };
    const Case cases[] = {
        {"Ramp", ramp},                       // only under the transform group
        {"Stair", stair},                     // under both: the root's own wins
        {"TransformMain", group},             // the group itself is a name at the top
        {"Ledge", nullptr},                   // under a later transform group only
        {"Nested", nullptr},                  // two levels down
        {"Globals/Objects", forum_->objects}  // a path below the root
    };
    for (const Case& c : cases) {
        QVRendProp prop;
        prop.SetOnActors(c.name);
        ASSERT_EQ(prop.numOnActors, 1) << c.name;
        EXPECT_EQ(prop.pListOnActors[0], c.expected) << c.name;
    }
}

TEST_F(QVRendPropTest, TheRootIsTheForumAtTheTimeThePropIsMade)
{
    krRTDeleteForums();
    ASSERT_EQ(kr3dExistingForum(), nullptr);
    QVRendProp early;
    EXPECT_EQ(early.root, nullptr);
    OpenForum();
    vx_actor* arch = Actor("Arch");
    early.SetOnActors("Arch, camera");
    early.SetOffActors("Arch");
    EXPECT_EQ(OnEntries(early), (std::vector<vx_actor*>{nullptr, nullptr}));
    EXPECT_EQ(OffEntries(early), (std::vector<vx_actor*>{nullptr}));
    early.Update();
    EXPECT_EQ(arch->render_style, VX_RSTYLE_EDGES);

    QVRendProp late;
    EXPECT_EQ(late.root, forum_->root);
    late.SetOnActors("Arch, camera");
    EXPECT_EQ(OnEntries(late), (std::vector<vx_actor*>{arch, forum_->camera}));
}

// Each update looks the names up again: an actor freed since the last
// look-up is not found, so nothing writes to it, and one made since under
// such a name is found and set.
TEST_F(QVRendPropTest, UpdateLooksTheNamesUpAgainSoAFreedActorIsNotTouched)
{
    const struct {
        const char* what;
        Setter set;
        std::vector<vx_actor*> (*entries)(const QVRendProp&);
        vx_uint8 style;
    } sides[] = {
        {"on", &QVRendProp::SetOnActors, &OnEntries, VX_RSTYLE_FACES},
        {"off", &QVRendProp::SetOffActors, &OffEntries, VX_RSTYLE_NONE},
    };
    for (const auto& side : sides) {
        vx_actor* taken = Actor("key", forum_->objects);
        QVRendProp prop;
        (prop.*side.set)("Globals/Objects/key, Globals/Objects/gem, Arch");
        ASSERT_EQ(side.entries(prop), (std::vector<vx_actor*>{taken, nullptr, nullptr})) << side.what;
        // Made before the first key goes, so that none of them can take
        // its place in memory.
        vx_actor* again = Actor("key", forum_->objects);
        vx_actor* gem = Actor("gem", forum_->objects);
        vx_actor* arch = Actor("Arch");
        VxActorFree(taken);
        prop.Update();
        EXPECT_EQ(side.entries(prop), (std::vector<vx_actor*>{again, gem, arch})) << side.what;
        for (vx_actor* actor : {again, gem, arch})
            EXPECT_EQ(actor->render_style, side.style) << side.what << " " << actor->identifier;
        for (vx_actor* actor : {again, gem, arch})
            VxActorFree(actor);
        prop.Update();
        EXPECT_EQ(side.entries(prop), (std::vector<vx_actor*>{nullptr, nullptr, nullptr})) << side.what;
    }
}

// The root goes with its forum: a prop that outlives it finds nothing.
TEST_F(QVRendPropTest, APropThatOutlivesItsForumFindsNothing)
{
    Actor("Arch");
    QVRendProp prop;
    prop.SetOnActors("Arch");
    prop.SetOffActors("Arch");
    ASSERT_NE(prop.pListOnActors[0], nullptr);
    krRTDeleteForums();
    ASSERT_EQ(kr3dExistingForum(), nullptr);
    prop.Update();
    EXPECT_EQ(OnEntries(prop), (std::vector<vx_actor*>{nullptr}));
    EXPECT_EQ(OffEntries(prop), (std::vector<vx_actor*>{nullptr}));
    OpenForum();
}

TEST_F(QVRendPropTest, ListsLongerThanThirtyNamesHoldEveryName)
{
    vx_actor* group = Actor("TransformMain");
    for (int count : {31, 45}) {
        std::vector<vx_actor*> expected;
        std::string names;
        for (int i = 0; i < count; ++i) {
            const std::string name = "Mark" + std::to_string(count) + "x" + std::to_string(i);
            // Every third one only under the transform group.
            expected.push_back(Actor(name.c_str(), i % 3 == 2 ? group : nullptr));
            names += (i == 0 ? "" : ", ") + name;
        }
        QVRendProp prop;
        prop.SetOnActors(names.c_str());
        prop.SetOffActors(names.c_str());
        EXPECT_EQ(prop.numOnActors, count);
        EXPECT_EQ(OnEntries(prop), expected);
        EXPECT_EQ(prop.numOffActors, count);
        EXPECT_EQ(OffEntries(prop), expected);
        prop.Update();
        for (vx_actor* actor : expected)
            EXPECT_EQ(actor->render_style, VX_RSTYLE_NONE) << actor->identifier;
    }
}

TEST_F(QVRendPropTest, AListSetAgainReplacesTheEarlierOne)
{
    vx_actor* arch = Actor("Arch");
    vx_actor* beam = Actor("Beam");
    vx_actor* crate = Actor("Crate");
    vx_actor* lamp = Actor("Lamp");
    QVRendProp prop;
    prop.SetOnActors("Arch, Beam, Crate");
    prop.SetOffActors("Arch Beam");
    prop.SetOnActors("Lamp");
    prop.SetOffActors("Crate");
    EXPECT_EQ(prop.numOnActors, 1);
    EXPECT_EQ(OnEntries(prop), (std::vector<vx_actor*>{lamp}));
    EXPECT_EQ(prop.numOffActors, 1);
    EXPECT_EQ(OffEntries(prop), (std::vector<vx_actor*>{crate}));
    prop.Update();
    EXPECT_EQ(arch->render_style, VX_RSTYLE_EDGES);
    EXPECT_EQ(beam->render_style, VX_RSTYLE_EDGES);
    EXPECT_EQ(crate->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(lamp->render_style, VX_RSTYLE_FACES);
}

TEST_F(QVRendPropTest, UpdateShowsTheOnListThenHidesTheOffListAndLeavesChildrenAlone)
{
    vx_actor* arch = Actor("Arch");
    vx_actor* beam = Actor("Beam", nullptr, VX_ACTOR_MODEL);
    vx_actor* crate = Actor("Crate", nullptr, VX_ACTOR_NONE, VX_RSTYLE_FACES);
    vx_actor* lamp = Actor("Lamp", nullptr, VX_ACTOR_LIGHT);
    vx_actor* archChild = Actor("Keystone", arch, VX_ACTOR_MODEL, VX_RSTYLE_POINTS);
    vx_actor* crateChild = Actor("Lid", crate, VX_ACTOR_MODEL, VX_RSTYLE_FACES);
    vx_actor* beamChild = Actor("Bolt", beam, VX_ACTOR_NONE, VX_RSTYLE_DEFAULT);
    QVRendProp prop;
    // Beam on both lists; Lamp on neither.
    prop.SetOnActors("Arch, Beam");
    prop.SetOffActors("Beam, Crate");
    struct Case {
        vx_actor* actor;
        vx_uint8 style;
    };
    const Case after[] = {
        {arch, VX_RSTYLE_FACES},        {beam, VX_RSTYLE_NONE},        {crate, VX_RSTYLE_NONE},
        {lamp, VX_RSTYLE_EDGES},        {archChild, VX_RSTYLE_POINTS}, {crateChild, VX_RSTYLE_FACES},
        {beamChild, VX_RSTYLE_DEFAULT},
    };
    for (int pass = 1; pass <= 2; ++pass) {
        prop.Update();
        for (const Case& c : after)
            EXPECT_EQ(c.actor->render_style, c.style) << c.actor->identifier << " after update " << pass;
    }
}

TEST_F(QVRendPropTest, TurnOnOffShowsOnlyForOnAndIgnoresANullActor)
{
    struct Case {
        enON_OFF state;
        vx_uint8 style;
    };
    const Case cases[] = {
        {ON, VX_RSTYLE_FACES},
        {OFF, VX_RSTYLE_NONE},
        {static_cast<enON_OFF>(2), VX_RSTYLE_NONE},
        {static_cast<enON_OFF>(-1), VX_RSTYLE_NONE},
    };
    EXPECT_EQ(static_cast<int>(OFF), 0);
    EXPECT_EQ(static_cast<int>(ON), 1);
    QVRendProp prop;
    for (const Case& c : cases) {
        vx_actor* arch = Actor("Arch");
        vx_actor* child = Actor("Keystone", arch, VX_ACTOR_MODEL, VX_RSTYLE_POINTS);
        prop.TurnOnOff(arch, c.state);
        EXPECT_EQ(arch->render_style, c.style) << static_cast<int>(c.state);
        EXPECT_EQ(child->render_style, VX_RSTYLE_POINTS) << static_cast<int>(c.state);
        VxActorFree(arch);
    }
    prop.TurnOnOff(nullptr, ON);
    prop.TurnOnOff(nullptr, OFF);
}

TEST_F(QVRendPropTest, TheRecursiveSetterStopsAtActorsThatAreNeitherGroupsNorModels)
{
    struct Case {
        vx_uint8 type;
        bool styled;
    };
    const Case cases[] = {
        {VX_ACTOR_NONE, true},        {VX_ACTOR_MODEL, true},          {VX_ACTOR_LIGHT, false},
        {VX_ACTOR_CAMERA, false},     {VX_ACTOR_BOUNDS, false},        {VX_ACTOR_BOUNDS_CORRECT, false},
        {VX_ACTOR_CLIP_PLANE, false}, {VX_ACTOR_HORIZON_PLANE, false},
    };
    for (const Case& c : cases) {
        // Arch (group) > Beam (model) > Mid (the case's type) > Tip (model),
        // and beside Mid another group.
        vx_actor* arch = Actor("Arch");
        vx_actor* beam = Actor("Beam", arch, VX_ACTOR_MODEL);
        vx_actor* mid = Actor("Mid", beam, c.type);
        vx_actor* tip = Actor("Tip", mid, VX_ACTOR_MODEL);
        vx_actor* side = Actor("Side", beam);
        QVRendProp::SetRenderStyleRecursive(arch, VX_RSTYLE_POINTS);
        const vx_uint8 below = c.styled ? VX_RSTYLE_POINTS : VX_RSTYLE_EDGES;
        EXPECT_EQ(arch->render_style, VX_RSTYLE_POINTS) << int(c.type);
        EXPECT_EQ(beam->render_style, VX_RSTYLE_POINTS) << int(c.type);
        EXPECT_EQ(side->render_style, VX_RSTYLE_POINTS) << int(c.type);
        EXPECT_EQ(mid->render_style, below) << int(c.type);
        EXPECT_EQ(tip->render_style, below) << int(c.type);

        // Started at such an actor, it changes nothing.
        QVRendProp::SetRenderStyleRecursive(mid, VX_RSTYLE_FACES);
        EXPECT_EQ(mid->render_style, c.styled ? VX_RSTYLE_FACES : VX_RSTYLE_EDGES) << int(c.type);
        EXPECT_EQ(tip->render_style, c.styled ? VX_RSTYLE_FACES : VX_RSTYLE_EDGES) << int(c.type);
        VxActorFree(arch);
    }
    QVRendProp::SetRenderStyleRecursive(nullptr, VX_RSTYLE_FACES);
}

}  // namespace
