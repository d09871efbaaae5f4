/*
 * Writes a five-level test kit, each level's map text and scene files, plus scripts and shared
 * media, then loads all of it back through the engine's loaders. KitLevels() is a static table of
 * KitLevel records; each holds materials, pieces (a model maker with its name, look point and role
 * letter), a start pose, a control panel, a game region and lights. KitWriteLevels pairs level i
 * with KitLevelFiles[i], writing MapText and WriteScene output, then the scripts, flares, lift
 * animations, flip-book, bat and guards' media. KitCheckLevels runs CheckScene per level, then the
 * media checks, then the map and script checks. Every writer and checker stops at the first
 * failure, reporting it through error or a returned fault string.
 */
#include "tools/demogen/KitLevels.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/VxResource.h"
#include "engine/datafile/VxActorDatafile.h"
#include "engine/datafile/VxMaterialDatafile.h"
#include "engine/datafile/VxModelDatafile.h"
#include "engine/datafile/VxPixelmapDatafile.h"
#include "engine/math/VxVector.h"
#include "engine/objdb/VxActor.h"
#include "engine/objdb/VxMaterial.h"
#include "engine/objdb/VxModel.h"
#include "engine/objdb/VxObjRegistry.h"
#include "engine/pixelmap/VxMemPixelmap.h"
#include "tools/demogen/DemoFiles.h"
#include "tools/demogen/DemoGeometry.h"
#include "tools/demogen/DemoLevel2.h"
#include "tools/demogen/DemoScripts.h"

namespace fs = std::filesystem;

namespace {

using Message = GEM::Grammar::Message;

// The layout the level-2 room's floor is cut to: the shaft's mouth in the
// room's -x, +z corner, the damaging patch wholly inside the floor, east
// of the mouth, and neither under the low ceiling.
static_assert(KitShaft.minX == KitRoom.minX && KitShaft.maxZ == KitRoom.maxZ && KitShaft.maxY == KitRoom.minY);
// The patch lies strictly east of the shaft and west of the room's east wall, and between the
// room's north wall and the low ceiling in z; Room() cuts its floor strips along these edges in
// this order.
static_assert(KitShaft.maxX < KitDamageFloor.minX && KitDamageFloor.maxX < KitRoom.maxX &&
              KitRoom.minZ < KitDamageFloor.minZ && KitDamageFloor.maxZ < KitLowCeiling.minZ);
// The patch lies on the room's floor, and the low ceiling's top meets the room's ceiling.
static_assert(KitDamageFloor.minY == KitRoom.minY && KitLowCeiling.maxY == KitRoom.maxY);
// The shaft's depth must be at least 40; the assertion's own message gives the reason.
static_assert(KitShaft.maxY - KitShaft.minY >= 40.0f, "a long fall");

// ---- scripts ----

constexpr const char* KitStartUpScript = R"(// Velmorrow test level kit: the global traps.

WHEN LOADING
BEGIN
  TEXTCOLOR 255 240 200
  TEXTTIME 4
END
)";

// Each level script sets InLevel to its number, then passes LOADING down so the global trap in
// StartUp.GEM runs too.
constexpr const char* Kit1Script = R"(// Kit level 1: the plain room.

WHEN LOADING
BEGIN
  DEFINE InLevel 1
  PASSDOWN
END
)";

constexpr const char* Kit2Script = R"(// Kit level 2: the collision room.

WHEN LOADING
BEGIN
  DEFINE InLevel 2
  PASSDOWN
END
)";

constexpr const char* Kit3Script = R"(// Kit level 3: the lights room.

WHEN LOADING
BEGIN
  DEFINE InLevel 3
  PASSDOWN
END
)";

// ---- guards level (4): its script ----
constexpr const char* Kit4Script = R"(// Kit level 4: the creatures room.

WHEN LOADING
BEGIN
  DEFINE InLevel 4
  PASSDOWN
END
)";
// ---- guards level (4): end of its script ----

constexpr const char* Kit5Script = R"(// Kit level 5: the key room.

WHEN LOADING
BEGIN
  DEFINE InLevel 5
  ADDINVENTORY key
  PASSDOWN
END

WHEN USE key
BEGIN
  LOADLEVEL kit1
END
)";

// Each entry's trap list and count must match what the script reader finds in the text exactly;
// kit5 holds two traps, its LOADING and its USE trap.
const DemoScript KitScripts[] = {
    {"StartUp.GEM", KitStartUpScript, {{Message::Loading_Message, nullptr, 0}}, 1, 0},
    {"kit1.GEM", Kit1Script, {{Message::Loading_Message, nullptr, 0}}, 1, 0},
    {"kit2.GEM", Kit2Script, {{Message::Loading_Message, nullptr, 0}}, 1, 0},
    {"kit3.GEM", Kit3Script, {{Message::Loading_Message, nullptr, 0}}, 1, 0},
    {"kit4.GEM", Kit4Script, {{Message::Loading_Message, nullptr, 0}}, 1, 0},  // guards level (4)
    {"kit5.GEM", Kit5Script, {{Message::Loading_Message, nullptr, 0}, {Message::Use_Message, KitKeyItem, 0}}, 2, 0},
};

// ---- scenes ----

constexpr std::array<float, 3> BoxMiddle(const KitBox& b)
{
    // constexpr so the static level table can use a box's middle as a piece's look point.
    return {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, (b.minZ + b.maxZ) / 2};
}

vx_vector3 Centre(const KitBox& b)
{
    const std::array<float, 3> c = BoxMiddle(b);
    return DemoPoint(c[0], c[1], c[2]);
}
vx_vector3 Half(const KitBox& b)
{
    // Half extents, as DemoBoxModel takes them with Centre.
    return DemoPoint((b.maxX - b.minX) / 2, (b.maxY - b.minY) / 2, (b.maxZ - b.minZ) / 2);
}

// A level quad at height y over x0..x1 and z0..z1.
DemoQuad Level(float x0, float x1, float z0, float z1, float y)
{
    // Corners in the order (x0,z0), (x1,z0), (x1,z1), (x0,z1).
    return {DemoPoint(x0, y, z0), DemoPoint(x1, y, z0), DemoPoint(x1, y, z1), DemoPoint(x0, y, z1)};
}

// The four walls round the box, from its bottom to its top.
void Walls(const KitBox& b, std::vector<DemoQuad>& q)
{
    // The walls at minZ and maxZ come first, then those at minX and maxX; each quad runs from the
    // bottom edge up.
    q.push_back({DemoPoint(b.minX, b.minY, b.minZ), DemoPoint(b.maxX, b.minY, b.minZ),
                 DemoPoint(b.maxX, b.maxY, b.minZ), DemoPoint(b.minX, b.maxY, b.minZ)});
    q.push_back({DemoPoint(b.minX, b.minY, b.maxZ), DemoPoint(b.maxX, b.minY, b.maxZ),
                 DemoPoint(b.maxX, b.maxY, b.maxZ), DemoPoint(b.minX, b.maxY, b.maxZ)});
    q.push_back({DemoPoint(b.minX, b.minY, b.minZ), DemoPoint(b.minX, b.minY, b.maxZ),
                 DemoPoint(b.minX, b.maxY, b.maxZ), DemoPoint(b.minX, b.maxY, b.minZ)});
    q.push_back({DemoPoint(b.maxX, b.minY, b.minZ), DemoPoint(b.maxX, b.minY, b.maxZ),
                 DemoPoint(b.maxX, b.maxY, b.maxZ), DemoPoint(b.maxX, b.maxY, b.minZ)});
}

