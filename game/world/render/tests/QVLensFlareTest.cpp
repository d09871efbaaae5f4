// Lens flares: which actors are sources and which texture each takes, the
// flare files, the placement facing the camera with its scale and its
// hiding (off, out of sight, behind what was drawn), and the limits.
#include "game/base/tests/StatusLineRecording.h"
#include "game/world/render/QVLensFlare.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/media/QVMediaHolds.h"
#include "platform/FileSystem.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

using statustest::StatusLines;
Lines& Reports()
{
    static Lines lines;
    return lines;
}

constexpr const char* FlareTextureNames[] = {"flare_red", "flare_white", "flare_blue"};

// The 3D forum on the headless display, its camera at the origin looking
// along -z with its far plane at 1000, and a game root whose media hold
// the flare files: the textures (three unless a test says otherwise), the
// template material and a square flare model. The game's working folder
// is the root's data/.
class QVLensFlareTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        forum = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum, nullptr);
        static_cast<vx_camera*>(forum->camera->type_data)->yon_z = 1000.0f;
        forum->camera->t.type = VX_TRANSFORM_MATRIX34;
        VxMatrix34Identity(&forum->camera->t.t.mat);
        Reports().clear();
        diag_.identifier = "flare tests";
        diag_.warning = [](const char* m) { Reports().emplace_back(m); };
        diag_.failure = [](const char* m) { Reports().emplace_back(m); };
        previousDiag_ = VxDiagHandlerSet(&diag_);
        statustest::RecordStatusLines();
        QVCallJournal::Clear();

        root_ = fs::temp_directory_path() / ("flare-tests-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "media");
        WriteTextures(3);
        WriteTemplate();
        WriteFlareModel();
        previousDir_ = platform::GetCurrentDirectory();
        ASSERT_TRUE(platform::SetCurrentDirectory((root_ / "data").string()));
    }
    void TearDown() override
    {
        QVLensFlare::Destroy();
        statustest::StopRecordingStatusLines();
        // Children before the groups they stand in.
        for (auto actor = actors_.rbegin(); actor != actors_.rend(); ++actor)
            VxActorFree(*actor);
        for (vx_model* model : models_)
            VxModelFree(model);
        if (wallMaterial_ != nullptr) VxMaterialFree(wallMaterial_);
        krtest::Remove3dForums();
        krHostSetRoot(nullptr);
        if (!previousDir_.empty()) platform::SetCurrentDirectory(previousDir_);
        VxDiagHandlerSet(previousDiag_);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
        BackBufferTest::TearDown();
    }

    std::string Media(const char* name) const { return (root_ / "media" / name).string(); }

    void WriteTextures(int count)
    {
        fs::remove(root_ / "media" / "flares.pct");
        std::vector<vx_pixelmap*> maps;
        for (int i = 0; i < count; ++i) {
            vx_pixelmap* map = VxMemPixelmapCreate(VX_PMT_INDEX_8, 2, 2, nullptr, 0, 2);
            map->identifier = VxResStrDup(map, FlareTextureNames[i]);
            maps.push_back(map);
        }
        if (count > 0) {
            EXPECT_EQ(VxPixelmapSaveMany(Media("flares.pct").c_str(), maps.data(), static_cast<vx_uint16>(count)),
                      static_cast<vx_uint32>(count));
        }
        for (vx_pixelmap* map : maps)
            VxPixelmapFree(map);
    }
    void WriteTemplate()
    {
        vx_material* material = VxMaterialAllocate("flare_template");
        material->ka = 0.25f;
        material->kd = 0.5f;
        material->ks = 0.125f;
        material->power = 7.0f;
        material->index_base = 5;
        material->index_range = 50;
        ASSERT_EQ(VxMaterialSave(Media("flare.brm").c_str(), material), 1u);
        VxMaterialFree(material);
    }
    void WriteFlareModel()
    {
        vx_model* model = VxModelAllocate("flare", 4, 2);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
            model->vertices[i].p = vx_vector3{{corners[i][0], corners[i][1], 0.0f}};
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                model->faces[f].vertices[k] = faces[f][k];
        ASSERT_EQ(VxModelSave(Media("flare.brg").c_str(), model), 1u);
        VxModelFree(model);
    }

    // An actor under parent ("Globals" when null); added later, an actor
    // comes first among its siblings.
    vx_actor* Actor(const char* name, vx_uint8 type, vx_actor* parent = nullptr)
    {
        vx_actor* actor = VxActorAllocate(type, nullptr);
        actor->identifier = VxResStrDup(actor, name);
        VxActorAdd(parent != nullptr ? parent : forum->globals, actor);
        actors_.push_back(actor);
        return actor;
    }
    // A flare source: a triangle whose first vertex stands at the actor's
    // origin, placed at (x, y, z). Its other two vertices, as stored, lie
    // behind the camera, so only the first one can make it seen.
    vx_actor* Source(const char* name, float x, float y, float z, vx_actor* parent = nullptr)
    {
        vx_model* model = VxModelAllocate(name, 3, 1);
        models_.push_back(model);
        model->flags = VX_MODF_UPDATEABLE;
        model->vertices[1].p = vx_vector3{{0, 0, 5}};
        model->vertices[2].p = vx_vector3{{0, 0, 6}};
        model->faces[0].vertices[1] = 1;
        model->faces[0].vertices[2] = 2;
        VxModelAdd(model);
        vx_actor* actor = Actor(name, VX_ACTOR_MODEL, parent);
        actor->model = model;
        actor->t.type = VX_TRANSFORM_MATRIX34;
        VxMatrix34Translate(&actor->t.t.mat, x, y, z);
        return actor;
    }
    // A two-sided wall across the view at depth z, drawn with the level.
    void Wall(float z)
    {
        wallMaterial_ = VxMaterialAllocate("wall");
        wallMaterial_->flags |= VX_MATF_TWO_SIDED;
        VxMaterialAdd(wallMaterial_);
        vx_model* model = VxModelAllocate("wall", 4, 2);
        models_.push_back(model);
        const float corners[4][2] = {{-500, -500}, {500, -500}, {500, 500}, {-500, 500}};
        for (int i = 0; i < 4; ++i)
            model->vertices[i].p = vx_vector3{{corners[i][0], corners[i][1], z}};
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f) {
            model->faces[f].material = wallMaterial_;
            for (int k = 0; k < 3; ++k)
                model->faces[f].vertices[k] = faces[f][k];
        }
        VxModelAdd(model);
        vx_actor* actor = Actor("wall", VX_ACTOR_MODEL);
        actor->model = model;
        actor->material = wallMaterial_;
        actor->render_style = VX_RSTYLE_FACES;
    }

    // One frame as the 3D forum draws it: the buffers cleared, the level
    // added, then the flares placed (twice when asked, as the forum may),
    // then the flares drawn.
    void Frame(int renders = 1)
    {
        vx_pixelmap* depth = krHostDepthBuffer();
        VxPixelmapFill(back, 0);
        VxPixelmapFill(depth, 0xFFFFFFFF);
        ASSERT_EQ(VxZbSceneRenderBegin(forum->root, forum->camera, back, depth), VX_OK);
        VxZbSceneRenderAdd(forum->globals);
        for (int i = 0; i < renders; ++i)
            QVLensFlare::Render();
        VxZbSceneRenderAdd(forum->lensFlares);
        VxZbSceneRenderEnd();
    }

    static const QVFlare* FlareOf(const char* source)
    {
        for (int i = 0; i < QVLensFlare::FlareCount(); ++i)
            if (std::string(QVLensFlare::Flare(i).source->identifier) == source) return &QVLensFlare::Flare(i);
        return nullptr;
    }
    static std::vector<std::string> SourceNames()
    {
        std::vector<std::string> names;
        for (int i = 0; i < QVLensFlare::FlareCount(); ++i)
            names.emplace_back(QVLensFlare::Flare(i).source->identifier);
        return names;
    }

    Kr3dForum* forum = nullptr;

