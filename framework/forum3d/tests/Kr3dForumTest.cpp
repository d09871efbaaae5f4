// The 3D forum on the headless display: a scene media list written by the
// engine's datafile writers is loaded, carried under a delegate in the
// "Objects" group, rendered by the forum's phase-5 task through the
// software renderer and presented by the stage. The first frame is compared
// byte for byte with framework/tests/golden/forum3d_first_frame.ppm; with
// KR3D_GOLDEN_UPDATE set in the environment the file is written instead.
#include "framework/forum3d/Kr3dForum.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrActor.h"
#include "framework/KrForum.h"
#include "framework/KrLoad.h"
#include "framework/KrMemory.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "framework/forum3d/Kr2dForum.h"
#include "framework/forum3d/Kr3dMediaRef.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "framework/forum3d/Kr3dWorldServices.h"
#include "framework/tests/KrTestSupport.h"

namespace {

// Writes the four media files of a red unlit square of side 1 centred on
// the origin, facing +z: "t.pix" (a 2x2 texture "tex"), "m.mat" (material
// "red"), "g.dat" (model "square") and "a.act" (actor "scene" with the
// model actor "square" below it). Everything made here is freed again.
void writeMedia(const std::string& dir)
{
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    tex->identifier = VxResStrDup(tex, "tex");
    ASSERT_EQ(VxPixelmapSave((dir + "/t.pix").c_str(), tex), 1u);
    vx_material* red = VxMaterialAllocate("red");
    red->colour = 0xFF0000;
    red->flags = 0;
    ASSERT_EQ(VxMaterialSave((dir + "/m.mat").c_str(), red), 1u);
    vx_model* square = VxModelAllocate("square", 4, 2);
    const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int k = 0; k < 4; ++k) {
        square->vertices[k].p = {{corners[k][0], corners[k][1], 0.0f}};
        square->vertices[k].red = square->vertices[k].grn = square->vertices[k].blu = 255;
    }
    const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 3; ++k)
            square->faces[f].vertices[k] = faces[f][k];
        square->faces[f].smoothing = 1;
    }
    ASSERT_EQ(VxModelSave((dir + "/g.dat").c_str(), square), 1u);
    // The actor file names its model and material; they must be found in
    // the registries when it is written and read.
    VxModelAdd(square);
    VxMaterialAdd(red);
    vx_actor* scene = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    scene->identifier = VxResStrDup(scene, "scene");
    vx_actor* actor = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    actor->identifier = VxResStrDup(actor, "square");
    actor->model = square;
    actor->material = red;
    VxActorAdd(scene, actor);
    ASSERT_EQ(VxActorSave((dir + "/a.act").c_str(), scene), 1u);
    VxActorFree(scene);
    VxModelRemove(square);
    VxMaterialRemove(red);
    VxModelFree(square);
    VxMaterialFree(red);
    VxPixelmapFree(tex);
}

class Forum3d : public krtest::DisplayTest {
protected:
    std::string dir;
    Kr3dForum* forum = nullptr;
    KrActor* actor = nullptr;
    Kr3dDelegate* delegate = nullptr;

