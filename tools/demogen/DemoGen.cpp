#include "tools/demogen/DemoGen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjDb.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxPixelmap.h"
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/media/DirectSound.h"
#include "game/media/QVSoundManager.h"
#include "platform/FileSystem.h"
#include "platform/SoundMixer.h"
#include "tools/demogen/DemoCreatures.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoObjects.h"
#include "tools/demogen/DemoPictures.h"
#include "tools/demogen/DemoScripts.h"
#include "tools/demogen/DemoWave.h"

namespace fs = std::filesystem;

namespace {

// The two levels of the start-up map's level table.
constexpr const char* LevelFiles[] = {"menu.map", "demo2.map"};

// The six sounds the sound manager always loads, by the file names it
// loads them from (relative to data/).
struct BuiltInSound {
    const char* file;
    DemoTone tone;
};
const BuiltInSound BuiltInSounds[] = {
    {"rollover.wav", {880, 60, 6000, 0}},           {"click.wav", {1320, 40, 8000, 0}},
    {"footstep_left_metal.wav", {0, 90, 7000, 11}}, {"footstep_right_metal.wav", {0, 90, 7000, 12}},
    {"footstep_left_stone.wav", {0, 70, 4000, 21}}, {"footstep_right_stone.wav", {0, 70, 4000, 22}},
};

// Level 2's sound list, "demo2.sdf" beside its map file: the door at the
// doorway, the pick-up and the player's death.
struct ListedSound {
    const char* name;
    const char* file;  // under media/sounds/
    DemoTone tone;
};
const ListedSound Demo2Sounds[] = {
    {"SND_door", "door.wav", {0, 400, 5000, 31}},
    {"SND_pickup", "pickup.wav", {1760, 120, 7000, 0}},
    {"SND_plyr_dies", "dying.wav", {110, 700, 9000, 0}},
};

std::string Demo2SoundListText()
{
    std::string t;
    for (const ListedSound& s : Demo2Sounds)
        t += std::string(s.name) + " ..\\media\\sounds\\" + s.file + "\n";
    return t;
}

// The colour tables every level's COLOR section names: the fog, blend and
// shade tables and the palette, all dummies for the 8-bit path.
constexpr const char* ColourTableList =
    "..\\media\\dummy.fog, ..\\media\\dummy.bld, ..\\media\\dummy.tab, ..\\media\\dummy.pal";

// What level 2's text power-up at the doorway says.
constexpr const char* Demo2PowerUpText = "Through the doorway: the metal room.";

// The start-up map with every section written out. The level table is
// followed at once by the display section, whose name ends it: every other
// line of two or more characters there would count as a level.
std::string StartupMapText()
{
    const QVsUpFollowCam cam;
    char number[64];
    auto line = [&](std::string& out, const char* key, double value) {
        std::snprintf(number, sizeof number, "%s: %g\n", key, value);
        out += number;
    };
    std::string t;
    t += "COLORSTARTUP\n";
    t += "Bilinear: 0\nMipMapping: 0\nTriLinear: 0\n\n";
    t += "FOLLOWCAMSTARTUP\n";
    line(t, "vehicleMaxForce", cam.vehicleMaxForce);
    line(t, "vehicleMaxTurning", cam.vehicleMaxTurning);
    line(t, "vehicleMaxFalling", cam.vehicleMaxFalling);
    line(t, "vehicleMaxPitching", cam.vehicleMaxPitching);
    line(t, "vehiclemaxRising", cam.vehicleMaxRising);
    line(t, "vehicleFriction", cam.vehicleFriction);
    line(t, "vehicleMaxFlowFieldEffect", cam.vehicleMaxFlowFieldEffect);
    line(t, "vehicleCameraJerkDampning", cam.vehicleCameraJerkDampning);
    line(t, "vehicleCamerajerkSpringConst", cam.vehicleCameraJerkSpringConst);
    line(t, "vehicleBankerHowMuchTilting", cam.vehicleBankerHowMuchTilting);
    line(t, "walkSpeed", cam.walkSpeed);
    line(t, "runSpeed", cam.runSpeed);
    line(t, "walkJump", cam.walkJump);
    line(t, "runJump", cam.runJump);
    line(t, "doubleThrustStrength", cam.doubleThrustStrength);
    line(t, "brakeStrength", cam.brakeStrength);
    line(t, "pitchSpeed", cam.pitchSpeed);
    line(t, "turnSpeed", cam.turnSpeed);
    line(t, "reboundSpeed", cam.reboundSpeed);
    t += "oneIfItsAJumperZeroIfItsAThruster: 1\n";
    line(t, "ForceFieldStrength", cam.ForceFieldStrength);
    line(t, "FieldOfView", cam.FieldOfView);
    t += "\nSCENEMANAGER\n";
    for (const char* level : LevelFiles)
        t += std::string(level) + "\n";
    t += "DISPLAYMODE\n";
    t += "Resolution: 640, 480\n";
    t += "BitDepth: 16\n";
    t += std::string("Path: ") + DemoDriverPath + "\n";
    t += "Device: 3dfx_win\n";
    t += "ScreenMode: WINDOWED\n\n";
    t += "CDMUSIC 0\n";
    for (const DemoObject& o : DemoObjects) {
        std::snprintf(number, sizeof number, "%d", o.size);
        t += std::string("\nOBJECT ") + o.name + "\n";
        t += std::string("Scene: ") + o.scene + "\n";
        t += std::string("InventoryFilename: ") + o.inventory + "\n";
        t += std::string("Size: ") + number + "\n";
        t += std::string("GrabRadius: ") + o.grabRadius + "\n";
        t += std::string("Procedure: ") + o.procedure + "\n";
    }
    return t;
}

bool CheckStartupMap(const fs::path& path, std::string& error)
{
    QVstartMap map;
    map.Read(path.string().c_str());
    const QVsUpDisplay* d = map.GetStartupDisplay();
    const QVsUpSceneMgr* s = map.GetStartupSceneMgr();
    if (d->Width != 640 || d->Height != 480 || d->BitDepth != 16 || std::strcmp(d->Device, "3dfx_win") != 0 ||
        std::strcmp(d->ScreenMode, "FULLSCREEN") == 0 || std::strcmp(d->Path, DemoDriverPath) != 0) {
        error = "startup.map: the display section does not read back";
        return false;
    }
    if (s->numMapFiles != static_cast<int>(std::size(LevelFiles))) {
        error = "startup.map: the level table holds " + std::to_string(s->numMapFiles) + " levels";
        return false;
    }
    for (int i = 0; i < s->numMapFiles; ++i) {
        if (std::strcmp(s->mapFiles[i], LevelFiles[i]) != 0) {
            error = std::string("startup.map: level ") + std::to_string(i + 1) + " reads back as " + s->mapFiles[i];
            return false;
        }
    }
    const QVsUpFollowCam defaults;
    const QVsUpFollowCam* cam = map.GetStartupFollowCam();
    if (cam->walkSpeed != defaults.walkSpeed || cam->FieldOfView != defaults.FieldOfView ||
        cam->vehicleMaxRising != defaults.vehicleMaxRising || cam->oneIfItsAJumperZeroIfItsAThruster != 1) {
        error = "startup.map: the FollowCam section does not read back";
        return false;
    }
    if (map.CDMusicSwitch()) {
        error = "startup.map: CD music is on";
        return false;
    }
    return true;
}

bool CheckSound(const fs::path& path, const DemoTone& tone, std::string& error)
{
    std::vector<std::uint8_t> image;
    win32::WAVEFORMATEX format;
    const std::uint8_t* samples = nullptr;
    win32::DWORD length = 0;
    if (!DemoReadFile(path, image) ||
        !DirectSound::ParseWaveResource(image.data(), image.size(), &format, &samples, &length) ||
        format.nChannels != 1 || format.wBitsPerSample != 16 || format.nSamplesPerSec != DemoWaveRate ||
        length != DemoWaveRate * tone.millis / 1000 * 2) {
        error = "the sound " + path.string() + " does not read back";
        return false;
    }
    return true;
}

// Level 2's sounds: each WAVE file, then the list through the sound
// manager, from data/ as the game reads it (the built-ins after the list).
bool CheckDemo2Sounds(const fs::path& data, std::string& error)
{
    for (const ListedSound& s : Demo2Sounds)
        if (!CheckSound(data.parent_path() / "media" / "sounds" / s.file, s.tone, error)) return false;
    platform::SetSoundOutput(platform::SoundOutput::Simulated);
    static const DirectSoundTestServices quiet{[](const char*) {}};
    DirectSound::SetTestServices(&quiet);
    const std::string previous = platform::GetCurrentDirectory();
    platform::SetCurrentDirectory(data.string());
    const char* fault = nullptr;
    {
        QVSoundManager manager;
        QVSoundManagerServices links;
        links.currentLevel = [] { return 2; };
        links.levelMapFile = [](int level) { return level >= 1 && level <= 2 ? LevelFiles[level - 1] : nullptr; };
        manager.SetServices(&links);
        manager.Init();
        manager.LoadSounds(false);
        const int listed = static_cast<int>(std::size(Demo2Sounds));
        if (!manager.HasDevice())
            fault = "no sound device to load it with";
        else if (manager.Count() != listed + static_cast<int>(std::size(BuiltInSounds)))
            fault = "its count";
        for (int i = 0; i < listed && !fault; ++i) {
            QVSound* sound = manager.SoundAt(i);
            DirectSound probe;
            if (std::strcmp(sound->name, Demo2Sounds[i].name) != 0)
                fault = "a sound's name";
            else if (!probe.Open(sound->fileName, QV_SND_MODE_3D))
                fault = "a sound's file";
        }
        manager.CleanupSounds();
    }
    platform::SetCurrentDirectory(previous);
    DirectSound::SetTestServices(nullptr);
    if (fault) error = std::string("level 2's sound list does not read back: ") + fault;
    return !fault;
}

// ------------------------------------------------------------ level 1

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
// The player's body as the collision engine moves it: two spheres of
// radius 2, the upper one 4 above the lower one, whose middle is the
// player's position; the eyes are 5 above the position. A start position
// rests the lower sphere on the floor, and every room and doorway takes
// the whole body (8 tall, 4 wide).
constexpr float BodyRadius = 2.0f, BodyTop = 6.0f;
constexpr float RoomHalf = 10.0f;    // half the room's width and depth
constexpr float RoomHeight = 10.0f;  // floor at 0
// The camera prop's position: on the floor, 2 units and more from every
// wall, near the back wall and turned round to look over the room (+z).
constexpr float CameraX = 0.0f, CameraY = BodyRadius, CameraZ = -6.0f;

// The game region of both levels' control panels, round every room.
constexpr const char* ControlPanelText =
    "CNTRLPAN\nGravityStr: 0.1\nvMaxGameRegion: 24, 14, 24\nvMinGameRegion: -24, -1, -24\n\n";

// The media list of level 1's scene, in the order the loader reads it.
constexpr const char* MenuSceneList =
    "materials,..\\media\\menu.mat,geometry,..\\media\\menu.mod,sceneGraph,..\\media\\menu.act";

// Three numbers as the map files write them: "x, y, z".
std::string Coordinates(float x, float y, float z)
{
    char text[96];
    std::snprintf(text, sizeof text, "%g, %g, %g", x, y, z);
    return text;
}

std::string MenuMapText()
{
    std::string t;
    t += "FIXELEM\n";
    t += "RenderStyle: 1\nRenderFacesDoubleSided: 0\nPickable: 0\n";
    t += std::string("Scene: ") + MenuSceneList + "\n\n";
    t += ControlPanelText;
    t += "FOLLOWCAM\nNearClippingPlane: 0.2\nFarClippingPlane: 100\nGravityStr: 0.2\n\n";
    t += "CAMERAPROP\nPosition: " + Coordinates(CameraX, CameraY, CameraZ) + "\nOrientation: 0, 1, 0, 0\n\n";
    t += "COLOR\nFog: 0\nFogColor: 0, 0, 0\nFogMax: 60\nFogMin: 20\nLights: 0\n";
    t += std::string("Scene: ") + ColourTableList + "\n\n";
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

// Every face of the model faces the point, and a player standing there
// fits: 2 units or more from every wall, the floor 2 below and no ceiling
// below the top of the body.
bool FacesInwards(const vx_model* m, float x, float y, float z)
{
    for (int i = 0; i < m->nfaces; ++i) {
        const vx_face& f = m->faces[i];
        vx_vector4 plane;
        if (VxPlaneEquation(&plane, &m->vertices[f.vertices[0]].p, &m->vertices[f.vertices[1]].p,
                            &m->vertices[f.vertices[2]].p) != 0)
            return false;
        const float distance = plane.v[0] * x + plane.v[1] * y + plane.v[2] * z - plane.v[3];
        const float room = plane.v[1] <= -0.5f ? BodyTop : BodyRadius;
        if (distance <= 0.0f || distance < room - 1e-4f) return false;
    }
    return true;
}

bool WriteMenuLevel(const fs::path& data, const fs::path& media, std::string& error)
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
        VxVector3Set(&camera->t.t.translate.t, CameraX, CameraY, CameraZ);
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
bool CheckMenuLevel(const fs::path& data, std::string& error)
{
    std::vector<std::string> items;
    std::string list = MenuSceneList;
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
    else if (!FacesInwards(models[0], CameraX, CameraY, CameraZ))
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
    for (vx_actor* a : roots)
        if (a) VxActorFree(a);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
    if (fault) error = std::string("level 1's scene does not read back: ") + fault;
    return !fault;
}

// ------------------------------------------------------------ level 2

// Two portal cells side by side, joined by a doorway in the wall between
// them: "cell_a" of stone (x from -16 to 0) and "cell_b" of metal (x from
// 0 to 16), both 20 deep and 10 high; the doorway is 6 wide and 9 high.
// Each cell holds its room and the portal that leads into the other; a
// portal's identifier is a 9-character prefix and the neighbour cell's
// identifier.
constexpr const char* Demo2Root = "demo2_scene";
constexpr const char* Demo2SceneList =
    "materials,..\\media\\demo2.mat,geometry,..\\media\\demo2.mod,sceneGraph,..\\media\\demo2.act";
constexpr float CellHalfDepth = 10.0f, CellHeight = 10.0f, DoorHalfWidth = 3.0f, DoorHeight = 9.0f;

struct Demo2Cell {
    const char* cell;
    const char* room;    // the room's model and actor, named for its surface
    const char* portal;  // the portal's model and actor
    const char* lamp;    // a point light below the middle of the ceiling
    std::uint32_t lampColour;
    float xmin, xmax;
    float CentreX() const { return (xmin + xmax) / 2; }
};
const Demo2Cell Demo2Cells[] = {
    {"cell_a", "stone_room_a", "portal_a_cell_b", "lamp_a", 0xFFD6A0, -16.0f, 0.0f},
    {"cell_b", "metal_room_b", "portal_b_cell_a", "lamp_b", 0xAAC8FF, 0.0f, 16.0f},
};
constexpr const char* Demo2Materials[] = {"p rock", "p iron", "p oak"};

// The door in the doorway: a panel of its own model under cell_a, and a
// device whose one action slides it along the wall into cell_b's side,
// written as a 3DA text file of DoorFrames frames; the script opens it
// (PING) when the player comes near the doorway and closes it (PONG) when
// he leaves. The device's moving sound is the door's.
constexpr const char* DoorName = "door_panel";
constexpr const char* DoorAnimation = "..\\media\\door_slide.3da";
constexpr int DoorFrames = 16;
constexpr float DoorHalfThickness = 0.05f, DoorTravel = 2 * DoorHalfWidth;
constexpr float LampBelowCeiling = 1.0f;
static_assert(DoorHalfWidth > BodyRadius && DoorHeight > BodyTop + BodyRadius, "the doorway takes the player");

// The start in the middle of the stone cell, turned a quarter to the
// right to face the doorway (+x), and the text power-up in the doorway.
constexpr float Demo2StartX = -8.0f;
constexpr float Demo2TurnY = -0.7071068f, Demo2TurnW = 0.7071068f;
constexpr float PowerUpX = -2.0f;

// Where the dog may walk: the metal cell's floor.
constexpr DemoArea Demo2DogArea{0.0f, 16.0f, -CellHalfDepth, CellHalfDepth};

// The cells' prelighting: each room's vertices lit by one lamp below the
// middle of its ceiling, and the door's by the stone cell's lamp, written
// as a version 1.01 Lit file.
constexpr const char* Demo2LitFile = "..\\media\\demo2.lit";

std::string Demo2MapText()
{
    std::string t;
    t += "FIXELEM\nRenderStyle: 1\nRenderFacesDoubleSided: 0\nPickable: 0\n";
    t += std::string("Scene: ") + Demo2SceneList + "\n\n";
    t += ControlPanelText;
    t += "FOLLOWCAM\nNearClippingPlane: 0.2\nFarClippingPlane: 100\nGravityStr: 0.2\n\n";
    char turn[96];
    std::snprintf(turn, sizeof turn, "0, %.7g, 0, %.7g", Demo2TurnY, Demo2TurnW);
    t += "CAMERAPROP\nPosition: " + Coordinates(Demo2StartX, CameraY, 0) + "\nOrientation: " + turn +
         "\nStartCell: cell_a\n\n";
    t += "COLOR\nFog: 0\nFogColor: 40, 40, 48\nFogMax: 60\nFogMin: 20\nLights: 1\n";
    t += std::string("Scene: ") + ColourTableList + "\n\n";
    t += "POWERUP\nType: textPowerUp\nPosition: " + Coordinates(PowerUpX, CameraY, 0) +
         "\nminRad: 0\nmaxRad: 3\nString1: " + Demo2PowerUpText + "\n\n";
    t += std::string("DEVICE door\naction slide WAIT ") + DoorAnimation + "\nMOVINGSOUND SND_door\n\n";
    t += DemoCreatureRecords(Demo2DogArea) + "\n";
    t += std::string("PreLighting: ") + Demo2LitFile + "\n";
    return t;
}

using Quad = std::array<vx_vector3, 4>;

vx_vector3 P(float x, float y, float z)
{
    vx_vector3 v;
    VxVector3Set(&v, x, y, z);
    return v;
}

// A model of the quads, two triangles each, every triangle wound so that
// its plane faces the point inside.
vx_model* ModelOfQuads(const char* name, const std::vector<Quad>& quads, const vx_vector3& inside,
                       vx_material* material)
{
    vx_model* m = VxModelAllocate(name, static_cast<int>(quads.size() * 4), static_cast<int>(quads.size() * 2));
    if (!m) return nullptr;
    for (std::size_t q = 0; q < quads.size(); ++q) {
        Quad c = quads[q];
        vx_vector4 plane;
        VxPlaneEquation(&plane, &c[0], &c[1], &c[2]);
        if (plane.v[0] * inside.v[0] + plane.v[1] * inside.v[1] + plane.v[2] * inside.v[2] - plane.v[3] < 0)
            std::swap(c[1], c[3]);
        const auto base = static_cast<vx_uint16>(q * 4);
        for (int i = 0; i < 4; ++i) {
            m->vertices[base + i].p = c[i];
            m->vertices[base + i].map.v[0] = i == 1 || i == 2 ? 1.0f : 0.0f;
            m->vertices[base + i].map.v[1] = i >= 2 ? 1.0f : 0.0f;
        }
        const vx_uint16 tris[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int k = 0; k < 2; ++k) {
            vx_face& f = m->faces[q * 2 + k];
            for (int j = 0; j < 3; ++j)
                f.vertices[j] = static_cast<vx_uint16>(base + tris[k][j]);
            f.material = material;
        }
    }
    return m;
}

// The start point of a cell: its middle, at the camera's height.
vx_vector3 CellInside(const Demo2Cell& c) { return P(c.CentreX(), CameraY, 0.0f); }

vx_model* CellRoom(const Demo2Cell& c, vx_material* material)
{
    const float d = CellHalfDepth, h = CellHeight, w = DoorHalfWidth, dh = DoorHeight;
    const float outer = c.xmin < 0 ? c.xmin : c.xmax;
    std::vector<Quad> q = {
        {P(c.xmin, 0, -d), P(c.xmax, 0, -d), P(c.xmax, 0, d), P(c.xmin, 0, d)},  // floor
        {P(c.xmin, h, -d), P(c.xmax, h, -d), P(c.xmax, h, d), P(c.xmin, h, d)},  // ceiling
        {P(c.xmin, 0, -d), P(c.xmax, 0, -d), P(c.xmax, h, -d), P(c.xmin, h, -d)},
        {P(c.xmin, 0, d), P(c.xmax, 0, d), P(c.xmax, h, d), P(c.xmin, h, d)},
        {P(outer, 0, -d), P(outer, 0, d), P(outer, h, d), P(outer, h, -d)},
        // The wall between the cells, round the doorway.
        {P(0, 0, -d), P(0, 0, -w), P(0, h, -w), P(0, h, -d)},
        {P(0, 0, w), P(0, 0, d), P(0, h, d), P(0, h, w)},
        {P(0, dh, -w), P(0, dh, w), P(0, h, w), P(0, h, -w)},
    };
    return ModelOfQuads(c.room, q, CellInside(c), material);
}

vx_model* CellPortal(const Demo2Cell& c)
{
    const float w = DoorHalfWidth, dh = DoorHeight;
    return ModelOfQuads(c.portal, {{P(0, 0, -w), P(0, 0, w), P(0, dh, w), P(0, dh, -w)}}, CellInside(c), nullptr);
}

// The door panel: a thin box in the doorway, every face turned away from
// its middle.
vx_model* DoorPanel(vx_material* material)
{
    const float t = DoorHalfThickness, w = DoorHalfWidth, h = DoorHeight;
    std::vector<Quad> q;
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            // The four corners of the side, walked round it.
            Quad c;
            for (int k = 0; k < 4; ++k) {
                const float u = k == 1 || k == 2 ? 1.0f : -1.0f, v = k >= 2 ? 1.0f : -1.0f;
                const float f[3] = {axis == 0 ? side : u, axis == 1 ? side : (axis == 0 ? u : v), axis == 2 ? side : v};
                c[k] = P(f[0] * t, h / 2 + f[1] * h / 2, f[2] * w);
            }
            q.push_back(c);
        }
    vx_model* m = ModelOfQuads(DoorName, q, P(0, h / 2, 0), material);
    if (!m) return nullptr;
    // Wound towards the middle: turn every face the other way round.
    for (int i = 0; i < m->nfaces; ++i)
        std::swap(m->faces[i].vertices[1], m->faces[i].vertices[2]);
    return m;
}

// The 3DA text file of the door's slide: frame f moves the panel by
// f / (DoorFrames - 1) of its travel along the wall.
std::string DoorAnimationText()
{
    char line[160];
    std::string t = "PELORA_3DA_A_001\n";
    std::snprintf(line, sizeof line, "framecount %d\nnodecount 1\n", DoorFrames);
    t += line;
    for (int f = 0; f < DoorFrames; ++f) {
        const float z = DoorTravel * static_cast<float>(f) / static_cast<float>(DoorFrames - 1);
        std::snprintf(line, sizeof line, "frame %d\ntransform \"%s\" 1 0 0 0 1 0 0 0 1 0 0 %g\n", f, DoorName, z);
        t += line;
    }
    return t;
}

// Reads the 3DA file back with the patterns of the game's text form: the
// magic, the counts, DoorFrames frames of one transform naming the door.
const char* CheckDoorAnimation(const fs::path& data)
{
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(DemoGamePath(data, DoorAnimation), bytes)) return "the door's 3DA file does not open";
    const std::string text(bytes.begin(), bytes.end());
    if (text.rfind("PELORA_3DA_A_001\n", 0) != 0) return "the door's 3DA file has no magic line";
    int frames = 0, nodes = 0, frame = -1, transforms = 0;
    std::size_t start = text.find('\n') + 1;
    for (std::size_t end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string::npos) return "the door's 3DA file does not end its last line";
        const std::string line = text.substr(start, end - start);
        char name[64];
        float m[12];
        int n;
        if (std::sscanf(line.c_str(), "framecount %d", &n) == 1)
            frames = n;
        else if (std::sscanf(line.c_str(), "nodecount %d", &n) == 1)
            nodes = n;
        else if (std::sscanf(line.c_str(), "frame %d", &n) == 1) {
            if (n != frame + 1) return "the door's 3DA frames are out of order";
            frame = n;
        } else if (std::sscanf(line.c_str(), "transform \"%63[^\"]\" %f %f %f %f %f %f %f %f %f %f %f %f", name, &m[0],
                               &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11]) == 13) {
            if (std::strcmp(name, DoorName) != 0 || (frame == 0 && m[11] != 0.0f)) return "a door transform";
            ++transforms;
        }
    }
    if (frames != DoorFrames || nodes != 1 || frame != DoorFrames - 1 || transforms != DoorFrames)
        return "the door's 3DA counts";
    return nullptr;
}

