#include "game/world/render/QVPortalRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/VxDiag.h"
#include "engine/core/VxResource.h"
#include "engine/core/VxStdLib.h"
#include "engine/math/VxTransform.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxEnable.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxModelPrep.h"
#include "engine/objdb/VxSceneRender.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "framework/math/KrVector.h"
#include "game/base/GameLevel.h"
#include "game/base/MapText.h"
#include "game/base/PlayerPlace.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/base/QVstartMap.h"
#include "game/media/QVModelHeader.h"
#include "game/world/collision/Grf.h"
#include "game/world/collision/QV3DCollDispatch.h"
#include "game/world/collision/QV3DCollTerrain.h"
#include "game/world/render/QVLensFlare.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/CameraProp.h"

namespace {

// How many portals deep one frame follows: a ring of cells whose portals
// all face the player would otherwise be followed round for ever.
constexpr int MaxCellDepth = 32;

// The clip-plane chain: top, left, bottom, right.
enum { TopClip, LeftClip, BotClip, RightClip, ClipCount };
constexpr const char* ClipNames[ClipCount] = {"top_clip", "left_clip", "bot_clip", "right_clip"};

// What the level's portals hold. Lifetime: the level: Init builds it,
// FreeCleanupList drops it whole.
struct LevelPortals {
    // own: the actors made at load, freed at the gate last first.
    std::vector<vx_actor*> cleanup;
    // own: the pure groups the flattening took out of the tree, kept under
    // one holder outside it until FreeCleanupList frees at the gate what
    // their loader did not.
    vx_actor* flattened = nullptr;
    vx_actor* clip[ClipCount] = {};  // own: made at set-up, freed at the gate
    // The camera prop's start cell was found to name no cell and said so.
    bool startCellWarned = false;
    // The actor file the level's scene came from, for the warnings.
    std::string actorFile;
    // The portals found without their record in a frame, each warned
    // about once.
    std::vector<QVActorHold> portalsWithoutRecord;
};
LevelPortals g_level;

// The frame being rendered. Lifetime: one Render call, which sets it and
// clears it as it returns; the camera stays the last frame's (GetCamera).
struct Frame {
    vx_pixelmap* colour = nullptr;
    vx_pixelmap* depth = nullptr;
    vx_actor* world = nullptr;  // forum: the 3D forum's root
};
Frame g_frame;
vx_actor* g_camera = nullptr;  // forum: the 3D forum's camera

vx_actor* FirstChild(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->children.head); }
vx_actor* Next(const vx_actor* a) { return reinterpret_cast<vx_actor*>(a->node.next); }

bool Begins(const char* identifier, const char* prefix)
{
    return identifier != nullptr && maptext::StartsWithNoCase(identifier, prefix);
}

// A cell: "cell_..." without a model.
bool IsCell(const vx_actor* a) { return Begins(a->identifier, "cell_") && a->model == nullptr; }

const char* ActorFile() { return g_level.actorFile.empty() ? "(none)" : g_level.actorFile.c_str(); }
const char* NameOf(const vx_actor* a) { return a != nullptr && a->identifier != nullptr ? a->identifier : ""; }

// Every actor below root that shows a model, by the model.
using ModelShows = std::unordered_map<const vx_model*, std::vector<const vx_actor*>>;
ModelShows ShowsOfModels(vx_actor* root)
{
    ModelShows shows;
    VisitBelowChildrenFirst(root, [&shows](vx_actor* a) {
        if (a->model != nullptr) shows[a->model].push_back(a);
    });
    return shows;
}

void AddToCleanupList(vx_actor* actor)
{
    if (static_cast<int>(g_level.cleanup.size()) == QVPortalRenderer::CleanupListWarnAt) {
        Status.Print("ERROR: There are too many cells in the level.");
        VxWarning("Maximum number of actors reached in Portal clean up list.\n Please notify a Programmer.\n");
    }
    g_level.cleanup.push_back(actor);
}

vx_actor* Group(const char* name)
{
    vx_actor* a = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    if (a != nullptr) a->identifier = VxResStrDup(a, name);
    return a;
}