    void SetUp() override
    {
        DisplayTest::SetUp();
        dir = (std::filesystem::temp_directory_path() / ("forum3d-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(dir);
        kr3dInstallForums();
    }
    void TearDown() override
    {
        delete actor;  // deletes its delegate, which frees its node
        actor = nullptr;
        krtest::Remove3dForums();
        DisplayTest::TearDown();
        std::filesystem::remove_all(dir);
    }

    std::string mediaList() const
    {
        return "textures," + dir + "/t.pix,materials," + dir + "/m.mat,geometry," + dir + "/g.dat,sceneGraph," + dir +
               "/a.act";
    }

    // Opens the stage, makes the forum and a delegate in "Objects", and
    // carries the media list's actors under it.
    void buildScene()
    {
        ASSERT_EQ(openStage(), 0);
        krHostSetCrosshairMode(0);
        // The crosshair follows the pointer: in the corner, as a new process
        // has it, wherever a test before moved it.
        krHostSetMousePos(0, 0);
        writeMedia(dir);
        forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
        ASSERT_NE(forum, nullptr);
        actor = new KrActor;
        delegate = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(actor));
        ASSERT_NE(delegate->getNode(), nullptr);
        VxActorAdd(forum->objects, delegate->getNode());
        auto* ref = dynamic_cast<Kr3dSceneGraphMediaRef*>(krLoadMedia(mediaList().c_str(), 1));
        ASSERT_NE(ref, nullptr);
        char** identifiers;
        vx_actor** actors;
        vx_model** models;
        vx_material** materials;
        vx_pixelmap** textures;
        vx_transform** transforms;
        ASSERT_EQ(
            Kr3dSceneGraphCarrier::set(delegate, ref, identifiers, actors, models, materials, textures, transforms), 2);
        EXPECT_STREQ(identifiers[0], "scene");
        EXPECT_STREQ(identifiers[1], "square");
        ASSERT_NE(models, nullptr);
        EXPECT_STREQ(models[0]->identifier, "square");
        ASSERT_NE(textures, nullptr);
        EXPECT_EQ(textures[0], VxMapFind("tex"));
        EXPECT_EQ(actors[0]->parent, delegate->getNode());
        EXPECT_EQ(transforms[1], &actors[1]->t);
        for (char** p = identifiers; *p; ++p)
            krFree(*p);
        for (void* block :
             {static_cast<void*>(identifiers), static_cast<void*>(actors), static_cast<void*>(models),
              static_cast<void*>(materials), static_cast<void*>(textures), static_cast<void*>(transforms)})
            krFree(block);
    }

    void pass()
    {
        title.scheduler->runPhase(krThePresentationPhase);
        paint();
    }

    // The bounding box of the red pixels of the last frame.
    struct Box {
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1, count = 0;
    };
    static Box redBox()
    {
        Box b;
        const auto f = frames();
        if (f.empty()) return b;
        const auto& image = f.back().image;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const std::uint32_t p =
                    image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                 static_cast<std::size_t>(x)];
                if ((p >> 16 & 0xFF) > 0x80 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) < 0x40) {
                    b.x0 = std::min(b.x0, x);
                    b.y0 = std::min(b.y0, y);
                    b.x1 = std::max(b.x1, x);
                    b.y1 = std::max(b.y1, y);
                    ++b.count;
                }
            }
        return b;
    }
};

// The frame as a binary PPM.
std::string toPpm(const platform::FrameImage& image)
{
    std::string out = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    for (std::uint32_t p : image.pixels) {
        out += static_cast<char>(p >> 16 & 0xFF);
        out += static_cast<char>(p >> 8 & 0xFF);
        out += static_cast<char>(p & 0xFF);
    }
    return out;
}

TEST_F(Forum3d, FirstFrameShowsTheLoadedModelWhereTheCameraPutsIt)
{
    buildScene();
    kr3dRenderMode = 1;
    pass();
    EXPECT_EQ(kr3dRenderMode, 2);
    ASSERT_FALSE(frames().empty());
    const Box centred = redBox();
    ASSERT_GT(centred.count, 0);
    // The camera at (0, 0, 3) looks at the square's centre: the square sits
    // in the middle of the 64 x 48 frame.
    EXPECT_NEAR((centred.x0 + centred.x1) / 2.0, 31.5, 1.0);
    EXPECT_NEAR((centred.y0 + centred.y1) / 2.0, 23.5, 1.0);

    const std::string ppm = toPpm(frames().back().image);
    const std::string path = std::string(QEL_SOURCE_DIR) + "/framework/tests/golden/forum3d_first_frame.ppm";
    if (std::getenv("KR3D_GOLDEN_UPDATE")) {
        std::ofstream(path, std::ios::binary) << ppm;
    } else {
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << "no golden image " << path;
        const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(golden == ppm) << "the first frame differs from " << path;
    }

    // Moving the camera to the left moves the square to the right.
    forum->setCameraPosition(KrVector3(-0.5f, 0.0f, 3.0f));
    pass();
    const Box moved = redBox();
    ASSERT_GT(moved.count, 0);
    EXPECT_GT(moved.x0, centred.x0);
    EXPECT_EQ(moved.y0, centred.y0);
}

