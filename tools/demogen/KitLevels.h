// The test level kit: a second game root that the generator writes beside
// the demo's (build/kit-root), outside the demo's level table, for what the
// tests need and the demo should not hold. Its start-up map has a level
// table of its own, so that a test can change from one level to another:
//   level 1, a plain closed room (the game opens its menu over level 1, as
//            over the demo's menu room);
//   level 2, the collision room: a closed room with a ghost wall across it,
//            a damaging patch of floor, a low ceiling over one corner and a
//            shaft for a long fall in another;
//   level 3, the lights room: a closed room with three lens-flare sources
//            in view and lights of each animated kind and a plain one;
//   level 4, the guards level: one creature of each kind;
//   level 5, the key level: a dog and two guards sharing a clip list, and
//            a key whose use changes the level.
// The kit's media also hold the lens flares' files (three flare textures,
// the template material and the flare model), which only level 3 reads,
// and the demo's lift animation in each 3DA form, which no level plays.
// Level 1's map file also holds the ANIMMESH record of a flip-book, whose
// model file is in the kit's media, and two BEAST records of obstacles:
// "post" at (5, 2, -5) without a collision value (radius 3) and "stump" at
// (-5, 2, 5) with -C2.5. The pictures, colour tables, built-in sounds and
// master objects (the key and the gem, their OBJECT records in the
// start-up map and their media) are the demo's; the start-up map's level
// table, "StartUp.GEM" and the levels' scripts are the kit's own. Each level's script defines InLevel as the
// level's number when it loads.
//
// Coordinates are world coordinates, y up, both floors at y = 0; each
// model stands in world space with an identity placement. The player's
// body is the demo's (DemoMenuLevel.h): two spheres of radius 2, 4 apart,
// the position at the lower one's middle; standing on a floor, the
// position is 2 above it and the top of the body 8.
#pragma once

#include <filesystem>
#include <string>

#include "tools/demogen/DemoLift.h"
#include "tools/demogen/DemoMenuLevel.h"

// An axis-aligned box: x, y and z from min to max.
struct KitBox {
    float minX, maxX, minY, maxY, minZ, maxZ;
};

// The level table of the kit's "startup.map".
inline constexpr const char* KitLevelFiles[] = {"kit1.map", "kit2.map", "kit3.map", "kit4.map", "kit5.map"};
inline constexpr int KitPlainLevel = 1, KitCollisionLevel = 2, KitLightsLevel = 3;

// ---- level 1 ----
// The plain room: floor, four walls and a ceiling, the start in its middle
// looking along -z.
inline constexpr const char* KitPlainRoomName = "plain_room";
inline constexpr KitBox KitPlainRoom{-10.0f, 10.0f, 0.0f, 10.0f, -10.0f, 10.0f};
inline constexpr float KitPlainStartX = 0.0f, KitPlainStartY = DemoBodyRadius, KitPlainStartZ = 0.0f;

// The flip-book: the map file's ANIMMESH record names the mesh "flag" and
// its model file media/kit_flag.mod, whose KitFlagFrames frames
// "kit_flag_frm0000" to "kit_flag_frm0002" animate the room's piece
// "kit_flag" (the first frame's name without its last 8 characters): a
// solid box 1 across standing before the far wall, 2 high in frame 0 and
// one higher in each further frame.
inline constexpr const char* KitFlagName = "kit_flag";
inline constexpr const char* KitFlagMesh = "flag";
inline constexpr const char* KitFlagFile = "kit_flag.mod";
inline constexpr int KitFlagFrames = 3;
inline constexpr float KitFlagX = 0.0f, KitFlagZ = -8.0f;
// The height of the box of frame f.
inline constexpr float KitFlagHeight(int frame) { return 2.0f + static_cast<float>(frame); }

// ---- level 2 ----
// The room "kit_room": floor at y = 0 (but for the shaft's mouth and the
// damaging patch, which have models of their own), four walls and a
// ceiling at y = 12. Its walls stand at x and z = -16 and 16.
inline constexpr const char* KitRoomName = "kit_room";
inline constexpr KitBox KitRoom{-16.0f, 16.0f, 0.0f, 12.0f, -16.0f, 16.0f};

// The start: standing on the floor in the room's -x, -z quarter, turned a
// quarter to the right to look along +x, at the ghost wall.
inline constexpr float KitStartX = -8.0f, KitStartY = DemoBodyRadius, KitStartZ = -8.0f;
inline constexpr float KitStartTurnY = -0.7071068f, KitStartTurnW = 0.7071068f;

// The ghost wall "Ghost_wall" (its capital G makes it a ghost to the
// world: a body passes through it): a solid slab 1 thick across the whole
// room at x = 0, from the floor to 2 below the ceiling. Its faces look out.
inline constexpr const char* KitGhostWallName = "Ghost_wall";
inline constexpr KitBox KitGhostWall{-0.5f, 0.5f, 0.0f, 10.0f, -16.0f, 16.0f};

