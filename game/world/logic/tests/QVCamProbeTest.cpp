// The camera probe: nothing without its box or its monitor, the camera it
// hangs below the box, the texture the monitor shows while it runs, a box
// that goes while it runs, and the monitor's own texture back after
// Destroy, even when a script drew the monitor with another meanwhile.
#include "game/world/logic/QVCamProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "framework/KrForum.h"
#include "framework/display/tests/KrDisplayTestSupport.h"
#include "game/media/QVMediaHolds.h"

namespace {

class QVCamProbeTest : public krtest::BackBufferTest {
protected:
    void SetUp() override
    {
        BackBufferTest::SetUp();
        forum = krtest::Install3dForum(1.0f);
        ASSERT_NE(forum, nullptr);
        root = KrForum::currentForum();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override
    {
        QVCamProbe::Level().Destroy();
        for (auto a = actors_.rbegin(); a != actors_.rend(); ++a)
            VxActorFree(*a);
        for (vx_model* model : models_) {
            VxModelRemove(model);
            VxModelFree(model);
        }
        if (monitor_ != nullptr) {
            VxMaterialRemove(monitor_);
            VxMaterialFree(monitor_);
        }
        if (screen_ != nullptr) {
            VxMapRemove(screen_);
            VxPixelmapFree(screen_);
        }
        krtest::Remove3dForums();
        krHostSetRoot(nullptr);
        BackBufferTest::TearDown();
    }

    vx_actor* Box()
    {
        vx_actor* box = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        box->identifier = VxResStrDup(box, "cambox");
        VxActorAdd(root, box);
        actors_.push_back(box);
        return box;
    }
    // The monitor material with its own texture.
    vx_material* Monitor(const char* name = "tv_monitor")
    {
        screen_ = VxMemPixelmapCreate(VX_PMT_INDEX_8, 4, 4, nullptr, 0, 4);
        screen_->identifier = VxResStrDup(screen_, "tv_screen");
        VxMapAdd(screen_);
        monitor_ = VxMaterialAllocate(name);
        monitor_->colour_map = screen_;
        VxMaterialAdd(monitor_);
        return monitor_;
    }
    // A square of side 40 facing the camera at distance, in colour index.
    void Wall(float distance)
    {
        vx_model* model = VxModelAllocate("probe_wall", 4, 2);
        const float corners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
        for (int i = 0; i < 4; ++i)
            model->vertices[i].p = vx_vector3{{corners[i][0], corners[i][1], 0.0f}};
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                model->faces[f].vertices[k] = faces[f][k];
        VxModelAdd(model);
        VxModelUpdate(model, 0x7FFF);
        models_.push_back(model);
        vx_actor* wall = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        wall->identifier = VxResStrDup(wall, "probe_wall");
        wall->model = model;
        wall->render_style = VX_RSTYLE_FACES;
        wall->t.type = VX_TRANSFORM_MATRIX34;
        wall->t.t.mat.m[3][2] = -distance;
        VxActorAdd(root, wall);
        actors_.push_back(wall);
    }
    int Tasks() const
    {
        int n = 0;
        for (KrSchedItem* item = krTheActorPhase->next; item != nullptr; item = item->next)
            if (item->tag == &QVCamProbe::Level()) ++n;
        return n;
    }
    static int Children(vx_actor* actor)
    {
        int n = 0;
        for (vx_simple_node* node = actor->children.head; node != nullptr; node = node->next)
            ++n;
        return n;
    }
    void Pass() { title.scheduler->runPhase(krTheActorPhase); }

    Kr3dForum* forum = nullptr;
    vx_actor* root = nullptr;

private:
    std::vector<vx_actor*> actors_;
    std::vector<vx_model*> models_;
    vx_material* monitor_ = nullptr;
    vx_pixelmap* screen_ = nullptr;
};

TEST_F(QVCamProbeTest, WithoutAMonitorNothingIsMadeOrScheduled)
{
    vx_actor* box = Box();
    Monitor("tv_screen_material");
    QVCamProbe::Level().Init();
    EXPECT_EQ(QVCamProbe::Level().Monitor(), nullptr);
    EXPECT_EQ(QVCamProbe::Level().Target(), nullptr);
    EXPECT_EQ(QVCamProbe::Level().Depth(), nullptr);
    EXPECT_EQ(Children(box), 0);
    EXPECT_EQ(Tasks(), 0);
}

TEST_F(QVCamProbeTest, WithoutTheBoxThereIsNoCameraAndNoTask)
{
    vx_material* monitor = Monitor();
    QVCamProbe::Level().Init();
    EXPECT_EQ(QVCamProbe::Level().Camera(), nullptr);
    EXPECT_EQ(QVCamProbe::Level().Target(), nullptr);
    EXPECT_EQ(Tasks(), 0);
    Pass();
    EXPECT_STREQ(monitor->colour_map->identifier, "tv_screen");
}

TEST_F(QVCamProbeTest, TheCameraHangsBelowTheBoxWithItsLensAndRoll)
{
    vx_actor* box = Box();
    Monitor();
    QVCamProbe::Level().Init();
    vx_actor* camera = QVCamProbe::Level().Camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->parent, box);
    EXPECT_EQ(camera->type, VX_ACTOR_CAMERA);
    EXPECT_STREQ(camera->identifier, "motion camera");
    const auto* lens = static_cast<const vx_camera*>(camera->type_data);
    EXPECT_EQ(lens->type, 4);
    EXPECT_EQ(lens->field_of_view, 8190);
    EXPECT_FLOAT_EQ(lens->hither_z, 1.2f);
    EXPECT_FLOAT_EQ(lens->yon_z, 400.0f);
    EXPECT_FLOAT_EQ(lens->aspect, 1.46f);
    EXPECT_EQ(camera->t.type, VX_TRANSFORM_MATRIX34);
    const vx_matrix34& m = camera->t.t.mat;
    const double a = 39146 * 2.0 * 3.14159265358979323846 / 65536.0;
    const double expected[4][3] = {
        {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}, {0, 0, -1}};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(m.m[row][k], expected[row][k], 1e-4) << row << k;
    EXPECT_EQ(Tasks(), 1);
    ASSERT_NE(QVCamProbe::Level().Target(), nullptr);
    EXPECT_EQ(QVCamProbe::Level().Target()->type, VX_PMT_INDEX_8);
    EXPECT_EQ(QVCamProbe::Level().Target()->width, 256);
    EXPECT_EQ(QVCamProbe::Level().Target()->height, 256);
    ASSERT_NE(QVCamProbe::Level().Depth(), nullptr);
    EXPECT_EQ(QVCamProbe::Level().Depth()->width, 256);
}

TEST_F(QVCamProbeTest, TheMonitorShowsTheProbesPictureUntilDestroyGivesItsOwnBack)
{
    Box();
    vx_material* monitor = Monitor();
    vx_pixelmap* own = monitor->colour_map;
    Wall(100.0f);
    QVCamProbe::Level().Init();
    // Before the first pass the monitor keeps its own texture.
    EXPECT_EQ(monitor->colour_map, own);
    Pass();
    vx_pixelmap* target = QVCamProbe::Level().Target();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(monitor->colour_map, target);
    // The wall fills the middle of the picture; the corners see nothing.
    EXPECT_NE(VxPixelmapPixelQuery(target, 128, 128), 0u);
    EXPECT_EQ(VxPixelmapPixelQuery(target, 0, 0), 0u);
    EXPECT_EQ(VxPixelmapPixelQuery(target, 255, 255), 0u);

    QVCamProbe::Level().Destroy();
    EXPECT_EQ(monitor->colour_map, own);
    EXPECT_EQ(Tasks(), 0);
    EXPECT_EQ(QVCamProbe::Level().Target(), nullptr);
    EXPECT_EQ(VxMapFind("tv_screen"), own);
    vx_pixelmap* maps[4] = {};
    EXPECT_EQ(VxMapFindMany("*", maps, 4), 1);
    Pass();
    EXPECT_EQ(monitor->colour_map, own);
}

// The box is a part of the level that may go while the probe runs, and
// its camera with it: the probe looks the camera up each pass, finds none
// and leaves the monitor its last picture; Destroy still gives the
// monitor its own texture back.
TEST_F(QVCamProbeTest, ABoxThatGoesTakesTheCameraAndTheMonitorKeepsItsLastPicture)
{
    vx_actor* box = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    box->identifier = VxResStrDup(box, "cambox");
    VxActorAdd(root, box);
    vx_material* monitor = Monitor();
    vx_pixelmap* own = monitor->colour_map;
    Wall(100.0f);
    QVCamProbe::Level().Init();
    ASSERT_NE(QVCamProbe::Level().Camera(), nullptr);
    Pass();
    vx_pixelmap* target = QVCamProbe::Level().Target();
    ASSERT_NE(target, nullptr);
    ASSERT_NE(VxPixelmapPixelQuery(target, 128, 128), 0u);

    VxActorFree(box);
    EXPECT_EQ(QVCamProbe::Level().Camera(), nullptr);
    Pass();
    EXPECT_EQ(monitor->colour_map, target);
    EXPECT_NE(VxPixelmapPixelQuery(target, 128, 128), 0u);
    EXPECT_EQ(Tasks(), 1);
    QVCamProbe::Level().Destroy();
    EXPECT_EQ(monitor->colour_map, own);
}

// The monitor counted, its own texture lent by the level: a script's
// texture change while the probe runs draws it with another map, and the
// monitor lets go of its own, whose lender is gone. The probe holds it
// until Destroy gives it back, and the monitor holds it from then on.
TEST_F(QVCamProbeTest, TheMonitorsOwnTextureOutlivesATextureChangeWhileTheProbeRuns)
{
    Box();
    QVMediaHolds level, scene, picture;
    vx_pixelmap* own = VxMemPixelmapCreate(VX_PMT_INDEX_8, 4, 4, nullptr, 0, 4);
    own->identifier = VxResStrDup(own, "tv_screen");
    level.Register(own);
    vx_pixelmap* other = VxMemPixelmapCreate(VX_PMT_INDEX_8, 4, 4, nullptr, 0, 4);
    other->identifier = VxResStrDup(other, "youwon");
    level.Register(other);
    vx_material* monitor = VxMaterialAllocate("tv_monitor");
    monitor->colour_map = own;
    scene.Register(monitor);
    picture.Hold(other);
    level.LetGoAll();

    QVCamProbe::Level().Init();
    ASSERT_EQ(QVCamProbe::Level().Monitor(), monitor);
    Pass();
    QVMediaHolds::DrawWith(monitor, other);
    EXPECT_EQ(VxMapFind("tv_screen"), own);
    QVCamProbe::Level().Destroy();
    EXPECT_EQ(monitor->colour_map, own);
    EXPECT_EQ(VxMapFind("tv_screen"), own);
    EXPECT_EQ(QVMediaHolds::Holders(own), 1);
    picture.LetGoAll();
    EXPECT_EQ(VxMapCount("youwon"), 0);
    scene.LetGoAll();
    EXPECT_EQ(VxMapCount("tv_screen"), 0);
    EXPECT_EQ(VxMaterialCount("tv_monitor"), 0);
}

}  // namespace