// A vertex's light from its cell's lamp, as red, green and blue bytes: a
// floor of light everywhere, more the nearer the lamp.
std::array<int, 3> LampLight(const Demo2Cell& c, const vx_vector3& p)
{
    const int lamp[3] = {static_cast<int>(c.lampColour >> 16), static_cast<int>(c.lampColour >> 8 & 0xFF),
                         static_cast<int>(c.lampColour & 0xFF)};
    const float dx = p.v[0] - c.CentreX(), dy = p.v[1] - (CellHeight - LampBelowCeiling), dz = p.v[2];
    const float closeness = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy + dz * dz) / 16.0f);
    std::array<int, 3> rgb;
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<int>(static_cast<float>(lamp[k]) * (0.3f + 0.7f * closeness));
    return rgb;
}

// The Lit file, version 1.01: the model count, then per model (the two
// rooms, then the door) its name, its vertex count and a 16-byte record per
// vertex (red, green, blue and shade index, 32-bit little-endian each).
constexpr int LitModels = 3;
const Demo2Cell& LitCell(int i) { return Demo2Cells[i == 1 ? 1 : 0]; }

std::vector<std::uint8_t> Demo2LitImage(const vx_model* const* lit)
{
    std::vector<std::uint8_t> out;
    auto text = [&](const std::string& t) { out.insert(out.end(), t.begin(), t.end()); };
    auto put = [&](int v) {
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * b)));
    };
    text("QVLITV101\n" + std::to_string(LitModels) + "\n");
    for (int i = 0; i < LitModels; ++i) {
        const vx_model* m = lit[i];
        text(std::string(m->identifier) + "\nvertcount: " + std::to_string(m->nvertices) + "\n");
        for (int v = 0; v < m->nvertices; ++v) {
            const std::array<int, 3> rgb = LampLight(LitCell(i), m->vertices[v].p);
            const float shade = 64.0f * ((46.0f * rgb[0] + 80.0f * rgb[1] + 25.0f * rgb[2]) / 3.0f / 256.0f);
            put(rgb[0]), put(rgb[1]), put(rgb[2]), put(static_cast<int>(shade) & 0xFF);
        }
    }
    return out;
}

