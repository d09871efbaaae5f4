#include "tools/demogen/DemoMenuLevel.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoGeometry.h"
#include "tools/demogen/DemoStartup.h"

namespace fs = std::filesystem;

namespace {

// The menu level: one box room of stone seen from inside by a camera prop.
// Its geometry is in world space with an identity placement. A material's
// first word holds the letters the world's material set-up reads: "c"
// clear of fog, "u" unlit, "p" perspective-correct.
// The floor, the walls and the ceiling each have a colour of their own.
constexpr const char* MenuMaterials[3] = {"cu floor", "cu room", "cu ceiling"};
constexpr std::uint32_t MenuColours[3] = {0x5A4A3A, 0x8C7B64, 0xB8AC98};
constexpr int MenuWalls = 1;
constexpr const char* MenuModel = "menu_stone_room";
constexpr const char* MenuRoot = "menu_scene";
constexpr const char* MenuCamera = "menu_camera";
constexpr float RoomHalf = 10.0f;    // half the room's width and depth
constexpr float RoomHeight = 10.0f;  // floor at 0
std::string MenuMapText()
{
    std::string t = DemoMapHead(DemoMenuSceneList, DemoControlPanelText);
    t += "CAMERAPROP\nPosition: " + DemoCoordinates(DemoCameraX, DemoCameraY, DemoCameraZ) +
         "\nOrientation: 0, 1, 0, 0\n\n";
    t += DemoColourSection("0, 0, 0", false);
    t += "POWERUP\nType: genericPowerUp\nPosition: 0, 0, 6\nminRad: 0\nmaxRad: 1\n";
    return t;
}

// The eight corners of the room, then twelve triangles whose planes face
// the room's middle: the floor's, the ceiling's, then the walls'.
vx_model* MakeRoomModel(vx_material* const* materials)
{
    vx_model* m = VxModelAllocate(MenuModel, 8, 12);
    if (!m) return nullptr;
    for (int i = 0; i < 8; ++i) {
        VxVector3Set(&m->vertices[i].p, i & 1 ? RoomHalf : -RoomHalf, i & 2 ? RoomHeight : 0.0f,
                     i & 4 ? RoomHalf : -RoomHalf);
        m->vertices[i].map.v[0] = i & 1 ? 1.0f : 0.0f;
        m->vertices[i].map.v[1] = i & 4 ? 1.0f : 0.0f;
    }
    // Each side as a quad a b c d, wound so that (b - a) x (c - a) points in.
    static const int sides[6][4] = {
        {0, 4, 5, 1},  // floor, normal +y
        {2, 3, 7, 6},  // ceiling, normal -y
        {0, 1, 3, 2},  // wall at z = -half, normal +z
        {4, 6, 7, 5},  // wall at z = +half, normal -z
        {0, 2, 6, 4},  // wall at x = -half, normal +x
        {1, 5, 7, 3},  // wall at x = +half, normal -x
    };
    for (int s = 0; s < 6; ++s) {
        const int* q = sides[s];
        const int tris[2][3] = {{q[0], q[1], q[2]}, {q[0], q[2], q[3]}};
        for (int k = 0; k < 2; ++k) {
            vx_face& f = m->faces[s * 2 + k];
            for (int j = 0; j < 3; ++j)
                f.vertices[j] = static_cast<vx_uint16>(tris[k][j]);
            f.material = materials[s == 0 ? 0 : s == 1 ? 2 : MenuWalls];
        }
    }
    return m;
}

}  // namespace

// Three numbers as the map files write them: "x, y, z".
std::string DemoCoordinates(float x, float y, float z)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g, %g, %g", x, y, z);
    return text;
}

std::string DemoMapHead(const char* sceneList, const char* controlPanel)
{
    std::string t = "FIXELEM\nRenderStyle: 1\nRenderFacesDoubleSided: 0\nPickable: 0\n";
    t += std::string("Scene: ") + sceneList + "\n\n";
    t += controlPanel;
    t += "FOLLOWCAM\nNearClippingPlane: 0.2\nFarClippingPlane: 100\nGravityStr: 0.2\n\n";
    return t;
}

std::string DemoColourSection(const char* fogColour, bool lights)
{
    std::string t = std::string("COLOR\nFog: 0\nFogColor: ") + fogColour + "\nFogMax: 60\nFogMin: 20\nLights: ";
    t += lights ? "1\n" : "0\n";
    t += std::string("Scene: ") + DemoColourTableList + "\n\n";
    return t;
}

namespace {

// True when keep holds for every face's plane and the point's distance
// before it (negative behind it); false for a face without a plane.
template <class Keep>
bool EveryFace(const vx_model* m, float x, float y, float z, Keep keep)
{
    for (int i = 0; i < m->nfaces; ++i) {
        const vx_face& f = m->faces[i];
        vx_vector4 plane;
        if (VxPlaneEquation(&plane, &m->vertices[f.vertices[0]].p, &m->vertices[f.vertices[1]].p,
                            &m->vertices[f.vertices[2]].p) != 0)
            return false;
        if (!keep(plane, plane.v[0] * x + plane.v[1] * y + plane.v[2] * z - plane.v[3])) return false;
    }
    return true;
}

}  // namespace

// Every face of the model faces the point, and a player standing there
// fits: 2 units or more from every wall, the floor 2 below and no ceiling
// below the top of the body.
bool DemoFacesInwards(const vx_model* m, float x, float y, float z)
{
    return EveryFace(m, x, y, z, [](const vx_vector4& plane, float distance) {
        const float room = plane.v[1] <= -0.5f ? DemoBodyTop : DemoBodyRadius;
        return distance > 0.0f && distance >= room - 1e-4f;
    });
}