// The damaging floor "Damage_floor" (capital D): one patch of the floor,
// level with the rest, facing up, in the room's +x, -z quarter.
inline constexpr const char* KitDamageFloorName = "Damage_floor";
inline constexpr KitBox KitDamageFloor{4.0f, 12.0f, 0.0f, 0.0f, -12.0f, -4.0f};

// The low ceiling "low_ceiling": a solid slab hanging from the ceiling
// over the room's +x, +z corner, its underside at the height of a standing
// body's top (y = 8), so that the upper sphere of a body standing under it
// touches it. Its faces look out.
inline constexpr const char* KitLowCeilingName = "low_ceiling";
inline constexpr KitBox KitLowCeiling{4.0f, 16.0f, DemoBodyHeight, 12.0f, 4.0f, 16.0f};
static_assert(KitLowCeiling.minY == KitStartY + DemoBodyTop,
              "a body standing under the low ceiling touches it with its upper sphere");

// The shaft "kit_shaft": the floor's hole in the room's -x, +z corner goes
// down 44 units to the shaft's bottom; its walls continue the room's walls
// and close it round. A body dropped at the mouth falls 44 units before
// its lower sphere rests on the bottom (the position at y = -42).
inline constexpr const char* KitShaftName = "kit_shaft";
inline constexpr KitBox KitShaft{-16.0f, -8.0f, -44.0f, 0.0f, 8.0f, 16.0f};

// Two flying creatures, each a BEAST record without a model option, so
// that each kind names its own default model, which for both is
// media/creatures/mac (KitFlyerModel: the kit writes the demo dog's box
// there under that name): a robot TV ("prod") named
// "tv" without a path, over the room's +x, -z corner, and a Mac named "mac"
// in its face mode (it holds its place facing the player) in the -x half,
// between the start and the shaft. Their points are the records', on the
// floor; each kind raises its start by its own height.
inline constexpr const char* KitFlyerModel = "mac";
inline constexpr const char* KitRobotName = "tv";
inline constexpr float KitRobotX = 13.0f, KitRobotY = 2.0f, KitRobotZ = -14.0f;
inline constexpr const char* KitMacName = "mac";
inline constexpr const char* KitMacMode = "face";
inline constexpr float KitMacX = -12.0f, KitMacY = 2.0f, KitMacZ = 0.0f;

// ---- level 3 ----
// The lights room "lights_room", the start in its middle looking along -z.
// The flare sources, small solid boxes KitFlareDistance ahead of the
// start: "Fire2" (texture 2), "Fire7" (7, clamped to the last of the three
// textures, 2) and "Fence" (no digit after its F: texture 1). The lights
// under the ceiling: the flickering "5 20 .001", the blue and the red
// turning lights "5 15 .001" and "5 15 .002", and "kit_lamp", left alone.
inline constexpr const char* KitLightsRoomName = "lights_room";
inline constexpr KitBox KitLightsRoom{-20.0f, 20.0f, 0.0f, 16.0f, -40.0f, 10.0f};
inline constexpr float KitLightsStartX = 0.0f, KitLightsStartY = DemoBodyRadius, KitLightsStartZ = 0.0f;
inline constexpr float KitFlareDistance = 30.0f;
inline constexpr const char* KitFlareSources[] = {"Fire2", "Fire7", "Fence"};
inline constexpr int KitFlareTextures = 3;
inline constexpr const char* KitLights[] = {"5 20 .001", "5 15 .001", "5 15 .002", "kit_lamp"};
// The bat: level 3's map file holds one BEAST record of a bat named
// KitBatName at KitBatX, KitBatY, KitBatZ (above and behind the start,
// out of its view, where the flares' tests look), without a model option, so that the bat takes its kind's own
// model, "creatures\bataction": the kit's media hold its four files
// (media/creatures/bataction.act, .dat, .mat and .pix: the root
// "bat_scene" over the actor "bat_model", a flat box KitBatSpan wide).
// Its animation option is "null": the kit holds no bat animation.
inline constexpr const char* KitBatName = "flitter";
inline constexpr float KitBatX = 0.0f, KitBatY = 6.0f, KitBatZ = 8.0f;
inline constexpr float KitBatSpan = 1.6f;

