// What the two 3DA harnesses share: a small world (a root with the
// camera, "Globals/Anims" and a few named parts, one of them without a
// model, one a "glb_" part, one with a capital "A" for the preloader's
// cache), made anew for every run because a load moves, renames and
// reshapes its nodes; one run loads the file with the action reader (whose
// nodes then build their collision tables, as a device's do; the door
// panel's model has DoorPanelVertices) and then with the creature reader,
// and steps each state through every loop type; then the same in a level of portals (RunInCells). Whatever the
// file holds, the load ends, nothing is stored outside a node's frames,
// each state's frames stay inside its count, and no node moves the
// game's own actors or the portal renderer's groups.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "framework/KrTrace.h"
#include "framework/display/KrDisplayHost.h"
#include "fuzz/FuzzSupport.h"
#include "game/base/GameLevel.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QVStatus.h"
#include "game/media/QVModelHeader.h"
#include "game/world/anim/QV3DAnim.h"
#include "game/world/anim/QV3DAnimPreLoader.h"
#include "game/world/collision/QV3DAnimPoly.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/ActorBinding.h"
#include "game/world/scene/ActorWalk.h"
#include "game/world/scene/CameraProp.h"
#include "game/world/scene/QVPortalCells.h"
#include "platform/Debug.h"

namespace fuzz3da {

inline void IgnoreStatus(const char*) {}

// An actor, with a model of one triangle (and vertices more than its
// three, at its first corner) when withModel.
inline vx_actor* Actor(const char* name, vx_actor* parent, std::vector<vx_model*>& models, bool withModel,
                       int vertices = 3)
{
    vx_actor* a = VxActorAllocate(withModel ? VX_ACTOR_MODEL : VX_ACTOR_NONE, nullptr);
    if (a == nullptr) fuzz::Broken("an actor could not be made");
    a->identifier = VxResStrDup(a, name);
    if (withModel) {
        vx_model* m = VxModelAllocate(name, vertices, 1);
        if (m == nullptr) fuzz::Broken("a model could not be made");
        const float points[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 0, 4}};
        for (int i = 0; i < vertices; ++i)
            for (int k = 0; k < 3; ++k)
                m->vertices[i].p.v[k] = points[i < 3 ? i : 0][k];
        for (int k = 0; k < 3; ++k)
            m->faces[0].vertices[k] = static_cast<vx_uint16>(k);
        m->flags |= VX_MODF_UPDATEABLE;
        models.push_back(m);
        a->model = m;
    }
    VxActorAdd(parent, a);
    return a;
}

inline void Check(const QV3DAnimFrames& state)
{
    if (state.frameCount < 0 || state.endFrame != state.frameCount - 1) fuzz::Broken("the frame counts disagree");
    if (state.frameCount > 0 && (state.currentFrame < 0 || state.currentFrame > state.endFrame))
        fuzz::Broken("the current frame left the frames");
    for (const QV3DAnimPoly* node : state.nodes)
        if (node != nullptr && static_cast<int>(node->matrices.size()) != state.frameCount)
            fuzz::Broken("a node's frames differ from the file's");
}

inline void Play(QV3DAnimFrames& state)
{
    Check(state);
    for (enACTION type : {LOOP, PING_PONG, PLAY_ONCE, PING, PONG, WAIT}) {
        state.Start();
        state.SetLoopType(type);
        for (int i = 0; i < 5; ++i) {
            state.Step();
            Check(state);
        }
    }
}

// The end of a run over a scene made for it: the preloader emptied, the
// scene and its models freed, and the run's traces and journal lines
// dropped, so that the kept logs are no leak.
inline void EndScene(vx_actor* root, std::vector<vx_model*>& models)
{
    levelAnimPreLoader.Clear();
    krHostSetRoot(nullptr);
    VxActorFree(root);
    for (vx_model* m : models)
        VxModelFree(m);
    models.clear();
    platform::ClearTraceLog();
    QVCallJournal::Clear();
}

// The device harnesses' level map: the bytes as a map file in the scratch
// folder, with every path separator made '_' so that no record names a
// file outside it; its path.
inline std::string WriteLevelMap(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c == '/' || c == '\\') c = '_';
    const std::string path = fuzz::ScratchPath("level.map");
    fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return path;
}

// The pieces at and below top (the files' actors of the scene made here)
// marked as the reader's own files would have them: the level's scene
// files' for the action reader, a creature's own files' for the creature
// reader.
inline void MarkFor(QV3DAnimReader reader, vx_actor* top)
{
    std::vector<vx_actor*> pieces{top};
    VisitBelowChildrenFirst(top, [&pieces](vx_actor* a) { pieces.push_back(a); });
    MarkMadeBy(pieces.data(), static_cast<std::int32_t>(pieces.size()),
               reader == QV3DAnimReader::Action ? ActorMaker::LevelScene : ActorMaker::Creature);
}

// The forum's camera at the root.
inline vx_actor* Camera(vx_actor* root)
{
    vx_actor* camera = VxActorAllocate(VX_ACTOR_CAMERA, nullptr);
    if (camera == nullptr) fuzz::Broken("an actor could not be made");
    camera->identifier = VxResStrDup(camera, "camera");
    VxActorAdd(root, camera);
    return camera;
}

// What no node may move: the camera and "Globals/Anims" stay where they
// were made.
inline void CheckGamesOwn(vx_actor* root, const vx_actor* camera, const vx_actor* globals, const vx_actor* anims)
{
    if (camera->parent != root || globals->parent != root || anims->parent != globals)
        fuzz::Broken("a node moved one of the game's own actors");
}

