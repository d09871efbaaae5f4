#include "tools/demogen/DemoLevel2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <sstream>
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
#include "game/base/QVstartMap.h"
#include "game/base/QvLevelMap.h"
#include "game/world/logic/QVLadder.h"
#include "platform/Ascii.h"
#include "tools/demogen/DemoCreatures.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoGeometry.h"
#include "tools/demogen/DemoLift.h"
#include "tools/demogen/DemoMenuLevel.h"
#include "tools/demogen/DemoStartup.h"

namespace fs = std::filesystem;

namespace {

// Two portal cells side by side, joined by a doorway in the wall between
// them: "cell_a" of stone (x from -16 to 0) and "cell_b" of metal (x from
// 0 to 16), both 20 deep and 10 high; the doorway is 6 wide and 9 high.
// Each cell holds its room and the portal that leads into the other; a
// portal's identifier is a 9-character prefix and the neighbour cell's
// identifier.
constexpr const char* Demo2Root = "demo2_scene";
constexpr const char* Demo2SceneList =
    "materials,..\\media\\demo2.mat,geometry,..\\media\\demo2.mod,sceneGraph,..\\media\\demo2.act";
constexpr float CellHalfDepth = 10.0f, CellHeight = 10.0f, DoorHalfWidth = Demo2DoorwayWidth / 2,
                DoorHeight = Demo2DoorwayHeight;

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
static_assert((DoorHalfThickness + DemoBodyRadius) * (DoorHalfThickness + DemoBodyRadius) +
                      (CellHeight - 2 * DemoBodyRadius) * (CellHeight - 2 * DemoBodyRadius) +
                      (DoorHalfWidth + DemoBodyRadius) * (DoorHalfWidth + DemoBodyRadius) <
                  Demo2DoorShutsAt * Demo2DoorShutsAt,
              "the door shuts only on nobody");
constexpr float LampBelowCeiling = 1.0f;

// The lift: its deck (DemoLift.h) stands in the stone cell, of its own
// model, and a device whose one action, looping, raises and lowers it,
// written as a 3DA text file. Its material is the metal cell's.
constexpr const char* LiftAnimation = "..\\media\\lift_rise.3da";
static_assert(DemoLiftTop + DemoLiftRise + DemoBodyRadius + DemoBodyTop + DemoLiftHeadRoom <= CellHeight,
              "a body standing on the lift at its top keeps its head room");

// The start in the middle of the stone cell, turned a quarter to the
// right to face the doorway (+x), and the text power-up in the doorway.
constexpr float Demo2StartX = -8.0f;
constexpr float Demo2TurnY = -0.7071068f, Demo2TurnW = 0.7071068f;
constexpr float PowerUpX = -2.0f;

// The lift stands in the stone cell's -z half, off the line z = 0 on which
// the player walks from the start through the doorway, and between the
// cell's back wall and the start.
static_assert(DemoLiftCentreZ - DemoLiftHalfWidth > -CellHalfDepth &&
                  DemoLiftCentreZ + DemoLiftHalfWidth + DemoBodyRadius <= 0.0f,
              "the lift clear of the walk along z = 0");
static_assert(DemoLiftCentreX - DemoLiftHalfWidth > -16.0f && DemoLiftCentreX + DemoLiftHalfWidth < Demo2StartX,
              "the lift behind the start, away from the doorway and the power-up");

// The ledge and its ladder: a low platform of stone in the stone cell's
// -z corner by the wall between the cells, its top LedgeTop above the
// floor, so that a body standing on it keeps its head room below the
// ceiling; and in front of its +z face, facing the walk along z = 0, a
// ladder of oak whose rails reach LadderTop, a little above the ledge. A
// body walking up to it finds it ahead (the search ahead reaches below
// the body's middle) and climbs it by looking up while it keeps walking;
// once the body has risen so far that the search passes over the
// ladder's top, it walks on over the top onto the ledge. So the top stays
// below the highest the body can rise under the ceiling less the search's
// reach. Both stand clear of the walk from the start through the doorway,
// of the walks along and beside it, of the door's slide (along +z) and of
// the lift.
constexpr const char* LedgeName = "ledge_a";
constexpr const char* LadderName = "ladder_a";
constexpr float LedgeXMin = -5.5f, LedgeXMax = -0.5f, LedgeZMin = -CellHalfDepth, LedgeZMax = -4.5f;
constexpr float LedgeTop = 1.0f;
constexpr float LadderXMin = -4.0f, LadderXMax = -2.0f, LadderDepth = 0.25f, LadderTop = 1.25f;
static_assert(LedgeTop + DemoBodyHeight + DemoLiftHeadRoom <= CellHeight, "a body on the ledge keeps its head room");
static_assert(LedgeXMax - LedgeXMin >= DemoBodyWidth && LedgeZMax - LedgeZMin >= DemoBodyWidth,
              "the ledge holds a standing body");
static_assert(LedgeZMax + LadderDepth < -DoorHalfWidth && LedgeZMax + LadderDepth < -DemoBodyRadius,
              "the ledge and the ladder clear of the doorway and of a body walking along z = 0");
static_assert(LedgeXMin > DemoLiftCentreX + DemoLiftHalfWidth + DemoBodyWidth, "the ledge away from the lift");
static_assert(LadderTop > LedgeTop, "the ladder's rails above the ledge");
static_assert(LadderTop > DemoBodyRadius - QVLadder::Reach, "a body on the floor finds the ladder ahead");
// A body climbing rises by up to half a unit a pass, and stops that far
// short of the ceiling.
static_assert(LadderTop + QVLadder::Reach + 0.5f < CellHeight - DemoBodyTop,
              "a body climbing the ladder rises above its top before its head meets the ceiling");

// Where the dog may walk: the metal cell's floor.
constexpr DemoArea Demo2DogArea{0.0f, 16.0f, -CellHalfDepth, CellHalfDepth};

// The cells' prelighting: each room's vertices lit by one lamp below the
// middle of its ceiling, and the door's by the stone cell's lamp, written
// as a version 1.01 Lit file.
constexpr const char* Demo2LitFile = "..\\media\\demo2.lit";

std::string Demo2MapText()
{
    std::string t = DemoMapHead(Demo2SceneList, DemoControlPanelText);
    char turn[96];
    std::snprintf(turn, sizeof turn, "0, %.7g, 0, %.7g", Demo2TurnY, Demo2TurnW);
    t += "CAMERAPROP\nPosition: " + DemoCoordinates(Demo2StartX, DemoCameraY, 0) + "\nOrientation: " + turn +
         "\nStartCell: cell_a\n\n";
    t += DemoColourSection("40, 40, 48", true);
    t += "POWERUP\nType: textPowerUp\nPosition: " + DemoCoordinates(PowerUpX, DemoCameraY, 0) +
         "\nminRad: 0\nmaxRad: 3\nString1: " + Demo2PowerUpText + "\n\n";
    t += std::string("DEVICE door\naction slide WAIT ") + DoorAnimation + "\nMOVINGSOUND SND_door\n\n";
    t += std::string("DEVICE lift\naction rise LOOP ") + LiftAnimation + "\n\n";
    t += DemoCreatureRecords(Demo2DogArea) + "\n";
    t += std::string("PreLighting: ") + Demo2LitFile + "\n";
    return t;
}

// The start point of a cell: its middle, at the camera's height.
vx_vector3 CellInside(const Demo2Cell& c) { return DemoPoint(c.CentreX(), DemoCameraY, 0.0f); }

vx_model* CellRoom(const Demo2Cell& c, vx_material* material)
{
    const float d = CellHalfDepth, h = CellHeight, w = DoorHalfWidth, dh = DoorHeight;
    const float outer = c.xmin < 0 ? c.xmin : c.xmax;
    // The floor, the ceiling, the three outer walls.
    std::vector<DemoQuad> q = {
        {DemoPoint(c.xmin, 0, -d), DemoPoint(c.xmax, 0, -d), DemoPoint(c.xmax, 0, d), DemoPoint(c.xmin, 0, d)},
        {DemoPoint(c.xmin, h, -d), DemoPoint(c.xmax, h, -d), DemoPoint(c.xmax, h, d), DemoPoint(c.xmin, h, d)},
        {DemoPoint(c.xmin, 0, -d), DemoPoint(c.xmax, 0, -d), DemoPoint(c.xmax, h, -d), DemoPoint(c.xmin, h, -d)},
        {DemoPoint(c.xmin, 0, d), DemoPoint(c.xmax, 0, d), DemoPoint(c.xmax, h, d), DemoPoint(c.xmin, h, d)},
        {DemoPoint(outer, 0, -d), DemoPoint(outer, 0, d), DemoPoint(outer, h, d), DemoPoint(outer, h, -d)},
        // The wall between the cells, round the doorway.
        {DemoPoint(0, 0, -d), DemoPoint(0, 0, -w), DemoPoint(0, h, -w), DemoPoint(0, h, -d)},
        {DemoPoint(0, 0, w), DemoPoint(0, 0, d), DemoPoint(0, h, d), DemoPoint(0, h, w)},
        {DemoPoint(0, dh, -w), DemoPoint(0, dh, w), DemoPoint(0, h, w), DemoPoint(0, h, -w)},
    };
    return DemoModelOfQuads(c.room, q, CellInside(c), material);
}

vx_model* CellPortal(const Demo2Cell& c)
{
    const float w = DoorHalfWidth, dh = DoorHeight;
    return DemoModelOfQuads(c.portal,
                            {{DemoPoint(0, 0, -w), DemoPoint(0, 0, w), DemoPoint(0, dh, w), DemoPoint(0, dh, -w)}},
                            CellInside(c), nullptr);
}

// The door panel: a thin solid box in the doorway.
vx_model* DoorPanel(vx_material* material)
{
    const float t = DoorHalfThickness, w = DoorHalfWidth, h = DoorHeight;
    return DemoBoxModel(DoorName, DemoPoint(0, h / 2, 0), DemoPoint(t, h / 2, w), material, true);
}

// The ledge: a solid box on the floor.
vx_model* Ledge(vx_material* material)
{
    return DemoBoxModel(LedgeName, DemoPoint((LedgeXMin + LedgeXMax) / 2, LedgeTop / 2, (LedgeZMin + LedgeZMax) / 2),
                        DemoPoint((LedgeXMax - LedgeXMin) / 2, LedgeTop / 2, (LedgeZMax - LedgeZMin) / 2), material,
                        true);
}

// The ladder: a thin solid slab against the ledge's +z face.
vx_model* Ladder(vx_material* material)
{
    return DemoBoxModel(LadderName,
                        DemoPoint((LadderXMin + LadderXMax) / 2, LadderTop / 2, LedgeZMax + LadderDepth / 2),
                        DemoPoint((LadderXMax - LadderXMin) / 2, LadderTop / 2, LadderDepth / 2), material, true);
}

// The lift's deck: a solid box, its top DemoLiftTop above the floor.
vx_model* LiftDeck(vx_material* material)
{
    const float bottom = DemoLiftTop - DemoLiftThickness;
    return DemoBoxModel(DemoLiftName, DemoPoint(DemoLiftCentreX, (bottom + DemoLiftTop) / 2, DemoLiftCentreZ),
                        DemoPoint(DemoLiftHalfWidth, DemoLiftThickness / 2, DemoLiftHalfWidth), material, true);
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

// Reads the lift's 3DA file back as the text form it is.
const char* CheckLiftAnimation(const fs::path& data)
{
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(DemoGamePath(data, LiftAnimation), bytes)) return "the lift's 3DA file does not open";
    return DemoCheckLiftAnimation(bytes, Demo3daForm::Text);
}

// Level 2's devices as its map file should hold them, in order: each
// with one action (its name, loop keyword and 3DA file) and its moving
// sound, or none.
struct Demo2Device {
    const char* name;
    const char* action;
    const char* loop;
    const char* file;
    const char* sound;
};
const Demo2Device Demo2Devices[] = {
    {"door", "slide", "WAIT", DoorAnimation, "SND_door"},
    {"lift", "rise", "LOOP", LiftAnimation, nullptr},
};

// Reads the map file's DEVICE records word by word as the level load
// does: a word beginning "DEVICE" (any case), the device's name, then
// clauses: "action" with the action's name, loop keyword and file;
// "MOVINGSOUND" with its sound word; any other word ends the record. Each
// action's file is there.
const char* CheckDemo2Devices(const fs::path& data)
{
    std::vector<std::uint8_t> bytes;
    if (!DemoReadFile(data / "demo2.map", bytes)) return "the map file does not open";
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string word;
    std::size_t found = 0;
    bool pending = false;  // a word read that ended the last record
    while (pending || in >> word) {
        pending = false;
        if (platform::AsciiLower(word.substr(0, 6)) != "device") continue;
        std::string name, action, loop, file, sound;
        int actions = 0;
        in >> name;
        while (in >> word) {
            if (word == "action") {
                in >> action >> loop >> file;
                ++actions;
            } else if (word == "MOVINGSOUND") {
                in >> sound;
            } else {
                pending = true;
                break;
            }
        }
        if (found == std::size(Demo2Devices)) return "a DEVICE record too many";
        const Demo2Device& d = Demo2Devices[found++];
        if (name != d.name || actions != 1 || action != d.action || loop != d.loop || file != d.file ||
            sound != (d.sound ? d.sound : ""))
            return "a DEVICE record";
        std::error_code ec;
        if (!fs::is_regular_file(DemoGamePath(data, file), ec)) return "a DEVICE action's 3DA file";
    }
    return found == std::size(Demo2Devices) ? nullptr : "a DEVICE record missing";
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
// rooms, then the door, the lift, the ledge and the ladder, lit by the
// stone cell's lamp) its name, its vertex count and a 16-byte record per
// vertex (red, green, blue and shade index, 32-bit little-endian each).
constexpr int LitModels = 6;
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
    // The lift's deck, a piece of the stone cell with no role but its own:
    // not a cell, a portal or a ladder.
    const vx_actor* lift = VxActorSearch(root, (std::string(Demo2Cells[0].cell) + "/" + DemoLiftName).c_str());
    if (!lift || lift->model != models[5] || DemoTripsAWorldRule(lift->identifier)) return "the lift";
    for (const char* role : {"cell_", "portal", "ladder"})
        if (std::strncmp(lift->identifier, role, std::strlen(role)) == 0) return "the lift's name";
    // The ledge is a plain static piece; the ladder is the level's one
    // actor whose name holds "ladder".
    const vx_actor* ledge = VxActorSearch(root, (std::string(Demo2Cells[0].cell) + "/" + LedgeName).c_str());
    if (!ledge || ledge->model != models[6] || DemoTripsAWorldRule(ledge->identifier) ||
        std::strstr(ledge->identifier, "ladder") || std::strncmp(ledge->identifier, "cell_", 5) == 0 ||
        std::strncmp(ledge->identifier, "portal", 6) == 0)
        return "the ledge";
    const vx_actor* ladder = VxActorSearch(root, (std::string(Demo2Cells[0].cell) + "/" + LadderName).c_str());
    if (!ladder || ladder->model != models[7] || DemoTripsAWorldRule(ladder->identifier) ||
        !std::strstr(ladder->identifier, "ladder") || std::strncmp(ladder->identifier, "cell_", 5) == 0 ||
        std::strncmp(ladder->identifier, "portal", 6) == 0)
        return "the ladder";
    return nullptr;
}

const char* CheckLevelMap(int level, const DemoLevelMapMeant& meant)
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
    if (panel.GravityStr != 0.1f || panel.MinGameRegionX != meant.regionMin[0] ||
        panel.MinGameRegionY != meant.regionMin[1] || panel.MinGameRegionZ != meant.regionMin[2] ||
        panel.MaxGameRegionX != meant.regionMax[0] || panel.MaxGameRegionY != meant.regionMax[1] ||
        panel.MaxGameRegionZ != meant.regionMax[2])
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
    if (!meant.powerUpType) return powerUps == 0 ? nullptr : "POWERUP";
    if (powerUps != 1 || std::strcmp(ups[0].Type, meant.powerUpType) != 0 ||
        std::strcmp(ups[0].String1, meant.powerUpText) != 0)
        return "POWERUP";
    return nullptr;
}

