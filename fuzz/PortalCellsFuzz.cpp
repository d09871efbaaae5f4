// A level's actor tree set up for the cell-and-portal renderer. The first
// byte chooses the level's start cell ("cell_a", or none: a level without
// portals) and where the player stands; the rest is written as "fuzz.dat"
// and loaded as actor trees, which hang under a world root beside
// "Globals" as a level's media do. The demo's level 2 models are
// registered by name (its two doorway outlines, facing -x and +x, its
// rooms and door as floors), and "flat" (three points on one spot), so
// that actors can name them.
//
// After the set-up every cell the root holds is a group of the four
// groups, the clean-up list holds five actors per cell group, and the
// current cell is a cell or none. Every connected portal has its record,
// and no other actor shows its model (a wall sharing it would have had
// the record replaced by its terrain); its callback runs for the player
// and the camera, and its planes are numbers. No check fails on the way
// (a failed one is a broken run). Then the
// loaded actors are freed as the media loader frees them, and the
// teardown leaves the root with exactly what it held before the set-up.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxLevelBudget.h"
#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrVector.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/media/QVModelHeader.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/CameraProp.h"

namespace {

constexpr vx_uint16 kMaxRoots = 8;
vx_actor* g_root = nullptr;
vx_actor* g_camera = nullptr;
std::vector<vx_model*> g_models;
KrVector3 g_player{0.0f, 0.0f, 0.0f};

vx_model* Model(const char* name, const std::vector<vx_vector3>& points, const std::vector<std::array<int, 3>>& faces)
{
    vx_model* m = VxModelAllocate(name, static_cast<int>(points.size()), static_cast<int>(faces.size()));
    if (m == nullptr) fuzz::Broken("a model could not be made");
    for (std::size_t i = 0; i < points.size(); ++i)
        m->vertices[i].p = points[i];
    for (std::size_t i = 0; i < faces.size(); ++i)
        for (int k = 0; k < 3; ++k)
            m->faces[i].vertices[k] = static_cast<vx_uint16>(faces[i][static_cast<std::size_t>(k)]);
    m->flags |= VX_MODF_UPDATEABLE;
    VxModelAdd(m);
    return m;
}

vx_actor* FirstChild(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

std::vector<vx_actor*> Children(const vx_actor* a)
{
    std::vector<vx_actor*> out;
    for (vx_actor* c = FirstChild(a); c != nullptr; c = Next(c))
        out.push_back(c);
    return out;
}

// Depth first, each actor before what hangs below it: the media loader's
// order, freed from the last.
void Flatten(vx_actor* a, std::vector<vx_actor*>& out)
{
    out.push_back(a);
    for (vx_actor* c : Children(a))
        Flatten(c, out);
}

bool NamedAsCell(const vx_actor* a)
{
    return a->identifier != nullptr && std::strncmp(a->identifier, "cell_", 5) == 0 && a->model == nullptr;
}

// The actors below a that show the model.
int ShowsOf(const vx_actor* a, const vx_model* model)
{
    int shows = 0;
    for (vx_actor* c = FirstChild(a); c != nullptr; c = Next(c))
        shows += (c->model == model ? 1 : 0) + ShowsOf(c, model);
    return shows;
}

void CheckPlanes(const QVPortalInfo& info)
{
    for (const float* plane : {info.topPlane, info.botPlane, info.leftPlane, info.rightPlane})
        for (int k = 0; k < 4; ++k)
            if (std::isnan(plane[k])) fuzz::Broken("a portal plane is not a number");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::PrivateSettings("portal_cells");
    fuzz::QuietDiagnostics();
    // What a level's files hold is never a failed check.
    kr::setStopHook([] { fuzz::Broken("a level's actor file failed a check"); });
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    // The engine ends with the process, so that what it holds is freed
    // before the leak check looks.
    std::atexit([] { VxEnd(); });
    const std::vector<vx_vector3> doorway = {{{0, 0, -3}}, {{0, 0, 3}}, {{0, 9, 3}}, {{0, 9, -3}}};
    g_models.push_back(Model("portal_a_cell_b", doorway, {{0, 1, 2}, {0, 2, 3}}));
    g_models.push_back(Model("portal_b_cell_a", doorway, {{0, 2, 1}, {0, 3, 2}}));
    for (const char* floor : {"stone_room_a", "metal_room_b", "door_panel", "menu_stone_room"})
        g_models.push_back(
            Model(floor, {{{-16, 0, -10}}, {{-16, 0, 10}}, {{0, 0, -10}}, {{0, 0, 10}}}, {{0, 1, 2}, {2, 1, 3}}));
    g_models.push_back(Model("flat", {{{1, 1, 1}}, {{1, 1, 1}}, {{1, 1, 1}}}, {{0, 1, 2}}));
    g_root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* globals = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    globals->identifier = VxResStrDup(globals, "Globals");
    VxActorAdd(g_root, globals);
    g_camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    g_camera->identifier = VxResStrDup(g_camera, "camera");
    VxActorAdd(g_root, g_camera);
    krHostSetRoot(reinterpret_cast<vx_object*>(g_root));
    PlayerPlace::Track(&g_player);
    Status.SetRecorder([](const char*) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input is a level of its own, with the level's memory budget whole.
    VxLevelBudgetNewLevel();
    fuzz::Input in(data, size);
    const std::uint8_t drive = in.Byte();
    const std::string path = fuzz::ScratchPath("fuzz.dat");
    fuzz::WriteFile(path, in.RestData(), in.RestSize());

    CameraProp::ClearStarts();
    CameraProp::SetStart(1, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, (drive & 1) ? "cell_a" : "");
    g_player = {static_cast<float>((drive >> 1) & 7) * 4.0f - 16.0f, 5.0f, static_cast<float>(drive >> 4) - 8.0f};
    g_camera->t.type = VX_TRANSFORM_TRANSLATION;
    VxVector3Set(&g_camera->t.t.translate.t, g_player.x, g_player.y, g_player.z);

    const std::vector<vx_actor*> before = Children(g_root);
    vx_actor* roots[kMaxRoots] = {};
    const vx_uint32 count = VxActorLoadMany(path.c_str(), roots, kMaxRoots);
    std::vector<vx_actor*> loaded;
    for (vx_uint32 i = 0; i < count && i < kMaxRoots; ++i) {
        if (roots[i] == nullptr) continue;
        Flatten(roots[i], loaded);
        VxActorAdd(g_root, roots[i]);
    }

    QVPortalRenderer::Init(g_root);

    int groups = 0;
    for (vx_actor* a : Children(g_root)) {
        if (std::find(before.begin(), before.end(), a) != before.end()) continue;
        if (!NamedAsCell(a) || std::find(loaded.begin(), loaded.end(), a) != loaded.end()) continue;
        ++groups;
        if (!GetPortalGroup(a) || !GetStaticGroup(a) || !GetDynamicGroup(a) || !GetGhostGroup(a))
            fuzz::Broken("a cell group lacks one of its four groups");
        for (vx_actor* portal : Children(GetPortalGroup(a))) {
            QVPortalInfo* info = GetPortalInfo(portal->model);
            if (info == nullptr) fuzz::Broken("a portal was connected without its record");
            if (info->neighborCell == nullptr) fuzz::Broken("a portal was connected without its neighbour");
            if (ShowsOf(g_root, portal->model) != 1) fuzz::Broken("a portal was connected sharing its model");
            QVPortalRenderer::Render(a, nullptr, nullptr, g_camera, g_root);
            portal->model->custom(portal, portal->model, nullptr, nullptr, VX_RSTYLE_FACES, 0);
            CheckPlanes(*info);
        }
    }
    if (QVPortalRenderer::CleanupCount() != 5 * groups) fuzz::Broken("the clean-up list does not hold five per cell");
    if (vx_actor* cell = QVPortalRenderer::GetCurrentCell(); cell != nullptr && !NamedAsCell(cell))
        fuzz::Broken("something other than a cell is current");

    // The media loader's release, then the level teardown.
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        if ((*it)->type == VX_ACTOR_LIGHT) VxLightDisable(*it);
        if ((*it)->parent != nullptr) VxActorRemove(*it);
        VxActorFree(*it);
    }
    QVPortalRenderer::FreeCleanupList();
    if (Children(g_root) != before) fuzz::Broken("the teardown left the root changed");
    if (QVPortalRenderer::GetCurrentCell() != nullptr) fuzz::Broken("a cell stayed current after the teardown");

    for (vx_model* m : g_models) {
        delete static_cast<QVModelHeader*>(m->user);
        m->user = nullptr;
        m->custom = nullptr;
        m->flags = VX_MODF_UPDATEABLE;
    }
    QVCallJournal::Clear();
    return 0;
}