// The scene the maps' devices move: the camera, "Globals/Anims" and a
// room with the door panel, the lift platform and a glass pane, made the
// engine's root and preloaded.
inline vx_actor* DeviceScene(std::vector<vx_model*>& models)
{
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    Camera(root);
    Actor("Anims", Actor("Globals", root, models, false), models, false);
    vx_actor* room = Actor("room", root, models, false);
    Actor("door_panel", room, models, true);
    Actor("lift_platform", room, models, true);
    Actor("GlassA", room, models, true);
    MarkFor(QV3DAnimReader::Action, room);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    levelAnimPreLoader.Preload();
    return root;
}

// A text file in the scratch folder.
inline void WriteScratch(const char* file, const char* text)
{
    fuzz::WriteFile(fuzz::ScratchPath(file), reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

// The level of portals the file is loaded into a second time: "cell_a"
// holding the door panel, the lift platform and a pane, made a cell by the
// portal renderer, and a room outside every cell holding a hatch. Whatever
// the file names, the cell keeps its four groups in their order at the
// root, the game's own actors stay, and the level's teardown frees each
// actor once.
constexpr int CellsLevel = 7;

inline void RunInCells(const std::string& path)
{
    std::vector<vx_model*> models;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* camera = Camera(root);
    vx_actor* globals = Actor("Globals", root, models, false);
    vx_actor* anims = Actor("Anims", globals, models, false);
    vx_actor* scene = Actor("scene", root, models, false);
    vx_actor* cell = Actor("cell_a", scene, models, false);
    Actor("door_panel", cell, models, true);
    Actor("lift_platform", cell, models, true);
    Actor("GlassA", cell, models, true);
    Actor("HatchA", Actor("room", scene, models, false), models, true);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    GameLevel::Set(CellsLevel);
    CameraProp::SetStart(CellsLevel, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}, "cell_a");
    QVPortalRenderer::Init(root);
    vx_actor* group = QVPortalRenderer::GetCurrentCell();
    if (!IsCellGroup(group)) fuzz::Broken("the cell was not made");
    levelAnimPreLoader.Preload();
    for (QV3DAnimReader reader : {QV3DAnimReader::Action, QV3DAnimReader::Creature}) {
        QV3DAnimFrames state;
        // The level plays the pieces in its cell, not the hatch outside
        // every cell; the cell stands for the creature's own.
        std::vector<vx_actor*> pieces;
        VisitBelowChildrenFirst(root, [&pieces](vx_actor* a) {
            if (CellOfPart(a) != nullptr) pieces.push_back(a);
        });
        MarkMadeBy(pieces.data(), static_cast<std::int32_t>(pieces.size()),
                   reader == QV3DAnimReader::Action ? ActorMaker::LevelScene : ActorMaker::Creature);
        state.Load(path.c_str(), reader, true, &group, 1);
        if (!IsCellGroup(group) || group->parent != root) fuzz::Broken("a node took the cell's groups apart");
        CheckGamesOwn(root, camera, globals, anims);
        Play(state);
    }
    QVPortalRenderer::FreeCleanupList();
    CameraProp::ClearStarts();
    GameLevel::Set(GameLevel::First);
    // The terrain's collision data on the cell's models goes with them.
    for (vx_model* m : models) {
        delete static_cast<QVModelHeader*>(m->user);
        m->user = nullptr;
    }
    EndScene(root, models);
}

// The vertices of the door panel's model in Run: a model of some size, so
// that a file's frame count times them reaches the limit of a node's
// collision tables at about 1,300 frames.
constexpr int DoorPanelVertices = 4096;

// The action's nodes build their collision tables, as a device's do.
inline void BuildTables(QV3DAnimFrames& state)
{
    for (QV3DAnimPoly* node : state.nodes)
        if (node != nullptr && node->BuildCollisionData() &&
            static_cast<int>(node->transformedVertices.size()) != node->frameCount * node->vertexCount)
            fuzz::Broken("a node's tables differ from its frames and vertices");
}

inline void Run(const std::string& bytes)
{
    const std::string path = fuzz::ScratchPath("anim.3da");
    fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::vector<vx_model*> models;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* camera = Camera(root);
    vx_actor* globals = Actor("Globals", root, models, false);
    vx_actor* anims = Actor("Anims", globals, models, false);
    vx_actor* room = Actor("room", root, models, false);
    Actor("door_panel", room, models, true, DoorPanelVertices);
    Actor("lift_platform", room, models, true);
    Actor("HatchA", Actor("glb_door", room, models, true), models, true);
    Actor("bare", room, models, false);
    krHostSetRoot(reinterpret_cast<vx_object*>(root));
    levelAnimPreLoader.Preload();
    for (QV3DAnimReader reader : {QV3DAnimReader::Action, QV3DAnimReader::Creature}) {
        QV3DAnimFrames state;
        // The room stands for the level's scene and for the creature's own.
        MarkFor(reader, room);
        state.Load(path.c_str(), reader, true, &room, 1);
        if (reader == QV3DAnimReader::Action) BuildTables(state);
        CheckGamesOwn(root, camera, globals, anims);
        Play(state);
    }
    EndScene(root, models);
    RunInCells(path);
}

inline void Initialize(const char* name)
{
    fuzz::PrivateSettings(name);
    fuzz::QuietDiagnostics();
    if (VxBegin() != VX_OK) fuzz::Broken("engine begin failed");
    std::atexit([] { VxEnd(); });
    Status.SetRecorder(&IgnoreStatus);
    // One load of each form first, so that what the first load of a
    // process sets up once (and the trace log's room) does not count as a
    // run's leak.
    for (int i = 0; i < 8; ++i)
        krTrace("%s\n", std::string(250, '-').c_str());
    Run("framecount 1\nnodecount 1\ntransform \"door_panel\" 1 0 0 0 1 0 0 0 1 0 0 0\n");
    Run("PELORA_3DA_B_001\n");
    Run("");
}

}  // namespace fuzz3da
