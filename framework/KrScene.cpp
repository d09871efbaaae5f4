/*
 * Keeps two file-wide scene pointers, global and current, with the calls that read, set and delete
 * them. A scene's destructor deletes its groups and clears either pointer that still names it, so
 * deleting a scene by any route leaves neither pointer dangling. deleteGlobalScene and
 * deleteCurrentScene null their pointer first, so the destructor finds nothing left to clear
 * there.
 */
#include "framework/KrScene.h"

#include <new>

#include "framework/KrLoad.h"
#include "framework/KrTrace.h"

namespace {

KrScene* g_globalScene = nullptr;
KrScene* g_currentScene = nullptr;

}  // namespace

KrScene::KrScene() : KrPtrContainer<KrGroup>(InitialCapacity) { krTrace("KrScene Constructor\n"); }

KrScene::~KrScene()
{
    for (std::int32_t i = 0; i < getCount(); ++i)
        delete get(i);
    if (g_globalScene == this) g_globalScene = nullptr;
    if (g_currentScene == this) g_currentScene = nullptr;
}

KrScene* KrScene::makeGlobal(KrScene* scene)
{
    KrScene* previous = g_globalScene;
    g_globalScene = scene;
    // By now g_globalScene names `scene`, so the old scene's destructor leaves it alone. If the
    // old scene is also the current scene, that pointer is cleared too.
    if (previous && previous != scene) delete previous;
    return scene;
}

KrScene* KrScene::load(int id)
{
    krTraceCall("KrScene::load %d", id);
    return krLoadScene(id);
}

KrScene* KrScene::getGlobalScene() { return g_globalScene; }
KrScene* KrScene::getCurrentScene() { return g_currentScene; }
void KrScene::setCurrentScene(KrScene* scene) { g_currentScene = scene; }
void KrScene::releaseGlobalScene() { g_globalScene = nullptr; }

void KrScene::deleteGlobalScene()
{
    KrScene* scene = g_globalScene;
    g_globalScene = nullptr;
    delete scene;
}

void KrScene::deleteCurrentScene()
{
    KrScene* scene = g_currentScene;
    g_currentScene = nullptr;
    delete scene;
}

// The nothrow form gives null instead of throwing when allocation fails.
KrScene* krCreateScene() { return new (std::nothrow) KrScene; }