// An actor of the model and of its name under the stone cell, drawn with
// its faces; false when the model or the actor cannot be made.
bool HangInStoneCell(vx_actor* root, vx_model* model)
{
    vx_actor* cell = VxActorSearch(root, Demo2Cells[0].cell);
    vx_actor* actor = model && cell ? VxActorAllocate(VX_ACTOR_MODEL, nullptr) : nullptr;
    if (!actor) return false;
    actor->identifier = VxResStrDup(actor, model->identifier);
    actor->model = model;
    actor->render_style = VX_RSTYLE_FACES;
    VxActorAdd(cell, actor);
    return true;
}

bool WriteLiftAnimation(const fs::path& path, std::string& error)
{
    const std::vector<std::uint8_t> bytes = DemoLiftAnimation(Demo3daForm::Text);
    return DemoWriteFile(path, bytes.data(), bytes.size(), error);
}

}  // namespace

bool DemoWriteLevel2(const fs::path& data, const fs::path& media, std::string& error)
{
    const std::string map = Demo2MapText();
    if (!DemoWriteText(data / "demo2.map", map, error) ||
        !DemoWriteText(data / Demo2ParticleFile, Demo2ParticleText, error))
        return false;
    vx_material* materials[3] = {VxMaterialAllocate(Demo2Materials[0]), VxMaterialAllocate(Demo2Materials[1]),
                                 VxMaterialAllocate(Demo2Materials[2])};
    vx_model* models[8] = {};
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
        // The door and the lift's deck hang in the stone cell; their
        // animations take them to the cell's dynamic group when the level
        // loads.
        models[4] = DoorPanel(materials[2]);
        models[5] = LiftDeck(materials[1]);
        models[6] = Ledge(materials[0]);
        models[7] = Ladder(materials[2]);
        good = HangInStoneCell(root, models[4]) && HangInStoneCell(root, models[5]) &&
               HangInStoneCell(root, models[6]) && HangInStoneCell(root, models[7]);
    }
    const vx_model* litModels[LitModels] = {models[0], models[2], models[4], models[5], models[6], models[7]};
    std::vector<std::uint8_t> lit;
    if (good) lit = Demo2LitImage(litModels);
    if (good)
        good = VxMaterialSaveMany((media / "demo2.mat").string().c_str(), materials, 3) == 3 &&
               VxModelSaveMany((media / "demo2.mod").string().c_str(), models, 8) == 8 &&
               VxActorSave((media / "demo2.act").string().c_str(), root) == 1 &&
               DemoWriteText(DemoGamePath(data, DoorAnimation), DoorAnimationText(), error) &&
               WriteLiftAnimation(DemoGamePath(data, LiftAnimation), error) &&
               DemoWriteFile(DemoGamePath(data, Demo2LitFile), lit.data(), lit.size(), error);
    if (!good) error = "cannot make or write level 2's scene under " + media.string();
    if (root) VxActorFree(root);
    for (vx_model* m : models)
        if (m) VxModelFree(m);
    for (vx_material* m : materials)
        if (m) VxMaterialFree(m);
    return good;
}