// Gives the faces of quads from..to-1 the material.
void Paint(vx_model* m, int from, int to, vx_material* material)
{
    // Each quad is two faces, so quad k covers faces 2k and 2k+1: Paint(m, 2, 3, ...) sets faces 4
    // and 5. A null model is left alone.
    for (int i = from * 2; m && i < to * 2; ++i)
        m->faces[i].material = material;
}

// The materials of a level: unlit, so that the rooms show their colours
// without lamps ("c" clear of fog, "u" unlit).
struct KitMaterial {
    const char* name;
    std::uint32_t colour;
};
// Indices into the material array each piece maker receives, in the order of the level's materials
// vector. Levels with three materials reach only Floor, Wall and Ceiling; in kit3, index 3 (Ghost)
// is "cu lights source", which the flare sources use.
enum { Floor, Wall, Ceiling, Ghost, Harm, ShaftWall };

// One model of a level and its actor, both of the piece's name, and where
// its faces look: into the space round the point (a room, checked with the
// body's clearance there) or, for a solid, out of the box round it.
struct KitPiece {
    // The piece's model and actor name, also used to find the actor when checking.
    const char* name;
    // The point CheckScene passes to DemoFacesInwards or DemoFacesOutwards.
    std::array<float, 3> look;
    // Chooses which of those two face checks applies.
    bool solid;
    char letter;  // the world's letter the name carries on purpose, or 0
    // Called with the level's materials in enum order; may return null.
    vx_model* (*make)(vx_material* const* materials);
};

vx_model* PlainRoom(vx_material* const* materials)
{
    // Quads 2 and 3 get Floor and Ceiling; the other quads keep Wall.
    vx_model* m = DemoBoxModel(KitPlainRoomName, Centre(KitPlainRoom), Half(KitPlainRoom), materials[Wall], false);
    Paint(m, 2, 3, materials[Floor]);
    Paint(m, 3, 4, materials[Ceiling]);
    return m;
}

// The floor round the shaft's mouth and the damaging patch, in five
// strips, then the ceiling and the walls.
vx_model* Room(vx_material* const* materials)
{
    const KitBox& r = KitRoom;
    const KitBox& s = KitShaft;
    const KitBox& d = KitDamageFloor;
    // Five floor strips that leave the shaft's mouth and the patch uncovered. Strip 1 covers the
    // shaft's x band from the room's minZ to the shaft's minZ; the shaft reaches the room's maxZ,
    // so that is all of that band outside the mouth. Strip 2 spans full depth between shaft and
    // patch, strips 3 and 4 cover the patch's x band north and south of it, and strip 5 lies east
    // of it. Quad 5 is the ceiling, and quads 6 to 9 are the walls.
    std::vector<DemoQuad> q = {
        Level(r.minX, s.maxX, r.minZ, s.minZ, r.minY), Level(s.maxX, d.minX, r.minZ, r.maxZ, r.minY),
        Level(d.minX, d.maxX, r.minZ, d.minZ, r.minY), Level(d.minX, d.maxX, d.maxZ, r.maxZ, r.minY),
        Level(d.maxX, r.maxX, r.minZ, r.maxZ, r.minY), Level(r.minX, r.maxX, r.minZ, r.maxZ, r.maxY),
    };
    Walls(r, q);
    // The room's look point is the level's start position.
    vx_model* m = DemoModelOfQuads(KitRoomName, q, DemoPoint(KitStartX, KitStartY, KitStartZ), materials[Wall]);
    Paint(m, 0, 5, materials[Floor]);
    Paint(m, 5, 6, materials[Ceiling]);
    return m;
}

// Centred over the shaft and one body radius above its floor.
constexpr std::array<float, 3> ShaftLook{(KitShaft.minX + KitShaft.maxX) / 2, KitShaft.minY + DemoBodyRadius,
                                         (KitShaft.minZ + KitShaft.maxZ) / 2};

vx_model* Shaft(vx_material* const* materials)
{
    const KitBox& s = KitShaft;
    // A floor quad and four walls with no top, so the shaft opens into the room above.
    std::vector<DemoQuad> q = {Level(s.minX, s.maxX, s.minZ, s.maxZ, s.minY)};
    Walls(s, q);
    vx_model* m =
        DemoModelOfQuads(KitShaftName, q, DemoPoint(ShaftLook[0], ShaftLook[1], ShaftLook[2]), materials[ShaftWall]);
    Paint(m, 0, 1, materials[Floor]);
    return m;
}

// Centred over the patch and one body radius above it.
constexpr std::array<float, 3> DamageLook{(KitDamageFloor.minX + KitDamageFloor.maxX) / 2,
                                          KitDamageFloor.minY + DemoBodyRadius,
                                          (KitDamageFloor.minZ + KitDamageFloor.maxZ) / 2};

vx_model* DamageFloor(vx_material* const* materials)
{
    const KitBox& d = KitDamageFloor;
    // A single quad, so the model has two faces.
    return DemoModelOfQuads(KitDamageFloorName, {Level(d.minX, d.maxX, d.minZ, d.maxZ, d.minY)},
                            DemoPoint(DamageLook[0], DamageLook[1], DamageLook[2]), materials[Harm]);
}

vx_model* GhostWall(vx_material* const* materials)
{
    // Solid: CheckScene expects its faces to point out of the box.
    return DemoBoxModel(KitGhostWallName, Centre(KitGhostWall), Half(KitGhostWall), materials[Ghost], true);
}

vx_model* LowCeiling(vx_material* const* materials)
{
    // Solid, painted with the Ceiling material.
    return DemoBoxModel(KitLowCeilingName, Centre(KitLowCeiling), Half(KitLowCeiling), materials[Ceiling], true);
}

vx_model* LightsRoom(vx_material* const* materials)
{
    vx_model* m = DemoBoxModel(KitLightsRoomName, Centre(KitLightsRoom), Half(KitLightsRoom), materials[Wall], false);
    Paint(m, 2, 3, materials[Floor]);
    Paint(m, 3, 4, materials[Ceiling]);
    return m;
}

// The flare sources: boxes 1 across, at eye height, KitFlareDistance ahead
// of the start and 6 apart across the view.
constexpr std::array<float, 3> FlareSourceAt(int i)
{
    // x offsets of -6, 0 and +6 from the start for i = 0, 1 and 2.
    return {KitLightsStartX + 6.0f * static_cast<float>(i - 1), KitLightsStartY, KitLightsStartZ - KitFlareDistance};
}

// One instantiation per index, so each source has a plain function pointer to store in
// KitPiece::make.
template <int I>
vx_model* FlareSource(vx_material* const* materials)
{
    const std::array<float, 3> at = FlareSourceAt(I);
    return DemoBoxModel(KitFlareSources[I], DemoPoint(at[0], at[1], at[2]), DemoPoint(0.5f, 0.5f, 0.5f),
                        materials[Ghost], true);
}

// A light of a level: its name and where it hangs.
struct KitLight {
    const char* name;
    std::array<float, 3> at;
};

