/*
 * Exercises reading of scene media: splitting media lists into kind/file pairs, loading actor,
 * material, texture and model registry files, level media records, render styles and the camera's
 * field of view. Input files are written with the engine's own datafile savers into a per-process
 * temporary directory that TearDown removes. VxBegin and VxEnd bracket each test, so registrations
 * from one test do not reach the next. Warnings and failures are read back from the DiagRecorder
 * and from TraceCapture lines.
 */
#include "framework/forum3d/Kr3dSceneMedia.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/tests/VxTestSupport.h"
#include "framework/KrActor.h"
#include "framework/KrMemory.h"
#include "framework/forum3d/Kr3dForum.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/tests/KrTestSupport.h"

namespace {

class SceneMedia : public ::testing::Test {
protected:
    // Collects the engine's warning and failure messages as text; several tests clear its warnings
    // before each case.
    DiagRecorder diag;
    std::string dir;

    void SetUp() override
    {
        // The engine must be started before anything is allocated or registered; VxEnd in TearDown
        // shuts it down again.
        ASSERT_EQ(VxBegin(), VX_OK);
        dir = (std::filesystem::temp_directory_path() / ("scenemedia-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        VxEnd();
        std::filesystem::remove_all(dir);
    }
    std::string file(const char* name) const { return dir + "/" + name; }

    // An actor file: a root "root" with one child of the given type and
    // identifier.
    void writeActors(const char* name, const char* child, vx_uint8 type = VX_ACTOR_NONE)
    {
        vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        root->identifier = VxResStrDup(root, "root");
        vx_actor* c = VxActorAllocate(type, nullptr);
        c->identifier = VxResStrDup(c, child);
        VxActorAdd(root, c);
        ASSERT_EQ(VxActorSave(file(name).c_str(), root), 1u);
        // The file is complete once saved, so the tree in memory is freed at once.
        VxActorFree(root);
    }
    void writeMaterial(const char* name, const char* identifier)
    {
        vx_material* m = VxMaterialAllocate(identifier);
        ASSERT_EQ(VxMaterialSave(file(name).c_str(), m), 1u);
        VxMaterialFree(m);
    }
};

TEST_F(SceneMedia, TheLastSceneGraphFileOfTheListWins)
{
    writeActors("a", "first");
    writeActors("b", "second");
    Kr3dSceneGraphMediaRef ref;
    const std::string list = "sceneGraph," + file("a") + ",sceneGraph," + file("b");
    // Only file b's actors come back: its root and child, with a null after the last identifier.
    vx_actor** actors = kr3dReadSceneMedia(&ref, list.c_str());
    ASSERT_NE(actors, nullptr);
    ASSERT_EQ(ref.actorCount, 2);
    EXPECT_STREQ(ref.identifiers[0], "root");
    EXPECT_STREQ(ref.identifiers[1], "second");
    EXPECT_EQ(ref.identifiers[2], nullptr);
}

// An actor file cut before its end chunk: the read's one failure names
// the actor (and, through the engine, the file), the registry is empty,
// and no warning says again that the file gave nothing.
TEST_F(SceneMedia, AnActorFileEndingInsideAnActorGivesNoRegistryAndOneFailure)
{
    writeActors("a", "child");
    // Eight bytes are cut from the end of the saved file.
    std::filesystem::resize_file(file("a"), std::filesystem::file_size(file("a")) - 8);
    EXPECT_EQ(kr3dLoadActorRegistry(file("a").c_str()), nullptr);
    EXPECT_EQ(diag.failures, std::vector<std::string>{"Failure: VxActorLoadMany: the file ends inside actor root"});
    for (const std::string& warning : diag.warnings)
        EXPECT_EQ(warning.find("Could not load"), std::string::npos) << warning;
}

TEST_F(SceneMedia, AListStopsAtTwoHundredAndFiftyFivePairs)
{
    writeActors("a", "first");
    // With 254 fillers the scene graph pair is the 255th and is read; with 255 fillers it is the
    // 256th and ignored, so nothing is found.
    for (int filler : {254, 255}) {
        std::string list;
        for (int i = 0; i < filler; ++i)
            list += "bogus,x,";
        list += "sceneGraph," + file("a");
        Kr3dSceneGraphMediaRef ref;
        vx_actor** actors = kr3dReadSceneMedia(&ref, list.c_str());
        // The 255th pair is read; the 256th is not.
        EXPECT_EQ(actors != nullptr, filler == 254) << filler;
    }
    Kr3dSceneGraphMediaRef empty;
    // A kind with no file forms no pair, so the list is empty and the warning is given.
    EXPECT_EQ(kr3dReadSceneMedia(&empty, "textures"), nullptr);
    EXPECT_NE(diag.warnings.back().find("No media files found for scene."), std::string::npos);
}

TEST_F(SceneMedia, AMediaListSplitsIntoKindAndFilePairs)
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* list;
        bool keepEmptyFields;
        Pairs pairs;
    } cases[] = {
        {"textures,a.pix,materials,b.mat", false, {{"textures", "a.pix"}, {"materials", "b.mat"}}},
        {"textures,a.pix,materials", false, {{"textures", "a.pix"}}},
        {"textures,a.pix,", true, {{"textures", "a.pix"}}},
        // An empty field is passed over by the scene reader, kept by the
        // game's loader.
        {"textures,,a.pix,geometry", false, {{"textures", "a.pix"}}},
        {"textures,,a.pix,geometry", true, {{"textures", ""}, {"a.pix", "geometry"}}},
        {",,", true, {{"", ""}}},
        {",,", false, {}},
        {"", true, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "(null)");
        diag.warnings.clear();
        Pairs got;
        for (const Kr3dMediaPair& p : kr3dReadMediaList(c.list, c.keepEmptyFields))
            got.emplace_back(p.kind, p.file);
        EXPECT_EQ(got, c.pairs);
        // The warning is expected exactly when the list yields no pair.
        const std::vector<std::string> warned =
            c.pairs.empty() ? std::vector<std::string>{"Warning: No media files found for scene.\n"}
                            : std::vector<std::string>{};
        EXPECT_EQ(diag.warnings, warned);
    }
}

TEST_F(SceneMedia, ALightsIdentifierGivesItsSpotCone)
{
    // A light whose identifier reads as two angles and an attenuation.
    writeActors("a", "30 45 0.5", VX_ACTOR_LIGHT);
    vx_actor** actors = kr3dLoadActorRegistry(file("a").c_str());
    ASSERT_NE(actors, nullptr);
    ASSERT_NE(actors[1], nullptr);
    auto* light = static_cast<vx_light*>(actors[1]->type_data);
    EXPECT_EQ(light->type, VX_LIGHT_SPOT);
    // The expected values are 182 units per degree: 30 gives 5460 and 45 gives 8190.
    EXPECT_EQ(light->cone_inner, 5460);
    EXPECT_EQ(light->cone_outer, 8190);
    EXPECT_FLOAT_EQ(light->attenuation_l, 0.5f);
    // Freeing the root frees the loaded tree; the pointer array itself is a separate krFree block.
    VxActorFree(actors[0]);
    krFree(actors);
}

TEST_F(SceneMedia, AMaterialAlreadyRegisteredIsFreedAndMarked)
{
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    tex->identifier = VxResStrDup(tex, "brick");
    ASSERT_EQ(VxPixelmapSave(file("t").c_str(), tex), 1u);
    VxPixelmapFree(tex);
    writeMaterial("m", "wall brick");
    krtest::TraceCapture trace;
    vx_pixelmap** maps = kr3dLoadTextureRegistry(file("t").c_str());
    ASSERT_NE(maps, nullptr);
    vx_material** first = kr3dLoadMaterialRegistry(file("m").c_str());
    ASSERT_NE(first, nullptr);
    // The texture named after the first space becomes the colour map.
    EXPECT_EQ(first[0]->colour_map, maps[0]);
    vx_material** second = kr3dLoadMaterialRegistry(file("m").c_str());
    ASSERT_NE(second, nullptr);
    // A material already in the registry is not returned a second time; its slot holds the marker
    // value, and the array still ends with a null.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(second[0]), kr3dRegisteredMarker);
    EXPECT_EQ(second[1], nullptr);
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_NE(trace.lines.back().find("is being borrowed from a different file"), std::string::npos);
    vx_pixelmap** again = kr3dLoadTextureRegistry(file("t").c_str());
    // Texture registries follow the same rule: a second load of the same file yields the marker.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(again[0]), kr3dRegisteredMarker);
    for (void* p :
         {static_cast<void*>(maps), static_cast<void*>(first), static_cast<void*>(second), static_cast<void*>(again)})
        krFree(p);
    EXPECT_EQ(kr3dLoadModelRegistry(nullptr), nullptr);
    EXPECT_EQ(kr3dLoadActorRegistry(file("missing").c_str()), nullptr);
    // A missing file gives a warning and a null result rather than an empty array.
    EXPECT_NE(diag.warnings.back().find("Could not find actor registry file"), std::string::npos);
}

TEST_F(SceneMedia, RenderStyleMapsBothWays)
{
    KrActor actor;
    auto* delegate = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(&actor));
    struct {
        int style;
        vx_uint8 engine;
    } cases[] = {{0, VX_RSTYLE_NONE},   {1, VX_RSTYLE_FACES},   {2, VX_RSTYLE_EDGES},
                 {3, VX_RSTYLE_POINTS}, {7, VX_RSTYLE_DEFAULT}, {-1, VX_RSTYLE_DEFAULT}};
    for (const auto& c : cases) {
        EXPECT_EQ(kr3dSetRenderStyle(delegate, c.style), 1);
        EXPECT_EQ(delegate->getNode()->render_style, c.engine) << c.style;
        // 42 is a sentinel: for styles outside 0..3 the getter must leave it untouched, since the
        // engine's default style has no number of its own.
        int back = 42;
        kr3dGetRenderStyle(delegate, back);
        EXPECT_EQ(back, c.style >= 0 && c.style <= 3 ? c.style : 42) << c.style;
    }
    // Without a delegate there is no node to set, so the call reports 0.
    EXPECT_EQ(kr3dSetRenderStyle(nullptr, 1), 0);
}

