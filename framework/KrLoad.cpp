/*
 * Builds the title's scenes and groups through a replaceable table of class creators, and media
 * references through a per-type creator table. krStartScene asks krLoadScene for the boot scene,
 * which is made global, given the group from krLoadGroup and then inited. krLoadGroup makes the
 * group and its actor, lets the actor class fill in its title fields, and inits the actor inside
 * the group before the group itself. A null creator slot yields null or skips that object instead
 * of failing.
 */
#include "framework/KrLoad.h"

#include "framework/KrActor.h"
#include "framework/KrForum.h"
#include "framework/KrGroup.h"
#include "framework/KrMediaRef.h"
#include "framework/KrMemory.h"
#include "framework/KrScene.h"
#include "framework/KrTrace.h"

namespace {

// Ordered by KrClassNumber; the scene and boot-scene entries share krCreateScene, so the boot
// scene stays a plain scene until the game replaces entry 2.
constexpr KrClassCreator kFrameworkClasses[krClassCreatorsLength] = {
    {nullptr, krCreateGroup, nullptr, nullptr, sizeof(KrGroup)},
    {nullptr, nullptr, krCreateScene, nullptr, sizeof(KrScene)},
    {nullptr, nullptr, krCreateScene, nullptr, sizeof(KrScene)},
    {krCreateActor, nullptr, nullptr, nullptr, sizeof(KrActor)},
};

}  // namespace

KrClassCreator krClassCreators[krClassCreatorsLength] = {
    kFrameworkClasses[0],
    kFrameworkClasses[1],
    kFrameworkClasses[2],
    kFrameworkClasses[3],
};

// All null here, so krLoadMedia returns null for both types until a creator is stored.
KrMediaCreator krMediaTypeCreators[krMediaTypeLength] = {};

void krResetClassCreators()
{
    for (int i = 0; i < krClassCreatorsLength; ++i)
        krClassCreators[i] = kFrameworkClasses[i];
}

KrScene* krLoadScene(int id)
{
    if (id < KrPPBootScene) {
        krTrace("ZUN:ERROR: Attempting to load a non-scene with krLoadScene.\n");
        krTrace("ZUN:ERROR:FILE: %s, LINE: %d\n", __FILE__, __LINE__);
        return nullptr;
    }
    if (id == KrPPBootScene) {
        KrClassCreator& boot = krClassCreators[KrClass_BootScene];
        KrScene* scene = boot.createScene ? boot.createScene() : nullptr;
        if (!scene) return nullptr;
        scene->makeGlobal(scene);
        if (KrGroup* group = krLoadGroup(KrPPGroup_Main)) scene->add(group);
        scene->init();
        return scene;
    }
    // Every id above the boot scene's takes this path, and the id selects nothing else, so each
    // level gets the same plain scene.
    KrClassCreator& plain = krClassCreators[KrClass_Scene];
    KrScene* scene = plain.createScene ? plain.createScene() : nullptr;
    if (scene) scene->makeGlobal(scene);
    return scene;
}

KrScene* krStartScene() { return krLoadScene(KrPPBootScene); }

KrGroup* krLoadGroup(int /*id*/)
{
    KrClassCreator& groupClass = krClassCreators[KrClass_Group];
    KrGroup* group = groupClass.createGroup ? groupClass.createGroup() : nullptr;
    if (!group) return nullptr;
    KrClassCreator& actorClass = krClassCreators[KrClass_GroupActor];
    KrActor* actor = actorClass.createActor ? actorClass.createActor() : nullptr;
    if (actor && actorClass.setTitleFields) actorClass.setTitleFields(actor);
    // Cleared before the actor's init and again after the group's, so the inits start with no
    // current forum and none set during them stays.
    KrForum::currentForum = nullptr;
    if (actor) {
        group->add(actor);
        actor->init();
    }
    group->init();
    KrForum::currentForum = nullptr;
    return group;
}

KrMediaRef* krLoadMedia(const char* name, int type)
{
    if (type < 0 || type >= krMediaTypeLength || !krMediaTypeCreators[type]) return nullptr;
    KrMediaRef* ref = krMediaTypeCreators[type]();
    if (ref) ref->addReferences(1, name, 0);
    return ref;
}

void* krFindMediaData(int /*id*/, int /*flags*/) { return nullptr; }

char* krMakeMediaReference(std::uint32_t id)
{
    auto* name = static_cast<char*>(krMalloc(4));
    if (!name) return nullptr;
    // Example: id 5 gives the 7-bit groups 5, 0, 0, so the characters are 11, 1, 1.
    for (int i = 0; i < 3; ++i)
        name[i] = static_cast<char>(((id >> (7 * i)) & 0x7Fu) << 1 | 1u);
    name[3] = '\0';
    return name;
}