// Makes the cell's group and its four children under parent and moves the
// cell into "static".
void MakeCellGroup(vx_actor* cell, vx_actor* parent)
{
    vx_actor* group = Group(cell->identifier);
    vx_actor* ghost = Group("ghost");
    vx_actor* dynamic = Group("dynamic");
    vx_actor* statics = Group("static");
    vx_actor* portals = Group("portals");
    if (!group || !ghost || !dynamic || !statics || !portals) {
        for (vx_actor* a : {group, ghost, dynamic, statics, portals})
            QVActorHold::Free(a);
        return;
    }
    VxActorAdd(parent, group);
    for (vx_actor* a : {ghost, dynamic, statics, portals})
        VxActorAdd(group, a);
    for (vx_actor* a : {group, ghost, dynamic, statics, portals})
        AddToCleanupList(a);
    VxActorRelink(statics, cell);
}

// Depth first below a, each next sibling taken before its actor is visited
// (a cell moves away when visited); the walk goes on into a cell's own
// children where it now stands.
void BuildCells(vx_actor* a, vx_actor* temp)
{
    for (vx_actor* child = FirstChild(a); child != nullptr;) {
        vx_actor* next = Next(child);
        if (Begins(child->identifier, "cell_")) {
            if (child->model != nullptr) {
                Status.Print("WARNING: Bad Cell found. %s has geometry attached to it.", child->identifier);
                VxWarning("Bad Cell found. %s has geometry attached to it.", child->identifier);
            } else {
                MakeCellGroup(child, temp);
            }
        }
        BuildCells(child, temp);
        child = next;
    }
}

// Post-order below a: every actor that is not a pure group moves straight
// under statics; pure groups leave the tree.
void Flatten(vx_actor* a, vx_actor* statics)
{
    for (vx_actor* child = FirstChild(a); child != nullptr;) {
        vx_actor* next = Next(child);
        Flatten(child, statics);
        if (child->type != VX_ACTOR_NONE) {
            if (child->parent != statics) VxActorRelink(statics, child);
        } else if (g_level.flattened != nullptr) {
            VxActorAdd(g_level.flattened, child);
        } else {
            QVActorHold::Unlink(child);
        }
        child = next;
    }
}

vx_error PortalCallback(vx_actor* actor, vx_model* model, vx_material*, vx_order_table*, vx_uint8, vx_token);

// The model keeps faces over vertices it has: a portal's outline. A model
// the engine refused does not reach here (its loader dropped it); one made
// otherwise without them is no portal either.
bool HasOutline(const vx_model* model)
{
    if (model == nullptr || model->faces == nullptr || model->vertices == nullptr || model->nfaces == 0) return false;
    for (int f = 0; f < model->nfaces; ++f)
        for (const vx_uint16 v : model->faces[f].vertices)
            if (v >= model->nvertices) return false;
    return true;
}

// Hangs a portal record on the portal's model and moves it into the cell's
// portal group. A portal without a neighbour or without geometry is
// reported and left where it is; so is one whose model another actor
// shows too (a wall's, whose terrain would take the record's place, or
// another portal's), with a warning naming the actor file.
void ConnectPortal(vx_actor* portal, vx_actor* cell, vx_actor* root, const ModelShows& shows)
{
    const char* id = portal->identifier;
    const char* tail = std::strlen(id) >= QVPortalRenderer::PortalPrefixLength
                           ? id + QVPortalRenderer::PortalPrefixLength
                           : id + std::strlen(id);
    vx_actor* neighbour = FindCell(root, tail);
    if (neighbour == nullptr) {
        krTrace("Couldn't find cell %s to connect portal: %s\n", tail, id);
        return;
    }
    vx_model* model = portal->model;
    if (!HasOutline(model)) {
        krTrace("Portal %s has no geometry.\n", id);
        return;
    }
    if (const auto shown = shows.find(model); shown != shows.end() && shown->second.size() > 1) {
        const vx_actor* other = shown->second.front() != portal ? shown->second.front() : shown->second.back();
        Status.Print("ERROR: Portal %s in actor file %s shares its model with %s; it is left out", id, ActorFile(),
                     NameOf(other));
        VxWarning("Portal %s in actor file %s shares its model with %s; it is left out", id, ActorFile(),
                  NameOf(other));
        return;
    }
    delete static_cast<QVModelHeader*>(model->user);
    model->user = nullptr;
    auto* info = new QVPortalInfo;
    info->neighborCell = neighbour;
    for (int f = 0; f < model->nfaces; ++f) {
        const vx_face& face = model->faces[f];
        vx_vector3 n;
        GrFaceNormal(n, model->vertices[face.vertices[0]].p, model->vertices[face.vertices[1]].p,
                     model->vertices[face.vertices[2]].p);
        info->faceNormals.push_back(n);
    }
    info->vertexBuffer.assign(static_cast<std::size_t>(model->nvertices) * 4, 0.0f);
    model->user = new QVModelHeader(info, QVModelHeader::PortalRecord);
    model->custom = &PortalCallback;
    // The callback and the collision engine's crossing read the outline
    // every frame: the update must leave the vertices and faces in place.
    model->flags |= VX_MODF_CUSTOM | VX_MODF_UPDATEABLE;
    VxModelUpdate(model, 0x7FFF);
    if (vx_actor* portals = GetPortalGroup(cell)) VxActorRelink(portals, portal);
}