// What a level is made of, and the map file's start and control panel.
struct KitLevel {
    // Also names the .mat, .mod and .act files, e.g. "kit1" gives kit1.mat.
    const char* stem;  // the map file's and the scene files' name
    // The actor file's single root; CheckScene compares its name.
    const char* root;  // the actor tree's root
    std::vector<KitMaterial> materials;
    std::vector<KitPiece> pieces;
    // The start position, and the y and w parts of the orientation MapText writes as "0, turnY, 0,
    // turnW".
    float startX, startY, startZ, turnY, turnW;
    // Text that DemoMapHead places in the map.
    const char* controlPanel;
    // Given to the map check as the region meant; it repeats the numbers in the control panel
    // text.
    std::array<float, 3> regionMin, regionMax;
    // Empty except in kit3.
    std::vector<KitLight> lights;

    // A scene file under media/, and as the media list names it.
    std::string Under(const fs::path& media, const char* extension) const
    {
        // The path written under media/; MediaFile is the same file as data/ names it, with
        // backslashes.
        return (media / (std::string(stem) + "." + extension)).string();
    }
    std::string MediaFile(const char* extension) const { return std::string("..\\media\\") + stem + "." + extension; }
    std::string SceneList() const
    {
        // For kit1,
        // "materials,..\media\kit1.mat,geometry,..\media\kit1.mod,sceneGraph,..\media\kit1.act".
        return "materials," + MediaFile("mat") + ",geometry," + MediaFile("mod") + ",sceneGraph," + MediaFile("act");
    }
};

// ---- level 4: guards ----

// The long room of levels 4 and 5, under each level's own name.
vx_model* LongRoom(const char* name, vx_material* const* materials)
{
    // One inward box in KitGuardRoom's place, named by the level's own room name.
    vx_model* m = DemoBoxModel(name, Centre(KitGuardRoom), Half(KitGuardRoom), materials[Wall], false);
    Paint(m, 2, 3, materials[Floor]);
    Paint(m, 3, 4, materials[Ceiling]);
    return m;
}

vx_model* GuardRoom(vx_material* const* materials) { return LongRoom(KitGuardRoomName, materials); }
vx_model* KeyRoom(vx_material* const* materials) { return LongRoom(KitKeyRoomName, materials); }

// The game region round the long room.
constexpr const char* Kit4ControlPanelText =
    "CNTRLPAN\nGravityStr: 0.1\nvMaxGameRegion: 28, 24, 44\nvMinGameRegion: -28, -1, -134\n\n";

// Levels 4 and 5 share the long room; each has a scene of its own.
KitLevel LongRoomLevel(const char* stem, const char* root, std::vector<KitMaterial> materials, const char* room,
                       vx_model* (*make)(vx_material* const*))
{
    // One non-solid piece looking from the start; the turn is 0, 1, and the region literals repeat
    // Kit4ControlPanelText's vMin and vMax, so a change to one must be made to both.
    return {stem,
            root,
            std::move(materials),
            {{room, {KitGuardsStartX, KitGuardsStartY, KitGuardsStartZ}, false, 0, make}},
            KitGuardsStartX,
            KitGuardsStartY,
            KitGuardsStartZ,
            0.0f,
            1.0f,
            Kit4ControlPanelText,
            {-28.0f, -1.0f, -134.0f},
            {28.0f, 24.0f, 44.0f},
            {}};
}

KitLevel GuardsLevel()
{
    // The level's own colours under its own material names, in Floor, Wall, Ceiling order.
    return LongRoomLevel("kit4", "kit4_scene",
                         {{"cu guards floor", 0x4A5A3A}, {"cu guards wall", 0x7C8B64}, {"cu guards ceiling", 0xA8B898}},
                         KitGuardRoomName, GuardRoom);
}

KitLevel KeyLevel()
{
    return LongRoomLevel("kit5", "kit5_scene",
                         {{"cu key floor", 0x5A4A5A}, {"cu key wall", 0x8B7C8B}, {"cu key ceiling", 0xB8A8B8}},
                         KitKeyRoomName, KeyRoom);
}

// The PATH record of the beat, then the BEAST records in order.
std::string GuardsRecords(std::span<const KitBeast> beasts, bool bothGuardsClipped)
{
    // A square beat of side 2 * KitBeatHalf round (KitBeatX, KitBeatZ) at y 0, its corners going
    // round in order, then its name and -W4.
    char text[256];
    std::snprintf(text, sizeof text, "\nPATH 4\n%g 0 %g\n%g 0 %g\n%g 0 %g\n%g 0 %g\n-N%s -W4\n", KitBeatX - KitBeatHalf,
                  KitBeatZ - KitBeatHalf, KitBeatX + KitBeatHalf, KitBeatZ - KitBeatHalf, KitBeatX + KitBeatHalf,
                  KitBeatZ + KitBeatHalf, KitBeatX - KitBeatHalf, KitBeatZ + KitBeatHalf, KitBeatName);
    std::string t = text;
    for (const KitBeast& b : beasts) {
        // Any kind starting "guard_" counts as a guard.
        const bool guard = std::strncmp(b.kind, "guard_", 6) == 0;
        const bool pathGuard = std::strcmp(b.kind, "guard_path") == 0;
        // Bats start at height 6; every other beast starts at 2.
        const float y = std::strcmp(b.kind, "bat") == 0 ? 6.0f : 2.0f;
        std::snprintf(text, sizeof text, "BEAST %s %g %g %g -I%s", b.kind, b.x, y, b.z, b.kind);
        t += text;
        if (b.onPath) t += std::string(" -N") + KitBeatName;
        // Path guards always get the clip list; guard posts get it only when bothGuardsClipped.
        // Obstacles get -C2, other non-guards get the null clip and the flyer model, and the
        // remaining guards get no clip flag.
        if (pathGuard || (bothGuardsClipped && std::strcmp(b.kind, "guard_post") == 0))
            t += std::string(" -3") + KitGuardClipList;
        else if (std::strcmp(b.kind, "obstacle") == 0)
            t += " -C2";
        else if (!guard)
            t += std::string(" -3null -Mcreatures\\") + KitFlyerModel;
        // A mac falls in the non-guard branch above, so it carries the flyer model flags and then
        // -Uface.
        if (std::strcmp(b.kind, "mac") == 0) t += " -Uface";
        t += "\n";
    }
    return t;
}

// The name of frame f of the clip in slot s: the actor's name and 8 more.
std::string GuardFrameName(int slot, int frame)
{
    char name[32];
    // Slot 3 frame 7 gives the actor's name followed by "_s3_0007".
    std::snprintf(name, sizeof name, "%s_s%d_%04d", KitGuardActor, slot, frame);
    return name;
}
// Forward slashes for the filesystem; the clip list and the check turn them into backslashes.
std::string GuardClipFile(int slot) { return "creatures/guard_s" + std::to_string(slot) + ".mod"; }

// The guard standing: a box KitGuardHeight high on its feet, about its
// position; frame f of a clip leans its top f/10 along -z.
vx_model* GuardBox(const char* name, float lean, vx_material* material)
{
    // 1.2 across in x, 0.8 in z, from y 0 to KitGuardHeight.
    vx_model* m = DemoBoxModel(name, DemoPoint(0.0f, KitGuardHeight / 2, 0.0f),
                               DemoPoint(0.6f, KitGuardHeight / 2, 0.4f), material, true);
    // Only vertices above y 0, the top ones, move: frame 5 of a clip has lean 0.5.
    for (int v = 0; m != nullptr && v < m->nvertices; ++v)
        if (m->vertices[v].p.v[1] > 0.0f) m->vertices[v].p.v[2] -= lean;
    return m;
}