TEST_F(Forum3d, LaterPassesClearAndReportThisAndTheLastPassBounds)
{
    buildScene();
    kr3dRenderMode = 2;
    // Paint something that a clearing pass must remove.
    VxPixelmapFill(krHostBackBuffer(), 0x07E0);
    pass();
    EXPECT_EQ(framePixel(1, 1), 0u);
    EXPECT_GT(redBox().count, 0);
    // The square's bounds were collected and grow the starting rectangle.
    EXPECT_GE(forum->dirtyCount, 1);
    EXPECT_LE(forum->dirtyBounds[0], 100);
    const std::int32_t first[4] = {forum->dirtyBounds[0], forum->dirtyBounds[1], forum->dirtyBounds[2],
                                   forum->dirtyBounds[3]};
    pass();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(forum->previousBounds[i], first[i]);
}

TEST_F(Forum3d, ModeZeroDrawsNothingAndModeOneDoesNotClear)
{
    buildScene();
    kr3dRenderMode = 0;
    VxPixelmapFill(krHostBackBuffer(), 0x07E0);
    pass();
    EXPECT_EQ(redBox().count, 0);
    kr3dRenderMode = 1;
    pass();
    EXPECT_EQ(kr3dRenderMode, 2);
    EXPECT_GT(redBox().count, 0);
    EXPECT_EQ(framePixel(1, 1), 0x00FF00u);  // not cleared
    EXPECT_EQ(forum->dirtyCount, 0);         // no rectangles on a whole frame
}

TEST_F(Forum3d, AnEmptyPassReportsTheStartingBounds)
{
    ASSERT_EQ(openStage(), 0);
    forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    ASSERT_NE(forum, nullptr);
    kr3dRenderMode = 2;
    pass();
    EXPECT_EQ(forum->dirtyCount, 0);
    const std::int32_t expected[4] = {100, 100, 400, 400};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(forum->dirtyBounds[i], expected[i]);
}

TEST_F(Forum3d, TheSeventeenthRectangleGrowsTheSixteenth)
{
    ASSERT_EQ(openStage(), 0);
    forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    ASSERT_NE(forum, nullptr);
    kr3dRenderMode = 2;
    pass();  // makes the forum the collector's target
    forum->dirtyCount = 0;
    for (int i = 0; i < 17; ++i) {
        std::int32_t r[4] = {i, i, i + 1, i + 1};
        Kr3dForum::collectBounds(nullptr, nullptr, nullptr, nullptr, 0, nullptr, r);
    }
    EXPECT_EQ(forum->dirtyCount, 16);
    EXPECT_EQ(forum->dirtyRects[15][0], 15);
    EXPECT_EQ(forum->dirtyRects[15][2], 17);
    EXPECT_EQ(forum->dirtyBounds[0], 0);
    EXPECT_EQ(forum->dirtyBounds[2], 400);
}