void MakeClipPlanes(vx_actor* root)
{
    for (int i = 0; i < ClipCount; ++i) {
        g_level.clip[i] = VxActorAllocate(VX_ACTOR_CLIP_PLANE, nullptr);
        if (g_level.clip[i] == nullptr) return;
        g_level.clip[i]->identifier = VxResStrDup(g_level.clip[i], ClipNames[i]);
        if (i > 0 && g_level.clip[i - 1] != nullptr) VxActorAdd(g_level.clip[i - 1], g_level.clip[i]);
    }
    if (g_level.clip[TopClip] != nullptr) VxActorAdd(root, g_level.clip[TopClip]);
}

void FreeClipPlanes()
{
    for (vx_actor*& clip : g_level.clip)
        if (clip != nullptr) VxClipPlaneDisable(clip);
    QVActorHold::Free(g_level.clip[TopClip]);
    for (vx_actor*& clip : g_level.clip)
        clip = nullptr;
}

void EnableClipPlanes(bool on)
{
    for (vx_actor* clip : g_level.clip)
        if (clip != nullptr) on ? VxClipPlaneEnable(clip) : VxClipPlaneDisable(clip);
}

void LoadPlane(vx_actor* clip, const float plane[4])
{
    if (clip != nullptr && clip->type_data != nullptr) std::memcpy(clip->type_data, plane, sizeof(float) * 4);
}

// A terrain on the node, or nothing when there is no engine to own it.
void MakeTerrain(vx_actor* node)
{
    auto* terrain = new QV3DCollTerrain(node);
    if (processCollDispatch == nullptr) delete terrain;
}

vx_vector3 Sub(const vx_vector3& a, const vx_vector3& b)
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

// The translation of the frame's camera (the origin without one).
vx_vector3 CameraEye()
{
    vx_vector3 eye{{0.0f, 0.0f, 0.0f}};
    if (g_camera != nullptr) {
        vx_matrix34 m;
        VxTransformToMatrix34(&m, &g_camera->t);
        eye = {{m.m[3][0], m.m[3][1], m.m[3][2]}};
    }
    return eye;
}

// Where the player stands, for the facing test: the player's position,
// else the camera's.
vx_vector3 ViewerPosition()
{
    KrVector3 p{0.0f, 0.0f, 0.0f};
    if (PlayerPlace::Get(p)) return {{p.x, p.y, p.z}};
    return CameraEye();
}

// One side's plane through the eye and the edge A-B, keeping R's side.
void SidePlane(float out[4], const vx_vector3& eye, const vx_vector3& A, const vx_vector3& B, const vx_vector3& R)
{
    const vx_vector3 u = Sub(A, eye), w = Sub(A, B);
    vx_vector3 n{
        {u.v[1] * w.v[2] - u.v[2] * w.v[1], u.v[2] * w.v[0] - u.v[0] * w.v[2], u.v[0] * w.v[1] - u.v[1] * w.v[0]}};
    const float length = std::sqrt(n.v[0] * n.v[0] + n.v[1] * n.v[1] + n.v[2] * n.v[2]);
    if (length < 2.3841858e-7f) {
        n = {{1.0f, 0.0f, 0.0f}};
    } else {
        for (float& c : n.v)
            c /= length;
    }
    if (GrPlaneDistance(A, n, R) < 0.0f)
        for (float& c : n.v)
            c = -c;
    out[0] = n.v[0];
    out[1] = n.v[1];
    out[2] = n.v[2];
    out[3] = -(A.v[0] * n.v[0] + A.v[1] * n.v[1] + A.v[2] * n.v[2]);
}