bool DemoFacesOutwards(const vx_model* m, float x, float y, float z)
{
    return EveryFace(m, x, y, z, [](const vx_vector4&, float distance) { return distance < 0.0f; });
}

bool DemoWriteMenuLevel(const fs::path& data, const fs::path& media, std::string& error)
{
    const std::string map = MenuMapText();
    if (!DemoWriteText(data / "menu.map", map, error)) return false;
    vx_material* materials[3] = {};
    bool made = true;
    for (int i = 0; i < 3; ++i) {
        materials[i] = VxMaterialAllocate(MenuMaterials[i]);
        made = made && materials[i];
    }
    vx_model* model = made ? MakeRoomModel(materials) : nullptr;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* room = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    bool good = made && model && root && room && camera;
    if (good) {
        // Unlit: the room shows its colours whatever the lights.
        for (int i = 0; i < 3; ++i) {
            materials[i]->flags &= ~VX_MATF_LIGHT;
            materials[i]->colour = MenuColours[i];
            materials[i]->ka = 1.0f;
        }
        root->identifier = VxResStrDup(root, MenuRoot);
        room->identifier = VxResStrDup(room, MenuModel);
        room->model = model;
        room->material = materials[MenuWalls];
        room->render_style = VX_RSTYLE_FACES;
        camera->identifier = VxResStrDup(camera, MenuCamera);
        camera->t.type = VX_TRANSFORM_TRANSLATION;
        VxVector3Set(&camera->t.t.translate.t, DemoCameraX, DemoCameraY, DemoCameraZ);
        VxActorAdd(root, room);
        VxActorAdd(root, camera);
        good = VxMaterialSaveMany((media / "menu.mat").string().c_str(), materials, 3) == 3 &&
               VxModelSave((media / "menu.mod").string().c_str(), model) == 1 &&
               VxActorSave((media / "menu.act").string().c_str(), root) == 1;
        if (!good) error = "cannot write level 1's scene under " + media.string();
    } else {
        error = "cannot make level 1's scene";
    }
    if (root) VxActorFree(root);
    if (!good && room) VxActorFree(room);
    if (!good && camera) VxActorFree(camera);
    if (model) VxModelFree(model);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
    return good;
}

// Loads level 1's media list in the loader's order (materials, geometry,
// scene graph) and checks counts, names and references.
bool DemoCheckMenuLevel(const fs::path& data, std::string& error)
{
    std::vector<std::string> items;
    std::string list = DemoMenuSceneList;
    for (std::size_t start = 0, comma;; start = comma + 1) {
        comma = list.find(',', start);
        items.push_back(list.substr(start, comma - start));
        if (comma == std::string::npos) break;
    }
    std::string mat, mod, act;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) {
        std::string& slot = items[i] == "materials" ? mat : items[i] == "geometry" ? mod : act;
        slot = DemoGamePath(data, items[i + 1]).string();
    }
    vx_material* materials[4] = {};
    vx_model* models[4] = {};
    vx_actor* roots[4] = {};
    // The model is checked before it is registered: registering prepares
    // it, which leaves the model's own arrays to the prepared form.
    const char* fault = nullptr;
    const vx_uint32 nmat = VxMaterialLoadMany(mat.c_str(), materials, 4);
    if (nmat != 3) fault = "its materials";
    for (int i = 0; i < 3 && !fault; ++i)
        if (std::strcmp(materials[i]->identifier, MenuMaterials[i]) != 0 || materials[i]->colour != MenuColours[i] ||
            (materials[i]->flags & VX_MATF_LIGHT) || !VxMaterialAdd(materials[i]))
            fault = "its materials";
    const vx_uint32 nmod = fault ? 0 : VxModelLoadMany(mod.c_str(), models, 4);
    if (fault) {
    } else if (nmod != 1 || std::strcmp(models[0]->identifier, MenuModel) != 0 || models[0]->nvertices != 8 ||
               models[0]->nfaces != 12 || models[0]->faces[0].material != materials[0] ||
               models[0]->faces[2].material != materials[2] || models[0]->faces[4].material != materials[MenuWalls])
        fault = "its model";
    else if (!DemoFacesInwards(models[0], DemoCameraX, DemoCameraY, DemoCameraZ))
        fault = "its faces' sides, or the camera's clearance";
    else if (!VxModelAdd(models[0]))
        fault = "its model's registration";
    const vx_uint32 nact = fault ? 0 : VxActorLoadMany(act.c_str(), roots, 4);
    const vx_actor* room = nact == 1 ? VxActorSearch(roots[0], MenuModel) : nullptr;
    const vx_actor* camera = nact == 1 ? VxActorSearch(roots[0], MenuCamera) : nullptr;
    if (fault) {
    } else if (nact != 1 || std::strcmp(roots[0]->identifier, MenuRoot) != 0)
        fault = "its actor tree";
    else if (!room || room->type != VX_ACTOR_MODEL || room->model != models[0] ||
             room->material != materials[MenuWalls])
        fault = "its room actor";
    else if (!camera || camera->type != VX_ACTOR_CAMERA || camera->t.type != VX_TRANSFORM_TRANSLATION)
        fault = "its camera prop";
    DemoFreeScene(roots, models, materials);
    if (fault) error = std::string("level 1's scene does not read back: ") + fault;
    return !fault;
}