// A model's four files under media/ (its name without extension): the
// root over one actor of the model's name, its material and texture.
bool WriteModelFiles(const fs::path& media, const char* files, const char* rootName, vx_model* model,
                     vx_material* material, const char* textureName)
{
    // An 8×8 indexed texture whose diagonal stripes run through indices 32, 40, 48 and 56.
    vx_pixelmap* texture = VxMemPixelmapCreate(VX_PMT_INDEX_8, 8, 8, nullptr, 0, 8);
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* body = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    // model and material belong to the caller and are not freed here; only a body never attached
    // to root is freed on its own.
    bool good = texture && root && body && model && material;
    if (good) {
        texture->identifier = VxResStrDup(texture, textureName);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                VxPixelmapPixelSet(texture, x, y, static_cast<vx_uint32>(32 + ((x + y) & 3) * 8));
        root->identifier = VxResStrDup(root, rootName);
        body->identifier = VxResStrDup(body, model->identifier);
        body->model = model;
        body->render_style = VX_RSTYLE_FACES;
        VxActorAdd(root, body);
        const std::string base = (media / files).string();
        // Each save must return 1; && stops at the first that fails, in the order .pix, .mat,
        // .dat, .act.
        good = VxPixelmapSave((base + ".pix").c_str(), texture) == 1 &&
               VxMaterialSave((base + ".mat").c_str(), material) == 1 &&
               VxModelSave((base + ".dat").c_str(), model) == 1 && VxActorSave((base + ".act").c_str(), root) == 1;
    } else if (body) {
        VxActorFree(body);
    }
    if (root) VxActorFree(root);
    if (texture) VxPixelmapFree(texture);
    return good;
}

// The guards' model, the path guard's clips and their list, and the two
// bullets the kit's shooters load ("objects\bullet" for the guards,
// "objects\pellets" for the others): small boxes.
bool WriteGuardMedia(const fs::path& media, std::string& error)
{
    // A failed directory creation is caught through ec when good is set.
    std::error_code ec;
    fs::create_directories(media / "creatures", ec);
    fs::create_directories(media / "objects", ec);
    vx_material* material = VxMaterialAllocate("cu guard");
    // The guard's model and both bullets share the one material.
    vx_model* model = material ? GuardBox(KitGuardActor, 0.0f, material) : nullptr;
    vx_model* bullet =
        material ? DemoBoxModel("bullet_body", DemoPoint(0.0f, 0.0f, 0.0f), DemoPoint(0.1f, 0.1f, 0.3f), material, true)
                 : nullptr;
    vx_model* pellets =
        material ? DemoBoxModel("pellet_body", DemoPoint(0.0f, 0.0f, 0.0f), DemoPoint(0.1f, 0.1f, 0.1f), material, true)
                 : nullptr;
    bool good = !ec && material != nullptr;
    if (good) {
        material->colour = 0x3A4A6A;
        // Unlit, with full ambient light, like the level materials in WriteScene.
        material->flags &= ~VX_MATF_LIGHT;
        material->ka = 1.0f;
        good = WriteModelFiles(media, "creatures/guardobj", "guard_scene", model, material, "guard_cloth") &&
               WriteModelFiles(media, "objects/bullet", "bullet_scene", bullet, material, "bullet_skin") &&
               WriteModelFiles(media, "objects/pellets", "pellet_scene", pellets, material, "pellet_skin");
    }
    std::string list;
    // Ten clip slots; a failure in one slot skips the rest.
    for (int slot = 0; good && slot < 10; ++slot) {
        std::vector<vx_model*> frames;
        for (int f = 0; f < KitGuardClipFrames[slot]; ++f)
            if (vx_model* m = GuardBox(GuardFrameName(slot, f).c_str(), static_cast<float>(f) / 10.0f, material))
                frames.push_back(m);
        const auto count = static_cast<vx_uint16>(frames.size());
        // The count check catches any frame GuardBox failed to make, before anything is saved.
        good = count == KitGuardClipFrames[slot] &&
               VxModelSaveMany((media / GuardClipFile(slot)).string().c_str(), frames.data(), count) == count;
        for (vx_model* m : frames)
            VxModelFree(m);
        std::string word = "..\\media\\" + GuardClipFile(slot);
        std::replace(word.begin(), word.end(), '/', '\\');
        // One line per slot, e.g. "..\media\creatures\guard_s0.mod".
        list += word + "\n";
    }
    if (good) good = DemoWriteText(media / "creatures" / "guardpath.vtl", list, error);
    // The general message is used only when DemoWriteText has not already set a more specific one.
    if (!good && error.empty()) error = "cannot make or write the guards' media under " + media.string();
    for (vx_model* m : {model, bullet, pellets})
        if (m) VxModelFree(m);
    if (material) VxMaterialFree(material);
    return good;
}

// The model's actor tree and each clip's frames by name and count.
const char* CheckGuardMedia(const fs::path& data)
{
    // Paths as the game names them from data/, resolved by DemoGamePath.
    const std::string base = "..\\media\\creatures\\guardobj";
    const char* fault = nullptr;
    vx_model* model = VxModelLoad(DemoGamePath(data, base + ".dat").c_str());
    // 12 faces: a box's six quads at two faces each.
    if (!model || std::strcmp(model->identifier, KitGuardActor) != 0 || model->nfaces != 12) fault = "its model";
    if (model) VxModelFree(model);
    vx_actor* roots[2] = {};
    // Room for two roots, so a file holding more than one shows up as n != 1.
    const vx_uint32 n = VxActorLoadMany(DemoGamePath(data, base + ".act").c_str(), roots, 2);
    if (!fault && (n != 1 || VxActorSearch(roots[0], KitGuardActor) == nullptr ||
                   DemoTripsAWorldRule(roots[0]->identifier) || DemoTripsAWorldRule(KitGuardActor)))
        fault = "its actors";
    for (vx_uint32 i = 0; i < n; ++i)
        VxActorFree(roots[i]);
    for (int slot = 0; slot < 10 && !fault; ++slot) {
        // A clip may hold at most 24 frames here; more would not load.
        vx_model* frames[24] = {};
        std::string file = "..\\media\\" + GuardClipFile(slot);
        std::replace(file.begin(), file.end(), '/', '\\');
        const vx_uint32 count = VxModelLoadMany(DemoGamePath(data, file).c_str(), frames, 24);
        if (count != static_cast<vx_uint32>(KitGuardClipFrames[slot])) fault = "a clip's frame count";
        for (vx_uint32 i = 0; i < count; ++i) {
            // Frames must come back in order, each named for its index.
            if (!fault && GuardFrameName(slot, static_cast<int>(i)) != frames[i]->identifier)
                fault = "a clip frame's name";
            VxModelFree(frames[i]);
        }
    }
    struct Shot {
        const char* file;
        const char* actor;
    };
    for (const Shot& shot : {Shot{"..\\media\\objects\\bullet.dat", "bullet_body"},
                             Shot{"..\\media\\objects\\pellets.dat", "pellet_body"}}) {
        vx_model* m = VxModelLoad(DemoGamePath(data, shot.file).c_str());
        if (!fault && (!m || std::strcmp(m->identifier, shot.actor) != 0)) fault = "a bullet's model";
        if (m) VxModelFree(m);
    }
    std::vector<std::uint8_t> list;
    if (!fault && !DemoReadFile(DemoGamePath(data, "..\\media\\creatures\\guardpath.vtl"), list))
        fault = "its clip list";
    // Ten newline-ended lines, one per slot.
    if (!fault && std::count(list.begin(), list.end(), '\n') != 10) fault = "its clip list's ten slots";
    return fault;
}