// Reads the Lit file back as the prelighting reads version 1.01: each
// record names a model of the level with its vertex count.
const char* CheckDemo2Lit(const fs::path& data, const vx_model* const* lit)
{
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(DemoGamePath(data, Demo2LitFile), bytes)) return "the Lit file does not open";
    if (bytes != Demo2LitImage(lit)) return "the Lit file's records";
    const std::string text(bytes.begin(), bytes.end());
    char name[128];
    int count = 0, vertices = 0, used = 0;
    if (std::sscanf(text.c_str(), "QVLITV101\n%d\n%n", &count, &used) != 1 || count != LitModels)
        return "the Lit file's header";
    std::size_t at = static_cast<std::size_t>(used);
    for (int i = 0; i < LitModels; ++i) {
        if (std::sscanf(text.c_str() + at, "%127[a-zA-Z 0123456789_']\nvertcount: %d%n", name, &vertices, &used) != 2 ||
            std::strcmp(name, lit[i]->identifier) != 0 || vertices != lit[i]->nvertices)
            return "a Lit record's model";
        at += static_cast<std::size_t>(used) + 1 + static_cast<std::size_t>(vertices) * 16;
    }
    return at == bytes.size() ? nullptr : "the Lit file's length";
}

// The gem's sparkle: a particle-effect file beside the scripts (the script
// names it as a bare name), gold motes that rise and fade. The tokens in
// file order: the version, the emitter's name, six floats of direction and
// speed, five integers of count and life, fifteen floats of colour and
// acceleration, the sound name and the second name.
constexpr const char* Demo2ParticleFile = "sparkle.pef";
constexpr const char* Demo2ParticleText =
    "version1.0 sparkle\n"
    "0 6.2831855 1.2 0.35 0.02 0.01\n"
    "40 2 2 30 15\n"
    "1 0.85 0.4 0 0.1 0.2 0.6 0.3 0.1 0.1 0.1 0.1 0 -0.0005 0\n"
    "NULL NULL\n";