bool DemoCheckLevel2(const fs::path& data, std::string& error)
{
    const std::string list = Demo2SceneList;
    auto file = [&](const char* kind) {
        const std::size_t at = list.find(std::string(kind) + ",") + std::strlen(kind) + 1;
        return DemoGamePath(data, list.substr(at, list.find(',', at) - at)).string();
    };
    vx_material* materials[4] = {};
    vx_model* models[9] = {};
    vx_actor* roots[2] = {};
    const char* fault = nullptr;
    const vx_uint32 nmat = VxMaterialLoadMany(file("materials").c_str(), materials, 4);
    if (nmat != 3) fault = "its materials";
    for (int i = 0; i < 3 && !fault; ++i)
        if (std::strcmp(materials[i]->identifier, Demo2Materials[i]) != 0 || !VxMaterialAdd(materials[i]))
            fault = "its materials";
    const vx_uint32 nmod = fault ? 0 : VxModelLoadMany(file("geometry").c_str(), models, 9);
    if (!fault && nmod != 8) fault = "its model count";
    if (!fault && (std::strcmp(models[4]->identifier, DoorName) != 0 || models[4]->nfaces != 12 ||
                   models[4]->faces[0].material != materials[2]))
        fault = "the door's model";
    if (!fault && (std::strcmp(models[5]->identifier, DemoLiftName) != 0 || models[5]->nfaces != 12 ||
                   models[5]->faces[0].material != materials[1] ||
                   !DemoFacesOutwards(models[5], DemoLiftCentreX, 0.0f, DemoLiftCentreZ)))
        fault = "the lift's model";
    if (!fault &&
        (std::strcmp(models[6]->identifier, LedgeName) != 0 || models[6]->nfaces != 12 ||
         models[6]->faces[0].material != materials[0] ||
         !DemoFacesOutwards(models[6], (LedgeXMin + LedgeXMax) / 2, LedgeTop / 2, (LedgeZMin + LedgeZMax) / 2)))
        fault = "the ledge's model";
    if (!fault &&
        (std::strcmp(models[7]->identifier, LadderName) != 0 || models[7]->nfaces != 12 ||
         models[7]->faces[0].material != materials[2] ||
         !DemoFacesOutwards(models[7], (LadderXMin + LadderXMax) / 2, LadderTop / 2, LedgeZMax + LadderDepth / 2)))
        fault = "the ladder's model";
    for (int i = 0; i < 2 && !fault; ++i) {
        const Demo2Cell& c = Demo2Cells[i];
        vx_model* room = models[i * 2];
        vx_model* portal = models[i * 2 + 1];
        if (std::strcmp(room->identifier, c.room) != 0 || std::strcmp(portal->identifier, c.portal) != 0)
            fault = "its model names";
        else if (room->nfaces != 16 || room->faces[0].material != materials[i] || portal->nfaces != 2)
            fault = "its models' faces";
        else if (!DemoFacesInwards(room, c.CentreX(), DemoCameraY, 0.0f) ||
                 !DemoFacesInwards(portal, c.CentreX(), DemoCameraY, 0.0f))
            fault = "its faces' sides, or the start clearance";
    }
    if (!fault) {
        const vx_model* const lit[LitModels] = {models[0], models[2], models[4], models[5], models[6], models[7]};
        fault = CheckDemo2Lit(data, lit);
    }
    if (!fault) fault = CheckDoorAnimation(data);
    if (!fault) fault = CheckLiftAnimation(data);
    if (!fault) fault = CheckDemo2Devices(data);
    if (!fault) fault = CheckDemo2Particles(data);
    for (int i = 0; i < 8 && !fault; ++i)
        if (!VxModelAdd(models[i])) fault = "its models' registration";
    const vx_uint32 nact = fault ? 0 : VxActorLoadMany(file("sceneGraph").c_str(), roots, 2);
    if (!fault) fault = nact != 1 ? "its actor tree" : CheckDemo2Actors(roots[0], models);
    DemoFreeScene(roots, models, materials);
    if (fault) error = std::string("level 2's scene does not read back: ") + fault;
    return !fault;
}