// ---- end of level 4 ----

// The flag's box of frame f: 1 across, standing on the floor.
vx_model* FlagFrame(const char* name, int frame, vx_material* material)
{
    // Standing on y 0: centre h/2 and half height h/2.
    const float h = KitFlagHeight(frame);
    return DemoBoxModel(name, DemoPoint(KitFlagX, h / 2, KitFlagZ), DemoPoint(0.5f, h / 2, 0.5f), material, true);
}

// The scene's flag is the flip-book's frame 0.
vx_model* Flag(vx_material* const* materials) { return FlagFrame(KitFlagName, 0, materials[Wall]); }

// The name of the flip-book's frame f.
std::string FlagFrameName(int frame)
{
    char name[32];
    // Frame 0 gives the flag's name followed by "_frm0000".
    std::snprintf(name, sizeof name, "%s_frm%04d", KitFlagName, frame);
    return name;
}

// The collision room's game region takes the shaft in.
constexpr const char* Kit2ControlPanelText =
    "CNTRLPAN\nGravityStr: 0.1\nvMaxGameRegion: 20, 16, 20\nvMinGameRegion: -20, -50, -20\n\n";

const std::vector<KitLevel>& KitLevels()
{
    // Built once on the first call. Entry i goes with KitLevelFiles[i] and with kit(i+1).GEM;
    // kit2's region literals repeat Kit2ControlPanelText.
    static const std::vector<KitLevel> levels = {
        {"kit1",
         "kit1_scene",
         {{"cu plain floor", 0x5A4A3A}, {"cu plain wall", 0x8C7B64}, {"cu plain ceiling", 0xB8AC98}},
         {{KitPlainRoomName, {KitPlainStartX, KitPlainStartY, KitPlainStartZ}, false, 0, PlainRoom},
          {KitFlagName, {KitFlagX, KitFlagHeight(0) / 2, KitFlagZ}, true, 0, Flag}},
         KitPlainStartX,
         KitPlainStartY,
         KitPlainStartZ,
         0.0f,
         1.0f,
         DemoControlPanelText,
         DemoGameRegionMin,
         DemoGameRegionMax,
         {}},
        {"kit2",
         "kit2_scene",
         {{"cu kit floor", 0x5A4A3A},
          {"cu kit wall", 0x8C7B64},
          {"cu kit ceiling", 0xB8AC98},
          {"cu kit ghost", 0x7090C0},
          {"cu kit harm", 0xB03A2E},
          {"cu kit shaft", 0x4A4A58}},
         {{KitRoomName, {KitStartX, KitStartY, KitStartZ}, false, 0, Room},
          {KitShaftName, ShaftLook, false, 0, Shaft},
          {KitDamageFloorName, DamageLook, false, 'D', DamageFloor},
          {KitGhostWallName, BoxMiddle(KitGhostWall), true, 'G', GhostWall},
          {KitLowCeilingName, BoxMiddle(KitLowCeiling), true, 0, LowCeiling}},
         KitStartX,
         KitStartY,
         KitStartZ,
         KitStartTurnY,
         KitStartTurnW,
         Kit2ControlPanelText,
         {-20.0f, -50.0f, -20.0f},
         {20.0f, 16.0f, 20.0f},
         {}},
        {"kit3",
         "kit3_scene",
         {{"cu lights floor", 0x3A3A4A},
          {"cu lights wall", 0x6C6B74},
          {"cu lights ceiling", 0x8884A0},
          {"cu lights source", 0xE0D0A0}},
         {{KitLightsRoomName, {KitLightsStartX, KitLightsStartY, KitLightsStartZ}, false, 0, LightsRoom},
          {KitFlareSources[0], FlareSourceAt(0), true, 'F', FlareSource<0>},
          {KitFlareSources[1], FlareSourceAt(1), true, 'F', FlareSource<1>},
          {KitFlareSources[2], FlareSourceAt(2), true, 'F', FlareSource<2>}},
         KitLightsStartX,
         KitLightsStartY,
         KitLightsStartZ,
         0.0f,
         1.0f,
         DemoControlPanelText,
         DemoGameRegionMin,
         DemoGameRegionMax,
         {{KitLights[0], {-10.0f, 14.0f, -10.0f}},
          {KitLights[1], {0.0f, 14.0f, -10.0f}},
          {KitLights[2], {10.0f, 14.0f, -10.0f}},
          {KitLights[3], {0.0f, 14.0f, 5.0f}}}},
        GuardsLevel(),  // guards level (4)
        KeyLevel(),
    };
    return levels;
}

std::string MapText(const KitLevel& level)
{
    // The scene list and control panel go into the map head; the camera, colour and level-specific
    // records follow.
    std::string t = DemoMapHead(level.SceneList().c_str(), level.controlPanel);
    char turn[96];
    // %.7g keeps enough digits for a float turn to read back exactly.
    std::snprintf(turn, sizeof turn, "0, %.7g, 0, %.7g", level.turnY, level.turnW);
    t += "CAMERAPROP\nPosition: " + DemoCoordinates(level.startX, level.startY, level.startZ) +
         "\nOrientation: " + turn + "\n\n";
    t += DemoColourSection("0, 0, 0", false);
    // The plain room's flip-book and its two obstacles.
    if (std::strcmp(level.stem, "kit1") == 0) {
        t += std::string("\nANIMMESH ") + KitFlagMesh + " ..\\media\\" + KitFlagFile + "\n";
        // Two obstacles, one with -C0 and one with -C2.5.
        t += "\nBEAST obstacle 5 2 -5 -C0 -Ipost\nBEAST obstacle -5 2 5 -C2.5 -Istump\n";
    }
    // The lights room's bat, on its kind's own model.
    if (std::strcmp(level.stem, "kit3") == 0) {
        char beast[128];
        // The bat takes the null clip and no model flag, so it uses its kind's own model, written
        // by WriteBat.
        std::snprintf(beast, sizeof beast, "\nBEAST bat %g %g %g -3null -I%s\n", KitBatX, KitBatY, KitBatZ, KitBatName);
        t += beast;
    }
    // The collision room's robot TV and Mac.
    if (std::strcmp(level.stem, "kit2") == 0) {
        char records[256];
        std::snprintf(records, sizeof records, "\nBEAST prod %g %g %g -I%s\nBEAST mac %g %g %g -I%s -U%s\n", KitRobotX,
                      KitRobotY, KitRobotZ, KitRobotName, KitMacX, KitMacY, KitMacZ, KitMacName, KitMacMode);
        t += records;
    }
    // The guards level's path and creatures.
    if (std::strcmp(level.stem, "kit4") == 0) t += GuardsRecords(KitGuardsBeasts, false);
    // The key level's dog and two clipped guards.
    if (std::strcmp(level.stem, "kit5") == 0) t += GuardsRecords(KitKeyBeasts, true);
    return t;
}

