// A level's scene media drawn through the software renderer. The input
// holds a texture, a material and a model registry file, each after its
// length (four bytes, big-endian, cut to what is left), and then the actor
// registry file; the first byte places the camera. The files are read in
// the game's order through the scene-media readers, which register what
// they load; the actor tree hangs under a world with its lights enabled,
// and one frame is drawn through "softrend" into an 8-bit colour buffer
// (with a palette) and one into a 16-bit colour buffer, each with a 16-bit
// depth buffer. Afterwards everything loaded is freed and the registries
// are empty again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/VxEngine.h"
#include "engine/core/VxLevelBudget.h"
#include "engine/device/VxDevice.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/objdb/VxRenderer.h"
#include "engine/objdb/VxSceneRender.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "engine/token/VxSysConfig.h"
#include "framework/KrMemory.h"
#include "framework/forum3d/Kr3dSceneMedia.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

std::string g_textures, g_materials, g_models, g_actors;
vx_pixelmap* g_colour8 = nullptr;
vx_pixelmap* g_colour16 = nullptr;
vx_pixelmap* g_depth = nullptr;
vx_actor* g_world = nullptr;
vx_actor* g_camera = nullptr;

// Where the camera stands, looking down -z: 3 before the origin (where a
// single object stands), the middle of each of the demo's level-2 rooms at
// eye height, and farther back and higher.
const float kCameraAt[4][3] = {{0, 0, 3}, {-8, 7, 0}, {8, 7, 0}, {0, 2, 8}};

// The next part of the input: its length, then that many bytes (fewer
// when the input ends first).
std::string Part(fuzz::Input& in)
{
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i)
        n = n << 8 | in.Byte();
    const std::size_t size = n < in.RestSize() ? n : in.RestSize();
    std::string bytes(reinterpret_cast<const char*>(in.RestData()), size);
    for (std::size_t i = 0; i < size; ++i)
        in.Byte();
    return bytes;
}

void Write(const std::string& path, const std::string& bytes)
{
    fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void EnableLights(vx_actor* a)
{
    if (a->type == VX_ACTOR_LIGHT) VxLightEnable(a);
    for (vx_simple_node* n = a->children.head; n; n = n->next)
        EnableLights(reinterpret_cast<vx_actor*>(n));
}

template <typename T>
vx_uint32 Collect(T* object, void* arg)
{
    static_cast<std::vector<T*>*>(arg)->push_back(object);
    return 0;
}

// Takes every registered model, material and map out of its registry and
// frees it.
void FreeRegistered()
{
    std::vector<vx_model*> models;
    std::vector<vx_material*> materials;
    std::vector<vx_pixelmap*> maps;
    VxModelEnum(nullptr, Collect<vx_model>, &models);
    VxMaterialEnum(nullptr, Collect<vx_material>, &materials);
    VxMapEnum(nullptr, Collect<vx_pixelmap>, &maps);
    for (vx_model* m : models) {
        VxModelRemove(m);
        VxModelFree(m);
    }
    for (vx_material* m : materials) {
        VxMaterialRemove(m);
        VxMaterialFree(m);
    }
    for (vx_pixelmap* m : maps) {
        VxMapRemove(m);
        VxPixelmapFree(m);
    }
}

void Draw(vx_pixelmap* colour)
{
    VxPixelmapFill(colour, 0);
    VxPixelmapFill(g_depth, 0xFFFF);
    VxZbSceneRender(g_world, g_camera, colour, g_depth);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("scene_render");
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DRIVERS_STR, "");
    VxSystemConfigSetString(VX_TOKEN_VXENGINE_DEVICES_STR, "");
    g_colour8 = VxPixelmapAllocate(VX_PMT_INDEX_8, kWidth, kHeight, nullptr, 0);
    g_colour16 = VxPixelmapAllocate(VX_PMT_RGB_565, kWidth, kHeight, nullptr, 0);
    g_depth = VxPixelmapAllocate(VX_PMT_DEPTH_16, kWidth, kHeight, nullptr, 0);
    vx_pixelmap* palette = VxPixelmapAllocate(VX_PMT_RGBX_888, 1, 256, nullptr, 0);
    if (!g_colour8 || !g_colour16 || !g_depth || !palette) fuzz::Broken("cannot allocate the buffers");
    // A 6x6x6 colour cube and a grey ramp.
    for (int i = 0; i < 256; ++i) {
        auto* p = static_cast<std::uint8_t*>(palette->pixels) + i * palette->row_bytes;
        const int grey = i < 216 ? 0 : (i - 216) * 255 / 39;
        p[0] = static_cast<std::uint8_t>(i < 216 ? i % 6 * 51 : grey);
        p[1] = static_cast<std::uint8_t>(i < 216 ? i / 6 % 6 * 51 : grey);
        p[2] = static_cast<std::uint8_t>(i < 216 ? i / 36 * 51 : grey);
    }
    g_colour8->map = palette;
    for (vx_pixelmap* pm : {g_colour8, g_colour16, g_depth}) {
        pm->origin_x = kWidth / 2;
        pm->origin_y = kHeight / 2;
    }
    VxDevLastBeginSet(g_colour16);
    if (VxZbBegin() != VX_OK || !VxV1dbRendererQuery()) fuzz::Broken("the software renderer did not start");
    g_world = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    g_camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    if (!g_world || !g_camera) fuzz::Broken("cannot allocate the actors");
    auto* cam = static_cast<vx_camera*>(g_camera->type_data);
    cam->type = VX_CAMERA_PERSPECTIVE;
    cam->field_of_view = 0x2AAA;  // 60 degrees
    cam->hither_z = 0.5f;
    cam->yon_z = 1000;
    cam->aspect = static_cast<vx_scalar>(kWidth) / kHeight;
    g_camera->t.type = VX_TRANSFORM_TRANSLATION;
    VxActorAdd(g_world, g_camera);
    g_textures = fuzz::ScratchPath("scene.pix");
    g_materials = fuzz::ScratchPath("scene.mat");
    g_models = fuzz::ScratchPath("scene.mod");
    g_actors = fuzz::ScratchPath("scene.act");
    // What the process set up goes before the leak check at its exit.
    std::atexit([] {
        VxActorFree(g_world);
        VxZbEnd();
        VxEnd();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::Input in(data, size);
    const float* at = kCameraAt[in.Byte() & 3];
    VxVector3Set(&g_camera->t.t.translate.t, at[0], at[1], at[2]);
    Write(g_textures, Part(in));
    Write(g_materials, Part(in));
    Write(g_models, Part(in));
    Write(g_actors, in.Rest());

    // The game's order: textures, materials, geometry, scene graph.
    krFree(kr3dLoadTextureRegistry(g_textures.c_str()));
    krFree(kr3dLoadMaterialRegistry(g_materials.c_str()));
    krFree(kr3dLoadModelRegistry(g_models.c_str()));
    vx_actor** actors = kr3dLoadActorRegistry(g_actors.c_str());
    vx_actor* root = actors ? actors[0] : nullptr;
    krFree(actors);
    if (root) {
        VxActorAdd(g_world, root);
        EnableLights(root);
    }
    Draw(g_colour8);
    Draw(g_colour16);
    // Freeing the tree disables its lights.
    VxActorFree(root);
    FreeRegistered();
    return 0;
}