private:
    vx_diaghandler diag_{};
    vx_diaghandler* previousDiag_ = nullptr;
    fs::path root_;
    std::string previousDir_;
    std::vector<vx_actor*> actors_;
    std::vector<vx_model*> models_;
    vx_material* wallMaterial_ = nullptr;
};

// The first digit after the first F picks the texture, clamped to those
// loaded; a name without a digit there picks texture 1; with no texture
// loaded a digit picks none.
TEST(QVLensFlareNames, TheCharacterAfterTheFirstFPicksTheTexture)
{
    const struct {
        const char* name;
        int count;
        int texture;
    } kCases[] = {
        {"Fire2", 3, 2}, {"Fire7", 3, 2},  {"Fence", 3, 1}, {"Fire0", 3, 0},   {"lamp F9 F1", 20, 9}, {"F", 3, 1},
        {"Fire2", 1, 0}, {"Fire2", 0, -1}, {"Fence", 0, 1}, {"Fire12", 20, 1}, {"lamp2 F", 3, 1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(QVLensFlare::TextureOfName(c.name, c.count), c.texture) << c.name << " with " << c.count;
}

// Sources are walked children first, siblings in list order, the flare
// root and names without a capital F left out; each source is hidden and
// gets a flare under "/LensFlares" textured by its name.
TEST_F(QVLensFlareTest, EverySourceGetsAFlareWithTheTextureItsNamePicks)
{
    vx_actor* group = Actor("group", VX_ACTOR_NONE);
    Source("Fence", 0, 0, -20, group);
    Source("Fire7", 0, 0, -20, group);
    Source("fire", 0, 0, -20);
    vx_actor* fire2 = Source("Fire2", 0, 0, -20);
    QVLensFlare::Init();

    EXPECT_EQ(SourceNames(), (std::vector<std::string>{"Fire2", "Fire7", "Fence"}));
    EXPECT_EQ(QVLensFlare::TextureCount(), 3);
    EXPECT_EQ(fire2->render_style, VX_RSTYLE_NONE);
    const struct {
        const char* source;
        int texture;
    } kCases[] = {{"Fire2", 2}, {"Fire7", 2}, {"Fence", 1}};
    for (const auto& c : kCases) {
        const QVFlare* flare = FlareOf(c.source);
        ASSERT_NE(flare, nullptr) << c.source;
        EXPECT_EQ(flare->texture, c.texture) << c.source;
        EXPECT_EQ(flare->size, 32.0f);
        EXPECT_FLOAT_EQ(flare->pull, 0.2f);
        EXPECT_EQ(flare->on, 1);
        vx_actor* actor = flare->actor;
        EXPECT_EQ(actor->parent, forum->lensFlares);
        EXPECT_STREQ(actor->identifier, "flare_act<0110>");
        ASSERT_NE(actor->model, nullptr);
        EXPECT_STREQ(actor->model->identifier, "flare_mod<0110>");
        ASSERT_EQ(actor->model->nfaces, 2);
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(actor->model->faces[f].material, QVLensFlare::TextureMaterial(c.texture)) << c.source;
    }
    // Each texture's material: the texture lit from a dark base, the
    // template's surface values, registered with its map.
    for (int i = 0; i < 3; ++i) {
        const vx_material* m = QVLensFlare::TextureMaterial(i);
        ASSERT_NE(m, nullptr);
        EXPECT_STREQ(m->identifier, FlareTextureNames[i]);
        EXPECT_STREQ(m->colour_map->identifier, FlareTextureNames[i]);
        EXPECT_EQ(m->colour, 0x10000u);
        EXPECT_EQ(m->opacity, 255);
        EXPECT_EQ(m->flags, 0x222000u);
        EXPECT_EQ(m->ka, 0.25f);
        EXPECT_EQ(m->kd, 0.5f);
        EXPECT_EQ(m->ks, 0.125f);
        EXPECT_EQ(m->power, 7.0f);
        EXPECT_EQ(m->index_base, 5);
        EXPECT_EQ(m->index_range, 50);
        EXPECT_EQ(m->mode, 4096u);
        EXPECT_EQ(m->blend_mode, 5);
        EXPECT_EQ(m->zwrite_mode, 3);
        EXPECT_EQ(VxMaterialFind(FlareTextureNames[i]), m);
        EXPECT_EQ(VxMapFind(FlareTextureNames[i]), m->colour_map);
    }
    EXPECT_EQ(QVLensFlare::TextureMaterial(3), nullptr);

    QVLensFlare::Destroy();
    EXPECT_EQ(QVLensFlare::FlareCount(), 0);
    EXPECT_EQ(QVLensFlare::TextureCount(), 0);
    EXPECT_EQ(VxMapFind(FlareTextureNames[0]), nullptr);
    EXPECT_EQ(VxMaterialFind(FlareTextureNames[0]), nullptr);
    EXPECT_EQ(forum->lensFlares->children.head, nullptr);
    EXPECT_EQ(QVCallJournal::Lines(), (Lines{"QVLensFlare::Init", "QVLensFlare::Destroy"}));
    EXPECT_EQ(Reports(), Lines{});
}

// A flare's texture is registered by its name: a script's texture change
// draws a material that outlives the level with it. The material holds it,
// and the flares' release leaves it registered until the material goes.
TEST_F(QVLensFlareTest, AFlaresTextureAMaterialIsDrawnWithOutlivesTheFlares)
{
    Source("Fire1", 0, 0, -20);
    QVLensFlare::Init();
    ASSERT_EQ(QVLensFlare::TextureCount(), 3);
    vx_pixelmap* texture = VxMapFind(FlareTextureNames[1]);
    ASSERT_NE(texture, nullptr);
    auto object = std::make_unique<QVMediaHolds>();
    vx_material* copy = VxMaterialAllocate("p brass_copy");
    VxMaterialAdd(copy);
    object->Own(copy);
    QVMediaHolds::DrawWith(copy, texture);
    QVLensFlare::Destroy();
    EXPECT_EQ(QVLensFlare::TextureCount(), 0);
    EXPECT_EQ(VxMapFind(FlareTextureNames[1]), texture);
    EXPECT_EQ(VxMapFind(FlareTextureNames[0]), nullptr);
    EXPECT_EQ(VxMaterialFind(FlareTextureNames[1]), nullptr);
    object.reset();
    EXPECT_EQ(VxMapFind(FlareTextureNames[1]), nullptr);
}

// A level without a capital F anywhere builds nothing and reads no flare
// file: no texture of the flare file is registered.
TEST_F(QVLensFlareTest, ALevelWithoutSourcesLoadsNoFlareFile)
{
    Source("fire", 0, 0, -20);
    Source("lamp", 0, 0, -20);
    QVLensFlare::Init();
    EXPECT_EQ(QVLensFlare::FlareCount(), 0);
    EXPECT_EQ(QVLensFlare::TextureCount(), 0);
    for (const char* name : FlareTextureNames)
        EXPECT_EQ(VxMapFind(name), nullptr) << name;
    EXPECT_EQ(forum->lensFlares->children.head, nullptr);
    Frame();
    EXPECT_EQ(Reports(), Lines{});
}

// The flare faces the camera (its matrix is the camera's), stands pulled
// 0.2 from the source towards the view and grows with distance: the size
// 32 at 150 units, never below 5.
TEST_F(QVLensFlareTest, AFlareGrowsWithItsDistanceFromTheCamera)
{
    const struct {
        const char* name;
        float distance;
        float scale;
    } kCases[] = {{"Far", 300.0f, 64.0f}, {"MidF", 75.0f, 16.0f}, {"NearF", 10.0f, 5.0f}};
    for (const auto& c : kCases)
        Source(c.name, 0, 2, -c.distance);
    // The camera stands 2 up and looks along -z, the sources straight
    // ahead.
    VxMatrix34Translate(&forum->camera->t.t.mat, 0, 2, 0);
    QVLensFlare::Init();
    ASSERT_EQ(QVLensFlare::FlareCount(), 3);
    // Placed twice in the frame, as the forum may: the second changes
    // nothing.
    Frame(2);
    for (const auto& c : kCases) {
        const QVFlare* flare = FlareOf(c.name);
        ASSERT_NE(flare, nullptr);
        const vx_actor* actor = flare->actor;
        EXPECT_EQ(actor->render_style, VX_RSTYLE_FACES) << c.name;
        EXPECT_EQ(actor->t.type, VX_TRANSFORM_MATRIX34);
        const vx_matrix34& m = actor->t.t.mat;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                EXPECT_FLOAT_EQ(m.m[row][col], row == col ? c.scale : 0.0f) << c.name << " " << row << col;
        // Towards the point one ahead of the camera: straight back along z.
        EXPECT_FLOAT_EQ(m.m[3][0], 0.0f) << c.name;
        EXPECT_FLOAT_EQ(m.m[3][1], 2.0f) << c.name;
        EXPECT_FLOAT_EQ(m.m[3][2], -c.distance + 0.2f) << c.name;
    }
}

// Switched off, behind the wall the level drew, or out of the view, a
// flare is hidden; switched on again and in sight, shown. A name no source
// has switches nothing.
TEST_F(QVLensFlareTest, AFlareShowsOnlyWhenOnAndInSight)
{
    Wall(-50.0f);
    Source("Front", 0, 0, -30);
    Source("BehindF", 0, 0, -80);
    Source("AsideF", 400, 0, -30);
    QVLensFlare::Init();
    ASSERT_EQ(QVLensFlare::FlareCount(), 3);
    Frame();
    EXPECT_EQ(FlareOf("Front")->actor->render_style, VX_RSTYLE_FACES);
    EXPECT_EQ(FlareOf("BehindF")->actor->render_style, VX_RSTYLE_NONE);
    EXPECT_EQ(FlareOf("AsideF")->actor->render_style, VX_RSTYLE_NONE);

    const struct {
        const char* name;
        unsigned char on;
        unsigned char frontOn;
        vx_uint8 frontStyle;
    } kSteps[] = {
        {"Front", 0, 0, VX_RSTYLE_NONE},
        {"Nobody", 1, 0, VX_RSTYLE_NONE},
        {"front", 1, 0, VX_RSTYLE_NONE},
        {"Front", 1, 1, VX_RSTYLE_FACES},
    };
    for (const auto& s : kSteps) {
        QVLensFlare::TurnOnOff(s.name, s.on);
        Frame();
        EXPECT_EQ(FlareOf("Front")->on, s.frontOn) << s.name;
        EXPECT_EQ(FlareOf("Front")->actor->render_style, s.frontStyle) << s.name;
        EXPECT_EQ(FlareOf("BehindF")->on, 1) << s.name;
    }
}

// A source whose model went away keeps its flare as it was, and every
// flare after it is still placed.
TEST_F(QVLensFlareTest, ASourceWithoutAModelDoesNotStopTheOthers)
{
    Source("LaterF", 0, 0, -30);
    vx_actor* first = Source("First", 0, 0, -30);
    QVLensFlare::Init();
    ASSERT_EQ(SourceNames(), (std::vector<std::string>{"First", "LaterF"}));
    first->model = nullptr;
    FlareOf("First")->actor->render_style = VX_RSTYLE_POINTS;
    Frame();
    EXPECT_EQ(FlareOf("First")->actor->render_style, VX_RSTYLE_POINTS);
    EXPECT_EQ(FlareOf("LaterF")->actor->render_style, VX_RSTYLE_FACES);
}

// With no flare texture loaded no texture's material goes on the flare:
// it keeps its model's own.
TEST_F(QVLensFlareTest, WithoutTexturesTheFlareKeepsItsModelsMaterials)
{
    WriteTextures(0);
    Source("Fire2", 0, 0, -30);
    Source("Fence", 0, 0, -30);
    QVLensFlare::Init();
    EXPECT_EQ(QVLensFlare::TextureCount(), 0);
    ASSERT_EQ(QVLensFlare::FlareCount(), 2);
    EXPECT_EQ(FlareOf("Fire2")->texture, -1);
    EXPECT_EQ(FlareOf("Fence")->texture, 1);
    for (int i = 0; i < 2; ++i)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(QVLensFlare::Flare(i).actor->model->faces[f].material, nullptr);
    Frame();
    EXPECT_EQ(FlareOf("Fire2")->actor->render_style, VX_RSTYLE_FACES);
}

// The first 100 sources get flares; each one more is reported on the
// status line and as an engine warning.
TEST_F(QVLensFlareTest, AtMostAHundredFlares)
{
    for (int i = 0; i < 102; ++i)
        Source(("F" + std::to_string(i)).c_str(), 0, 0, -30);
    QVLensFlare::Init();
    ASSERT_EQ(QVLensFlare::FlareCount(), 100);
    // The newest first in the list: F101 down to F2 kept.
    EXPECT_STREQ(QVLensFlare::Flare(0).source->identifier, "F101");
    EXPECT_STREQ(QVLensFlare::Flare(99).source->identifier, "F2");
    EXPECT_EQ(StatusLines(), Lines(2, "WARNING: Limit of 100 Lens Flares has been reached"));
    EXPECT_EQ(Reports(), Lines(2, "Warning: Maximum number of flares has been reached."));
}

// Without the flare model the build stops with the status line and an
// engine failure; no flare is left half made.
TEST_F(QVLensFlareTest, AMissingFlareModelIsAFailure)
{
    fs::remove(fs::path(Media("flare.brg")));
    Source("Fire1", 0, 0, -30);
    Source("Fire2", 0, 0, -30);
    QVLensFlare::Init();
    EXPECT_EQ(QVLensFlare::FlareCount(), 0);
    EXPECT_EQ(StatusLines(), Lines{"Couldn't load flare geometry file: ..\\media\\flare.brg"});
    EXPECT_EQ(Reports(), Lines{"Failure: Couldn't load flare geometry file: ..\\media\\flare.brg"});
    EXPECT_EQ(forum->lensFlares->children.head, nullptr);
    Frame();
}

}  // namespace
