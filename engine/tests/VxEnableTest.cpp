/*
 * Tests of how enabled lights, clip planes and the environment actor are kept and sent. The enable
 * lists hold each actor once, up to sixteen, report a failure past that, and lose an actor when it
 * is freed. A scene start sends one light state per enabled light, packed from the first slot, and
 * switches off slots filled in the previous scene but empty now. Each scene test marks the
 * renderer's journal before the scene and compares only the lines written after the mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/tests/VxRecordedRenderer.h"

namespace {

using Texts = std::vector<std::string>;
using Enables = RecordedRenderer;

// Seventeen lights against a list of sixteen: the repeated enable of lights[0] leaves the count at
// one, and only the seventeenth enable is refused, with a single failure.
TEST_F(Enables, ListsTakeEachActorOnceAndReportWhenFull)
{
    std::vector<vx_actor*> lights;
    for (int i = 0; i < 17; ++i)
        lights.push_back(VxActorAllocate(VX_ACTOR_LIGHT, nullptr));
    VxLightEnable(lights[0]);
    VxLightEnable(lights[0]);
    EXPECT_EQ(VxObjDbState()->lights.count, 1);
    for (int i = 1; i < 17; ++i)
        VxLightEnable(lights[i]);
    EXPECT_EQ(VxObjDbState()->lights.count, 16);
    EXPECT_EQ(diag.failures, Texts({"Failure: too many enabled lights"}));
    // Freeing an enabled actor takes it out of its list and as environment.
    VxEnvironmentSet(lights[3]);
    VxActorFree(lights[3]);
    EXPECT_EQ(VxObjDbState()->lights.count, 15);
    // Setting null returns the environment it replaces, so a null here shows that freeing
    // lights[3] also cleared it as environment.
    EXPECT_EQ(VxEnvironmentSet(nullptr), nullptr);
    vx_actor* plane = VxActorAllocate(VX_ACTOR_CLIP_PLANE, nullptr);
    VxClipPlaneEnable(plane);
    VxLightDisable(plane);  // not a light: ignored
    EXPECT_EQ(VxObjDbState()->clip_planes.count, 1);
    // Freeing the plane empties the clip-plane list, as freeing lights[3] shortened the light
    // list.
    VxActorFree(plane);
    EXPECT_EQ(VxObjDbState()->clip_planes.count, 0);
}

TEST_F(Enables, SceneStartSendsTheLightsAndSwitchesOffThoseNoLongerEnabled)
{
    ASSERT_EQ(VxZbBegin(), VX_OK);
    vx_actor* world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    VxActorAdd(world, camera);
    vx_actor* sun = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);  // direct
    vx_actor* lamp = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
    // The lamp becomes a point light in view space, and its translation 1,2,3 is what is sent as
    // its position; the sun keeps its defaults and is sent as a direct light along 0,0,1 in model
    // space.
    static_cast<vx_light*>(lamp->type_data)->type = VX_LIGHT_POINT | VX_LIGHT_VIEW;
    VxMatrix34Translate(&lamp->t.t.mat, 1, 2, 3);
    VxActorAdd(world, sun);
    VxActorAdd(world, lamp);
    VxLightEnable(sun);
    VxLightEnable(lamp);
    // Mark the journal so only this scene's lines are read.
    std::size_t start = Journal().size();
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    VxZbSceneRenderEnd();
    Texts sent;
    // rfind at position 0 is a prefix test: only lines that begin with "set LIGHT" are kept.
    for (const std::string& l : JournalFrom(start))
        if (l.rfind("set LIGHT", 0) == 0) sent.push_back(l);
    EXPECT_EQ(sent, Texts({"set LIGHT COLOUR_RGB=16777215 ATTENUATION_C_F=1 ATTENUATION_L_F=0 ATTENUATION_Q_F=0 "
                           "SPACE_T=MODEL TYPE_T=DIRECT DIRECTION_V3_F=0,0,1",
                           "set LIGHT[1] COLOUR_RGB=16777215 ATTENUATION_C_F=1 ATTENUATION_L_F=0 ATTENUATION_Q_F=0 "
                           "SPACE_T=VIEW TYPE_T=POINT POSITION_V3_F=1,2,3"}));
    // With the sun gone, the lamp moves up to the first slot, and the second slot, filled last
    // scene, is sent TYPE_T=NONE to switch it off.
    VxLightDisable(sun);
    start = Journal().size();
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    VxZbSceneRenderEnd();
    sent.clear();
    for (const std::string& l : JournalFrom(start))
        if (l.rfind("set LIGHT", 0) == 0) sent.push_back(l);
    EXPECT_EQ(sent, Texts({"set LIGHT COLOUR_RGB=16777215 ATTENUATION_C_F=1 ATTENUATION_L_F=0 ATTENUATION_Q_F=0 "
                           "SPACE_T=VIEW TYPE_T=POINT POSITION_V3_F=1,2,3",
                           "set LIGHT[1] TYPE_T=NONE"}));
    VxActorFree(world);
}

// With the camera at z=5 and the world itself as environment, the view-to-environment matrix is
// the camera's own transform: identity rotation, translation 0,0,5, followed by a NONE hint.
TEST_F(Enables, TheWorldAsEnvironmentSendsTheViewToWorldMatrix)
{
    ASSERT_EQ(VxZbBegin(), VX_OK);
    vx_actor* world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    VxMatrix34Translate(&camera->t.t.mat, 0, 0, 5);
    VxActorAdd(world, camera);
    VxEnvironmentSet(world);
    const std::size_t start = Journal().size();
    ASSERT_EQ(VxZbSceneRenderBegin(world, camera, screen, nullptr), VX_OK);
    VxZbSceneRenderEnd();
    Texts sent;
    for (const std::string& l : JournalFrom(start))
        if (l.find("ENVIRONMENT") != std::string::npos) sent.push_back(l);
    EXPECT_EQ(sent, Texts({"set MATRIX VIEW_TO_ENVIRONMENT_M34_F=1,0,0,0,1,0,0,0,1,0,0,5",
                           "set MATRIX VIEW_TO_ENVIRONMENT_HINT_T=NONE"}));
    VxActorFree(world);
    // The world was the environment, so freeing it cleared the environment and setting null now
    // returns null.
    EXPECT_EQ(VxEnvironmentSet(nullptr), nullptr);
}

}  // namespace