// ---- level 4: guards ----
// The creatures room "guard_room": a long closed room (KitGuardRoom), the
// start near its +z end looking along -z. Its map file holds one PATH
// record, the closed square "beat" round (KitBeatX, KitBeatZ) at the far
// end (corners KitBeatHalf off the middle; the start is more than
// KitBeatFar from every point of it, so that the path guard, which
// notices a player only within 112, walks its path), then one BEAST record
// of each creature kind, in this order: rat, dog (on the path), bluerat,
// guard_path (on the path, its clip list KitGuardClipList), guard_patrol
// and guard_post (both on the path, for FLEE), bat, pigeon, prod, mac,
// obstacle and guard_dog (which names no kind and makes nothing). Each
// creature's name is its kind name, and each flyer, rat and dog has the
// model "creatures\mac" without an animation.
// The guards' model "creatures\guardobj" (media/creatures/guardobj.act,
// .dat, .mat and .pix: the root "guard_scene" over the actor
// "guard_body", a box KitGuardHeight high) and the path guard's clip list
// media/creatures/guardpath.vtl: ten slots, slot s the model file
// media/creatures/guard_s<s>.mod of KitGuardClipFrames[s] frames named
// "guard_body_s<s>_<nnnn>" (the 8 characters a frame adds to its actor's
// name), each the guard's box leaning a little more than the last.
inline constexpr int KitGuardsLevel = 4;
inline constexpr const char* KitGuardRoomName = "guard_room";
inline constexpr KitBox KitGuardRoom{-24.0f, 24.0f, 0.0f, 20.0f, -130.0f, 40.0f};
inline constexpr float KitGuardsStartX = 0.0f, KitGuardsStartY = DemoBodyRadius, KitGuardsStartZ = 36.0f;
inline constexpr const char* KitBeatName = "beat";
inline constexpr float KitBeatX = 0.0f, KitBeatZ = -110.0f, KitBeatHalf = 10.0f, KitBeatFar = 130.0f;
inline constexpr const char* KitGuardModel = "creatures\\guardobj";
inline constexpr const char* KitGuardActor = "guard_body";
inline constexpr float KitGuardHeight = 4.0f;
inline constexpr const char* KitGuardClipList = "creatures\\guardpath.vtl";
inline constexpr int KitGuardClipFrames[10] = {4, 4, 3, 3, 2, 2, 20, 2, 2, 4};
// The kinds of the BEAST records, in file order, and where each stands
// (on the floor; each kind raises its start by its own height).
struct KitBeast {
    const char* kind;
    float x, z;
    bool onPath;
};
inline constexpr KitBeast KitGuardsBeasts[] = {
    {"rat", -16.0f, 20.0f, false},        {"dog", -10.0f, -120.0f, true},         {"bluerat", 16.0f, 20.0f, false},
    {"guard_path", 10.0f, -120.0f, true}, {"guard_patrol", -16.0f, -60.0f, true}, {"guard_post", 16.0f, -60.0f, true},
    {"bat", 0.0f, -20.0f, false},         {"pigeon", -12.0f, 0.0f, false},        {"prod", 12.0f, 0.0f, false},
    {"mac", -8.0f, -30.0f, false},        {"obstacle", 0.0f, 10.0f, false},       {"guard_dog", 4.0f, -40.0f, false},
};

// ---- level 5: the key ----
// The key level: level 4's long room again (its own scene, "kit5", whose
// room is KitKeyRoomName), the start where level 4's is. Its map file
// holds the beat's PATH record and, on the beat, a dog (the flyers' model,
// no animation) and two guards that both take the path guard's clip list,
// a path guard and a post guard (KitKeyBeasts, in file order; named by
// kind). Its script gives the player the key as the level loads
// (ADDINVENTORY key), and using the key loads level 1 (LOADLEVEL kit1):
// used from the inventory carousel, the level changes while the carousel
// holds the game suspended. The kit's start-up map holds the demo's master
// objects (DemoObjects.h), so that the key is a thing to use.
inline constexpr int KitKeyLevel = 5;
inline constexpr const char* KitKeyRoomName = "key_room";
inline constexpr const char* KitKeyItem = "key";
inline constexpr KitBeast KitKeyBeasts[] = {
    {"dog", -10.0f, -120.0f, true},
    {"guard_path", 10.0f, -120.0f, true},
    {"guard_post", 10.0f, -100.0f, true},
};

// ---- 3DA file forms ----
// The demo's lift animation (DemoLift.h) in each form, under media/: one
// node named DemoLiftName, DemoLiftFrames frames, frame f's matrix
// DemoLiftMatrix(f) in every form. The text form is the demo's own file.
struct KitAnimationFile {
    const char* file;  // under the kit root's media/
    Demo3daForm form;
};
inline constexpr KitAnimationFile KitLiftAnimations[] = {
    {"lift_rise_a.3da", Demo3daForm::Text},
    {"lift_rise_old.3da", Demo3daForm::OldText},
    {"lift_rise_b.3da", Demo3daForm::Binary},
};

// Writes data/kit1.map to data/kit5.map, the scripts ("StartUp.GEM",
// "kit1.GEM" to "kit5.GEM"), the levels' scenes under media/, the lens
// flares' files (media/flares.pct, flare.brm and flare.brg), the lift's
// animation files and the bat's model files.
bool KitWriteLevels(const std::filesystem::path& data, const std::filesystem::path& media, std::string& error);
// Reads the scenes back (materials, models with their faces' sides, the
// actor trees with the world's name rules, the ghost wall and the damaging
// floor present, level 3's lights), the map files through the level-map
// reader, the scripts through the script reader, the lens flares' files,
// the lift's animation files, each in its form, and the bat's model files.
bool KitCheckLevels(const std::filesystem::path& data, std::string& error);