// The pair of vertices extreme along one coordinate: the first the
// extreme one, the second the next (a vertex tying with the first goes
// second).
struct Pair {
    int first = -1, second = -1;
};
Pair Extreme(const vx_model* model, int axis, bool largest)
{
    Pair p;
    auto value = [&](int i) {
        const float v = model->vertices[i].p.v[axis];
        return largest ? v : -v;
    };
    for (int i = 0; i < model->nvertices; ++i) {
        if (p.first < 0 || value(i) > value(p.first)) {
            p.second = p.first;
            p.first = i;
        } else if (value(i) == value(p.first) || p.second < 0 || value(i) > value(p.second)) {
            p.second = i;
        }
    }
    if (p.second < 0) p.second = p.first;
    return p;
}

bool AllSame(const vx_model* model, int axis)
{
    for (int i = 1; i < model->nvertices; ++i)
        if (model->vertices[i].p.v[axis] != model->vertices[0].p.v[axis]) return false;
    return true;
}

// Drawn in place of every portal model: portals are never seen. A portal
// facing the player is marked visible and gets the four planes of its
// outline as seen from the eye.
vx_error PortalCallback(vx_actor* actor, vx_model* model, vx_material*, vx_order_table*, vx_uint8, vx_token)
{
    QVPortalInfo* info = GetPortalInfo(model);
    const char* name = actor != nullptr && actor->identifier != nullptr ? actor->identifier : "";
    if (info == nullptr) {
        Status.Print("Portal %s is screwed up, probably because it was animated. Never animate portals", name);
        VxFailure("Portal %s is screwed up, probably because it was animated. Never animate portals", name);
        return 0;
    }
    if (model->nvertices == 0 || info->faceNormals.empty()) return 0;
    const vx_vector3 viewer = ViewerPosition();
    if (GrPlaneDistance(model->vertices[0].p, info->faceNormals[0], viewer) < 0.0f) return 0;

    info->visible = 1;
    const bool flatX = AllSame(model, 0), flatY = AllSame(model, 1);
    if (flatX && flatY) {
        Status.Print("ERROR: Found a portal with infinitely tiny faces.");
        krTrace("Found a portal with infinitely tiny faces.\n");
        return 0;
    }
    const int across = flatX ? 2 : 0, up = flatY ? 2 : 1;
    const Pair top = Extreme(model, up, true), bottom = Extreme(model, up, false);
    const Pair left = Extreme(model, across, false), right = Extreme(model, across, true);
    auto at = [&](int i) { return model->vertices[i].p; };

    const vx_vector3 eye = CameraEye();
    SidePlane(info->topPlane, eye, at(top.first), at(top.second), at(bottom.first));
    SidePlane(info->botPlane, eye, at(bottom.first), at(bottom.second), at(top.first));
    SidePlane(info->leftPlane, eye, at(left.first), at(left.second), at(right.first));
    SidePlane(info->rightPlane, eye, at(right.first), at(right.second), at(left.first));
    return 0;
}

void RenderCell(vx_actor* cell, vx_actor* from, bool top, int depth)
{
    vx_actor* portals = GetPortalGroup(cell);
    if (top) EnableClipPlanes(false);
    if (VxZbSceneRenderBegin(g_frame.world, g_camera, g_frame.colour, g_frame.depth) == VX_OK) {
        VxZbSceneRenderAdd(cell);
        VxZbSceneRenderEnd();
    }
    for (vx_actor* portal = portals != nullptr ? FirstChild(portals) : nullptr; portal != nullptr;
         portal = Next(portal)) {
        QVPortalInfo* info = GetPortalInfo(portal->model);
        if (info == nullptr) {
            // Only a portal whose model kept its record leads anywhere.
            auto& warned = g_level.portalsWithoutRecord;
            if (std::find_if(warned.begin(), warned.end(),
                             [portal](const QVActorHold& w) { return w.Get() == portal; }) == warned.end()) {
                warned.emplace_back(portal);
                VxWarning("Portal %s in actor file %s lost its portal record; it is left out", NameOf(portal),
                          ActorFile());
            }
            continue;
        }
        if (!info->visible) continue;
        info->visible = 0;
        if (info->neighborCell == from || info->neighborCell == nullptr) continue;
        if (depth + 1 >= MaxCellDepth) continue;
        LoadPlane(g_level.clip[TopClip], info->topPlane);
        LoadPlane(g_level.clip[LeftClip], info->leftPlane);
        LoadPlane(g_level.clip[BotClip], info->botPlane);
        LoadPlane(g_level.clip[RightClip], info->rightPlane);
        EnableClipPlanes(true);
        RenderCell(info->neighborCell, cell, false, depth + 1);
    }
    if (!top) return;
    vx_actor* globals = VxActorSearch(g_frame.world, "/Globals");
    if (globals == nullptr) return;
    EnableClipPlanes(false);
    if (VxZbSceneRenderBegin(g_frame.world, g_camera, g_frame.colour, g_frame.depth) != VX_OK) return;
    VxZbSceneRenderAdd(globals);
    QVLensFlare::Render();
    if (vx_actor* flares = VxActorSearch(g_frame.world, "/LensFlares")) VxZbSceneRenderAdd(flares);
    if (vx_actor* camera = VxActorSearch(g_frame.world, "/camera")) VxZbSceneRenderAdd(camera);
    VxZbSceneRenderEnd();
}

}  // namespace