// Reads the file back token by token as the particle reader does: the
// version word, a word, six floats, five integers, fifteen floats, two
// words, and nothing after them.
const char* CheckDemo2Particles(const fs::path& data)
{
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(data / Demo2ParticleFile, bytes)) return "the particle file does not open";
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string version, name, sound, second, rest;
    float f;
    int n;
    in >> version >> name;
    if (version != "version1.0" || name.empty()) return "the particle file's version or name";
    for (int i = 0; i < 6 && in; ++i)
        in >> f;
    for (int i = 0; i < 5 && in; ++i)
        in >> n;
    for (int i = 0; i < 15 && in; ++i)
        in >> f;
    in >> sound >> second;
    if (!in || sound != "NULL" || (in >> rest)) return "the particle file's fields";
    return nullptr;
}

bool WriteDemo2Level(const fs::path& data, const fs::path& media, std::string& error)
{
    const std::string map = Demo2MapText();
    if (!DemoWriteText(data / "demo2.map", map, error) ||
        !DemoWriteText(data / Demo2ParticleFile, Demo2ParticleText, error))
        return false;
    vx_material* materials[3] = {VxMaterialAllocate(Demo2Materials[0]), VxMaterialAllocate(Demo2Materials[1]),
                                 VxMaterialAllocate(Demo2Materials[2])};
    vx_model* models[5] = {};
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    bool good = materials[0] && materials[1] && materials[2] && root;
    if (good) {
        materials[0]->colour = 0x8C7B64;
        materials[1]->colour = 0x6E7882;
        materials[2]->colour = 0x7A5230;
        for (vx_material* m : materials)
            m->flags |= VX_MATF_LIGHT;  // the cells are lit by their lamps
        root->identifier = VxResStrDup(root, Demo2Root);
        for (int i = 0; i < 2 && good; ++i) {
            const Demo2Cell& c = Demo2Cells[i];
            models[i * 2] = CellRoom(c, materials[i]);
            models[i * 2 + 1] = CellPortal(c);
            vx_actor* cell = VxActorAllocate(VX_ACTOR_NONE, nullptr);
            vx_actor* room = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
            vx_actor* portal = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
            good = models[i * 2] && models[i * 2 + 1] && cell && room && portal;
            if (cell) VxActorAdd(root, cell);
            if (!good) {
                if (room) VxActorFree(room);
                if (portal) VxActorFree(portal);
                break;
            }
            cell->identifier = VxResStrDup(cell, c.cell);
            room->identifier = VxResStrDup(room, c.room);
            room->model = models[i * 2];
            room->render_style = VX_RSTYLE_FACES;
            portal->identifier = VxResStrDup(portal, c.portal);
            portal->model = models[i * 2 + 1];
            VxActorAdd(cell, room);
            VxActorAdd(cell, portal);
            vx_actor* lamp = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
            good = lamp != nullptr;
            if (!good) break;
            lamp->identifier = VxResStrDup(lamp, c.lamp);
            auto* light = static_cast<vx_light*>(lamp->type_data);
            light->type = VX_LIGHT_POINT;
            light->colour = c.lampColour;
            light->attenuation_c = 1.0f;
            light->attenuation_l = 0.1f;
            lamp->t.type = VX_TRANSFORM_TRANSLATION;
            VxVector3Set(&lamp->t.t.translate.t, c.CentreX(), CellHeight - LampBelowCeiling, 0.0f);
            VxActorAdd(cell, lamp);
        }
    }
    if (good) {
        // The door hangs in the stone cell; its animation takes it to the
        // cell's dynamic group when the level loads.
        models[4] = DoorPanel(materials[2]);
        vx_actor* door = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
        vx_actor* cellA = VxActorSearch(root, Demo2Cells[0].cell);
        good = models[4] && door && cellA;
        if (good) {
            door->identifier = VxResStrDup(door, DoorName);
            door->model = models[4];
            door->render_style = VX_RSTYLE_FACES;
            VxActorAdd(cellA, door);
        } else if (door) {
            VxActorFree(door);
        }
    }
    const vx_model* litModels[LitModels] = {models[0], models[2], models[4]};
    std::vector<std::uint8_t> lit;
    if (good) lit = Demo2LitImage(litModels);
    if (good)
        good = VxMaterialSaveMany((media / "demo2.mat").string().c_str(), materials, 3) == 3 &&
               VxModelSaveMany((media / "demo2.mod").string().c_str(), models, 5) == 5 &&
               VxActorSave((media / "demo2.act").string().c_str(), root) == 1 &&
               DemoWriteText(DemoGamePath(data, DoorAnimation), DoorAnimationText(), error) &&
               DemoWriteFile(DemoGamePath(data, Demo2LitFile), lit.data(), lit.size(), error);
    if (!good) error = "cannot make or write level 2's scene under " + media.string();
    if (root) VxActorFree(root);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
    return good;
}