TEST_F(Forum3d, CameraOperations)
{
    ASSERT_EQ(openStage(), 0);
    forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    ASSERT_NE(forum, nullptr);
    // The stage is 64 x 48: aspect 4/3.
    EXPECT_FLOAT_EQ(forum->getCameraAspect(), 64.0f / 48.0f);
    forum->setCameraYon(100.0f);
    forum->setCameraFocalDepth(10.0f);
    EXPECT_NEAR(forum->getCameraFocalDepth(), 10.0f, 1e-4);
    KrVector3 p;
    forum->getCameraPosition(p);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    forum->camera->t.type = VX_TRANSFORM_IDENTITY;
    forum->getCameraPosition(p);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    forum->setCameraPosition(KrVector3(1, 2, 3));
    EXPECT_EQ(forum->camera->t.type, VX_TRANSFORM_TRANSLATION);
    KrTransform t;
    forum->getCameraTransform(t);
    EXPECT_FLOAT_EQ(t.m[3][1], 2.0f);
    KrRotation turn;
    turn.setValue(KrVector3(0, 1, 0), 0.5f);
    forum->setCameraRotation(turn);
    EXPECT_EQ(forum->camera->t.type, VX_TRANSFORM_MATRIX34);
    forum->getCameraTransform(t);
    EXPECT_FLOAT_EQ(t.m[3][2], 3.0f);  // the translation is kept
    KrRotation r;
    forum->getCameraRotation(r);
    KrTransform back = KrTransform::identity();
    back.setRotate(r);
    EXPECT_NEAR(back.m[0][0], std::cos(0.5f), 1e-5);
    // The groups and their order under the root.
    EXPECT_EQ(VxActorSearch(forum->root, "/Globals/Objects"), forum->objects);
    EXPECT_EQ(VxActorSearch(forum->root, "/LensFlares"), forum->lensFlares);
}

TEST_F(Forum3d, DelegatesLinkUnderTheirParentOrTheRoot)
{
    ASSERT_EQ(openStage(), 0);
    forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    ASSERT_NE(forum, nullptr);
    KrActor parentActor, childActor;
    auto* parent = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(&parentActor));
    auto* child = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(&childActor));
    EXPECT_STREQ(parent->getNode()->identifier, "Transforms(delegate)");
    EXPECT_EQ(parent->getNode()->type_data, parent);
    EXPECT_EQ(forum->addDelegate(nullptr, parent), parent->getNode());
    EXPECT_EQ(parent->getNode()->parent, forum->root);
    EXPECT_EQ(forum->addDelegate(parent, child), child->getNode());
    EXPECT_EQ(child->getNode()->parent, parent->getNode());
    // The delegates' destructors free the nodes (the child's first).
}

// What the game reaches the scene graph by: a delegate's engine actor, the
// 3D forum behind a forum pointer, and the current world's root.
TEST_F(Forum3d, DelegatesAndForumsLeadToTheEngineTree)
{
    ASSERT_EQ(openStage(), 0);
    forum = dynamic_cast<Kr3dForum*>(krRTGetForum(0));
    ASSERT_NE(forum, nullptr);
    KrActor plainActor, actor3d;
    KrDelegate* plain = krCreateDelegate(&plainActor);
    KrDelegate* delegate3d = kr3dCreateDelegate(&actor3d);
    EXPECT_EQ(plain->getVxActor(), nullptr);
    ASSERT_NE(delegate3d->getVxActor(), nullptr);
    EXPECT_EQ(delegate3d->getVxActor(), static_cast<Kr3dDelegate*>(delegate3d)->getNode());

    const struct {
        KrForum* forum;
        Kr3dForum* expected;
    } conversions[] = {
        {forum, forum},
        {krRTGetForum(1), nullptr},  // the 2D forum
        {nullptr, nullptr},
    };
    for (const auto& c : conversions)
        EXPECT_EQ(Kr3dForum::fromForum(c.forum), c.expected);

    // The world root, even after the group loader has cleared the most
    // recently created forum.
    KrForum::currentForum = nullptr;
    krtest::TraceCapture trace;
    EXPECT_EQ(KrForum::currentForum(), forum->root);
    EXPECT_EQ(krtest::stopCount(), 0);
}

TEST_F(Forum3d, TheCurrentWorldWithoutA3dForumIsAnAssertionAndDoesNotMakeOne)
{
    kr3dInstallForums();
    krtest::TraceCapture trace;
    EXPECT_EQ(KrForum::currentForum(), nullptr);
    EXPECT_EQ(krtest::stopCount(), 1);
    ASSERT_EQ(trace.lines.size(), 1u);
    const std::string& line = trace.lines[0];
    EXPECT_EQ(line.rfind("Assert Failure: grf: ", 0), 0u) << line;
    const std::string tail = ": KrForum::currentForum failed!\n";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
    EXPECT_EQ(krRTForumTable[krRT3dForumId].instance, nullptr);
    EXPECT_EQ(kr3dExistingForum(), nullptr);
}

}  // namespace