void QVPortalRenderer::Init(vx_actor* root, const char* actorFile)
{
    g_level.actorFile = actorFile != nullptr ? actorFile : "";
    const int level = GameLevel::Current();
    const char* named = CameraProp::GetStartCell(level);
    const std::string start = named != nullptr ? named : "";
    QVPortalCells::SetStartCell(start.c_str());
    if (!LevelHasPortals()) {
        for (vx_actor* a = root != nullptr ? FirstChild(root) : nullptr; a != nullptr;) {
            vx_actor* next = Next(a);
            if ((a->type == VX_ACTOR_NONE || a->type == VX_ACTOR_MODEL) && !Begins(a->identifier, "Globals"))
                MakeTerrain(a);
            a = next;
        }
        SetCurrentCell(nullptr);
        return;
    }
    if (root != nullptr) {
        // Cells.
        vx_actor* temp = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        if (temp != nullptr) {
            BuildCells(root, temp);
            for (vx_actor* group = FirstChild(temp); group != nullptr;) {
                vx_actor* next = Next(group);
                VxActorAdd(root, group);
                group = next;
            }
            QVActorHold::Free(temp);
        }
        // Flattening.
        if (g_level.flattened == nullptr) g_level.flattened = VxActorAllocate(VX_ACTOR_NONE, nullptr);
        for (vx_actor* cell = FirstChild(root); cell != nullptr; cell = Next(cell))
            if (IsCellGroup(cell)) Flatten(GetStaticGroup(cell), GetStaticGroup(cell));
        // Portals.
        const ModelShows shows = ShowsOfModels(root);
        for (vx_actor* cell = FirstChild(root); cell != nullptr; cell = Next(cell)) {
            if (!IsCellGroup(cell)) continue;
            for (vx_actor* a = FirstChild(GetStaticGroup(cell)); a != nullptr;) {
                vx_actor* next = Next(a);
                if (Begins(a->identifier, "portal")) ConnectPortal(a, cell, root, shows);
                a = next;
            }
        }
        MakeClipPlanes(root);
        // Terrain.
        for (vx_actor* cell = FirstChild(root); cell != nullptr; cell = Next(cell))
            if (IsCellGroup(cell)) MakeTerrain(GetStaticGroup(cell));
    }
    EnterStartCell(level);
}

void QVPortalRenderer::FreeCleanupList()
{
    for (auto it = g_level.cleanup.rbegin(); it != g_level.cleanup.rend(); ++it) {
        QVActorHold::Free(*it);
    }
    g_level.cleanup.clear();
    QVActorHold::Free(g_level.flattened);
    g_level.flattened = nullptr;
    FreeClipPlanes();
    SetCurrentCell(nullptr);
    // The level's portals are gone with it, and its start cell: no level
    // has portals until the next set-up.
    g_level = LevelPortals{};
    QVPortalCells::SetStartCell(nullptr);
}

bool QVPortalRenderer::LevelHasPortals() { return QVPortalCells::LevelHasPortals(); }