const char* CheckDemo2Actors(vx_actor* root, vx_model* const* models)
{
    if (std::strcmp(root->identifier, Demo2Root) != 0) return "its root";
    for (int i = 0; i < 2; ++i) {
        const Demo2Cell& c = Demo2Cells[i];
        const vx_actor* cell = VxActorSearch(root, c.cell);
        if (!cell || cell->type != VX_ACTOR_NONE || cell->model) return "a cell (a cell has no model)";
        const vx_actor* room = VxActorSearch(root, (std::string(c.cell) + "/" + c.room).c_str());
        const vx_actor* portal = VxActorSearch(root, (std::string(c.cell) + "/" + c.portal).c_str());
        if (!room || room->model != models[i * 2] || !std::strstr(room->identifier, i ? "metal" : "stone"))
            return "a room";
        if (!portal || portal->model != models[i * 2 + 1] || std::strncmp(portal->identifier, "portal", 6) != 0 ||
            !VxActorSearch(root, portal->identifier + 9))
            return "a portal (its tail must name the neighbour cell)";
        const vx_actor* lamp = VxActorSearch(root, (std::string(c.cell) + "/" + c.lamp).c_str());
        if (!lamp || lamp->type != VX_ACTOR_LIGHT || !lamp->type_data ||
            static_cast<const vx_light*>(lamp->type_data)->colour != c.lampColour)
            return "a lamp";
        for (const vx_actor* a : {cell, room, portal, lamp})
            if (DemoTripsAWorldRule(a->identifier)) return "an actor's name";
    }
    const vx_actor* door = VxActorSearch(root, (std::string(Demo2Cells[0].cell) + "/" + DoorName).c_str());
    if (!door || door->model != models[4] || DemoTripsAWorldRule(door->identifier)) return "the door";
    return nullptr;
}