TEST_F(SceneMedia, LevelMediaRecordsArePurgedUnlessGlobal)
{
    int a = 1, b = 2;
    void* entries[2] = {&a, &b};
    kr3dAddLevelMedia("lvl", entries, 1, 2);
    // Sized to the registry limit, which bounds how many entries a lookup can copy.
    void* out[kr3dRegistryLimit] = {};
    // The count of stored entries comes back, and the entries are copied into out in their order.
    EXPECT_EQ(kr3dFindLevelMedia("lvl", out, 1), 2);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(kr3dFindLevelMedia("lvl", out, 0), 0);
    kr3dPurgeLevelMedia();
    EXPECT_EQ(kr3dFindLevelMedia("lvl", out, 1), 0);
    // Clears what is left after the purge, so no record survives into another test.
    kr3dFreeGlobalMedia();
}

// The angle is kept in 16 bits of a turn, by way of a 64-bit integer;
// what that integer cannot hold is refused and the camera keeps its lens.
TEST_F(SceneMedia, TheFieldOfViewIsRefusedWhenItNamesNoAngle)
{
    Kr3dForum forum;
    auto* lens = static_cast<vx_camera*>(forum.camera->type_data);
    struct Case {
        float radians;
        bool taken;
        vx_angle angle;
        const char* warning;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Worked values: 1.1 rad is 1.1 / 2π of 65536, about 11473.6, truncated to 11473; -1 rad gives
    // -10430, which wraps to 55106. 8.8e14 rad is about 9.18e18 units and still fits in a signed
    // 64-bit integer; 8.9e14 is about 9.28e18 and does not, so it is refused along with NaN and
    // the infinities.
    const Case cases[] = {
        {1.1f, true, 11473, nullptr},
        {0.5f, true, 5215, nullptr},
        {0.0f, true, 0, nullptr},
        {-1.0f, true, 55106, nullptr},
        {8.8e14f, true, 52224, nullptr},
        {-8.8e14f, true, 13312, nullptr},
        {std::numeric_limits<float>::quiet_NaN(), false, 0,
         "Warning: Field of view nan refused: the camera keeps its own.\n"},
        {inf, false, 0, "Warning: Field of view inf refused: the camera keeps its own.\n"},
        {-inf, false, 0, "Warning: Field of view -inf refused: the camera keeps its own.\n"},
        {8.9e14f, false, 0, "Warning: Field of view 8.9e+14 refused: the camera keeps its own.\n"},
        {-8.9e14f, false, 0, "Warning: Field of view -8.9e+14 refused: the camera keeps its own.\n"},
        {1e30f, false, 0, "Warning: Field of view 1e+30 refused: the camera keeps its own.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radians);
        diag.warnings.clear();
        // A parallel lens and an odd angle are set first, so an untouched lens proves a refusal
        // and a change proves acceptance.
        lens->type = VX_CAMERA_PARALLEL;
        lens->field_of_view = 4321;
        // The setter returns 0 whether the angle is taken or refused; only the lens and the
        // warnings differ.
        EXPECT_EQ(kr3dSetCameraFieldOfView(&forum, c.radians), 0);
        if (c.taken) {
            EXPECT_EQ(lens->type, VX_CAMERA_PERSPECTIVE);
            EXPECT_EQ(lens->field_of_view, c.angle);
            EXPECT_TRUE(diag.warnings.empty());
        } else {
            EXPECT_EQ(lens->type, VX_CAMERA_PARALLEL);
            EXPECT_EQ(lens->field_of_view, 4321);
            ASSERT_EQ(diag.warnings.size(), 1u);
            EXPECT_EQ(diag.warnings[0], c.warning);
        }
    }
}

TEST_F(SceneMedia, EngineMediaReferencesReadOnlyExistingFiles)
{
    Kr3dTextureMediaRef none;
    EXPECT_EQ(none.read(), nullptr);  // no file name
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    tex->identifier = VxResStrDup(tex, "stone");
    ASSERT_EQ(VxPixelmapSave(file("t.pix").c_str(), tex), 1u);
    VxPixelmapFree(tex);
    Kr3dTextureMediaRef ref;
    // Once the file is named, read loads the texture and registers it under its identifier, which
    // VxMapFind then returns.
    ref.addReferences(1, file("t.pix").c_str(), 0);
    vx_pixelmap* loaded = ref.read();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(VxMapFind("stone"), loaded);
    Kr3dShadeTableMediaRef missing;
    missing.addReferences(1, file("nothing.pix").c_str(), 0);
    EXPECT_EQ(missing.read(), nullptr);
    krtest::TraceCapture trace;
    Kr3dSceneGraphMediaRef scene;
    // A scene graph reference with no files gives a null result and a trace warning.
    EXPECT_EQ(scene.read(), nullptr);
    ASSERT_FALSE(trace.lines.empty());
    EXPECT_EQ(trace.lines.back(), "Kr3dSceneGraphMediaRef::Warning--no scene graph found in media file.\n");
}

}  // namespace