int QVPortalRenderer::Render(vx_actor* cell, vx_pixelmap* colour, vx_pixelmap* depth, vx_actor* camera, vx_actor* world)
{
    g_camera = camera;
    g_frame = {colour, depth, world};
    if (cell != nullptr && world != nullptr) RenderCell(cell, nullptr, true, 0);
    g_frame = {};
    return 0;
}

vx_actor* QVPortalRenderer::GetCurrentCell() { return QVPortalCells::Current(); }

const char* QVPortalRenderer::GetCurrentCellName()
{
    const vx_actor* cell = QVPortalCells::Current();
    return cell != nullptr ? cell->identifier : nullptr;
}

vx_actor* QVPortalRenderer::SetCurrentCell(const char* name)
{
    QVCallJournal::Write("QVPortalRenderer::SetCurrentCell %s", name ? name : "(null)");
    vx_actor* root = krHostRoot();
    vx_actor* cell = name != nullptr && root != nullptr ? FindCell(root, name) : nullptr;
    // Only a cell can be current: a save file naming anything else under
    // the root leaves none.
    QVPortalCells::SetCurrent(cell != nullptr && IsCell(cell) ? cell : nullptr);
    return QVPortalCells::Current();
}

vx_actor* QVPortalRenderer::SetCurrentCellOrAround(const char* name, float x, float y, float z)
{
    vx_actor* current = name != nullptr ? SetCurrentCell(name) : nullptr;
    if (current == nullptr && LevelHasPortals())
        if (vx_actor* around = CellAround(x, y, z)) SetCurrentCellActor(around);
    return QVPortalCells::Current();
}

vx_actor* QVPortalRenderer::EnterStartCell(int level)
{
    const char* name = CameraProp::GetStartCell(level);
    vx_actor* cell = SetCurrentCell(name);
    if (cell != nullptr || !LevelHasPortals()) return cell;
    // A level played with no current cell drew nothing, and its save named
    // none: loaded, it was another game than the one saved.
    if (!g_level.startCellWarned) {
        const char* file = StartMap.GetStartupSceneMgr()->MapFileName(level);
        krTrace(
            "Warning: the CAMERAPROP StartCell %s in map file %s names no cell of the level; the player starts "
            "in the cell round his place.\n",
            name != nullptr ? name : "", file != nullptr ? file : "(none)");
        g_level.startCellWarned = true;
    }
    KrVector3 place(0.0f, 0.0f, 0.0f);
    if (!PlayerPlace::Get(place))
        if (const CameraProp* prop = CameraProp::Find(level)) place = prop->Position();
    return SetCurrentCellOrAround(nullptr, place.x, place.y, place.z);
}

vx_actor* QVPortalRenderer::CellAround(float x, float y, float z)
{
    vx_actor* root = krHostRoot();
    vx_actor* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (vx_actor* cell = root != nullptr ? FirstChild(root) : nullptr; cell != nullptr; cell = Next(cell)) {
        vx_actor* statics = IsCell(cell) ? GetStaticGroup(cell) : nullptr;
        vx_bounds box;
        vx_matrix34 toRoot;
        if (statics == nullptr || VxActorToBounds(&box, statics) == nullptr ||
            VxActorToRoot(statics, root, &toRoot) == 0 || !(box.min.v[0] <= box.max.v[0]) ||
            !(box.min.v[1] <= box.max.v[1]) || !(box.min.v[2] <= box.max.v[2]))
            continue;
        // The box's corners in the root's frame, and the box round them.
        float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
        for (int corner = 0; corner < 8; ++corner) {
            const float p[3] = {(corner & 1) ? box.max.v[0] : box.min.v[0], (corner & 2) ? box.max.v[1] : box.min.v[1],
                                (corner & 4) ? box.max.v[2] : box.min.v[2]};
            for (int k = 0; k < 3; ++k) {
                const float q = p[0] * toRoot.m[0][k] + p[1] * toRoot.m[1][k] + p[2] * toRoot.m[2][k] + toRoot.m[3][k];
                low[k] = std::fmin(low[k], q);
                high[k] = std::fmax(high[k], q);
            }
        }
        const float place[3] = {x, y, z};
        float distance = 0.0f;
        for (int k = 0; k < 3; ++k)
            distance += std::fmax(0.0f, std::fmax(low[k] - place[k], place[k] - high[k]));
        if (!(distance >= 0.0f)) continue;
        if (nearest == nullptr || distance < nearestDistance) {
            nearest = cell;
            nearestDistance = distance;
        }
    }
    return nearest;
}