bool CheckDemo2Level(const fs::path& data, std::string& error)
{
    const std::string list = Demo2SceneList;
    auto file = [&](const char* kind) {
        const std::size_t at = list.find(std::string(kind) + ",") + std::strlen(kind) + 1;
        return DemoGamePath(data, list.substr(at, list.find(',', at) - at)).string();
    };
    vx_material* materials[4] = {};
    vx_model* models[6] = {};
    vx_actor* roots[2] = {};
    const char* fault = nullptr;
    const vx_uint32 nmat = VxMaterialLoadMany(file("materials").c_str(), materials, 4);
    if (nmat != 3) fault = "its materials";
    for (int i = 0; i < 3 && !fault; ++i)
        if (std::strcmp(materials[i]->identifier, Demo2Materials[i]) != 0 || !VxMaterialAdd(materials[i]))
            fault = "its materials";
    const vx_uint32 nmod = fault ? 0 : VxModelLoadMany(file("geometry").c_str(), models, 6);
    if (!fault && nmod != 5) fault = "its model count";
    if (!fault && (std::strcmp(models[4]->identifier, DoorName) != 0 || models[4]->nfaces != 12 ||
                   models[4]->faces[0].material != materials[2]))
        fault = "the door's model";
    for (int i = 0; i < 2 && !fault; ++i) {
        const Demo2Cell& c = Demo2Cells[i];
        vx_model* room = models[i * 2];
        vx_model* portal = models[i * 2 + 1];
        if (std::strcmp(room->identifier, c.room) != 0 || std::strcmp(portal->identifier, c.portal) != 0)
            fault = "its model names";
        else if (room->nfaces != 16 || room->faces[0].material != materials[i] || portal->nfaces != 2)
            fault = "its models' faces";
        else if (!FacesInwards(room, c.CentreX(), CameraY, 0.0f) || !FacesInwards(portal, c.CentreX(), CameraY, 0.0f))
            fault = "its faces' sides, or the start clearance";
    }
    if (!fault) {
        const vx_model* const lit[LitModels] = {models[0], models[2], models[4]};
        fault = CheckDemo2Lit(data, lit);
    }
    if (!fault) fault = CheckDoorAnimation(data);
    if (!fault) fault = CheckDemo2Particles(data);
    for (int i = 0; i < 5 && !fault; ++i)
        if (!VxModelAdd(models[i])) fault = "its models' registration";
    const vx_uint32 nact = fault ? 0 : VxActorLoadMany(file("sceneGraph").c_str(), roots, 2);
    if (!fault) fault = nact != 1 ? "its actor tree" : CheckDemo2Actors(roots[0], models);
    for (vx_actor* a : roots)
        if (a) VxActorFree(a);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
    if (fault) error = std::string("level 2's scene does not read back: ") + fault;
    return !fault;
}