bool DemoCheckLevelMapSet(const fs::path& data, std::span<const char* const> files,
                          std::span<const DemoLevelMapMeant> meant, std::string& error)
{
    StartMap.Read((data / "startup.map").string().c_str());
    QVsUpSceneMgr* table = StartMap.GetStartupSceneMgr();
    const int count = static_cast<int>(files.size());
    const char* fault = table->numMapFiles == count && meant.size() == files.size() ? nullptr : "the level table";
    for (int i = 0; i < count && !fault; ++i) {
        const std::string path = (data / files[static_cast<std::size_t>(i)]).string();
        if (path.size() >= sizeof table->mapFiles[i]) {
            fault = "the game root's path is too long for the level table";
            break;
        }
        std::strcpy(table->mapFiles[i], path.c_str());
    }
    int level = 0;
    while (!fault && ++level <= count)
        fault = CheckLevelMap(level, meant[static_cast<std::size_t>(level - 1)]);
    StartMap.Release();
    if (fault) error = "level " + std::to_string(level) + "'s map file does not read back: " + fault;
    return !fault;
}

bool DemoCheckLevelMaps(const fs::path& data, std::string& error)
{
    const DemoLevelMapMeant meant[] = {
        {DemoMenuSceneList, DemoCameraX, DemoCameraY, DemoCameraZ, 1.0f, 0.0f, "", 0, DemoGameRegionMin,
         DemoGameRegionMax, "genericPowerUp", ""},
        {Demo2SceneList, Demo2StartX, DemoCameraY, 0.0f, Demo2TurnY, Demo2TurnW, "cell_a", 1, DemoGameRegionMin,
         DemoGameRegionMax, "textPowerUp", Demo2PowerUpText},
    };
    return DemoCheckLevelMapSet(data, DemoLevelFiles, meant, error);
}

bool DemoCheckLevel2Creatures(const fs::path& data, std::string& error)
{
    return DemoCheckCreatures(data, "demo2.map", Demo2DogArea, error);
}