bool WriteScene(const fs::path& media, const KitLevel& level, std::string& error)
{
    std::vector<vx_material*> materials;
    std::vector<vx_model*> models;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    bool good = root != nullptr;
    for (const KitMaterial& k : level.materials) {
        vx_material* m = VxMaterialAllocate(k.name);
        good = good && m;
        // Only non-null materials are kept, so the free loop below needs no check; good is already
        // false.
        if (!m) continue;
        m->flags &= ~VX_MATF_LIGHT;
        m->colour = k.colour;
        m->ka = 1.0f;
        materials.push_back(m);
    }
    if (good) root->identifier = VxResStrDup(root, level.root);
    for (std::size_t i = 0; good && i < level.pieces.size(); ++i) {
        // Makers index this array by the enum, so a level must list at least as many materials as
        // its makers reach.
        vx_model* model = level.pieces[i].make(materials.data());
        vx_actor* actor = model ? VxActorAllocate(VX_ACTOR_MODEL, nullptr) : nullptr;
        if (model) models.push_back(model);
        // A null model leaves actor null, and the loop stops here.
        good = actor != nullptr;
        if (!good) break;
        actor->identifier = VxResStrDup(actor, level.pieces[i].name);
        actor->model = model;
        // Every piece actor gets the Wall material, whatever its faces are painted.
        actor->material = materials[Wall];
        actor->render_style = VX_RSTYLE_FACES;
        VxActorAdd(root, actor);
    }
    for (std::size_t i = 0; good && i < level.lights.size(); ++i) {
        const KitLight& l = level.lights[i];
        vx_actor* light = VxActorAllocate(VX_ACTOR_LIGHT, nullptr);
        good = light != nullptr;
        if (!good) break;
        light->identifier = VxResStrDup(light, l.name);
        // Lights are placed by translation only; CheckScene checks the type and the y coordinate.
        light->t.type = VX_TRANSFORM_TRANSLATION;
        light->t.t.translate.t = DemoPoint(l.at[0], l.at[1], l.at[2]);
        VxActorAdd(root, light);
    }
    const auto count = static_cast<vx_uint32>(materials.size());
    const auto pieces = static_cast<vx_uint32>(models.size());
    if (good)
        good = VxMaterialSaveMany(level.Under(media, "mat").c_str(), materials.data(), count) == count &&
               VxModelSaveMany(level.Under(media, "mod").c_str(), models.data(), pieces) == pieces &&
               VxActorSave(level.Under(media, "act").c_str(), root) == 1;
    // One general message covers any allocation or save failure in this level.
    if (!good) error = std::string("cannot make or write the kit's scene ") + level.stem;
    if (root) VxActorFree(root);
    // The models are freed here, after the root.
    for (vx_model* m : models)
        VxModelFree(m);
    for (vx_material* m : materials)
        VxMaterialFree(m);
    return good;
}

// A name keeps the world's name rules: no capital F, G, D, W or V but the
// one it carries on purpose, which it must carry.
bool KeepsTheNameRules(const char* name, char letter)
{
    // With no letter, no role letter may appear at all. With one, every role letter in the name
    // must be that letter, and the name must contain it: kit2's ghost wall passes only with a 'G'
    // and no other role letter.
    if (!letter) return !DemoTripsAWorldRule(name);
    for (const char* c = name; *c; ++c)
        if (std::strchr(DemoWorldRoleLetters, *c) && *c != letter) return false;
    return std::strchr(name, letter) != nullptr;
}

// 1 when the actor's name breaks the name rules for the piece of that
// name in the level, or for none.
vx_uint32 BreaksTheNameRules(vx_actor* actor, void* level)
{
    // Actors matching no piece, the root and the lights, are checked with letter 0; with duplicate
    // piece names the last match wins.
    char letter = 0;
    for (const KitPiece& p : static_cast<const KitLevel*>(level)->pieces)
        if (actor->identifier && std::strcmp(actor->identifier, p.name) == 0) letter = p.letter;
    // Non-zero tells VxActorEnum that this actor broke the rules; the caller treats any non-zero
    // total as a fault.
    return KeepsTheNameRules(actor->identifier, letter) ? 0 : 1;
}

const char* CheckScene(const fs::path& data, const KitLevel& level)
{
    // Eight slots per file; the load counts must equal the level's sizes, and kit2's six materials
    // and five pieces fit.
    constexpr std::size_t room = 8;
    vx_material* materials[room] = {};
    vx_model* models[room] = {};
    vx_actor* roots[2] = {};
    const std::size_t nmat = level.materials.size(), npieces = level.pieces.size();
    const char* fault = nullptr;
    if (VxMaterialLoadMany(DemoGamePath(data, level.MediaFile("mat")).c_str(), materials, room) != nmat)
        fault = "its materials";
    // || stops early, so VxMaterialAdd registers a material only after its own checks have passed.
    for (std::size_t i = 0; i < nmat && !fault; ++i)
        if (std::strcmp(materials[i]->identifier, level.materials[i].name) != 0 ||
            materials[i]->colour != level.materials[i].colour || (materials[i]->flags & VX_MATF_LIGHT) ||
            DemoTripsAWorldRule(materials[i]->identifier) || !VxMaterialAdd(materials[i]))
            fault = "its materials";
    // Skipped when the materials already failed, leaving nmod at 0.
    const vx_uint32 nmod =
        fault ? 0 : VxModelLoadMany(DemoGamePath(data, level.MediaFile("mod")).c_str(), models, room);
    if (!fault && nmod != npieces) fault = "its model count";
    // The models are checked before they are registered: registering
    // prepares them, which leaves their own arrays to the prepared form.
    for (std::size_t i = 0; i < npieces && !fault; ++i) {
        const KitPiece& p = level.pieces[i];
        const std::array<float, 3>& at = p.look;
        if (std::strcmp(models[i]->identifier, p.name) != 0)
            fault = "its model names";
        else if (p.solid ? !DemoFacesOutwards(models[i], at[0], at[1], at[2])
                         : !DemoFacesInwards(models[i], at[0], at[1], at[2]))
            fault = "its faces' sides, or the body's clearance";
    }
    // Registered only after every model's shape has been checked.
    for (std::size_t i = 0; i < npieces && !fault; ++i)
        if (!VxModelAdd(models[i])) fault = "its models' registration";
    // Two slots, so an extra root in the file makes nact 2.
    const vx_uint32 nact = fault ? 0 : VxActorLoadMany(DemoGamePath(data, level.MediaFile("act")).c_str(), roots, 2);
    if (!fault && (nact != 1 || std::strcmp(roots[0]->identifier, level.root) != 0 ||
                   !KeepsTheNameRules(roots[0]->identifier, 0)))
        fault = "its actor tree";
    // Every actor of the level keeps the world's name rules: only the
    // pieces meant to carry a letter carry it.
    if (!fault && VxActorEnum(roots[0], &BreaksTheNameRules, const_cast<KitLevel*>(&level)) != 0)
        fault = "an actor's name (the world's name rules)";
    for (std::size_t i = 0; i < npieces && !fault; ++i) {
        const KitPiece& p = level.pieces[i];
        const vx_actor* a = VxActorSearch(roots[0], p.name);
        // The actor must point at the very model loaded and registered above, not just at one with
        // the same name.
        if (!a || a->type != VX_ACTOR_MODEL || a->model != models[i])
            fault = "an actor (each model has its actor)";
        else if (!KeepsTheNameRules(a->identifier, p.letter))
            fault = "an actor's name (the world's name rules)";
    }
    for (std::size_t i = 0; i < level.lights.size() && !fault; ++i) {
        const KitLight& l = level.lights[i];
        const vx_actor* a = VxActorSearch(roots[0], l.name);
        // The y coordinate is compared exactly with the written value.
        if (!a || a->type != VX_ACTOR_LIGHT || a->t.type != VX_TRANSFORM_TRANSLATION ||
            a->t.t.translate.t.v[1] != l.at[1])
            fault = "a light (each light hangs where it is meant to)";
    }
    // Frees whatever was loaded, including after an early fault.
    DemoFreeScene(roots, models, materials);
    return fault;
}