// Reads every section the shell reads from each level's map file through
// the level-map reader, with the start-up map's level table pointing into
// data/, and compares the records with what was meant.
struct LevelMapMeant {
    const char* scene;
    float cameraX, cameraY, cameraZ;
    float turnY, turnW;  // the start's turn about the up axis
    const char* startCell;
    std::uint8_t lights;
    const char* powerUpType;
    const char* powerUpText;
};

const char* CheckLevelMap(int level, const LevelMapMeant& meant)
{
    QvLevelMap map(level);
    if (!map.IsOpen()) return "it does not open";
    const QvLvlFixElem fix = map.ReadFixElem();
    const QvLvlCntrlpan panel = map.ReadCntrlpan();
    const QvLvlFollowCam cam = map.ReadFollowCam();
    const QvLvlCameraProp prop = map.ReadCameraProp();
    const QvLvlColor colour = map.ReadColor();
    int powerUps = 0;
    const std::vector<QvLvlPowerUp> ups = map.ReadPowerUp(&powerUps);
    if (std::strcmp(fix.Scene, meant.scene) != 0 || fix.RenderStyle != 1 || fix.RenderFacesDoubleSided != 0 ||
        fix.Pickable != 0)
        return "FIXELEM";
    if (panel.GravityStr != 0.1f || panel.MaxGameRegionX != 24.0f || panel.MaxGameRegionY != 14.0f ||
        panel.MinGameRegionY != -1.0f || panel.MinGameRegionZ != -24.0f)
        return "CNTRLPAN";
    if (cam.NearClippingPlane != 0.2f || cam.FarClippingPlane != 100.0f || cam.GravityStr != 0.2f) return "FOLLOWCAM";
    if (prop.PositionX != meant.cameraX || prop.PositionY != meant.cameraY || prop.PositionZ != meant.cameraZ ||
        prop.OrientationX != 0.0f || prop.OrientationY != meant.turnY || prop.OrientationZ != 0.0f ||
        prop.OrientationW != meant.turnW || std::strcmp(prop.StartCell, meant.startCell) != 0)
        return "CAMERAPROP";
    if (colour.Fog != 0 || colour.FogMax != 60.0f || colour.FogMin != 20.0f || colour.Lights != meant.lights ||
        std::strcmp(colour.FogTable, "..\\media\\dummy.fog") != 0 ||
        std::strcmp(colour.BlendTable, "..\\media\\dummy.bld") != 0 ||
        std::strcmp(colour.ShadeTable, "..\\media\\dummy.tab") != 0 ||
        std::strcmp(colour.Palette, "..\\media\\dummy.pal") != 0)
        return "COLOR";
    if (powerUps != 1 || std::strcmp(ups[0].Type, meant.powerUpType) != 0 ||
        std::strcmp(ups[0].String1, meant.powerUpText) != 0)
        return "POWERUP";
    return nullptr;
}