namespace {

int g_portalRenders = 0;
int g_flareRenders = 0;
vx_actor* g_cell = nullptr;
vx_actor* g_portalCamera = nullptr;

vx_actor* currentCell() { return g_cell; }
// Draws the whole world from the camera, as a portal renderer without
// portals would.
int renderPortal(vx_actor*, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world, int)
{
    ++g_portalRenders;
    g_portalCamera = camera;
    return VxZbSceneRender(world, camera, colour, depth);
}
void renderFlares() { ++g_flareRenders; }

TEST_F(Forum3d, ACurrentCellRendersThroughThePortalRenderer)
{
    buildScene();
    const Kr3dWorldServices services = {&currentCell, &renderPortal, &renderFlares, nullptr, nullptr};
    kr3dSetWorldServices(&services);
    g_portalRenders = g_flareRenders = 0;
    g_cell = nullptr;
    kr3dRenderMode = 2;
    pass();
    EXPECT_EQ(g_portalRenders, 0);
    EXPECT_EQ(g_flareRenders, 2);  // before clearing and between the groups
    g_cell = forum->objects;
    pass();
    EXPECT_EQ(g_portalRenders, 1);
    EXPECT_EQ(g_flareRenders, 3);
    EXPECT_EQ(g_portalCamera, forum->camera);
    EXPECT_GT(redBox().count, 0);
    // The plain defaults: no cell, so the whole tree renders and nothing
    // of the world is called.
    kr3dSetWorldServices(nullptr);
    const Kr3dWorldServices& plain = kr3dWorldServices();
    EXPECT_EQ(plain.getCurrentCell, nullptr);
    EXPECT_EQ(plain.renderPortal, nullptr);
    EXPECT_EQ(plain.renderLensFlares, nullptr);
    EXPECT_EQ(plain.fixedElementActor, nullptr);
    EXPECT_EQ(plain.setupMaterialFromName, nullptr);
    pass();
    EXPECT_EQ(g_portalRenders, 1);
    EXPECT_EQ(g_flareRenders, 3);
    EXPECT_GT(redBox().count, 0);
}

TEST_F(Forum3d, TheForumTableMakesBothForumsAndTheModelActorHelpersWork)
{
    ASSERT_EQ(openStage(), 0);
    EXPECT_NE(dynamic_cast<Kr3dForum*>(krRTGetForum(0)), nullptr);
    EXPECT_NE(dynamic_cast<Kr2dForum*>(krRTGetForum(1)), nullptr);
    // A texture registered under the media reference text of id 5 is put
    // on the delegate's node by the texture helper.
    KrActor owner;
    auto* delegate = static_cast<Kr3dDelegate*>(kr3dCreateDelegate(&owner));
    vx_pixelmap* tex = VxPixelmapAllocate(VX_PMT_RGB_565, 2, 2, nullptr, 0);
    char* name = krMakeMediaReference(5);
    tex->identifier = VxResStrDup(tex, name);
    VxMapAdd(tex);
    kr3dSetTextureMedia(delegate, 5);
    ASSERT_NE(delegate->getNode()->material, nullptr);
    EXPECT_EQ(delegate->getNode()->material->colour_map, tex);
    EXPECT_EQ(kr3dSetModelMedia(delegate, -1), 0);
    EXPECT_EQ(kr3dSetShadeMedia(delegate, 6), 0);  // nothing registered or found
    krFree(name);
    KrTransform t = KrTransform::identity();
    t.m[3][0] = 4.0f;
    EXPECT_EQ(kr3dSetTransform(delegate, t), 1);
    KrTransform back;
    EXPECT_EQ(kr3dGetTransform(delegate, back), 1);
    EXPECT_FLOAT_EQ(back.m[3][0], 4.0f);
}

}  // namespace