// ---- lens flares ----

std::string FlareTextureName(int i) { return "kit_flare" + std::to_string(i); }

bool WriteFlareFiles(const fs::path& media, std::string& error)
{
    // One 8×8 indexed texture per flare, named kit_flare0, kit_flare1, and so on.
    vx_pixelmap* textures[KitFlareTextures] = {};
    bool good = true;
    for (int i = 0; i < KitFlareTextures; ++i) {
        // A bright middle fading out: index 0 round the edge.
        vx_pixelmap* map = VxMemPixelmapCreate(VX_PMT_INDEX_8, 8, 8, nullptr, 0, 8);
        textures[i] = map;
        good = good && map;
        if (!map) continue;
        map->identifier = VxResStrDup(map, FlareTextureName(i).c_str());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Distance to the nearest border, 0 to 3: with i = 1, the middle pixels get 3 × 60
                // = 180 and the border pixels get 0.
                const int edge = std::min(std::min(x, 7 - x), std::min(y, 7 - y));
                VxPixelmapPixelSet(map, x, y, static_cast<vx_uint32>(edge * (40 + 20 * i)));
            }
    }
    vx_material* look = VxMaterialAllocate("kit flare");
    // Four vertices and two faces, filled in below.
    vx_model* square = VxModelAllocate("kit_flare", 4, 2);
    good = good && look && square;
    if (good) {
        look->ka = 1.0f;
        look->kd = 0.0f;
        look->index_base = 0;
        look->index_range = 255;
        // A unit square in the xy plane centred on the origin; its map coordinates run from 0 to
        // 1.
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int k = 0; k < 4; ++k) {
            square->vertices[k].p = DemoPoint(corners[k][0], corners[k][1], 0.0f);
            square->vertices[k].map = vx_vector2{{corners[k][0] + 0.5f, corners[k][1] + 0.5f}};
        }
        // Two triangles sharing the 0–2 diagonal.
        const vx_uint16 faces[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int f = 0; f < 2; ++f)
            for (int k = 0; k < 3; ++k)
                square->faces[f].vertices[k] = faces[f][k];
        // All the textures go into one file, together with the material and model files.
        good = VxPixelmapSaveMany((media / "flares.pct").string().c_str(), textures, KitFlareTextures) ==
                   static_cast<vx_uint32>(KitFlareTextures) &&
               VxMaterialSave((media / "flare.brm").string().c_str(), look) == 1 &&
               VxModelSave((media / "flare.brg").string().c_str(), square) == 1;
    }
    if (!good) error = "cannot make or write the kit's lens flare files";
    if (square) VxModelFree(square);
    if (look) VxMaterialFree(look);
    for (vx_pixelmap* map : textures)
        if (map) VxPixelmapFree(map);
    return good;
}

const char* CheckFlareFiles(const fs::path& data)
{
    // One slot more than expected, so an extra texture in the file shows up as a count mismatch.
    vx_pixelmap* textures[KitFlareTextures + 1] = {};
    const vx_uint32 n =
        VxPixelmapLoadMany(DemoGamePath(data, "..\\media\\flares.pct").c_str(), textures, KitFlareTextures + 1);
    const char* fault = n == static_cast<vx_uint32>(KitFlareTextures) ? nullptr : "the flare textures";
    for (vx_uint32 i = 0; i < n; ++i) {
        if (!fault && FlareTextureName(static_cast<int>(i)) != textures[i]->identifier) fault = "the flare textures";
        VxPixelmapFree(textures[i]);
    }
    vx_material* look = VxMaterialLoad(DemoGamePath(data, "..\\media\\flare.brm").c_str());
    if (!fault && (!look || std::strcmp(look->identifier, "kit flare") != 0)) fault = "the flare material";
    if (look) VxMaterialFree(look);
    vx_model* square = VxModelLoad(DemoGamePath(data, "..\\media\\flare.brg").c_str());
    if (!fault && (!square || square->nvertices != 4 || square->nfaces != 2)) fault = "the flare model";
    if (square) VxModelFree(square);
    return fault;
}

// ---- 3DA file forms ----

bool WriteAnimationFiles(const fs::path& media, std::string& error)
{
    // Each lift animation is written in its own form under media/.
    for (const KitAnimationFile& a : KitLiftAnimations) {
        const std::vector<std::uint8_t> bytes = DemoLiftAnimation(a.form);
        if (!DemoWriteFile(media / a.file, bytes.data(), bytes.size(), error)) return false;
    }
    return true;
}

// The flip-book's frames, each a box of its own height, in one model file.
bool WriteFlipBook(const fs::path& media, std::string& error)
{
    // Named like kit1's wall material.
    vx_material* wall = VxMaterialAllocate("cu plain wall");
    std::vector<vx_model*> frames;
    // Frames that fail to be made are skipped; the count check below then fails.
    for (int f = 0; wall != nullptr && f < KitFlagFrames; ++f)
        if (vx_model* m = FlagFrame(FlagFrameName(f).c_str(), f, wall)) frames.push_back(m);
    const auto count = static_cast<vx_uint16>(frames.size());
    const bool good = count == KitFlagFrames &&
                      VxModelSaveMany((media / KitFlagFile).string().c_str(), frames.data(), count) == count;
    for (vx_model* m : frames)
        VxModelFree(m);
    if (wall != nullptr) VxMaterialFree(wall);
    if (!good) error = std::string("cannot make or write the kit's flip-book ") + KitFlagFile;
    return good;
}

// The frames in order, each of its name and height.
const char* CheckFlipBook(const fs::path& data)
{
    // One slot over, so an extra frame shows up in the count.
    vx_model* frames[KitFlagFrames + 1] = {};
    const vx_uint32 n = VxModelLoadMany(DemoGamePath(data, std::string("..\\media\\") + KitFlagFile).c_str(), frames,
                                        KitFlagFrames + 1);
    const char* fault = n == static_cast<vx_uint32>(KitFlagFrames) ? nullptr : "the flip-book's frame count";
    for (vx_uint32 i = 0; i < n; ++i) {
        const int f = static_cast<int>(i);
        if (!fault && (frames[i]->identifier == nullptr || FlagFrameName(f) != frames[i]->identifier))
            fault = "a flip-book frame's name";
        // The frames stand on y 0, so the highest vertex is the frame's height, compared exactly
        // with KitFlagHeight.
        float top = 0.0f;
        for (int v = 0; v < frames[i]->nvertices; ++v)
            top = std::max(top, frames[i]->vertices[v].p.v[1]);
        if (!fault && top != KitFlagHeight(f)) fault = "a flip-book frame's height";
        VxModelFree(frames[i]);
    }
    return fault;
}

