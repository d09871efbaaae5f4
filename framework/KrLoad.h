// Scene loading. A title is a table of numbered objects (groups, media,
// forums, scenes); scenes and groups are made from it through the class
// creators, and media ids become the names under which the engine's
// registries keep the media loaded for them.
#pragma once

#include <cstddef>
#include <cstdint>

class KrActor;
class KrGroup;
class KrScene;
class KrMediaRef;

// The title's object ids.
constexpr int KrPPGroup_Main = 0;
constexpr int KrPPMedia_dummyAnim = 1;
constexpr int KrPPMedia_dummySceneGraphMedia1 = 2;
constexpr int KrPPForum_the3dForum = 3;
constexpr int KrPPForum_the2dForum = 4;
constexpr int KrPPForum_SampleForum = 5;
constexpr int KrPPForum_theMidiForum = 6;
constexpr int KrPPBootScene = 7;
constexpr int KrPPScene_Global = 7;
constexpr int KrPPScene_Level01 = 8;
constexpr int KrPPScene_Level40 = 47;
// The scene id of level n (1 to 40).
constexpr int krPPLevelScene(int level) { return level + KrPPScene_Level01 - 1; }

// Class creators by class number. Each entry makes one object of its
// class (or null); an actor class may also give a new actor the field
// values the title's table holds for it. The size is recorded for the
// table's sake; the loader does not read it. Until the game registers its
// own classes, the boot scene is a plain scene and the actor of group 0 a
// plain actor.
enum KrClassNumber {
    KrClass_Group = 0,
    KrClass_Scene = 1,
    KrClass_BootScene = 2,
    KrClass_GroupActor = 3,  // the actor of group 0 (the game's global state)
    krClassCreatorsLength
};

struct KrClassCreator {
    KrActor* (*createActor)();
    KrGroup* (*createGroup)();
    KrScene* (*createScene)();
    void (*setTitleFields)(KrActor* actor);
    std::size_t size;
};

extern KrClassCreator krClassCreators[krClassCreatorsLength];
// Puts the framework's own classes back into the table.
void krResetClassCreators();

// Media type creators: 0 the animation registry reference, 1 the
// scene-graph reference (null until their parts register them).
constexpr int krMediaTypeLength = 2;
using KrMediaCreator = KrMediaRef* (*)();
extern KrMediaCreator krMediaTypeCreators[krMediaTypeLength];

// Loads a scene by id: the boot scene (7) with its group, or a level
// scene (8 and on); each becomes the global scene. Ids below 7 are not
// scenes: traced, null.
KrScene* krLoadScene(int id);
// The boot scene; the title's open calls it once.
KrScene* krStartScene();
// The one group of the title, with its actor inited in it.
KrGroup* krLoadGroup(int id);
// A media reference of `type` with one text load reference holding name.
KrMediaRef* krLoadMedia(const char* name, int type);
// A media item's raw data by id: this system keeps no title media store,
// so always null.
void* krFindMediaData(int id, int flags);

// The 3-character engine name of a media id (21 bits, higher ones are
// dropped): each 7-bit group shifted left by one with the low bit set,
// then a zero. Every character is odd, so never 0. Free with krFree.
char* krMakeMediaReference(std::uint32_t id);