vx_actor* QVPortalRenderer::GetCamera() { return g_camera; }

int QVPortalRenderer::CleanupCount() { return static_cast<int>(g_level.cleanup.size()); }

// ---- the polygon clipper ----

namespace {

// One clipping plane: whether a point lies outside, and the point where
// the edge from an inside point a to an outside point b leaves.
struct ClipPlane {
    bool (*outside)(const QVClipPoint& p);
    float (*distance)(const QVClipPoint& p);  // >= 0 inside
};

QVClipPoint Lerp(const QVClipPoint& a, const QVClipPoint& b, float t)
{
    QVClipPoint p;
    for (int k = 0; k < 4; ++k)
        p.v[k] = a.v[k] + (b.v[k] - a.v[k]) * t;
    return p;
}

// The plane x = w (and its kin): t = (w0 - x0) / ((w0 - x0) - (w1 - x1))
// from the inside point.
template <int Axis, int Sign>
float Bound(const QVClipPoint& p)
{
    return p.v[3] - static_cast<float>(Sign) * p.v[Axis];
}
template <int Axis, int Sign>
bool Outside(const QVClipPoint& p)
{
    return Bound<Axis, Sign>(p) < 0.0f;
}
float WDistance(const QVClipPoint& p) { return p.v[3]; }
bool Behind(const QVClipPoint& p) { return p.v[3] < 0.0f; }

const ClipPlane ClipPlanes[] = {
    {&Behind, &WDistance},          {&Outside<0, -1>, &Bound<0, -1>},
    {&Outside<0, 1>, &Bound<0, 1>}, {&Outside<1, -1>, &Bound<1, -1>},
    {&Outside<1, 1>, &Bound<1, 1>}, {&Outside<2, -1>, &Bound<2, -1>},
    {&Outside<2, 1>, &Bound<2, 1>},
};

QVClipPoint Intersect(const ClipPlane& plane, const QVClipPoint& in, const QVClipPoint& out, bool behind)
{
    const float d0 = plane.distance(in), d1 = plane.distance(out);
    const float denominator = d0 - d1;
    QVClipPoint p = Lerp(in, out, denominator != 0.0f ? d0 / denominator : 0.0f);
    if (behind) p.v[3] = 0.0f;
    return p;
}

std::vector<QVClipPoint> ClipAgainst(const std::vector<QVClipPoint>& polygon, const ClipPlane& plane, bool behind)
{
    std::vector<QVClipPoint> out;
    if (polygon.empty()) return out;
    if (!plane.outside(polygon.front())) out.push_back(polygon.front());
    for (std::size_t i = 1; i <= polygon.size(); ++i) {
        const QVClipPoint& previous = polygon[i - 1];
        const QVClipPoint& current = polygon[i % polygon.size()];
        const bool previousOut = plane.outside(previous), currentOut = plane.outside(current);
        if (previousOut != currentOut)
            out.push_back(previousOut ? Intersect(plane, current, previous, behind)
                                      : Intersect(plane, previous, current, behind));
        if (!currentOut && i < polygon.size()) out.push_back(current);
    }
    return out;
}

}  // namespace

std::vector<QVClipPoint> QVClipPolygon(const std::vector<QVClipPoint>& polygon)
{
    std::vector<QVClipPoint> result = polygon;
    bool behind = true;
    for (const ClipPlane& plane : ClipPlanes) {
        result = ClipAgainst(result, plane, behind);
        behind = false;
    }
    return result;
}

void QVAppendNewPoints(std::vector<QVClipPoint>& list, const std::vector<QVClipPoint>& more)
{
    for (const QVClipPoint& p : more) {
        bool held = false;
        for (const QVClipPoint& q : list)
            held = held || (p.v[0] == q.v[0] && p.v[1] == q.v[1] && p.v[2] == q.v[2] && p.v[3] == q.v[3]);
        if (!held) list.push_back(p);
    }
}

bool QVIntersectRects(const int a[4], const int b[4], int out[4])
{
    out[0] = a[0] > b[0] ? a[0] : b[0];
    out[1] = a[1] > b[1] ? a[1] : b[1];
    out[2] = a[2] < b[2] ? a[2] : b[2];
    out[3] = a[3] < b[3] ? a[3] : b[3];
    return out[0] < out[2] && out[1] < out[3];
}