const char* CheckAnimationFiles(const fs::path& data)
{
    // Returns at the first file that will not open or check.
    for (const KitAnimationFile& a : KitLiftAnimations) {
        std::vector<std::uint8_t> bytes;
        if (!DemoReadFile(DemoGamePath(data, std::string("..\\media\\") + a.file), bytes))
            return "a lift animation file does not open";
        if (const char* fault = DemoCheckLiftAnimation(bytes, a.form)) return fault;
    }
    return nullptr;
}

// ---- the bat ----

// The files of the bat's kind's own model, "creatures\bataction".
constexpr const char* BatFiles = "creatures/bataction";
constexpr const char* BatRoot = "bat_scene";
constexpr const char* BatActor = "bat_model";
constexpr const char* BatMaterial = "cu bat";
constexpr const char* BatTexture = "bat_wing";
constexpr std::uint32_t BatColour = 0x2A2228;

bool WriteBat(const fs::path& media, std::string& error)
{
    std::error_code ec;
    fs::create_directories(media / "creatures", ec);
    // When directory creation fails, texture stays null and good turns false.
    vx_pixelmap* texture = ec ? nullptr : VxMemPixelmapCreate(VX_PMT_INDEX_8, 8, 8, nullptr, 0, 8);
    vx_material* material = VxMaterialAllocate(BatMaterial);
    vx_model* model = material ? DemoBoxModel(BatActor, DemoPoint(0.0f, 0.0f, 0.0f),
                                              DemoPoint(KitBatSpan / 2, 0.1f, 0.25f), material, true)
                               : nullptr;
    vx_actor* root = VxActorAllocate(VX_ACTOR_NONE, nullptr);
    vx_actor* body = VxActorAllocate(VX_ACTOR_MODEL, nullptr);
    // Unlike WriteModelFiles, this function also frees the model and material it made.
    bool good = texture && material && model && root && body;
    if (good) {
        texture->identifier = VxResStrDup(texture, BatTexture);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                VxPixelmapPixelSet(texture, x, y, static_cast<vx_uint32>(16 + ((x ^ y) & 3) * 8));
        material->colour = BatColour;
        material->flags &= ~VX_MATF_LIGHT;
        material->ka = 1.0f;
        root->identifier = VxResStrDup(root, BatRoot);
        body->identifier = VxResStrDup(body, BatActor);
        body->model = model;
        body->render_style = VX_RSTYLE_FACES;
        VxActorAdd(root, body);
        const std::string base = (media / BatFiles).string();
        good = VxPixelmapSave((base + ".pix").c_str(), texture) == 1 &&
               VxMaterialSave((base + ".mat").c_str(), material) == 1 &&
               VxModelSave((base + ".dat").c_str(), model) == 1 && VxActorSave((base + ".act").c_str(), root) == 1;
    } else if (body) {
        VxActorFree(body);
    }
    if (!good) error = "cannot make or write the bat's media under " + media.string();
    if (root) VxActorFree(root);
    if (model) VxModelFree(model);
    if (material) VxMaterialFree(material);
    if (texture) VxPixelmapFree(texture);
    return good;
}

// The four files, each of its one named item; the actor file's root over
// the model's actor.
const char* CheckBat(const fs::path& data)
{
    // The same four files as BatFiles, named as the game names them from data/.
    const std::string base = std::string("..\\media\\creatures\\bataction");
    const char* fault = nullptr;
    vx_pixelmap* texture = VxPixelmapLoad(DemoGamePath(data, base + ".pix").c_str());
    if (!texture || !texture->identifier || std::strcmp(texture->identifier, BatTexture) != 0) fault = "its texture";
    if (texture) VxPixelmapFree(texture);
    vx_material* material = VxMaterialLoad(DemoGamePath(data, base + ".mat").c_str());
    if (!fault &&
        (!material || std::strcmp(material->identifier, BatMaterial) != 0 || DemoTripsAWorldRule(material->identifier)))
        fault = "its material";
    if (material) VxMaterialFree(material);
    vx_model* model = VxModelLoad(DemoGamePath(data, base + ".dat").c_str());
    // 12 faces: a box of six quads.
    if (!fault && (!model || std::strcmp(model->identifier, BatActor) != 0 || model->nfaces != 12)) fault = "its model";
    if (model) VxModelFree(model);
    vx_actor* roots[2] = {};
    const vx_uint32 n = VxActorLoadMany(DemoGamePath(data, base + ".act").c_str(), roots, 2);
    if (!fault &&
        (n != 1 || std::strcmp(roots[0]->identifier, BatRoot) != 0 || VxActorSearch(roots[0], BatActor) == nullptr ||
         DemoTripsAWorldRule(BatRoot) || DemoTripsAWorldRule(BatActor)))
        fault = "its actors";
    for (vx_uint32 i = 0; i < n; ++i)
        VxActorFree(roots[i]);
    return fault;
}

}  // namespace

bool KitWriteLevels(const fs::path& data, const fs::path& media, std::string& error)
{
    // Stops at the first level whose map or scene cannot be written.
    for (std::size_t i = 0; i < KitLevels().size(); ++i) {
        const KitLevel& level = KitLevels()[i];
        if (!DemoWriteText(data / KitLevelFiles[i], MapText(level), error) || !WriteScene(media, level, error))
            return false;
    }
    // Runs only once every level is written; && stops at the first shared file that fails.
    return DemoWriteScriptSet(data, KitScripts, error) && WriteFlareFiles(media, error) &&
           WriteAnimationFiles(media, error) && WriteFlipBook(media, error) && WriteBat(media, error) &&
           WriteGuardMedia(media, error);  // guards level (4)
}

bool KitCheckLevels(const fs::path& data, std::string& error)
{
    std::vector<std::string> lists;
    std::vector<DemoLevelMapMeant> meant;
    // Every scene list is built before meant stores its c_str pointers, so growing lists cannot
    // move strings already pointed to.
    for (const KitLevel& level : KitLevels())
        lists.push_back(level.SceneList());
    for (std::size_t i = 0; i < KitLevels().size(); ++i) {
        const KitLevel& l = KitLevels()[i];
        // The error counts levels from 1.
        if (const char* fault = CheckScene(data, l)) {
            error = std::string("the kit's level ") + std::to_string(i + 1) + " scene does not read back: " + fault;
            return false;
        }
        meant.push_back({lists[i].c_str(), l.startX, l.startY, l.startZ, l.turnY, l.turnW, "", 0, l.regionMin,
                         l.regionMax, nullptr, nullptr});
    }
    // The shared media are checked only once every level's scene has passed.
    if (const char* fault = CheckFlareFiles(data)) {
        error = std::string("the kit's lens flare files do not read back: ") + fault;
        return false;
    }
    if (const char* fault = CheckAnimationFiles(data)) {
        error = std::string("the kit's animation files do not read back: ") + fault;
        return false;
    }
    if (const char* fault = CheckBat(data)) {
        error = std::string("the kit's bat does not read back: ") + fault;
        return false;
    }
    // guards level (4)
    if (const char* fault = CheckGuardMedia(data)) {
        error = std::string("the kit's guards do not read back: ") + fault;
        return false;
    }
    if (const char* fault = CheckFlipBook(data)) {
        error = std::string("the kit's flip-book does not read back: ") + fault;
        return false;
    }
    // The map files are checked against meant in KitLevelFiles order, and the scripts last.
    return DemoCheckLevelMapSet(data, KitLevelFiles, meant, error) && DemoCheckScriptSet(data, KitScripts, error);
}