bool CheckLevelMaps(const fs::path& data, std::string& error)
{
    const LevelMapMeant meant[] = {
        {MenuSceneList, CameraX, CameraY, CameraZ, 1.0f, 0.0f, "", 0, "genericPowerUp", ""},
        {Demo2SceneList, Demo2StartX, CameraY, 0.0f, Demo2TurnY, Demo2TurnW, "cell_a", 1, "textPowerUp",
         Demo2PowerUpText},
    };
    StartMap.Read((data / "startup.map").string().c_str());
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    const char* fault = table->numMapFiles == 2 ? nullptr : "the level table";
    for (int i = 0; i < 2 && !fault; ++i) {
        const std::string path = (data / LevelFiles[i]).string();
        if (path.size() >= sizeof table->mapFiles[i]) {
            fault = "the game root's path is too long for the level table";
            break;
        }
        std::strcpy(table->mapFiles[i], path.c_str());
    }
    int level = 0;
    while (!fault && ++level <= 2)
        fault = CheckLevelMap(level, meant[level - 1]);
    StartMap.Release();
    if (fault) error = "level " + std::to_string(level) + "'s map file does not read back: " + fault;
    return !fault;
}

}  // namespace

bool DemoGenerate(const std::string& root, std::string& error)
{
    const fs::path base(root);
    const fs::path data = base / "data";
    const fs::path media = base / "media";
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove_all(media, ec);
    fs::create_directories(data, ec);
    fs::create_directories(media / "sounds", ec);
    if (ec) {
        error = "cannot make the folders under " + root + ": " + ec.message();
        return false;
    }

    const std::string startup = StartupMapText();
    if (!DemoWriteText(data / "startup.map", startup, error)) return false;
    if (!DemoWritePictures(data, media, error)) return false;
    for (const BuiltInSound& sound : BuiltInSounds) {
        const std::vector<std::uint8_t> image = DemoWaveImage(sound.tone);
        if (!DemoWriteFile(media / "sounds" / sound.file, image.data(), image.size(), error)) return false;
    }
    for (const ListedSound& sound : Demo2Sounds) {
        const std::vector<std::uint8_t> image = DemoWaveImage(sound.tone);
        if (!DemoWriteFile(media / "sounds" / sound.file, image.data(), image.size(), error)) return false;
    }
    if (!DemoWriteText(data / "demo2.sdf", Demo2SoundListText(), error)) return false;
    return WriteMenuLevel(data, media, error) && WriteDemo2Level(data, media, error) && DemoWriteScripts(data, error) &&
           DemoWriteObjects(media, error) && DemoWriteCreatures(media, error);
}

bool DemoSelfCheck(const std::string& root, std::string& error)
{
    const fs::path base(root);
    if (!CheckStartupMap(base / "data" / "startup.map", error)) return false;
    if (!DemoCheckPictures(base / "data", error)) return false;
    for (const BuiltInSound& sound : BuiltInSounds)
        if (!CheckSound(base / "media" / "sounds" / sound.file, sound.tone, error)) return false;
    return CheckMenuLevel(base / "data", error) && CheckDemo2Level(base / "data", error) &&
           CheckLevelMaps(base / "data", error) && DemoCheckScripts(base / "data", error) &&
           CheckDemo2Sounds(base / "data", error) && DemoCheckObjects(base / "data", error) &&
           DemoCheckCreatures(base / "data", "demo2.map", Demo2DogArea, error);
}

std::uint64_t DemoHash(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t b : bytes) {
        hash ^= b;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string DemoManifest(const std::string& root)
{
    const fs::path base(root);
    std::vector<std::string> paths;
    for (const char* top : {"data", "media"}) {
        std::error_code ec;
        if (!fs::is_directory(base / top, ec)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(base / top, ec))
            if (entry.is_regular_file()) paths.push_back(entry.path().lexically_relative(base).generic_string());
    }
    std::sort(paths.begin(), paths.end());
    std::string manifest;
    for (const std::string& path : paths) {
        std::vector<std::uint8_t> bytes;
        DemoReadFile(base / path, bytes);
        char line[64];
        std::snprintf(line, sizeof line, "%016llx %zu ", static_cast<unsigned long long>(DemoHash(bytes)),
                      bytes.size());
        manifest += line + path + "\n";
    }
    return manifest;
}
