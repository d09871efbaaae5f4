#include "game/world/render/Fixelem.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/KrTrace.h"
#include "framework/forum3d/Kr3dForum.h"
#include "game/base/QVActorHold.h"
#include "game/base/QVCallJournal.h"
#include "game/base/QvLevelMap.h"
#include "game/media/QVMediaLoader.h"
#include "game/world/render/QVPortalRenderer.h"
#include "game/world/scene/ActorBinding.h"

namespace {

// Fixed elements are objects of kind 1.
constexpr GameObjID FixelemObjID = static_cast<GameObjID>(1);

// The actor file a media list names last ("sceneGraph,<file>"), the one
// whose actors the scene holds; empty when it names none.
std::string ActorFileOf(const char* list)
{
    std::vector<std::string> fields(1);
    for (const char* c = list != nullptr ? list : ""; *c != '\0'; ++c) {
        if (*c == ',')
            fields.emplace_back();
        else
            fields.back().push_back(*c);
    }
    std::string file;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2)
        if (fields[i] == "sceneGraph") file = fields[i + 1];
    return file;
}

}  // namespace

Fixelem::Fixelem() : HobbinsObj(FixelemObjID)
{
    Kr3dForum* forum = kr3dExistingForum();
    if (forum == nullptr) {
        krTrace("Fixelem: there is no 3D forum to hang the scene under.\n");
        return;
    }
    delegate3d = new Kr3dDelegate(this, 0);
    forum->addDelegate(nullptr, delegate3d);
    actor = delegate3d->getNode();
}

Fixelem::~Fixelem()
{
    delete mediaLoader;
    mediaLoader = nullptr;
    // The actor part deletes the delegate, which frees its engine actor
    // and the level's scene below it: whatever held one of them lets go
    // first.
    QVActorHold::LetGoAtOrBelow(actor);
    actor = nullptr;
}

void Fixelem::LoadMedia(const char* listName)
{
    if (actor != nullptr) {
        delete mediaLoader;
        mediaLoader = new QVMediaLoader;
        mediaLoader->ShowProgress(1);
        mediaLoader->LoadMediaList(listName, actor);
    }
    Kr3dForum* forum = kr3dExistingForum();
    const std::string actorFile = ActorFileOf(listName);
    QVPortalRenderer::Init(forum != nullptr ? forum->root : nullptr, actorFile.empty() ? nullptr : actorFile.c_str());
    // The scene set up, what its files made is the level's: the pieces the
    // level's files bind, wherever their own animations hang them later.
    if (mediaLoader != nullptr) ActorBinding::MarkLevelScene(mediaLoader->GetActors(), mediaLoader->GetActorCount());
}

KrActor* Fixelem::Create() { return new Fixelem; }

void LoadLevelFixelem(QVLevelHolder& holder, QvLevelMap& map)
{
    QVCallJournal::Write("LoadLevelFixelem");
    const QvLvlFixElem record = map.ReadFixElem();
    delete holder.fixelem;
    holder.fixelem = nullptr;
    holder.fixelem = new Fixelem;
    char* listName = strdup(record.Scene);
    holder.fixelem->LoadMedia(listName);
    std::free(listName);
}

void UnloadLevelFixelem(QVLevelHolder& holder)
{
    QVCallJournal::Write("UnloadLevelFixelem");
    delete holder.fixelem;
    holder.fixelem = nullptr;
    QVPortalRenderer::FreeCleanupList();
}
